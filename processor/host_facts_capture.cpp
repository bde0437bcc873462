/*
 * Rebuilds the record of the host's processing configuration from the current setup, latency and
 * buses. The new record is completed separately and replaces the old one in a single assignment at
 * the end, so the caller's record keeps its former content if building a bus name throws.
 */
#include "processor/host_facts_capture.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <cstring>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

namespace {

constexpr int32_t kBitsPer32BitSample = 32;
constexpr int32_t kBitsPer64BitSample = 64;

// Real time and any mode not listed both become 0.
uint8_t processModeFact(int32 mode) {
  switch (mode) {
    case kOffline:
      return 1;
    case kPrefetch:
      return 2;
    default:
      return 0;
  }
}

// Arrangements other than mono and stereo have no name here; for those the channel count passed
// beside it describes the bus.
const char* layoutName(SpeakerArrangement arrangement) {
  if (arrangement == SpeakerArr::kStereo) return "stereo";
  if (arrangement == SpeakerArr::kMono) return "mono";
  return nullptr;
}

void addAudioBuses(HostFacts& facts, const BusList& buses, bool input) {
  for (size_t index = 0; index < buses.size(); ++index) {
    auto* bus = FCast<AudioBus>(buses[index].get());
    // A skipped entry still uses up its index, so the names follow positions in the bus list: if
    // the second input is not an audio bus, the others are "in0" and "in2".
    if (!bus) continue;
    const SpeakerArrangement arrangement = bus->getArrangement();
    const std::string id = (input ? "in" : "out") + std::to_string(index);
    facts.addBus(id.c_str(), input, SpeakerArr::getChannelCount(arrangement), bus->isActive() != 0,
                 layoutName(arrangement));
  }
}

}  // namespace

void captureHostFacts(HostFacts& facts, const HostFactsSource& source) {
  HostFacts next = emptyHostFacts();
  // These fields must be copied before the final assignment, which overwrites the only record that
  // holds them.
  std::memcpy(next.hostName, facts.hostName, sizeof next.hostName);
  std::memcpy(next.hostVersion, facts.hostVersion, sizeof next.hostVersion);
  next.validatorHost = facts.validatorHost;

  next.sampleRate = source.setup.sampleRate;
  next.maxBlockFrames = source.setup.maxSamplesPerBlock;
  next.processMode = processModeFact(source.setup.processMode);
  next.sampleSize = source.setup.symbolicSampleSize == kSample64 ? kBitsPer64BitSample : kBitsPer32BitSample;
  next.latencySamples = static_cast<int32_t>(source.latencySamples);

  addAudioBuses(next, source.audioInputs, true);
  addAudioBuses(next, source.audioOutputs, false);
  facts = next;
}

}  // namespace lirex
