/*
 * Binds the kernel's exported functions into one table and plays timed scenarios through it. A
 * rendering creates its own instance, then for each quantum pushes the events that fall inside it,
 * processes it and copies both channels out, and destroys the instance at the end.
 */
#include "tests/unit/kernel/kernel_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace pendula::kernel::testing {

const PendulaKernelApi& kernel() {
  // The initialisers are positional, so their order must match the members of PendulaKernelApi.
  static const PendulaKernelApi api = {
      PENDULA_KERNEL_SYMBOL(set_panic_sink), PENDULA_KERNEL_SYMBOL(runtime_init), PENDULA_KERNEL_SYMBOL(abi_version),
      PENDULA_KERNEL_SYMBOL(collect),        PENDULA_KERNEL_SYMBOL(create),       PENDULA_KERNEL_SYMBOL(destroy),
      PENDULA_KERNEL_SYMBOL(input_view),     PENDULA_KERNEL_SYMBOL(output_view),  PENDULA_KERNEL_SYMBOL(push_event),
      PENDULA_KERNEL_SYMBOL(process),        PENDULA_KERNEL_SYMBOL(reset)};
  return api;
}

std::vector<float> renderThroughKernel(double sampleRate, const std::vector<oracle::ScenarioEvent>& events,
                                       uint32_t frames, const std::vector<uint32_t>& quanta) {
  std::vector<float> out(2 * static_cast<std::size_t>(frames));
  const auto handle = static_cast<uint32_t>(kernel().create(PENDULA_KERNEL_QUANTUM, 0, 2, sampleRate));
  EXPECT_NE(handle, 0u);
  if (handle == 0) return out;
  float* view = nullptr;
  uint64_t count = 0;
  kernel().output_view(handle, &view, &count);

  std::size_t next = 0;
  std::size_t quantumIndex = 0;
  for (uint32_t position = 0; position < frames;) {
    const uint32_t length = std::min(quanta[quantumIndex++ % quanta.size()], frames - position);
    // The quantum's end is exclusive. With quanta of 100 and 28, an event at frame 100 waits for
    // the second call and is pushed at offset 0.
    for (; next < events.size() && events[next].frame < position + length; ++next) {
      const oracle::ScenarioEvent& e = events[next];
      EXPECT_EQ(kernel().push_event(handle, e.kind, e.frame - position, e.a, e.value), 0)
          << "event at frame " << e.frame;
    }
    EXPECT_EQ(kernel().process(handle, length), 0) << "quantum at frame " << position;
    std::copy(view, view + length, out.begin() + position);
    // The right channel starts 128 floats into the view even when the quantum is shorter, and
    // `frames` floats into the result.
    std::copy(view + PENDULA_KERNEL_QUANTUM, view + PENDULA_KERNEL_QUANTUM + length, out.begin() + frames + position);
    position += length;
  }
  kernel().destroy(handle);
  return out;
}

float peakOf(const std::vector<float>& planar, uint32_t frames, int channel, uint32_t from, uint32_t to) {
  float peak = 0;
  for (uint32_t i = from; i < to; ++i) peak = std::max(peak, std::fabs(planar[channel * frames + i]));
  return peak;
}

}  // namespace pendula::kernel::testing
