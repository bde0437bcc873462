// The texts of the messages the controller writes to the page itself:
// "lirex.paramChanged", "lirex.hello", "lirex.state" and
// "lirex.runtimeDiagnostics". No whitespace; numbers and texts by the shared
// JSON writers; plain values are the catalogue's conversion of normalized
// ones.
#pragma once

#include "ccmap/cc_map.h"
#include "diagnostics/host_facts.h"
#include "diagnostics/preset_state_facts.h"
#include "params/param_catalogue.h"

#include <span>
#include <string>

namespace lirex {

void writeParamChangedJson(std::string& out, uint32_t index, double normalized);

struct HelloContents {
  std::span<const double, LIREX_PARAM_COUNT> normalizedValues;
  const CcMap* ccMap;  // null while none has been adopted
  const std::string& runtimeReport;  // empty while none arrived
  const HostFacts& hostFacts;
  const PresetStateFacts& presetState;
};

void writeHelloJson(std::string& out, const HelloContents& contents);

// {"type":"lirex.zoom","value":<zoom>}: the editor zoom kept with the
// project, sent right after the hello so that the hello's own text stays
// what diagnostic hosts read.
void writeZoomJson(std::string& out, double editorZoom);

// {"type":"lirex.state","state":<document>}
void writeStateMessageJson(std::string& out, const std::string& stateDocument);

// {"type":"lirex.runtimeDiagnostics","report":<report as received>}
void writeRuntimeDiagnosticsJson(std::string& out, const std::string& report);

}  // namespace lirex
