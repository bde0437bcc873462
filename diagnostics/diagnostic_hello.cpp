/*
 * Appends the hello's diagnostic members to an object the caller has opened and will close. Each
 * block starts with a comma, so a member must already precede it.
 */
#include "diagnostics/diagnostic_hello.h"

#include "diagnostics/diagnostic_identity.h"
#include "diagnostics/host_facts_json.h"

namespace lirex {

void appendDiagnosticHelloBlocks(std::string& out, uint8_t target, const HostFacts& host,
                                 const PresetStateFacts& presetState) {
  out += ",\"identity\":";
  writeDiagnosticIdentityJson(out, target);
  // A rate of 0, as in an empty record, leaves the member out.
  if (host.sampleRate > 0.0) {
    out += ",\"host\":";
    writeDiagnosticHostJson(out, host);
  }
  out += ",\"diagnostics\":";
  writeDiagnosticCapabilitiesJson(out);
  out += ",\"presetState\":";
  writeDiagnosticPresetStateJson(out, presetState);
}

}  // namespace lirex
