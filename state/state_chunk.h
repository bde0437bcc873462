// The component state document's records.
//
// The processor writes the document when the host saves and parses it when
// the host restores; the controller parses the same text and answers the
// page's state request with it (state_writer.h, state_reader.h). StateChunk
// is what the reader fills: a default-constructed chunk is the required
// initial state, the reader writes a member only when that member parsed, and
// callers apply only the members whose present flags are set.
//
// The sampler members (asset fault, zone program, authored state) belong to
// the shell shared with other products of the family: this product never
// writes them, but reads and records them so documents from those products
// load without error.
#pragma once

#include "banks/sampler_pad_overrides.h"
#include "ccmap/cc_map.h"
#include "params/param_catalogue.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lirex {

// A sampler asset fault recorded by a family product; 0 = none. Values outside
// the named ones can occur in records and are written as "none".
enum class SamplerAssetDiagnostic : uint32_t {
  None = 0,
  MissingInMemoryAsset = 0x53410001,
  CorruptInMemoryAsset = 0x53410002,
  MovedInMemoryAsset = 0x53410003,
  ChangedInMemoryAsset = 0x53410004,
  UnsupportedStereoSource = 0x53410005,
};

// The zone layout program of a family product's sampler.
enum class SamplerZoneProgram : uint32_t {
  LegacySingleZone = 0,
  OneShotDrum = 1,
  LoopedPadRelease = 2,
  VelocityRoundRobin = 3,
  KeyZonesPitch = 4,
  StereoMultiMic = 5,
  ChokeAndSustain = 6,
  VoiceLimitSteal = 7,
};

// The bank a state was saved with. Every text is NUL-terminated in its fixed
// buffer; a text that does not fit is left empty (see the reader).
struct StateBankRef {
  char id[128] = {};
  char bankVersion[32] = {};
  char sha256[65] = {};     // hex digest of the bank manifest
  char source[24] = {};     // one of the bank source names, else empty
  char presetId[64] = {};   // bank-scoped preset last selected
  char instrument[64] = {};  // instrument or kit identifier
  char locator[1024] = {};  // the folder the bank was loaded from
  bool locatorPresent = false;
  bool present = false;  // the document carried a usable bank reference
  bool presetIdPresent = false;
};

struct StateChunk {
  double paramValues[LIREX_PARAM_COUNT] = {};  // plain values, catalogue order
  bool paramPresent[LIREX_PARAM_COUNT] = {};
  int32_t variation = -1;  // -1 when absent
  CcMap ccMap;
  bool ccMapPresent = false;
  SamplerAssetDiagnostic samplerAssetFault = SamplerAssetDiagnostic::None;
  bool samplerAssetFaultPresent = false;
  SamplerZoneProgram samplerZoneProgram = SamplerZoneProgram::LegacySingleZone;
  bool samplerZoneProgramPresent = false;
  SamplerPadOverrides padOverrides;
  bool padOverridesPresent = false;
  std::vector<uint8_t> authoredBytes;
  uint32_t authoredVersion = 0;
  bool authoredPresent = false;
  StateBankRef bank;
};

// The writer's bank input: borrowed NUL-terminated texts, each may be null.
struct BankStateRefOut {
  const char* id = nullptr;
  const char* bankVersion = nullptr;
  const char* sha256 = nullptr;
  const char* source = nullptr;  // null or empty is written as "embedded"
  const char* presetId = nullptr;
  const char* instrument = nullptr;
  const char* locator = nullptr;
};

// The writer's authored-state input: borrowed bytes.
struct AuthoredStateOut {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  int32_t version = 0;
};

}  // namespace lirex
