// The kernel trace, switched on for this whole test program: the process
// reads LIREX_KERNEL_TRACE once, so it is set before main runs.
#include "tests/unit/engine/engine_test_support.h"

#include "params/param_ids.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace lirex::testing {
namespace {

// One file per process: ctest runs the cases side by side, each in its own.
const std::string kTracePath =
    ::testing::TempDir() + "pendula_kernel_trace_test_" + std::to_string(::getpid()) + ".txt";
const bool kTraceSwitchedOn = [] {
  std::remove(kTracePath.c_str());
  return setenv("LIREX_KERNEL_TRACE", kTracePath.c_str(), 1) == 0;
}();

// Reads the whole file afresh on each call, while the engine is still alive, so a line counts only
// once it has reached the file.
std::vector<std::string> traceLines() {
  std::ifstream file(kTracePath);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::string pointer(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

TEST(KernelTrace, SetupQuantaAndEveryPushOfADirectBlock) {
  ASSERT_TRUE(kTraceSwitchedOn);
  FakeEngine f;
  f.kernel.refusesParameter = [](uint32_t index, double, int offered) {
    return index == kParamOsc2Interval && offered == 0;
  };
  ASSERT_TRUE(f.engine->setup(48000, 512));
  f.engine->setParamValue(kParamOsc1Level, 0.5);
  f.engine->pushParamNormalized(kParamOsc2Interval, 0.75, 5);
  f.engine->pushNoteOn(60, 0.7, 200, 0, 0);
  f.engine->pushNoteOff(61, 299, 0, 0);
  OutputBuffers out(2, 300);
  render(*f.engine, out, 300);

  const std::string self = "this=" + pointer(f.engine.get());
  const std::vector<std::string> expected = {
      "S " + self + " rate=48000 kernelRate=48000 handle=1",
      "B " + self + " blk=1 off=0 chunk=128 frames=300 events=3",
      "E " + self + " blk=1 frame=0 kind=1 a=3 value=0.5 src=republish status=0",
      "E " + self + " blk=1 frame=5 kind=1 a=6 value=6 src=queue status=2",
      "B " + self + " blk=1 off=128 chunk=128 frames=300 events=3",
      "E " + self + " blk=1 frame=0 kind=1 a=6 value=6 src=republish status=0",
      "E " + self + " blk=1 frame=72 kind=2 a=60 value=0.69999999999999996 src=queue status=0",
      "B " + self + " blk=1 off=256 chunk=44 frames=300 events=3",
      "E " + self + " blk=1 frame=43 kind=3 a=61 value=0 src=queue status=0",
  };
  EXPECT_EQ(traceLines(), expected);

  // The next block counts on; a zero-frame call is not a rendered block.
  f.engine->processBlock(nullptr, 0, nullptr, 0, 0);
  render(*f.engine, out, 64);
  const std::vector<std::string> lines = traceLines();
  ASSERT_EQ(lines.size(), expected.size() + 1);
  EXPECT_EQ(lines.back(), "B " + self + " blk=2 off=0 chunk=64 frames=64 events=0");
}

}  // namespace
}  // namespace lirex::testing
