// The audio processor as a host drives it: buses, arrangements, sample sizes,
// setup, activation and the process call.
#include "params/param_ids.h"
#include "tests/integration/bundle_environment.h"
#include "tests/integration/processor_test_support.h"
#include "tools/harness/hosted_plugin.h"

#include "tools/harness/vst_text.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;
using pendula::harness::HostedPlugin;
using pendula::hosting::EventList;
using pendula::hosting::ParameterChanges;
using pendula::hosting::ProcessBuffers;

namespace {

// Gives each test its own plug-in, loaded but not started. Tests that process audio must call
// start first with the rate and the largest block they will use.
class ProcessorHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    plugin = HostedPlugin::load(pendula::testing::bundlePath(), error);
    ASSERT_TRUE(plugin) << error;
  }
  std::unique_ptr<HostedPlugin> plugin;
};

TEST_F(ProcessorHostTest, ControllerClassAndBuses) {
  TUID controllerId{};
  ASSERT_EQ(plugin->component()->getControllerClassId(controllerId), kResultOk);
  // The same bytes as kControllerCid in the factory test. The two must agree, because a host
  // passes this id to the factory to create the matching controller.
  const unsigned char expected[16] = {0x98, 0x89, 0x1D, 0x40, 0x99, 0x89, 0x1E, 0xD3,
                                      0x9A, 0x89, 0x20, 0x66, 0x9B, 0x89, 0x21, 0xF9};
  EXPECT_EQ(std::memcmp(controllerId, expected, 16), 0);

  IComponent* component = plugin->component();
  EXPECT_EQ(component->getBusCount(kAudio, kInput), 0);
  EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(component->getBusCount(kEvent, kInput), 1);
  EXPECT_EQ(component->getBusCount(kEvent, kOutput), 0);

  BusInfo out{};
  ASSERT_EQ(component->getBusInfo(kAudio, kOutput, 0, out), kResultOk);
  EXPECT_EQ(pendula::harness::utf8FromVst(out.name), "Stereo Out");
  EXPECT_EQ(out.channelCount, 2);
  EXPECT_EQ(out.busType, kMain);
  // The flags are a bit set, so only this bit is tested and others may be present.
  EXPECT_TRUE(out.flags & BusInfo::kDefaultActive);

  BusInfo in{};
  ASSERT_EQ(component->getBusInfo(kEvent, kInput, 0, in), kResultOk);
  EXPECT_EQ(pendula::harness::utf8FromVst(in.name), "Event In");
  EXPECT_EQ(in.channelCount, 1);

  SpeakerArrangement arrangement = 0;
  ASSERT_EQ(plugin->processor()->getBusArrangement(kOutput, 0, arrangement), kResultOk);
  EXPECT_EQ(arrangement, SpeakerArr::kStereo);
  EXPECT_EQ(plugin->processor()->getTailSamples(), kNoTail);
}

// Accepts exactly one layout. Each refused call differs from it in one respect: a mono output, an
// added input, a second output, or no output at all.
TEST_F(ProcessorHostTest, OnlyNoInputsAndOneStereoOutput) {
  IAudioProcessor* processor = plugin->processor();
  SpeakerArrangement stereo = SpeakerArr::kStereo;
  SpeakerArrangement mono = SpeakerArr::kMono;
  SpeakerArrangement two[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
  EXPECT_EQ(processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultOk);
  EXPECT_EQ(processor->setBusArrangements(nullptr, 0, &mono, 1), kResultFalse);
  EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultFalse);
  EXPECT_EQ(processor->setBusArrangements(nullptr, 0, two, 2), kResultFalse);
  EXPECT_EQ(processor->setBusArrangements(nullptr, 0, nullptr, 0), kResultFalse);
}

TEST_F(ProcessorHostTest, SampleSizes) {
  EXPECT_EQ(plugin->processor()->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(plugin->processor()->canProcessSampleSize(kSample64), kResultFalse);
  // Setup has to refuse what canProcessSampleSize denies; only the refusal is checked, not its
  // exact code.
  EXPECT_NE(plugin->setupProcessing(48000, 512, kSample64), kResultOk);
}

TEST_F(ProcessorHostTest, SetupRejectsImpossibleConfigurations) {
  EXPECT_EQ(plugin->setupProcessing(48000, 512), kResultOk);
  EXPECT_EQ(plugin->setupProcessing(0, 512), kResultFalse);
  // 16384 frames is the largest block accepted and 16385 the first refused. The accepted setup
  // after it shows that a refusal does not lock the processor.
  EXPECT_EQ(plugin->setupProcessing(48000, 16385), kResultFalse);
  EXPECT_EQ(plugin->setupProcessing(48000, 16384), kResultOk);
}

TEST_F(ProcessorHostTest, SixtyFourBitBlockTouchesNothing) {
  ASSERT_TRUE(plugin->start(48000, 256));
  ProcessBuffers buffers(2, 256);
  ProcessData& data = buffers.prepare(256, nullptr, nullptr);
  // The buffers are prepared as for a normal block and only then relabelled as 64-bit, so the call
  // goes straight to the processor instead of through the harness's process.
  data.symbolicSampleSize = kSample64;
  // A marker that must survive: reading 0.25 afterwards shows that the refused call did not write
  // or clear this sample.
  buffers.output(0)[0] = 0.25f;
  EXPECT_EQ(plugin->processor()->process(data), kResultFalse);
  EXPECT_EQ(buffers.output(0)[0], 0.25f);
}

// Checks the silence flags in both directions: a channel's bit must be set exactly when all its
// samples in the block are zero.
TEST_F(ProcessorHostTest, BlocksOfEverySizeProcessWithSilenceFlags) {
  ASSERT_TRUE(plugin->start(48000, 4096));
  ProcessBuffers buffers(2, 4096);
  EventList events;
  ParameterChanges changes;
  // Goes from a single frame up to the maximum given to start. 1, 7 and 64 are shorter than the
  // kernel's 128-frame quantum, and 300 is not a multiple of it.
  for (int32 frames : {1, 7, 64, 300, 4096}) {
    events.clear();
    changes.clear();
    events.addNoteOn(0, 60, 0.8f);
    changes.add(lirex::kParamOsc1Level, 0, 0.5);
    changes.add(25, 0, 0.5);  // not a parameter: ignored
    // A non-zero first sample, so a call that wrote nothing would not pass for silence.
    for (int32 c = 0; c < 2; ++c) buffers.output(c)[0] = 1.0f;
    ASSERT_EQ(plugin->process(buffers, frames, &changes, &events), kResultOk) << frames;
    const uint64 flags = buffers.outputBus().silenceFlags;
    for (int32 c = 0; c < 2; ++c) {
      bool silent = true;
      for (int32 i = 0; i < frames; ++i) silent = silent && buffers.output(c)[i] == 0.0f;
      // Bit c belongs to channel c, so flags of 3 mean that both channels are silent and 1 that
      // only the first is.
      EXPECT_EQ(((flags >> c) & 1) != 0, silent) << frames;
    }
  }
}

TEST_F(ProcessorHostTest, ParameterOnlyCallsAndMissingBuffers) {
  ASSERT_TRUE(plugin->start(48000, 512));
  ProcessBuffers buffers(2, 512);
  ParameterChanges changes;
  changes.add(lirex::kParamOsc1Level, 0, 0.3);
  // Zero frames is how a host delivers parameter changes without asking for audio, so it has to
  // succeed.
  EXPECT_EQ(plugin->process(buffers, 0, &changes, nullptr), kResultOk);

  ProcessData& data = buffers.prepare(64, nullptr, nullptr);
  // Asks for 64 frames but offers no output bus to write them to, which must be refused, unlike
  // the zero-frame call above.
  data.numOutputs = 0;
  EXPECT_EQ(plugin->processor()->process(data), kResultFalse);
}

TEST_F(ProcessorHostTest, ParameterOnlyCallSetsTheTargetAtOnceAndDropsNotes) {
  constexpr int32 kFrames = 256;
  ASSERT_TRUE(plugin->start(48000, kFrames));
  ProcessBuffers buffers(2, kFrames);
  ParameterChanges changes;
  changes.add(lirex::kParamOsc1Level, 0, 0.25);  // osc1.level
  EventList events;
  events.addNoteOn(0, 60, 0.8f);
  ASSERT_EQ(plugin->process(buffers, 0, &changes, &events), kResultOk);
  std::vector<char> state;
  ASSERT_TRUE(plugin->componentState(state));
  // The state is read before any block with frames has run, so the new value must have been stored
  // by the parameter-only call itself. 0.25 is exact in binary, so no rounding disturbs the text.
  EXPECT_NE(std::string(state.begin(), state.end()).find("\"osc1.level\":0.25"), std::string::npos);

  // The note went with the parameter-only call: the next blocks are silent.
  for (int block = 0; block < 4; ++block) {
    ASSERT_EQ(plugin->process(buffers, kFrames), kResultOk);
    EXPECT_EQ(buffers.outputBus().silenceFlags, 3u) << block;
  }
}

// Renders the same phrase twice in fresh plug-ins, once with the change sent ahead in a zero-frame
// call and once with it passed to renderPhrase. Equal output means that the early change was kept
// for the kernel and not lost.
TEST_F(ProcessorHostTest, ParameterOnlyCallReachesTheKernelWithTheNextBlock) {
  constexpr int32 kFrames = 256;
  ParameterChanges changes;
  changes.add(lirex::kParamOsc1Level, 0, 0.25);
  std::vector<std::vector<float>> phrases;
  for (bool beforehand : {true, false}) {
    std::string error;
    auto p = HostedPlugin::load(pendula::testing::bundlePath(), error);
    ASSERT_TRUE(p) << error;
    ASSERT_TRUE(p->start(48000, kFrames));
    ProcessBuffers buffers(2, kFrames);
    if (beforehand) {
      ASSERT_EQ(p->process(buffers, 0, &changes, nullptr), kResultOk);
    }
    // The first round passes no changes, as it has already sent them; otherwise the test could not
    // tell whether the early call had any effect.
    phrases.push_back(pendula::testing::renderPhrase(*p->processor(), kFrames, 8, beforehand ? nullptr : &changes));
  }
  EXPECT_TRUE(phrases[0] == phrases[1]);
  std::string error;
  // A third plug-in without the change must sound different, or the equality above would prove
  // nothing.
  auto untouched = HostedPlugin::load(pendula::testing::bundlePath(), error);
  ASSERT_TRUE(untouched && untouched->start(48000, kFrames));
  EXPECT_FALSE(pendula::testing::renderPhrase(*untouched->processor(), kFrames, 8) == phrases[0]);
}

TEST_F(ProcessorHostTest, NoteOnWithoutVelocityStopsTheNote) {
  constexpr int32 kFrames = 128;
  // The enumerators also index played, so the loop below must go through them in this order.
  enum Ending { kVelocityZero, kNoteOff, kHeld };
  std::vector<std::vector<float>> played;
  for (Ending ending : {kVelocityZero, kNoteOff, kHeld}) {
    std::string error;
    auto p = HostedPlugin::load(pendula::testing::bundlePath(), error);
    ASSERT_TRUE(p) << error;
    ASSERT_TRUE(p->start(48000, kFrames));
    ProcessBuffers buffers(2, kFrames);
    EventList events;
    std::vector<float> out;
    // The note starts at frame 0 and is stopped in block 4 at offset 10, which is frame 4 * 128 +
    // 10 = 522. The remaining blocks up to frame 5120 leave room for the stopped and the held note
    // to differ.
    for (int block = 0; block < 40; ++block) {
      events.clear();
      if (block == 0) events.addNoteOn(0, 64, 0.9f);
      if (block == 4 && ending == kVelocityZero) events.addNoteOn(10, 64, 0.0f);
      if (block == 4 && ending == kNoteOff) events.addNoteOff(10, 64);
      ASSERT_EQ(p->process(buffers, kFrames, nullptr, &events), kResultOk);
      out.insert(out.end(), buffers.output(0), buffers.output(0) + kFrames);
    }
    played.push_back(out);
  }
  EXPECT_TRUE(played[kVelocityZero] == played[kNoteOff]);
  EXPECT_FALSE(played[kVelocityZero] == played[kHeld]);
}

// A block with more automation points than the engine queues (2048) still
// delivers its notes: the points beyond the queue are dropped instead.
TEST_F(ProcessorHostTest, AutomationFloodDropsPointsNotNotes) {
  constexpr int32 kFrames = 512;
  ASSERT_TRUE(plugin->start(48000, kFrames));
  ProcessBuffers buffers(2, kFrames);
  EventList on;
  on.addNoteOn(0, 60, 0.8f);
  // The note starts in a block of its own, so only its note-off has to compete with the flood.
  ASSERT_EQ(plugin->process(buffers, kFrames, nullptr, &on), kResultOk);
  // Four ids with a point on each of 512 frames make 2048 points; with the note-off, the block
  // carries 2049 events.
  ParameterChanges flood;
  for (const ParamID id : {lirex::kParamScopePhase, lirex::kParamScopeTrail, lirex::kParamScopeGlow,
                           lirex::kParamOsc1Detune})
    for (int32 i = 0; i < kFrames; ++i) flood.add(id, i, 0.5);
  EventList off;
  // Placed on the last frame, behind or level with every automation point in time.
  off.addNoteOff(kFrames - 1, 60);
  ASSERT_EQ(plugin->process(buffers, kFrames, &flood, &off), kResultOk);
  uint64 flags = 0;
  // Waits for the released note to die away, ending as soon as both channels are flagged. The
  // limit of 100 blocks is 51200 frames, just over a second at 48000; a note still held would run
  // into it.
  for (int block = 0; block < 100 && flags != 3u; ++block) {
    ASSERT_EQ(plugin->process(buffers, kFrames), kResultOk);
    flags = buffers.outputBus().silenceFlags;
  }
  EXPECT_EQ(flags, 3u) << "the note-off arrived";
}

TEST_F(ProcessorHostTest, SilenceIsFlaggedAndIsNoFailure) {
  ASSERT_TRUE(plugin->start(48000, 512));
  ProcessBuffers buffers(2, 512);
  for (int32 frames : {1, 512}) {
    // The leftover 0.5 makes sure that the zero read below was written by process: flagging
    // silence is not enough, the buffer must be cleared too.
    buffers.output(0)[0] = buffers.output(1)[0] = 0.5f;
    ASSERT_EQ(plugin->process(buffers, frames), kResultOk);
    EXPECT_EQ(buffers.outputBus().silenceFlags, 3u);
    EXPECT_EQ(buffers.output(0)[0], 0.0f);
  }
}

TEST_F(ProcessorHostTest, LatencyAtTheKernelRate) {
  ASSERT_TRUE(plugin->start(48000, 512));
  // Read after start, so it holds for 48000 with blocks of up to 512 frames; no other rate is
  // checked here.
  EXPECT_EQ(plugin->processor()->getLatencySamples(), 0u);
}

}  // namespace
