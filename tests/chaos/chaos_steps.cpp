// The chaos host's configuration and processing steps.
#include "tests/chaos/chaos_host.h"

#include "params/param_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace Steinberg;
using namespace Steinberg::Vst;

using lirex::LIREX_PARAM_COUNT;

namespace pendula::chaos {

namespace {

// At this rate the conversion to microhertz below still gives 1, so the divisor is not zero.
constexpr double kLowestRate = 0.000001;
constexpr double kHighestRate = 4000000;
constexpr uint64_t kKernelRate = 48000;
constexpr uint64_t kMicrohertzPerHertz = 1000000;
constexpr uint64_t kLargestAdapterFrames = 1048576;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Parameter IDs past the catalogue's 21, which the processor ignores.
constexpr int64_t kHighestAutomatedId = LIREX_PARAM_COUNT + 2;

// Whether the engine takes this configuration: a finite rate within its
// range, a block size of 1 to 16384 frames, and a sample-rate adapter
// buffer within its ceiling.
bool configurationAccepted(double rate, int32_t maxBlock) {
  // The finite test catches NaN, which would slip through both range comparisons because each is
  // false for it.
  if (!std::isfinite(rate) || rate < kLowestRate || rate > kHighestRate) return false;
  if (maxBlock < 1 || maxBlock > kLargestBlock) return false;
  const auto microhertz = static_cast<unsigned __int128>(std::llround(rate * kMicrohertzPerHertz));
  const unsigned __int128 scaled = static_cast<unsigned __int128>(maxBlock) * kKernelRate * kMicrohertzPerHertz;
  // Frames at 48 kHz for one block, rounded up, plus 64. At 100 Hz a block of 2184 needs 2184 *
  // 480 + 64 = 1048384 and fits, while 2185 needs 1048864 and does not.
  const unsigned __int128 converted = (scaled + microhertz - 1) / microhertz + 64;
  // The second term wins at ordinary rates: 512 frames at 48000 Hz convert to 576, but 3 * 512 + 8
  // = 1544 sets the capacity.
  const unsigned __int128 capacity = std::max<unsigned __int128>(converted, 3u * static_cast<unsigned>(maxBlock) + 8u);
  return capacity <= kLargestAdapterFrames;
}

}  // namespace

// Draws a rate and block size, mostly usable, and predicts the answer with configurationAccepted
// before asking the plug-in.
void ChaosHost::setupProcessing() {
  double rate = random.pick({44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 22050.0, 32000.0, 8000.0, 44100.5});
  if (random.chance(0.1)) rate = random.uniform(1000, 400000);
  int32_t maxBlock = random.length(kLargestBlock);
  if (random.chance(0.15)) rate = random.pick({0.0, -48000.0, kNaN, kInfinity, -kInfinity, 5e6, 1e-9, 100.0});
  if (random.chance(0.15))
    maxBlock = random.pick<int32_t>({0, -1, -512, kLargestBlock + 1, std::numeric_limits<int32_t>::max()});
  const bool accepted = configurationAccepted(rate, maxBlock);
  const tresult result = plugin->setupProcessing(rate, maxBlock);
  EXPECT_EQ(result, accepted ? kResultOk : kResultFalse) << "setupProcessing(" << rate << " Hz, " << maxBlock << ")";
  // Recorded even after a refusal, because toggleActive predicts its own result from these two
  // values.
  declaredRate = rate;
  declaredMaxBlock = maxBlock;
  engineReady = result == kResultOk;
  expectFailedReport = !accepted;
}

void ChaosHost::toggleActive() {
  // The 30% that ignore the current state repeat it half the time, so about 15% of calls activate
  // an active component or deactivate an inactive one.
  const bool state = random.chance(0.7) ? !active : random.chance(0.5);
  const tresult result = plugin->component()->setActive(state);
  if (state) {
    // Activation is judged by the declared configuration again, so after a refused setup it must
    // fail too.
    const bool accepted = configurationAccepted(declaredRate, declaredMaxBlock);
    EXPECT_EQ(result, accepted ? kResultOk : kResultFalse)
        << "setActive(true) after setupProcessing(" << declaredRate << " Hz, " << declaredMaxBlock << ")";
    engineReady = result == kResultOk;
    expectFailedReport = !accepted;
  } else {
    EXPECT_EQ(result, kResultOk) << "setActive(false)";
  }
  active = state && result == kResultOk;
}

void ChaosHost::toggleProcessing() {
  processing = random.chance(0.7) ? !processing : random.chance(0.5);
  plugin->processor()->setProcessing(processing);
}

void ChaosHost::processBlock() {
  // With a declared maximum that is unusable or larger than the buffers, lengths up to 512 are
  // still sent, and processRandomBlock decides which answer to expect.
  const bool declaredUsable = declaredMaxBlock >= 1 && declaredMaxBlock <= kBufferFrames;
  processRandomBlock(random.length(declaredUsable ? declaredMaxBlock : 512), true);
}

// Zero is listed twice, so half of these calls have zero frames and the rest a negative count.
void ChaosHost::processWithoutFrames() { processRandomBlock(random.pick<int32_t>({0, 0, -1, -4096}), true); }

void ChaosHost::processBeyondTheMaximum() {
  // This test also keeps the doubling below from overflowing when the declared maximum is the
  // largest int32. Past it the range is not empty: a maximum of 1 gives exactly 2 frames.
  if (declaredMaxBlock < 1 || declaredMaxBlock >= kBufferFrames) return processBlock();
  processRandomBlock(static_cast<int32_t>(random.between(declaredMaxBlock + 1, std::min(2 * declaredMaxBlock, kBufferFrames))),
                     true);
}

// A call marked as 64-bit must be refused with the output untouched, which is checked bit by bit
// against a marker written beforehand.
void ChaosHost::processDoublePrecision() {
  constexpr int32_t kFrames = 64;
  hosting::EventList events;
  addRandomNotes(events, kFrames);
  ProcessData& data = buffers.prepare(kFrames, nullptr, &events);
  data.symbolicSampleSize = kSample64;
  // The pattern is a NaN, which does not equal itself as a float, so the check below compares
  // bits.
  constexpr uint32_t kUntouched = 0x7FC0DEADu;
  float marker;
  std::memcpy(&marker, &kUntouched, sizeof marker);
  for (int32_t channel = 0; channel < kStereo; ++channel) std::fill_n(buffers.output(channel), kFrames, marker);
  EXPECT_EQ(plugin->processor()->process(data), kResultFalse) << "a 64-bit process call";
  ++processCalls_;
  for (int32_t channel = 0; channel < kStereo; ++channel)
    for (int32_t frame = 0; frame < kFrames; ++frame) {
      uint32_t bits;
      std::memcpy(&bits, buffers.output(channel) + frame, sizeof bits);
      ASSERT_EQ(bits, kUntouched) << "a 64-bit process call wrote channel " << channel << " frame " << frame;
    }
}

namespace {

// Seven in ten values are ordinary; the others are split evenly between non-finite ones, a range
// reaching past both ends, and the two ends with the middle.
double randomNormalized(ChaosRandom& random) {
  switch (random.below(10)) {
    case 0:
      return random.pick({kNaN, kInfinity, -kInfinity});
    case 1:
      return random.uniform(-0.5, 1.5);
    case 2:
      return random.pick({0.0, 1.0, 0.5});
    default:
      return random.unit();
  }
}

// A frame within the block mostly, and now and then before or past it.
int32_t randomOffset(ChaosRandom& random, int32_t frames) {
  // A block without frames must take this branch, since below(0) would divide by zero. For 64
  // frames the range is -8 to 96, so even this branch often lands inside the block.
  if (frames < 1 || random.chance(0.1)) return static_cast<int32_t>(random.between(-8, std::max(frames, 1) + 32));
  return static_cast<int32_t>(random.below(static_cast<uint64_t>(frames)));
}

}  // namespace

// Sends one block with the waiting controller edits, optional automation and notes, then works out
// whether component and controller can still agree. The state steps rely on the inSync and
// carriedAutomation flags it leaves.
void ChaosHost::processRandomBlock(int32_t frames, bool withAutomation) {
  hosting::ParameterChanges changes;
  hosting::EventList events;
  bool automated = false;
  bool outsideTheBlock = false;
  // Three more than the catalogue, so that kHighestAutomatedId, the count plus 2, is still a valid
  // index for the unchecked lookup below.
  std::vector<bool> edited(LIREX_PARAM_COUNT + 3, false);
  for (const PendingEdit& edit : pendingEdits) {
    changes.add(edit.id, 0, edit.value);
    if (edit.id < edited.size()) edited[edit.id] = true;
    automated = true;
  }
  const int queues = withAutomation && random.chance(0.5) ? static_cast<int>(random.between(1, 3)) : 0;
  for (int queue = 0; queue < queues; ++queue) {
    const auto id = static_cast<ParamID>(random.between(0, kHighestAutomatedId));
    // An id that already has an edit or a queue in this block is skipped, so its last value stays
    // the one the controller was given.
    if (edited[id]) continue;
    edited[id] = true;
    std::vector<int32_t> offsets(static_cast<size_t>(random.between(1, 3)));
    for (int32_t& offset : offsets) offset = randomOffset(random, frames);
    // One point per offset: the harness's queue replaces a point at an
    // offset it already holds.
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    // A point outside the block is one hosts must not send: the engine
    // never delivers it on its direct path.
    if (offsets.front() < 0 || offsets.back() >= frames) outsideTheBlock = true;
    // Ends as the last finite value in offset order: points 0.2 then NaN mirror 0.2, a lone 1.5 is
    // clamped to 1.0, and NaN alone leaves the controller as it is.
    double mirrored = kNaN;
    for (const int32_t offset : offsets) {
      const double value = randomNormalized(random);
      changes.add(id, offset, value);
      if (tracing) std::fprintf(stderr, "  point id=%u offset=%d of %d value=%.17g\n", id, offset, frames, value);
      if (std::isfinite(value)) mirrored = value;
    }
    automated = true;
    // The host shows its own automation in the controller, in range.
    if (id < LIREX_PARAM_COUNT && std::isfinite(mirrored))
      plugin->controller()->setParamNormalized(id, std::clamp(mirrored, 0.0, 1.0));
  }
  addRandomNotes(events, frames);
  const tresult result = processChecked(frames, &changes, &events);
  // The edits went out with this call whatever its result; if it was refused, the inSync test at
  // the end accounts for them.
  pendingEdits.clear();
  // A call without frames may leave its automation waiting, so flushCarriedAutomation has to run
  // before a state is compared.
  if (frames <= 0 && automated) carriedAutomation = true;

  // Without a kernel even a parameter-only call records nothing.
  const bool blockAccepted = engineReady && frames <= declaredMaxBlock;
  // The result of a frameless call is not compared here.
  if (frames > 0) {
    EXPECT_EQ(result, blockAccepted ? kResultOk : kResultFalse) << "process of " << frames << " frames";
  }
  // A block the engine refused delivers no automation: the two sides part
  // until the host restores a state.
  if ((!blockAccepted && automated) || outsideTheBlock) inSync = false;
}

// One frame with no changes or notes gives the processor a real block in which to apply what a
// frameless call brought. Does nothing unless such a call came before.
void ChaosHost::flushCarriedAutomation() {
  if (!carriedAutomation) return;
  processChecked(1, nullptr, nullptr);
}

// Four blocks in ten get no notes. Pitches and channels reach a little past the MIDI ranges of 0
// to 127 and 0 to 15 on both sides.
void ChaosHost::addRandomNotes(hosting::EventList& events, int32_t frames) {
  if (!random.chance(0.6)) return;
  const int64_t count = random.between(1, 6);
  for (int64_t i = 0; i < count; ++i) {
    const int32_t offset = randomOffset(random, frames);
    const auto pitch = static_cast<int16>(random.between(-4, 131));
    const auto channel = static_cast<int16>(random.between(-2, 18));
    if (random.chance(0.35)) {
      events.addNoteOff(offset, pitch, channel);
    } else {
      const double velocity = random.chance(0.85) ? random.unit() : random.pick({0.0, 1.0, 1.5, -0.5, kNaN});
      events.addNoteOn(offset, pitch, static_cast<float>(velocity), channel);
    }
  }
}

}  // namespace pendula::chaos
