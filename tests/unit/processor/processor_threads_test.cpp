// The processor while the host works on both of its threads at once: one
// thread renders blocks of every size (silence, notes, parameter bursts,
// refused blocks) inside the audio-thread allocation guard, while the main
// thread restores and saves the state and sends controller messages in a
// loop. Run under ThreadSanitizer too. On a fake kernel, every restored
// state must have reached the kernel before the first quantum of the next
// block renders.
#include "params/param_catalogue.h"
#include "params/param_ids.h"
#include "processor/processor.h"
#include "sdk/hosting/host_objects.h"
#include "sdk/hosting/process_data.h"
#include "tests/integration/processor_test_support.h"
#include "tests/rt/allocation_guard.h"
#include "tests/unit/engine/fake_kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;
using pendula::harness::RecordingPeer;
using pendula::harness::sendToConnection;

namespace lirex {
namespace {

constexpr int32 kMaxBlock = 4096;
constexpr uint32 kOscLevel = kParamOsc1Level;  // set only by restored states here
// Both threads go on until each has done at least this much.
constexpr int kMinimumRestores = 300;
constexpr int kMinimumRounds = 100;

// The value the i-th restored state gives osc1.level; later ones are larger.
double restoredLevel(int i) { return static_cast<double>(i) / (i + 1); }

std::string restoredDocument(int i) {
  char text[512];
  std::snprintf(text, sizeof text,
                R"({"params":{"osc1.level":%.17g,"lfo1.rate":%d},"variation":%d%s})", restoredLevel(i), 1 + i % 9,
                i % 20,
                i % 2 ? R"(,"ccMap":[{"cc":7,"path":"master.level"}],"sampler":{"v":1,"pads":{"kick":{"gain":0.5}}})"
                      : "");
  return text;
}

// A processor initialised by a host application, connected to a recording
// peer in the controller's place, set up and active.
class ThreadedProcessor {
 public:
  explicit ThreadedProcessor(LirexProcessor* processor) : processor_(processor) {
    host_ = new pendula::hosting::HostApplication();
    peer_ = new RecordingPeer();
    EXPECT_EQ(processor_->initialize(host_), kResultOk);
    EXPECT_EQ(processor_->connect(peer_), kResultOk);
    ProcessSetup setup{kRealtime, kSample32, kMaxBlock, 48000.0};
    EXPECT_EQ(processor_->setupProcessing(setup), kResultOk);
    EXPECT_EQ(processor_->setActive(true), kResultOk);
  }
  ~ThreadedProcessor() {
    processor_->setActive(false);
    processor_->terminate();
    processor_->release();
    peer_->release();
    host_->release();
  }
  LirexProcessor& operator*() const { return *processor_; }
  LirexProcessor* operator->() const { return processor_; }

 private:
  LirexProcessor* processor_;
  pendula::hosting::HostApplication* host_;
  RecordingPeer* peer_;
};

// What the audio thread plays, built before it starts so that nothing of the
// host's side allocates while the guard counts.
struct AudioScript {
  AudioScript() {
    for (ParamID id = 0; id < LIREX_PARAM_COUNT; ++id)
      if (id != kOscLevel) automation.add(id, static_cast<int32>(id), 0.1 * (id % 10));
    automation.add(25, 0, 0.5);  // not a parameter
    for (ParamID id = 0; id < LIREX_PARAM_COUNT; ++id)
      for (int32 point = 0; id != kOscLevel && point < 110; ++point) burst.add(id, point, point % 2 ? 0.2 : 0.7);
    notes.addNoteOn(0, 60, 0.8f);
    notes.addNoteOn(3, 67, 0.6f, 2);
    notes.addNoteOff(5, 60);
    notes.addNoteOn(6, 72, 0.0f);
  }
  pendula::hosting::ProcessBuffers buffers{2, kMaxBlock + 1};
  pendula::hosting::ParameterChanges automation;
  pendula::hosting::ParameterChanges burst;
  pendula::hosting::EventList notes;
};

// One round of audio-thread work; afterBlock runs after each rendered block,
// given the number of restores the main thread had finished before it began.
void audioRound(LirexProcessor& processor, AudioScript& script, const std::atomic<int>& restored,
                const std::function<void(int restoredBefore)>& afterBlock) {
  const struct {
    int32 frames;
    IParameterChanges* changes;
    IEventList* events;
  } blocks[] = {
      {1, &script.automation, &script.notes}, {7, nullptr, &script.notes},  {64, &script.automation, nullptr},
      {kMaxBlock, nullptr, &script.notes},    {0, &script.automation, &script.notes},
      {kMaxBlock, &script.burst, nullptr},    {256, nullptr, nullptr},  // silence
  };
  for (const auto& block : blocks) {
    const int restoredBefore = restored.load(std::memory_order_acquire);
    {
      pendula::rt::AudioThreadScope scope;
      processor.process(script.buffers.prepare(block.frames, block.changes, block.events));
    }
    if (afterBlock) afterBlock(restoredBefore);
  }
  pendula::rt::AudioThreadScope scope;
  processor.process(script.buffers.prepare(kMaxBlock + 1, nullptr, nullptr));  // refused: too long
  ProcessData& wide = script.buffers.prepare(64, nullptr, nullptr);
  wide.symbolicSampleSize = kSample64;
  processor.process(wide);  // refused: 64-bit
}

struct SharedRun {
  uint64_t audioAllocations = 0;
  int restores = 0;  // the last one restored
};

// The main thread's side: restores, saves and messages while the audio
// thread renders rounds, until both have done their minimum.
SharedRun runSharing(LirexProcessor& processor, AudioScript& script,
                     const std::function<void(int restoredBefore)>& afterBlock = {}) {
  std::atomic<int> restored{0};
  std::atomic<int> rounds{0};
  std::atomic<bool> mainDone{false};
  const uint64_t before = pendula::rt::allocationsInAudioScope();
  std::thread audio([&] {
    while (rounds.load(std::memory_order_relaxed) < kMinimumRounds || !mainDone.load(std::memory_order_acquire)) {
      audioRound(processor, script, restored, afterBlock);
      rounds.fetch_add(1, std::memory_order_relaxed);
    }
  });

  IConnectionPoint& connection = processor;
  int i = 1;
  for (; i <= kMinimumRestores || rounds.load(std::memory_order_relaxed) < kMinimumRounds; ++i) {
    EXPECT_EQ(pendula::harness::restoreComponentState(processor, restoredDocument(i)), kResultOk);
    restored.store(i, std::memory_order_release);
    EXPECT_EQ(pendula::harness::restoreComponentState(processor, "{\"params\":"), kResultFalse);
    EXPECT_TRUE(pendula::harness::componentStateOf(processor));
    sendToConnection(connection, "lirex.padOverrides", R"({"snare":{"transpose":)" + std::to_string(i % 12) + "}}");
    sendToConnection(connection, "lirex.ccMap", R"({"version":1,"bindings":[{"cc":1,"path":"osc2.level"}]})");
    sendToConnection(connection, "lirex.diag.presetLoaded", "factory." + std::to_string(i));
    sendToConnection(connection, "lirex.diag.transportPoll", std::nullopt, i % 2);
    sendToConnection(connection, "lirex.diag.feedDrain");
    sendToConnection(connection, "lirex.loadRuntimeBank", std::string("user-folder"));
  }
  mainDone.store(true, std::memory_order_release);
  audio.join();
  return {pendula::rt::allocationsInAudioScope() - before, i - 1};
}

TEST(ProcessorThreads, ProductKernelRendersAllocationFreeWhileTheMainThreadWorks) {
  AudioScript script;
  ThreadedProcessor processor(new LirexProcessor());
  EXPECT_EQ(runSharing(*processor, script).audioAllocations, 0u);
}

TEST(ProcessorThreads, EveryRestoredStateReachesTheKernelByTheNextQuantum) {
  testing::FakeKernel kernel;
  AudioScript script;
  int blocksChecked = 0;
  int late = 0;
  double held = 0;
  {
    ThreadedProcessor processor(new LirexProcessor(testing::FakeKernel::api()));
    held = processor->kernelEngine().paramValue(kOscLevel);  // what a new instance holds
    const auto checkBlock = [&](int restoredBefore) {
      // The newest osc1.level the kernel accepted before this block's first quantum rendered.
      bool rendered = false;
      for (const testing::KernelCall& call : kernel.calls) {
        if (call.kind == testing::KernelCall::Process) {
          rendered = true;
          break;
        }
        if (call.kind == testing::KernelCall::PushEvent && call.eventKind == PENDULA_KERNEL_EVENT_PARAMETER &&
            call.a == kOscLevel && call.accepted)
          held = call.value;
      }
      if (rendered) {
        ++blocksChecked;
        if (restoredBefore > 0 && held < restoredLevel(restoredBefore)) ++late;
      }
      for (const testing::KernelCall& call : kernel.calls)
        if (call.kind == testing::KernelCall::PushEvent && call.a == kOscLevel &&
            call.eventKind == PENDULA_KERNEL_EVENT_PARAMETER && call.accepted)
          held = call.value;
      kernel.clearCalls();  // keeps its reserved capacity
    };
    const SharedRun run = runSharing(*processor, script, checkBlock);
    EXPECT_EQ(run.audioAllocations, 0u);

    // With both threads done, the last restored state is what the kernel holds.
    processor->process(script.buffers.prepare(64, nullptr, nullptr));
    checkBlock(run.restores);
    EXPECT_EQ(held, restoredLevel(run.restores));
    EXPECT_EQ(processor->kernelEngine().variation(), run.restores % 20);
  }
  EXPECT_GE(blocksChecked, kMinimumRounds);
  EXPECT_EQ(late, 0);
}

}  // namespace
}  // namespace lirex
