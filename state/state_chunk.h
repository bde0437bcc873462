// The component state document's records.
//
// The processor writes the document when the host saves and parses it when
// the host restores; the controller parses the same text and answers the
// page's state request with it (state_writer.h, state_reader.h). StateChunk
// is what the reader fills and the writer takes: a default-constructed chunk
// is the required initial state, the reader sets a member only when that
// member parsed, and callers apply only the members that are present.
//
// The sampler members (asset fault, zone program, authored state) belong to
// the shell shared with other products of the family: this product never
// writes them, but reads and records them so documents from those products
// load without error.
#pragma once

#include "records/sampler_pad_overrides.h"
#include "ccmap/cc_map.h"
#include "params/param_catalogue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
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
// buffer; a text that does not fit is left empty (see the reader), so an
// empty text is an absent one.
struct StateBankRef {
  char id[128] = {};         // never empty in a reference the reader stored
  char bankVersion[32] = {};
  char sha256[65] = {};      // hex digest of the bank manifest
  char source[24] = {};      // one of the bank source names, else empty
  char presetId[64] = {};    // bank-scoped preset last selected
  char instrument[64] = {};  // instrument or kit identifier
  char locator[1024] = {};   // the folder the bank was loaded from

  bool locatorPresent() const { return locator[0] != '\0'; }
  bool presetIdPresent() const { return presetId[0] != '\0'; }
};

// Stores a text in one of StateBankRef's fields when it fits (at most
// Capacity - 1 bytes), else leaves the field empty: a cut text would name
// another bank or folder.
template <size_t Capacity>
void setBankRefText(char (&field)[Capacity], std::string_view text) {
  const size_t length = text.size() < Capacity ? text.size() : 0;
  if (length > 0) std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// Authored state of a family product's sampler, kept as opaque bytes.
struct AuthoredState {
  std::vector<uint8_t> bytes;
  int32_t version = 0;
};

// The whole document. Each member is absent until the reader meets it, and
// the writer leaves out what is absent, so a caller names only what it sets.
struct StateChunk {
  // Plain values in catalogue order. The writer always writes all of them,
  // an absent or non-finite one as null, which reads back as absent.
  std::array<std::optional<double>, LIREX_PARAM_COUNT> params;
  std::optional<int32_t> variation;  // the writer leaves out a negative one
  std::optional<CcMap> ccMap;
  // Written only when not None (resp. not LegacySingleZone).
  std::optional<SamplerAssetDiagnostic> samplerAssetFault;
  std::optional<SamplerZoneProgram> samplerZoneProgram;
  std::optional<SamplerPadOverrides> padOverrides;  // written only when not empty
  std::optional<AuthoredState> authored;            // written only with bytes
  std::optional<StateBankRef> bank;                 // written only with an id
};

}  // namespace lirex
