// TransportFact: the host's transport at one frame. It travels between
// processor and controller byte for byte as the payload of
// "lirex.diag.transport", so its layout is fixed (little-endian, 88 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

namespace lirex {

struct TransportFact {
  uint64_t atFrame = 0;
  uint8_t source = 0;  // 1 host transport, 2 internal clock, otherwise none
  bool playing = false;
  bool recording = false;
  bool looping = false;
  bool hasTempo = false;
  bool hasTimeSignature = false;
  bool hasPosition = false;
  bool hasLoop = false;
  bool canSetTempo = false;
  uint8_t reserved[7] = {};
  double tempo = 120.0;
  int32_t numerator = 4;
  int32_t denominator = 4;
  double ppqPosition = 0.0;
  double barPositionPpq = 0.0;
  double loopStartPpq = 0.0;
  double loopEndPpq = 0.0;
  double sampleRate = 0.0;
  int64_t projectTimeSamples = 0;
};

static_assert(sizeof(TransportFact) == 88);
static_assert(offsetof(TransportFact, source) == 8);
static_assert(offsetof(TransportFact, canSetTempo) == 16);
static_assert(offsetof(TransportFact, tempo) == 24);
static_assert(offsetof(TransportFact, numerator) == 32);
static_assert(offsetof(TransportFact, denominator) == 36);
static_assert(offsetof(TransportFact, ppqPosition) == 40);
static_assert(offsetof(TransportFact, barPositionPpq) == 48);
static_assert(offsetof(TransportFact, loopStartPpq) == 56);
static_assert(offsetof(TransportFact, loopEndPpq) == 64);
static_assert(offsetof(TransportFact, sampleRate) == 72);
static_assert(offsetof(TransportFact, projectTimeSamples) == 80);

}  // namespace lirex
