#include "controller/bridge_texts.h"

#include "ccmap/cc_map_json.h"
#include "diagnostics/diagnostic_hello.h"
#include "diagnostics/diagnostic_identity.h"
#include "params/factory_presets.h"
#include "json/json_writer.h"

#include "pendula/build_settings.h"

namespace lirex {

namespace {

void appendPlugin(std::string& out) {
  out += "{\"type\":\"lirex.hello\",\"plugin\":{\"id\":";
  jsonAppendQuoted(out, PENDULA_MODULE_ID);
  appendProductMembers(out);
  out += '}';
}

void appendParams(std::string& out, std::span<const double, LIREX_PARAM_COUNT> normalized) {
  out += ",\"params\":[";
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) {
    if (i) out += ',';
    out += "{\"path\":";
    jsonAppendQuoted(out, LIREX_PARAMS[i].path);
    out += ",\"value\":";
    jsonAppendNumber(out, lirex_param_denormalize(LIREX_PARAMS[i], normalized[i]));
    out += ",\"normalized\":";
    jsonAppendNumber(out, normalized[i]);
    out += '}';
  }
  out += ']';
}

void appendFactoryPresets(std::string& out) {
  out += ",\"factoryPresets\":[";
  for (int p = 0; p < LIREX_FACTORY_PRESET_COUNT; ++p) {
    const lirex_factory_preset& preset = LIREX_FACTORY_PRESETS[p];
    if (p) out += ',';
    out += "{\"id\":";
    jsonAppendQuoted(out, preset.id);
    out += ",\"name\":";
    jsonAppendQuoted(out, preset.name);
    out += ",\"values\":{";
    for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) {
      if (i) out += ',';
      jsonAppendQuoted(out, LIREX_PARAMS[i].path);
      out += ':';
      jsonAppendNumber(out, lirex_param_denormalize(LIREX_PARAMS[i], preset.normalized_values[i]));
    }
    out += "}}";
  }
  out += ']';
}

}  // namespace

void writeParamChangedJson(std::string& out, uint32_t index, double normalized) {
  const lirex_param_desc& desc = LIREX_PARAMS[index];
  out += "{\"type\":\"lirex.paramChanged\",\"path\":";
  jsonAppendQuoted(out, desc.path);
  out += ",\"value\":";
  jsonAppendNumber(out, lirex_param_denormalize(desc, normalized));
  out += ",\"normalized\":";
  jsonAppendNumber(out, normalized);
  out += '}';
}

void writeHelloJson(std::string& out, const HelloContents& contents) {
  appendPlugin(out);
  appendParams(out, contents.normalizedValues);
  appendFactoryPresets(out);
  if (contents.ccMap) {
    out += ",\"ccMap\":";
    writeCcMapJson(out, *contents.ccMap);
  }
  if (!contents.runtimeReport.empty()) {
    out += ",\"runtimeHealth\":";
    out += contents.runtimeReport;
  }
  appendDiagnosticHelloBlocks(out, kTargetVst3, contents.hostFacts, contents.presetState);
  out += '}';
}

void writeZoomJson(std::string& out, double editorZoom) {
  out += "{\"type\":\"lirex.zoom\",\"value\":";
  jsonAppendNumber(out, editorZoom);
  out += '}';
}

void writeStateMessageJson(std::string& out, const std::string& stateDocument) {
  out += "{\"type\":\"lirex.state\",\"state\":";
  out += stateDocument;
  out += '}';
}

void writeRuntimeDiagnosticsJson(std::string& out, const std::string& report) {
  out += "{\"type\":\"lirex.runtimeDiagnostics\",\"report\":";
  out += report;
  out += '}';
}

}  // namespace lirex
