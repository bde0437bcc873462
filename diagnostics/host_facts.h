// HostFacts: the host's processing configuration as the processor last saw
// it. The processor sends the record raw, byte for byte, as the payload of
// "lirex.diag.hostFacts", so its layout is fixed (little-endian, 1312 bytes)
// and checked below; the controller reads it back bounded to each field.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lirex {

struct HostBusFacts {
  char id[32];  // NUL-terminated
  uint8_t input;  // 1 input, 0 output
  uint8_t reserved0[3];
  int32_t channels;
  uint8_t active;
  char layout[24];  // NUL-terminated; empty when unnamed
  uint8_t reserved1[3];
};
static_assert(sizeof(HostBusFacts) == 68);
static_assert(offsetof(HostBusFacts, input) == 32);
static_assert(offsetof(HostBusFacts, channels) == 36);
static_assert(offsetof(HostBusFacts, active) == 40);
static_assert(offsetof(HostBusFacts, layout) == 41);

struct HostFacts {
  static constexpr uint32_t kMaxBuses = 8;

  char hostName[128];
  char hostVersion[64];
  char hostPath[512];
  uint8_t validatorHost;  // 0 none, 1..5 see diagnosticValidatorHostName
  uint8_t reserved0[7];
  double sampleRate;
  int32_t maxBlockFrames;
  int32_t lastBlockFrames;  // -1 = unknown
  uint8_t processMode;  // 0 realtime, 1 offline, 2 prefetch
  uint8_t reserved1[3];
  int32_t sampleSize;  // 32 or 64
  int32_t latencySamples;
  uint8_t tailKind;  // 0 unreported, 1 a sample count, 2 infinite
  uint8_t reserved2[3];
  int32_t tailSamples;
  uint8_t reserved3[4];
  double internalSampleRate;  // 0 = not reported
  uint8_t bypassKnown;
  uint8_t bypassed;
  uint8_t reserved4[2];
  HostBusFacts buses[kMaxBuses];
  uint32_t busCount;

  // Appends a bus record unless kMaxBuses are present; texts that do not fit
  // their fields are cut, layout may be null.
  void addBus(const char* busId, bool isInput, int32_t channelCount, bool isActive, const char* busLayout);
};

static_assert(sizeof(HostFacts) == 1312);
static_assert(offsetof(HostFacts, hostVersion) == 128);
static_assert(offsetof(HostFacts, hostPath) == 192);
static_assert(offsetof(HostFacts, validatorHost) == 704);
static_assert(offsetof(HostFacts, sampleRate) == 712);
static_assert(offsetof(HostFacts, maxBlockFrames) == 720);
static_assert(offsetof(HostFacts, lastBlockFrames) == 724);
static_assert(offsetof(HostFacts, processMode) == 728);
static_assert(offsetof(HostFacts, sampleSize) == 732);
static_assert(offsetof(HostFacts, latencySamples) == 736);
static_assert(offsetof(HostFacts, tailKind) == 740);
static_assert(offsetof(HostFacts, tailSamples) == 744);
static_assert(offsetof(HostFacts, internalSampleRate) == 752);
static_assert(offsetof(HostFacts, bypassKnown) == 760);
static_assert(offsetof(HostFacts, bypassed) == 761);
static_assert(offsetof(HostFacts, buses) == 764);
static_assert(offsetof(HostFacts, busCount) == 1308);

// An empty record: texts empty, numbers 0, lastBlockFrames -1, sampleSize 32.
HostFacts emptyHostFacts();

}  // namespace lirex
