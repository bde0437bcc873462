// Capturing the host facts from a processing setup and a set of buses.
#include "processor/host_facts_capture.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {
namespace {

// The new bus starts with one reference. Passing false makes the IPtr take that reference over
// instead of adding another, so the bus is freed when the list lets go of it.
void addBus(BusList& list, SpeakerArrangement arrangement, bool active) {
  auto* bus = new AudioBus(STR16("Bus"), kMain, 0, arrangement);
  bus->setActive(active);
  list.push_back(IPtr<Bus>(bus, false));
}

// The fractional sample rate would expose a conversion to an integer on the way, and 333 is
// unlikely to match a built-in block size.
ProcessSetup setupOf(int32 mode, int32 sampleSize) {
  ProcessSetup setup{};
  setup.processMode = mode;
  setup.symbolicSampleSize = sampleSize;
  setup.maxSamplesPerBlock = 333;
  setup.sampleRate = 44100.5;
  return setup;
}

// Besides the copied and translated fields, this checks that values the setup cannot supply keep
// their empty state, such as -1 for the last block and 0 for the tail kind.
TEST(HostFactsCapture, ProcessingFields) {
  const struct {
    int32 mode;
    int32 sampleSize;
    uint8_t processMode;
    int32_t bits;
  } cases[] = {
      {kRealtime, kSample32, 0, 32},
      {kOffline, kSample32, 1, 32},
      {kPrefetch, kSample64, 2, 64},
      {7, kSample32, 0, 32},  // unknown modes count as realtime
  };
  // Serves as both the input and the output list, as an empty list adds no buses whatever its
  // direction.
  const BusList none(kAudio, kInput);
  for (const auto& c : cases) {
    HostFacts facts = emptyHostFacts();
    captureHostFacts(facts, {setupOf(c.mode, c.sampleSize), 35, none, none});
    EXPECT_EQ(facts.sampleRate, 44100.5);
    EXPECT_EQ(facts.maxBlockFrames, 333);
    EXPECT_EQ(facts.processMode, c.processMode) << c.mode;
    EXPECT_EQ(facts.sampleSize, c.bits) << c.mode;
    EXPECT_EQ(facts.latencySamples, 35);
    EXPECT_EQ(facts.lastBlockFrames, -1);
    EXPECT_EQ(facts.tailKind, 0);
    EXPECT_EQ(facts.internalSampleRate, 0.0);
    EXPECT_EQ(facts.busCount, 0u);
  }
}

TEST(HostFactsCapture, BusesInputsFirstWithLayoutNames) {
  BusList inputs(kAudio, kInput);
  BusList outputs(kAudio, kOutput);
  addBus(inputs, SpeakerArr::kMono, true);
  addBus(outputs, SpeakerArr::kStereo, true);
  addBus(outputs, SpeakerArr::k51, false);
  HostFacts facts = emptyHostFacts();
  captureHostFacts(facts, {setupOf(kRealtime, kSample32), 0, inputs, outputs});

  const struct {
    const char* id;
    uint8_t input;
    int32_t channels;
    uint8_t active;
    const char* layout;
  } expected[] = {{"in0", 1, 1, 1, "mono"}, {"out0", 0, 2, 1, "stereo"}, {"out1", 0, 6, 0, ""}};
  ASSERT_EQ(facts.busCount, 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(facts.buses[i].id, expected[i].id);
    EXPECT_EQ(facts.buses[i].input, expected[i].input) << i;
    EXPECT_EQ(facts.buses[i].channels, expected[i].channels) << i;
    EXPECT_EQ(facts.buses[i].active, expected[i].active) << i;
    EXPECT_STREQ(facts.buses[i].layout, expected[i].layout);
  }

  // Only eight fit the record; a second capture starts the list afresh.
  for (int i = 0; i < 8; ++i) addBus(outputs, SpeakerArr::kStereo, true);
  // The lists now hold one input and ten outputs. Inputs come first, so the eight places go to in0
  // and out0 to out6, and the last three outputs are dropped.
  captureHostFacts(facts, {setupOf(kRealtime, kSample32), 0, inputs, outputs});
  EXPECT_EQ(facts.busCount, HostFacts::kMaxBuses);
  EXPECT_STREQ(facts.buses[7].id, "out6");
}

// The host's name, version and validator mark survive a capture. The path, last block size, tail
// kind and bypass flag set here must be gone afterwards.
TEST(HostFactsCapture, KeepsWhoTheHostIsAndNothingElse) {
  HostFacts facts = emptyHostFacts();
  std::strcpy(facts.hostName, "Some Host");
  std::strcpy(facts.hostVersion, "1.2");
  std::strcpy(facts.hostPath, "/opt/host");
  facts.validatorHost = 4;
  facts.lastBlockFrames = 64;
  facts.tailKind = 2;
  facts.bypassKnown = 1;
  const BusList none(kAudio, kInput);
  captureHostFacts(facts, {setupOf(kRealtime, kSample32), 0, none, none});

  // Built from an empty record plus the expected fields, so anything the capture failed to reset
  // shows up as a difference.
  HostFacts expected = emptyHostFacts();
  std::strcpy(expected.hostName, "Some Host");
  std::strcpy(expected.hostVersion, "1.2");
  expected.validatorHost = 4;
  expected.sampleRate = 44100.5;
  expected.maxBlockFrames = 333;
  // Byte for byte, reserved bytes included: the record is sent raw.
  EXPECT_EQ(std::memcmp(&facts, &expected, sizeof facts), 0);
}

}  // namespace
}  // namespace lirex
