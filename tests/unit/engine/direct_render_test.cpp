// The direct render path: quanta, event delivery frames and order, the
// queue's limit, republishing and its mask, and every failure path with the
// silence it writes and the diagnostics it leaves.
#include "tests/unit/engine/engine_test_support.h"

#include "params/param_ids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lirex::testing {
namespace {

// The largest block the engine is set up for; a full one is four quanta of 128 frames.
constexpr int32_t kBlock = 512;

class DirectRender : public ::testing::Test {
 protected:
  // Setting up may already call the kernel, so the call record is emptied afterwards and the tests
  // count just what their own blocks cause.
  void SetUp() override {
    ASSERT_TRUE(f.engine->setup(48000, kBlock));
    f.kernel.clearCalls();
  }
  KernelEngine& engine() { return *f.engine; }
  FakeEngine f;
};

TEST_F(DirectRender, BlockIsCutIntoQuantaAndEveryChannelGetsItsKernelChannel) {
  // Offset 200 falls in the second quantum, which starts at frame 128, so the kernel must see the
  // note at frame 200 - 128 = 72.
  ASSERT_TRUE(engine().pushNoteOn(60, 0.7, 200, 0, 17));
  OutputBuffers out(3, 300);
  render(engine(), out, 300);
  EXPECT_FALSE(engine().blockFailed());

  // 300 frames are cut as 128 + 128 + 44: the last quantum is short instead of being padded.
  const std::vector<KernelCall> processes = f.kernel.callsOf(KernelCall::Process);
  ASSERT_EQ(processes.size(), 3u);
  EXPECT_EQ(processes[0].frames, 128u);
  EXPECT_EQ(processes[1].frames, 128u);
  EXPECT_EQ(processes[2].frames, 44u);

  const std::vector<KernelCall> notes = f.kernel.notePushes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].eventKind, PENDULA_KERNEL_EVENT_NOTE_ON);
  EXPECT_EQ(notes[0].frame, 72u);
  EXPECT_EQ(notes[0].a, 60u);
  EXPECT_EQ(notes[0].value, 0.7);  // no velocity controls in this catalogue
  // Pushed between the first and second process calls.
  size_t processesBefore = 0;
  for (const KernelCall& call : f.kernel.calls) {
    if (call.kind == KernelCall::PushEvent && call.eventKind == PENDULA_KERNEL_EVENT_NOTE_ON) break;
    processesBefore += call.kind == KernelCall::Process;
  }
  EXPECT_EQ(processesBefore, 1u);

  // The kernel has two channels and the output three, so the third repeats the left one. The
  // expected samples depend on the frame's place in the whole stream, so a quantum copied to the
  // wrong place would show.
  for (uint64_t i = 0; i < 300; ++i) {
    ASSERT_EQ(out[0][i], fakeLeft(i)) << i;
    ASSERT_EQ(out[1][i], fakeRight(i)) << i;
    ASSERT_EQ(out[2][i], fakeLeft(i)) << i;
  }
  EXPECT_EQ(engine().queuedEventCount(), 0u);
}

// Three events share offset 130, frame 2 of the second quantum, and must arrive as they were
// queued: off 61, on 63, off 62. The note queued second has offset 5 and overtakes them. An
// unstable sort could swap an on and an off at the same frame.
TEST_F(DirectRender, EventsReachTheKernelInOffsetOrderKeepingTheQueueOrderForTies) {
  engine().pushNoteOff(61, 130, 0, 0);
  engine().pushNoteOn(62, 0.5, 5, 0, 0);
  engine().pushNoteOn(63, 0.5, 130, 0, 0);
  engine().pushNoteOn(64, 0.5, -1, 0, 0);   // before the block: never delivered
  engine().pushNoteOn(65, 0.5, 300, 0, 0);  // beyond the block: never delivered
  engine().pushNoteOff(62, 130, 0, 0);
  OutputBuffers out(2, 300);
  render(engine(), out, 300);

  const std::vector<KernelCall> notes = f.kernel.notePushes();
  ASSERT_EQ(notes.size(), 4u);
  const uint32_t expectedNotes[] = {62, 61, 63, 62};
  const uint32_t expectedFrames[] = {5, 2, 2, 2};
  const uint32_t expectedKinds[] = {PENDULA_KERNEL_EVENT_NOTE_ON, PENDULA_KERNEL_EVENT_NOTE_OFF,
                                    PENDULA_KERNEL_EVENT_NOTE_ON, PENDULA_KERNEL_EVENT_NOTE_OFF};
  for (size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i].a, expectedNotes[i]) << i;
    EXPECT_EQ(notes[i].frame, expectedFrames[i]) << i;
    EXPECT_EQ(notes[i].eventKind, expectedKinds[i]) << i;
  }
  // A note-off has no velocity to pass on, so its value is 0.
  EXPECT_EQ(notes[1].value, 0.0);
  EXPECT_EQ(f.kernel.orderViolations, 0);
}

TEST_F(DirectRender, QueueHoldsAtMost2048EventsPerBlock) {
  // The remainder keeps every offset inside the block, so the limit is reached by events that can
  // all be delivered.
  for (int i = 0; i < 2048; ++i) ASSERT_TRUE(engine().pushNoteOff(60, i % kBlock, 0, 0)) << i;
  // Notes and parameter changes share the one limit. An event that doesn't fit is refused through
  // the return value, and those already queued stay.
  EXPECT_FALSE(engine().pushNoteOn(60, 0.5, 0, 0, 0));
  EXPECT_FALSE(engine().pushNoteOff(60, 0, 0, 0));
  EXPECT_FALSE(engine().pushParamNormalized(kParamOsc1Level, 0.5, 0));
  EXPECT_EQ(engine().queuedEventCount(), 2048u);
  OutputBuffers out(2, kBlock);
  render(engine(), out, kBlock);
  // Rendering empties the queue, which makes room for the next block's events.
  EXPECT_EQ(engine().queuedEventCount(), 0u);
  EXPECT_TRUE(engine().pushNoteOn(60, 0.5, 0, 0, 0));
}

TEST_F(DirectRender, NormalizedChangesArriveAsPlainValuesAndBecomeTargets) {
  engine().pushParamNormalized(kParamOsc2Interval, 0.75, 0);  // interval: -12 + 0.75 * 24 = 6 semitones
  engine().pushParamNormalized(kParamOsc1Wave, 0.7, 129);     // wave list: index 2
  // Values that are not finite are refused at the push and take no place in the queue, so the
  // count below stays at 2.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(engine().pushParamNormalized(kParamOsc1Level, bad, 5));
  EXPECT_EQ(engine().queuedEventCount(), 2u);
  OutputBuffers out(2, 256);
  render(engine(), out, 256);
  const std::vector<KernelCall> pushes = f.kernel.parameterPushes();
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushes[0].a, kParamOsc2Interval);
  EXPECT_EQ(pushes[0].value, 6.0);
  EXPECT_EQ(pushes[0].frame, 0u);
  EXPECT_EQ(pushes[1].a, kParamOsc1Wave);
  EXPECT_EQ(pushes[1].value, 2.0);
  // Offset 129 is frame 1 of the second quantum.
  EXPECT_EQ(pushes[1].frame, 1u);
  // A delivered change also becomes the engine's stored value, in plain units, so a later
  // republish starts from it.
  EXPECT_EQ(engine().paramValue(kParamOsc2Interval), 6.0);
  EXPECT_EQ(engine().paramValue(kParamOsc1Wave), 2.0);
}

TEST_F(DirectRender, RestoredTargetsAreRepublishedOnceAtTheNextQuantum) {
  engine().setParamValue(kParamOsc1Level, 0.5);
  OutputBuffers out(2, 256);
  render(engine(), out, 256);
  // The block has two quanta but there is one push: once the kernel has taken the value, the
  // second quantum doesn't send it again.
  std::vector<KernelCall> pushes = f.kernel.parameterPushes();
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].a, kParamOsc1Level);
  EXPECT_EQ(pushes[0].value, 0.5);
  EXPECT_EQ(pushes[0].frame, 0u);

  // The kernel now holds 0.5: a later restore pushes only what differs.
  f.kernel.clearCalls();
  engine().setParamValue(kParamOsc2On, 0.0);
  render(engine(), out, 256);
  pushes = f.kernel.parameterPushes();
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].a, kParamOsc2On);

  // A new instance holds the defaults again: every changed target goes out.
  ASSERT_TRUE(engine().setup(48000, kBlock));
  // The record is cleared after the new setup, so what follows comes from the next block alone.
  // Both targets outlived the setup and differ from the new instance's defaults, so both are sent
  // again.
  f.kernel.clearCalls();
  render(engine(), out, 64);
  pushes = f.kernel.parameterPushes();
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushes[0].a, kParamOsc1Level);
  EXPECT_EQ(pushes[1].a, kParamOsc2On);
}

TEST_F(DirectRender, ChangeQueuedAtTheBlockStartMasksTheRepublishOfItsParameter) {
  engine().setParamValue(kParamOsc1Level, 0.5);
  engine().setParamValue(kParamOsc2Level, 0.25);
  // A change at offset 0 would overwrite the republished 0.5 at the same frame, so the restored
  // value is not sent. At offset 10 the restored 0.25 has to hold for the first ten frames, so
  // both it and the later change go out.
  engine().pushParamNormalized(kParamOsc1Level, 0.2, 0);
  engine().pushParamNormalized(kParamOsc2Level, 0.9, 10);  // not at the start: no mask
  OutputBuffers out(2, 128);
  render(engine(), out, 128);
  const std::vector<KernelCall> pushes = f.kernel.parameterPushes();
  ASSERT_EQ(pushes.size(), 3u);
  EXPECT_EQ(pushes[0].a, kParamOsc2Level);  // republished
  EXPECT_EQ(pushes[0].value, 0.25);
  EXPECT_EQ(pushes[1].a, kParamOsc1Level);  // queued, at frame 0
  EXPECT_EQ(pushes[1].value, 0.2);
  EXPECT_EQ(pushes[2].a, kParamOsc2Level);
  EXPECT_EQ(pushes[2].frame, 10u);
}

TEST_F(DirectRender, RefusedParameterValueIsOfferedAgainAtEveryQuantumUntilAccepted) {
  // The count of earlier offers starts at 0, so offers 0, 1 and 2 are refused and the fourth is
  // taken. A refused value must stay marked as unsent, or the kernel would keep the old one.
  f.kernel.refusesParameter = [](uint32_t index, double, int offered) {
    return index == kParamOsc1Level && offered < 3;
  };
  engine().setParamValue(kParamOsc1Level, 0.5);
  OutputBuffers out(2, kBlock);
  render(engine(), out, kBlock);  // four quanta: refused, refused, refused, accepted
  const std::vector<KernelCall> pushes = f.kernel.parameterPushes();
  ASSERT_EQ(pushes.size(), 4u);
  for (size_t i = 0; i < pushes.size(); ++i) {
    EXPECT_EQ(pushes[i].a, kParamOsc1Level);
    EXPECT_EQ(pushes[i].accepted, i == 3) << i;
  }
  // Once accepted, the value is not offered again in the next block.
  f.kernel.clearCalls();
  render(engine(), out, kBlock);
  EXPECT_TRUE(f.kernel.parameterPushes().empty());
}

TEST_F(DirectRender, FailedQuantumIsSilentForExactlyItsFrames) {
  // Process calls are counted from 0, so this fails the second quantum, frames 128 to 255.
  f.kernel.failingProcessCalls = {1};
  OutputBuffers out(2, 300);
  render(engine(), out, 300);
  EXPECT_TRUE(engine().blockFailed());
  for (uint64_t i = 0; i < 300; ++i) {
    // One failed quantum marks the whole block as failed but clears only its own frames. The third
    // quantum still carries the samples for its own place in the stream.
    const bool failed = i >= 128 && i < 256;
    ASSERT_EQ(out[0][i], failed ? 0.0f : fakeLeft(i)) << i;
    ASSERT_EQ(out[1][i], failed ? 0.0f : fakeRight(i)) << i;
  }
  const std::vector<lirex_runtime_diagnostic> records = drainedRecords(engine());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].code, 4u);
  EXPECT_EQ(records[0].severity, 2);
  EXPECT_EQ(records[0].phase, 7);
  EXPECT_STREQ(records[0].message, "audio process callback failed; output was cleared");
  EXPECT_STREQ(records[0].detail, "audio callback");

  // The next block calls the kernel again.
  render(engine(), out, 300);
  // blockFailed speaks for the latest block, so a good block resets it.
  EXPECT_FALSE(engine().blockFailed());
}

TEST_F(DirectRender, RefusedNoteLeavesAnEventRejectedEntry) {
  f.kernel.refuseNotes = true;
  engine().pushNoteOn(60, 0.5, 3, 0, 0);
  OutputBuffers out(2, 64);
  render(engine(), out, 64);
  // A refused event leaves a record but doesn't fail the block, unlike a failed process call.
  EXPECT_FALSE(engine().blockFailed());  // the block itself rendered
  const std::vector<lirex_runtime_diagnostic> records = drainedRecords(engine());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].code, 22u);
  EXPECT_EQ(records[0].severity, 2);
  EXPECT_STREQ(records[0].message, "runtime diagnostic observed on the audio callback");
}

TEST_F(DirectRender, InvalidCallsAreSilentAndReported) {
  struct Case {
    const char* name;
    int32_t channels;
    bool outputs;
    int32_t frames;
  };
  // Each case breaks one condition alone: 513 frames against a maximum of 512, zero channels, or
  // no output array.
  for (const Case& c : {Case{"block above the maximum", 2, true, kBlock + 1}, Case{"no channels", 0, true, 64},
                        Case{"no outputs", 2, false, 64}}) {
    OutputBuffers out(2, kBlock + 1);
    engine().pushNoteOn(60, 0.5, 0, 0, 0);
    engine().processBlock(nullptr, 0, c.outputs ? out.channels() : nullptr, c.channels, c.frames);
    EXPECT_TRUE(engine().blockFailed()) << c.name;
    // Events queued for a refused block are dropped; otherwise the note would sound in the next
    // block.
    EXPECT_EQ(engine().queuedEventCount(), 0u) << c.name;
    // Silence is written wherever there are channels to write to, up to the last of the 513 frames
    // in the oversized block. The other two cases must leave the buffers untouched.
    const float expected = c.outputs && c.channels > 0 ? 0.0f : OutputBuffers::kUnwritten;
    EXPECT_EQ(out[0][0], expected) << c.name;
    EXPECT_EQ(out[1][static_cast<size_t>(c.frames - 1)], expected) << c.name;
  }
  EXPECT_TRUE(f.kernel.callsOf(KernelCall::Process).empty());
  const std::vector<lirex_runtime_diagnostic> records = drainedRecords(engine());
  ASSERT_EQ(records.size(), 3u);
  for (const lirex_runtime_diagnostic& r : records) {
    EXPECT_EQ(r.code, 4u);
    EXPECT_EQ(r.severity, 2);
  }
}

TEST_F(DirectRender, AbsentChannelPointersAreSkipped) {
  OutputBuffers out(2, 64);
  // The channel's pointer is taken away but its samples can still be read, which shows that
  // nothing was written there. The second channel still gets the right signal, not the left moved
  // up.
  out.removeChannel(0);
  render(engine(), out, 64);
  EXPECT_FALSE(engine().blockFailed());
  EXPECT_EQ(out[0][0], OutputBuffers::kUnwritten);
  EXPECT_EQ(out[1][0], fakeRight(0));
}

TEST_F(DirectRender, ZeroFrameCallRecordsTargetsAndDropsEverythingElse) {
  engine().pushParamNormalized(kParamOsc1Level, 0.25, 7);
  // Sorting by offset puts 0.5 at 0 ahead of 0.25 at 7, so 0.25 is recorded last even though it
  // was queued first.
  engine().pushParamNormalized(kParamOsc1Level, 0.5, 0);  // sorted first: the later offset wins
  engine().pushNoteOn(60, 0.5, 0, 0, 0);
  // With zero frames, missing outputs and zero channels are no failure, while the same arguments
  // with 64 frames would be one.
  engine().processBlock(nullptr, 0, nullptr, 0, 0);
  EXPECT_FALSE(engine().blockFailed());
  EXPECT_EQ(engine().paramValue(kParamOsc1Level), 0.25);
  EXPECT_EQ(engine().queuedEventCount(), 0u);
  EXPECT_TRUE(f.kernel.calls.empty());

  // What the processor queues again reaches the kernel at frame 0 of the next block.
  engine().pushParamNormalized(kParamOsc1Level, 0.25, 0);
  OutputBuffers out(2, 64);
  render(engine(), out, 64);
  const std::vector<KernelCall> pushes = f.kernel.parameterPushes();
  // The recorded target alone would also be republished here; the change queued at offset 0 masks
  // that, so the kernel gets the value once.
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].value, 0.25);
  EXPECT_EQ(pushes[0].frame, 0u);
  EXPECT_TRUE(f.kernel.notePushes().empty());
}

TEST(DirectRenderNotReady, EveryBlockIsSilentAndFailsUntilTheQueueIsFull) {
  FakeEngine f;  // never set up
  OutputBuffers out(2, 64);
  // Together with the zero-frame call after the loop this makes 41 failures, more than the 32
  // entries that can wait for the drain.
  for (int block = 0; block < 40; ++block) {
    f.engine->pushNoteOn(60, 0.5, 0, 0, 0);
    render(*f.engine, out, 64);
    ASSERT_TRUE(f.engine->blockFailed());
    ASSERT_EQ(out[0][63], 0.0f);
    ASSERT_EQ(f.engine->queuedEventCount(), 0u);
  }
  f.engine->processBlock(nullptr, 0, nullptr, 0, 0);  // zero-frame calls too
  EXPECT_TRUE(f.engine->blockFailed());
  EXPECT_TRUE(f.kernel.calls.empty());
  EXPECT_TRUE(f.engine->realtimeDiagnosticsPending());

  // 32 entries waited and 9 were dropped; the 32 fill the ring, so the
  // overflow record that follows them is counted as dropped.
  const std::vector<lirex_runtime_diagnostic> records = drainedRecords(*f.engine);
  ASSERT_EQ(records.size(), 32u);
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].code, 4u);
    // An engine that is not set up reports severity 3; a failed quantum on a working engine
    // reports 2 under the same code.
    EXPECT_EQ(records[i].severity, 3);
    EXPECT_EQ(records[i].phase, 7);
    EXPECT_EQ(records[i].sequence, i + 1);
  }
  EXPECT_EQ(f.engine->diagnostics().dropped, 1u);
  // The 32 entries took sequences 1 to 32, and the dropped overflow record used up 33, so 34 comes
  // next.
  EXPECT_EQ(f.engine->diagnostics().nextSequence, 34u);
  EXPECT_FALSE(f.engine->realtimeDiagnosticsPending());
}

TEST(RealtimeDiagnostics, DrainGivesEachCodeItsMessage) {
  FakeEngine f;
  f.engine->recordRealtimeDiagnostic(4, 3, 7);
  f.engine->recordRealtimeDiagnostic(2, 2, 7);
  f.engine->recordRealtimeDiagnostic(22, 2, 7);
  // A code without a text of its own gets the general message, while its code, severity and phase
  // pass through unchanged.
  f.engine->recordRealtimeDiagnostic(40, 0, 11);
  const std::vector<lirex_runtime_diagnostic> records = drainedRecords(*f.engine);
  ASSERT_EQ(records.size(), 4u);
  const char* const messages[] = {"audio process callback failed; output was cleared",
                                  "sample-rate adapter failed; output was cleared",
                                  "runtime diagnostic observed on the audio callback",
                                  "runtime diagnostic observed on the audio callback"};
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_STREQ(records[i].message, messages[i]) << i;
    EXPECT_STREQ(records[i].detail, "audio callback") << i;
  }
  EXPECT_EQ(records[3].code, 40u);
  EXPECT_EQ(records[3].severity, 0);
  EXPECT_EQ(records[3].phase, 11);
  EXPECT_EQ(f.engine->diagnostics().firstError, 1u);
}

TEST(RealtimeDiagnostics, EntriesThatFindTheRingFullUseUpTheirSequence) {
  FakeEngine f;
  // Thirty records of severity 0 leave two free places in the ring of 32. Of the four entries that
  // follow, two are stored as 31 and 32, and two are dropped.
  for (int i = 0; i < 30; ++i) f.engine->recordDiagnostic(5, 0, 7, "main", nullptr);
  for (int i = 0; i < 4; ++i) f.engine->recordRealtimeDiagnostic(4, 2, 7);
  f.engine->drainRuntimeDiagnostics();
  const lirex_runtime_diagnostic_ring& ring = f.engine->diagnostics();
  EXPECT_EQ(ring.count, 32u);
  EXPECT_EQ(ring.dropped, 2u);
  EXPECT_EQ(ring.records[31].sequence, 32u);
  // The dropped entries still used up 33 and 34, so a reader can tell from the gap that records
  // are missing.
  EXPECT_EQ(ring.nextSequence, 35u);
  // Severity 0 doesn't count as an error, so the first error is the first drained entry, sequence
  // 31.
  EXPECT_EQ(ring.firstError, 31u);
}

}  // namespace
}  // namespace lirex::testing
