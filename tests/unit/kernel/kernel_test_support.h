// Helpers for tests that drive the kernel through its exported entry points:
// the entry points as a table, and a runner that plays a timed scenario
// through push_event and process in quanta of chosen lengths.
#pragma once

#include "abi/kernel_abi.h"
#include "tests/unit/kernel/oracle/oracle_synth.h"

#include <cstdint>
#include <vector>

namespace pendula::kernel::testing {

// The product kernel's entry points, bound to its exported functions.
const PendulaKernelApi& kernel();

// Renders `events` (frames counted from the start, non-decreasing) through a
// new instance at `sampleRate`, cutting the frames into process calls of the
// lengths in `quanta` (repeated as needed, each at most 128). Returns planar
// output like oracle::renderScenario; fails the test on a refused call.
std::vector<float> renderThroughKernel(double sampleRate, const std::vector<oracle::ScenarioEvent>& events,
                                       uint32_t frames, const std::vector<uint32_t>& quanta);

// Peak absolute sample of frames [from, to) of one channel of planar output.
float peakOf(const std::vector<float>& planar, uint32_t frames, int channel, uint32_t from, uint32_t to);

}  // namespace pendula::kernel::testing
