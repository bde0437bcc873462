// What the plug-in is, for the editor's diagnostics: the identity object and
// the capabilities object of the hello message.
#pragma once

#include "diagnostics/ui_bundle_facts.h"

#include <cstdint>
#include <string>

namespace lirex {

// The plug-in format the shell runs as.
enum DiagnosticTarget : uint8_t {
  kTargetVst3 = 0,
  kTargetClap = 1,
  kTargetAu = 2,
  kTargetStandalone = 3,
  kTargetOffline = 4,
};

// "vst3", "clap", "au", "standalone", "offline"; any other value "offline".
const char* diagnosticTargetName(uint8_t target);

// ,"name":...,"vendor":...,"version":... of the product, as the identity
// object and the hello's plugin object carry them.
void appendProductMembers(std::string& out);

// With this module's UI bundle facts, read once per process.
void writeDiagnosticIdentityJson(std::string& out, uint8_t target);
void writeDiagnosticIdentityJson(std::string& out, uint8_t target, const UiBundleFacts& ui);

void writeDiagnosticCapabilitiesJson(std::string& out);

}  // namespace lirex
