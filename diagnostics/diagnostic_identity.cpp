/*
 * Builds the identity and capabilities objects by appending JSON text to the caller's string. The
 * identity writer mixes literal fragments with values quoted by jsonAppendQuoted, and each
 * fragment after the module id brings its own leading comma, so the module id has to stay first.
 * Only the target and the UI bundle facts vary between calls; the rest is constant for a build.
 */
#include "diagnostics/diagnostic_identity.h"

#include "diagnostics/bounded_text.h"
#include "ids/class_ids.h"
#include "json/json_writer.h"

#include "pendula/build_settings.h"

namespace lirex {

namespace {

// The object is opened by the first non-empty value and closed only if there was one, so facts
// that are all empty add no "ui" member. With sha256 "ab" as the only value the result is
// ,"ui":{"sha256":"ab"}.
void appendUiFacts(std::string& out, const UiBundleFacts& ui) {
  const struct {
    const char* name;
    std::string value;
  } members[] = {
      {"buildTime", fieldText(ui.buildTime)},
      {"sourceRevision", fieldText(ui.sourceRevision)},
      {"sha256", fieldText(ui.sha256)},
  };
  bool any = false;
  for (const auto& member : members) {
    if (member.value.empty()) continue;
    out += any ? ",\"" : ",\"ui\":{\"";
    any = true;
    out += member.name;
    out += "\":";
    jsonAppendQuoted(out, member.value.c_str());
  }
  if (any) out += '}';
}

}  // namespace

const char* diagnosticTargetName(uint8_t target) {
  switch (target) {
    case kTargetVst3:
      return "vst3";
    case kTargetClap:
      return "clap";
    case kTargetAu:
      return "au";
    case kTargetStandalone:
      return "standalone";
    default:
      return "offline";
  }
}

void appendProductMembers(std::string& out) {
  out += ",\"name\":";
  jsonAppendQuoted(out, kProductName);
  out += ",\"vendor\":";
  jsonAppendQuoted(out, kVendorName);
  out += ",\"version\":";
  jsonAppendQuoted(out, kProductVersion);
}

void writeDiagnosticIdentityJson(std::string& out, uint8_t target) {
  writeDiagnosticIdentityJson(out, target, processUiBundleFacts());
}

void writeDiagnosticIdentityJson(std::string& out, uint8_t target, const UiBundleFacts& ui) {
  out += "{\"moduleId\":";
  jsonAppendQuoted(out, PENDULA_MODULE_ID);
  appendProductMembers(out);
  out += ",\"hostClass\":\"instrument\",\"target\":";
  jsonAppendQuoted(out, diagnosticTargetName(target));
  out += ",\"sdkVersion\":\"0.0.0\"";
  out += ",\"build\":{\"mode\":\"production\",\"configuration\":\"Release\"}";
  appendUiFacts(out, ui);
  out += ",\"ratePolicy\":{\"mode\":\"host-native\"},\"state\":{\"version\":1,\"maxBytes\":65536}";
  // The last brace closes the object opened before moduleId, so a new member has to be appended
  // ahead of this literal.
  out += ",\"ports\":[{\"id\":\"out\",\"kind\":\"audio\",\"direction\":\"output\",\"busRole\":\"main\","
         "\"channels\":2},{\"id\":\"midi-in\",\"kind\":\"midi\",\"direction\":\"input\",\"busRole\":\"main\"}]}";
}

void writeDiagnosticCapabilitiesJson(std::string& out) { out += "{\"feeds\":[],\"commands\":[],\"maxFeedHz\":0}"; }

}  // namespace lirex
