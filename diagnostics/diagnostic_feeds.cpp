/*
 * Turns a feed name into its mask bit by searching a small static table. "midiIn" gives 4;
 * "midiin", an empty text and null give 0, which leaves a mask unchanged when OR-ed in.
 */
#include "diagnostics/diagnostic_feeds.h"

#include <cstring>

namespace lirex {

uint32_t diagnosticFeedBit(const char* name) {
  static const struct {
    const char* name;
    uint32_t bit;
  } kFeeds[] = {
      {"host", kFeedHost},           {"transport", kFeedTransport}, {"midiIn", kFeedMidiIn},
      {"midiOut", kFeedMidiOut},     {"meters", kFeedMeters},       {"scope", kFeedScope},
      {"lifecycle", kFeedLifecycle}, {"counters", kFeedCounters},   {"params", kFeedParams},
      {"presets", kFeedPresets},     {"clock", kFeedClock},
  };
  if (!name) return 0;
  for (const auto& feed : kFeeds)
    if (std::strcmp(name, feed.name) == 0) return feed.bit;
  return 0;
}

}  // namespace lirex
