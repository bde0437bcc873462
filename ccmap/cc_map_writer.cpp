#include "ccmap/cc_binding_names.h"
#include "ccmap/cc_map_json.h"
#include "params/param_catalogue.h"
#include "json/json_writer.h"

namespace lirex {

namespace {

void appendNamedMember(std::string& out, const char* member, const char* name) {
  if (!name) return;
  out += member;
  jsonAppendQuoted(out, name);
}

void writeBinding(std::string& out, const CcBinding& binding) {
  out += "{\"cc\":";
  jsonAppendNumber(out, binding.cc);
  out += ",\"path\":";
  jsonAppendQuoted(out, LIREX_PARAMS[binding.param].path);
  // Channel 0 matches every channel in ccResolve, so it is expressed by the member's absence.
  if (binding.channel != 0) {
    out += ",\"channel\":";
    jsonAppendNumber(out, binding.channel);
  }
  if (binding.hasMin) {
    out += ",\"min\":";
    jsonAppendNumber(out, binding.min);
  }
  if (binding.hasMax) {
    out += ",\"max\":";
    jsonAppendNumber(out, binding.max);
  }
  appendNamedMember(out, ",\"curve\":", ccCurveName(binding.curve));
  appendNamedMember(out, ",\"valueMode\":", ccValueModeName(binding.valueMode));
  appendNamedMember(out, ",\"takeover\":", ccTakeoverName(binding.takeover));
  if (!binding.enabled) out += ",\"enabled\":false";
  out += '}';
}

}  // namespace

void writeCcMapJson(std::string& out, const CcMap& map) {
  out += "{\"version\":1,\"bindings\":[";
  bool first = true;
  const uint32_t count = map.count < CcMap::kMaxBindings ? map.count : CcMap::kMaxBindings;
  for (uint32_t i = 0; i < count; ++i) {
    const CcBinding& binding = map.bindings[i];
    // The index is checked before writeBinding uses it on LIREX_PARAMS. Because first is cleared
    // only after this test, a skipped leading binding leaves no stray comma.
    if (binding.param < 0 || binding.param >= static_cast<int32_t>(LIREX_PARAM_COUNT)) continue;
    if (!first) out += ',';
    first = false;
    writeBinding(out, binding);
  }
  out += "]}";
}

void writeCcMapChangedJson(std::string& out, const CcMap& map) {
  out += "{\"type\":\"lirex.ccMapChanged\",\"map\":";
  writeCcMapJson(out, map);
  out += '}';
}

}  // namespace lirex
