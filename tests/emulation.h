// Whether this test runs under a cross build's emulator (qemu-user): ctest
// sets PENDULA_EMULATED for the tests of such a build. The emulator stands
// between the program and the kernel, and the few cases it cannot show the
// way a native run does skip themselves, each saying why.
#pragma once

#include <cstdlib>
#include <string_view>

namespace pendula::testing {

inline bool runningUnderEmulator() {
  const char* value = std::getenv("PENDULA_EMULATED");
  return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

}  // namespace pendula::testing
