// The diagnostic feeds an editor page may subscribe to, as bits of one
// mask. The controller acts on the transport and lifecycle feeds; the other
// bits are stored for the page's sake only.
#pragma once

#include <cstdint>

namespace lirex {

enum DiagnosticFeed : uint32_t {
  kFeedHost = 1,
  kFeedTransport = 2,
  kFeedMidiIn = 4,
  kFeedMidiOut = 8,
  kFeedMeters = 16,
  kFeedScope = 32,
  kFeedLifecycle = 64,
  kFeedCounters = 128,
  kFeedParams = 256,
  kFeedPresets = 512,
  kFeedClock = 1024,
};

// The bit of a feed name (exact, case-sensitive), or 0 for any other text.
uint32_t diagnosticFeedBit(const char* name);

}  // namespace lirex
