// The chaos host's state steps: round trips, hostile documents, and saving
// and restoring on the main thread while the audio thread processes.
#include "tests/chaos/chaos_host.h"

#include "tests/chaos/hostile_documents.h"
#include "tests/chaos/json_well_formed.h"
#include "tests/rt/allocation_guard.h"
#include "tools/harness/state_streams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <limits>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pendula::chaos {

namespace {

// Upper end of the draw in stateWhileProcessing, which queues 4 to 24 blocks for its audio thread.
constexpr int64_t kMostConcurrentBlocks = 24;
constexpr int32_t kLongestConcurrentBlock = 2048;

// An empty optional means getState failed, which keeps a failure apart from a state of zero bytes.
std::optional<std::string> controllerState(IEditController& controller) {
  auto stream = owned(new MemoryStream());
  if (controller.getState(stream) != kResultOk) return std::nullopt;
  return harness::contents(*stream);
}

}  // namespace

// Automation sent with a frameless block has to land first; otherwise it could move the state
// between the two reads compared here.
void ChaosHost::stateRoundTrip() {
  flushCarriedAutomation();
  const std::string state = componentState();
  restoreAndCheck(state);
  EXPECT_EQ(componentState(), state) << "restoring the state changed it";
}

// Restores the bytes into component and controller, then holds both to the outcome: a refusal must
// leave the component's state as it was, and an accepted state must survive a second save and
// restore unchanged.
void ChaosHost::restoreAndCheck(const std::string& bytes) {
  flushCarriedAutomation();
  // Taken before the restore, because the end of this function sets inSync and empties
  // pendingEdits. An edit still waiting there means the component has not yet heard of a
  // controller value.
  const bool wasInSync = inSync && pendingEdits.empty();
  const std::string before = componentState();
  const tresult result = harness::restoreComponentState(*plugin->component(), bytes);
  const std::string after = componentState();
  // Hosts hand the controller the same bytes as the component.
  const tresult controllerResult = plugin->controller()->setComponentState(harness::streamOf(bytes));
  if (tracing)
    std::fprintf(stderr, "  state of %zu bytes: component %d, controller %d: %s\n", bytes.size(), result,
                 controllerResult, bytes.substr(0, 300).c_str());
  // This early return leaves inSync and pendingEdits alone, so edits still waiting go out with the
  // next random block. The controller's own answer is not checked here.
  if (result != kResultOk) {
    EXPECT_EQ(after, before) << "a refused state changed the state: " << bytes.substr(0, 512);
    return;
  }
  EXPECT_EQ(controllerResult, kResultOk) << "the controller refused a state the component took: " << bytes.substr(0, 512);
  if (wasInSync) checkParametersAgree();
  // The accepted bytes may be partial or odd, so what getState writes can differ from them. The
  // text it wrote must nevertheless come back identical once restored.
  EXPECT_EQ(harness::restoreComponentState(*plugin->component(), after), kResultOk)
      << "setState refused what getState wrote: " << after;
  EXPECT_EQ(componentState(), after) << "the state round trip is no fixed point after accepting "
                                     << bytes.substr(0, 512);
  // A document may name only some parameters; the complete one brings a
  // controller that had parted from the component back in line.
  EXPECT_EQ(plugin->controller()->setComponentState(harness::streamOf(after)), kResultOk) << after;
  // Collect first, then clear: an edit left in pendingEdits would be sent at frame 0 of the next
  // random block, over the state just restored.
  collectControllerEdits();
  pendingEdits.clear();
  inSync = true;
}

void ChaosHost::hostileState() {
  flushCarriedAutomation();
  restoreAndCheck(hostileStateDocument(random, componentState(), packs.roots()));
}

// Runs a batch of blocks on a second thread while this one saves, restores and sends messages.
// Without a ready engine it falls back to a plain round trip. The audio thread draws nothing from
// random, which the main thread keeps using.
void ChaosHost::stateWhileProcessing() {
  if (!engineReady || declaredMaxBlock < 1) return stateRoundTrip();
  flushCarriedAutomation();
  // Notes only: automation would move the state under the round trips.
  const int32_t longest = std::min(declaredMaxBlock, kLongestConcurrentBlock);
  std::vector<int32_t> lengths(static_cast<size_t>(random.between(4, kMostConcurrentBlocks)));
  std::vector<hosting::EventList> events(lengths.size());
  for (size_t i = 0; i < lengths.size(); ++i) {
    lengths[i] = random.length(longest);
    addRandomNotes(events[i], lengths[i]);
  }
  std::atomic<int> refusedBlocks{0};
  std::thread audio([&] {
    for (size_t i = 0; i < lengths.size(); ++i) {
      ProcessData& data = buffers.prepare(lengths[i], nullptr, &events[i]);
      // NaN in the outputs beforehand keeps a frame that process leaves unwritten from passing for
      // silence.
      for (int32_t channel = 0; channel < kStereo; ++channel)
        std::fill_n(buffers.output(channel), lengths[i], std::numeric_limits<float>::quiet_NaN());
      tresult result;
      {
        // The scope closes right after process, leaving the harness's own prepare and checkBlock
        // outside it.
        rt::AudioThreadScope scope;
        result = plugin->processor()->process(data);
      }
      if (result != kResultOk) refusedBlocks.fetch_add(1);
      checkBlock(buffers, lengths[i]);
    }
  });
  // A fixed number of main-thread steps, drawn before the threads meet, so
  // that a seed replays the same calls however the two threads interleave.
  const int64_t rounds = random.between(3, 8);
  for (int64_t round = 0; round < rounds; ++round) {
    // Two of the four draws reach default, so a plain round trip is as likely as the other two
    // steps together.
    switch (random.below(4)) {
      case 0:
        hostileState();
        break;
      case 1:
        processorMessage();
        break;
      default:
        stateRoundTrip();
    }
  }
  // The join comes before the counters are updated and read, so every block is finished by then.
  audio.join();
  processCalls_ += lengths.size();
  EXPECT_EQ(refusedBlocks.load(), 0) << "blocks refused while the state was saved and restored";
  EXPECT_EQ(rt::allocationsInAudioScope(), audioAllocations) << "process allocated on the audio thread";
  // Moving the baseline up keeps one allocation from being reported again by a later comparison.
  audioAllocations = rt::allocationsInAudioScope();
}

void ChaosHost::controllerStateRoundTrip() {
  IEditController& controller = *plugin->controller();
  const std::optional<std::string> before = controllerState(controller);
  ASSERT_TRUE(before) << "the controller's getState failed";
  const std::string bytes = random.chance(0.5) ? *before : mangled(random, *before);
  const tresult result = controller.setState(harness::streamOf(bytes));
  const std::optional<std::string> after = controllerState(controller);
  ASSERT_TRUE(after);
  if (result != kResultOk) {
    EXPECT_EQ(*after, *before) << "a refused controller state changed it: " << bytes;
    return;
  }
  EXPECT_EQ(controller.setState(harness::streamOf(*after)), kResultOk) << *after;
  EXPECT_EQ(controllerState(controller), after) << "the controller's state round trip is no fixed point after " << bytes;
  // Compares the texts and not the coin toss, since mangled can hand its input back unchanged.
  if (bytes == *before) {
    EXPECT_EQ(*after, *before) << "restoring the controller's own state changed it";
  }
}

}  // namespace pendula::chaos
