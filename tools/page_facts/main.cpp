// Writes plugin_facts.js, the tables the editor page takes from the plug-in
// instead of keeping copies of its own: the parameter catalogue, the factory
// presets' normalized values, the pad-override fields with the zone key's
// limit, and the just ratios. Every number is written in its shortest exact
// text, which JavaScript reads back as the same double.
//
// usage: pendula-page-facts <output file>
#include "json/json_writer.h"
#include "kernel/just_ratios.h"
#include "params/factory_presets.h"
#include "params/param_catalogue.h"
#include "records/sampler_pad_overrides.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace lirex;

void appendMember(std::string& out, const char* name, double value) {
  out += ",\"";
  out += name;
  out += "\":";
  jsonAppendNumber(out, value);
}

void appendMember(std::string& out, const char* name, const char* text) {
  out += ",\"";
  out += name;
  out += "\":";
  jsonAppendQuoted(out, text);
}

void appendParams(std::string& out) {
  out += "\n// The parameters in catalogue order (a parameter's ID is its index).\n";
  out += "export const PARAM_FACTS = [\n";
  for (const lirex_param_desc& desc : LIREX_PARAMS) {
    out += "  {\"path\":";
    jsonAppendQuoted(out, desc.path);
    appendMember(out, "title", desc.title);
    appendMember(out, "group", desc.group);
    appendMember(out, "kind", desc.kind);
    appendMember(out, "min", desc.min);
    appendMember(out, "max", desc.max);
    appendMember(out, "step", desc.step);
    appendMember(out, "def", desc.default_plain);
    appendMember(out, "unit", desc.unit ? desc.unit : "");
    out += ",\"options\":[";
    for (int32_t i = 0; i < desc.option_count; ++i) {
      if (i) out += ',';
      jsonAppendQuoted(out, desc.options[i]);
    }
    out += "]},\n";
  }
  out += "];\n";
}

void appendFactoryPresets(std::string& out) {
  out += "\n// The factory presets: one normalized value per parameter, in catalogue order.\n";
  out += "export const FACTORY_PRESET_FACTS = [\n";
  for (const lirex_factory_preset& preset : LIREX_FACTORY_PRESETS) {
    out += "  {\"id\":";
    jsonAppendQuoted(out, preset.id);
    appendMember(out, "name", preset.name);
    out += ",\"normalized\":[";
    for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) {
      if (i) out += ',';
      jsonAppendNumber(out, preset.normalized_values[i]);
    }
    out += "]},\n";
  }
  out += "];\n";
}

const char* ruleName(SamplerPadValueRule rule) {
  switch (rule) {
    case SamplerPadValueRule::Whole: return "whole";
    case SamplerPadValueRule::Flag: return "flag";
    case SamplerPadValueRule::Range: break;
  }
  return "range";
}

void appendPadFields(std::string& out) {
  out += "\n// The fields a pad override may set, with their inclusive ranges and rules\n";
  out += "// (\"range\": any number, \"whole\": a whole number, \"flag\": 0 or 1).\n";
  out += "export const PAD_FIELD_FACTS = [\n";
  for (const SamplerPadFieldDesc& field : SAMPLER_PAD_FIELDS) {
    out += "  {\"key\":";
    jsonAppendQuoted(out, field.key);
    appendMember(out, "min", field.min);
    appendMember(out, "max", field.max);
    appendMember(out, "rule", ruleName(field.rule));
    out += "},\n";
  }
  out += "];\n";
  out += "export const MAX_PAD_KEY_BYTES = ";
  jsonAppendNumber(out, static_cast<double>(kMaxSamplerPadKeyBytes));
  out += ";\n";
}

void appendJustRatios(std::string& out) {
  out += "\n// Just ratios by scale degree above the tonic, as [numerator, denominator].\n";
  out += "export const JUST_RATIOS = [";
  for (size_t i = 0; i < pendula::kernel::kJustRatios.size(); ++i) {
    const pendula::kernel::JustRatio& ratio = pendula::kernel::kJustRatios[i];
    if (i) out += ", ";
    out += '[' + std::to_string(ratio.numerator) + ", " + std::to_string(ratio.denominator) + ']';
  }
  out += "];\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pendula-page-facts <output file>\n");
    return 2;
  }
  std::string out =
      "// Generated at build time by pendula-page-facts (tools/page_facts) from the\n"
      "// plug-in's own tables; edit those, not this file.\n";
  out += "\nexport const KIND_CONTINUOUS = ";
  out += std::to_string(LIREX_PARAM_CONTINUOUS) + ";\nexport const KIND_LIST = ";
  out += std::to_string(LIREX_PARAM_LIST) + ";\nexport const KIND_TOGGLE = ";
  out += std::to_string(LIREX_PARAM_TOGGLE) + ";\n";
  appendParams(out);
  appendFactoryPresets(out);
  appendPadFields(out);
  appendJustRatios(out);

  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << out;
  file.close();
  if (!file) {
    std::fprintf(stderr, "pendula-page-facts: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
