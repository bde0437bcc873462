// Several threads render their own instances while another creates and
// destroys instances: no data race (under ThreadSanitizer), and every
// rendering comes out exactly as it does alone.
#include "tests/unit/kernel/kernel_test_params.h"
#include "tests/unit/kernel/kernel_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace pendula::kernel::testing {
namespace {

// Renders each seed's riffs first alone, then on four threads at once while a further thread keeps
// creating and destroying instances, and compares the two results. Both passes run the same
// function with the same seeds, so any difference comes from the instances affecting each other.
constexpr int kRenderThreads = 4;
constexpr int kInstancesPerThread = 2;
constexpr uint32_t kQuanta = 400;

// One thread's work: its own instances, each playing a short riff; returns
// the left channel of every quantum of every instance.
std::vector<float> renderRiffs(int seed) {
  const PendulaKernelApi& api = kernel();
  uint32_t handles[kInstancesPerThread];
  for (uint32_t& handle : handles) {
    handle = static_cast<uint32_t>(api.create(128, 0, 2, 48000));
    EXPECT_NE(handle, 0u);
  }
  std::vector<float> out;
  for (uint32_t quantum = 0; quantum < kQuanta; ++quantum) {
    for (int i = 0; i < kInstancesPerThread; ++i) {
      const uint32_t note = 48 + (seed * 7 + i * 5 + quantum) % 24;
      double refused = 0;
      if (quantum % 8 == 0) refused += api.push_event(handles[i], kNoteOn, seed, note, 0.8);
      // Five quanta after the note-on the formula has moved up by 5, so subtracting 5 names the
      // same note again unless % 24 wrapped in between: for seed 0 and instance 0, quantum 0 plays
      // 48 and quantum 5 releases 53 - 5 = 48.
      if (quantum % 8 == 5) refused += api.push_event(handles[i], kNoteOff, 64, note - 5, 0);
      if (quantum % 16 == 3) refused += api.push_event(handles[i], kParameter, 10, kParamOsc1Wave, (quantum / 16) % 4);
      EXPECT_EQ(refused, 0);
      EXPECT_EQ(api.process(handles[i], 128), 0);
      float* view = nullptr;
      uint64_t count = 0;
      api.output_view(handles[i], &view, &count);
      out.insert(out.end(), view, view + 128);
    }
  }
  for (const uint32_t handle : handles) EXPECT_EQ(api.destroy(handle), 0);
  return out;
}

TEST(KernelThreadStress, ConcurrentInstancesWhileOthersComeAndGo) {
  const PendulaKernelApi& api = kernel();
  api.runtime_init();
  std::vector<std::vector<float>> alone;
  for (int seed = 0; seed < kRenderThreads; ++seed) alone.push_back(renderRiffs(seed));

  std::atomic<bool> rendering{true};
  std::thread churn([&] {
    while (rendering.load()) {
      uint32_t handles[4];
      for (uint32_t& handle : handles) handle = static_cast<uint32_t>(api.create(128, 0, 2, 44100));
      for (const uint32_t handle : handles) {
        if (handle == 0) continue;
        api.push_event(handle, kNoteOn, 0, 60, 1);
        api.process(handle, 64);
        api.reset(handle);
        api.destroy(handle);
      }
    }
  });
  // Sized before the threads start, so each writes only its own element and nothing is reallocated
  // under them.
  std::vector<std::vector<float>> together(kRenderThreads);
  std::vector<std::thread> renderers;
  for (int seed = 0; seed < kRenderThreads; ++seed)
    renderers.emplace_back([&together, seed] { together[seed] = renderRiffs(seed); });
  for (std::thread& renderer : renderers) renderer.join();
  // Cleared only after all renderers have finished, so instances come and go during the whole
  // rendering. The join must follow, since the churn thread refers to locals of this test.
  rendering = false;
  churn.join();

  for (int seed = 0; seed < kRenderThreads; ++seed) EXPECT_EQ(together[seed], alone[seed]) << "thread " << seed;
}

}  // namespace
}  // namespace pendula::kernel::testing
