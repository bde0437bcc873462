// Where the integration tests find the built bundle: CTest passes its folder
// in PENDULA_BUNDLE.
#pragma once

#include <cstdlib>
#include <string>

namespace pendula::testing {

inline std::string bundlePath() {
  const char* path = std::getenv("PENDULA_BUNDLE");
  return path ? path : "Pendula.vst3";
}

}  // namespace pendula::testing
