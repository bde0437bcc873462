// The audio path (push_event and process) allocates nothing, through notes,
// parameter changes, stealing, releases and refused events.
#include "kernel/parameter_table.h"
#include "tests/rt/allocation_guard.h"
#include "tests/unit/kernel/kernel_test_params.h"
#include "tests/unit/kernel/kernel_test_support.h"

#include <gtest/gtest.h>

namespace pendula::kernel::testing {
namespace {

TEST(KernelAudioPath, PushEventAndProcessNeverAllocate) {
  const PendulaKernelApi& api = kernel();
  api.runtime_init();
  const auto handle = static_cast<uint32_t>(api.create(128, 0, 2, 44100));
  ASSERT_NE(handle, 0u);
  const uint64_t before = rt::allocationsInAudioScope();
  {
    rt::AudioThreadScope audio;
    for (uint32_t quantum = 0; quantum < 2000; ++quantum) {
      const uint32_t note = 40 + quantum % 40;
      api.push_event(handle, kParameter, 0, quantum % PARAMETER_COUNT, (quantum % 7) * 0.3);
      api.push_event(handle, kNoteOn, 3, note, 0.7);
      api.push_event(handle, kNoteOff, 90, note - 5, 0);
      api.push_event(handle, kNoteOn, 200, note, 0.7);  // refused: outside the block
      api.process(handle, 1 + quantum % 128);
    }
  }
  EXPECT_EQ(rt::allocationsInAudioScope(), before);
}

}  // namespace
}  // namespace pendula::kernel::testing
