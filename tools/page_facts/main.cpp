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

// Begins with a comma, so it can only follow a member already written. The name goes in as it is
// and must need no escaping.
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

// "[a,b,...]" with each element written by writeElement(i).
template <typename WriteElement>
void appendList(std::string& out, size_t count, WriteElement writeElement) {
  out += '[';
  for (size_t i = 0; i < count; ++i) {
    // The comma precedes each element but the first; a count of 0 gives [] without calling
    // writeElement.
    if (i) out += ',';
    writeElement(i);
  }
  out += ']';
}

// One exported table, one object per row: writeRow writes the row's members
// after its opening brace, the first without a leading comma.
template <typename Row, size_t N, typename WriteRow>
void appendTable(std::string& out, const char* comment, const char* name, const Row (&rows)[N], WriteRow writeRow) {
  // N is deduced from the array itself, so a table that grows is still exported whole. The comment
  // must end in its own newline, or the export statement would become part of it.
  out += "\n";
  out += comment;
  out += "export const ";
  out += name;
  out += " = [\n";
  for (const Row& row : rows) {
    out += "  {";
    writeRow(row);
    // The comma after the last row is legal in a JavaScript array and adds no element.
    out += "},\n";
  }
  out += "];\n";
}

void appendParams(std::string& out) {
  appendTable(out, "// The parameters in catalogue order (a parameter's ID is its index).\n", "PARAM_FACTS", LIREX_PARAMS,
              [&](const lirex_param_desc& desc) {
                // Written by hand because appendMember would put a comma right after the brace.
                out += "\"path\":";
                jsonAppendQuoted(out, desc.path);
                appendMember(out, "title", desc.title);
                appendMember(out, "group", desc.group);
                // Exported as a number; main writes the KIND_ constants to compare it with.
                appendMember(out, "kind", desc.kind);
                appendMember(out, "min", desc.min);
                appendMember(out, "max", desc.max);
                appendMember(out, "step", desc.step);
                appendMember(out, "def", desc.default_plain);
                // A null unit is exported as an empty text, so the page finds a string in each
                // row.
                appendMember(out, "unit", desc.unit ? desc.unit : "");
                out += ",\"options\":";
                appendList(out, static_cast<size_t>(desc.option_count),
                           [&](size_t i) { jsonAppendQuoted(out, desc.options[i]); });
              });
}

void appendFactoryPresets(std::string& out) {
  appendTable(out, "// The factory presets: one normalized value per parameter, in catalogue order.\n",
              "FACTORY_PRESET_FACTS", LIREX_FACTORY_PRESETS, [&](const lirex_factory_preset& preset) {
                out += "\"id\":";
                jsonAppendQuoted(out, preset.id);
                appendMember(out, "name", preset.name);
                out += ",\"normalized\":";
                // Position i belongs to the parameter with ID i, so reordering the catalogue
                // without the presets would pair values with the wrong parameters.
                appendList(out, LIREX_PARAM_COUNT, [&](size_t i) { jsonAppendNumber(out, preset.normalized_values[i]); });
              });
}

// Range leaves the switch and shares the final return with any value outside the enumerators. With
// no default label, compilers that check switches can point out a rule added later.
const char* ruleName(SamplerPadValueRule rule) {
  switch (rule) {
    case SamplerPadValueRule::Whole: return "whole";
    case SamplerPadValueRule::Flag: return "flag";
    case SamplerPadValueRule::Range: break;
  }
  return "range";
}

void appendPadFields(std::string& out) {
  appendTable(out,
              "// The fields a pad override may set, with their inclusive ranges and rules\n"
              "// (\"range\": any number, \"whole\": a whole number, \"flag\": 0 or 1).\n",
              "PAD_FIELD_FACTS", SAMPLER_PAD_FIELDS, [&](const SamplerPadFieldDesc& field) {
                out += "\"key\":";
                jsonAppendQuoted(out, field.key);
                appendMember(out, "min", field.min);
                appendMember(out, "max", field.max);
                appendMember(out, "rule", ruleName(field.rule));
              });
  out += "export const MAX_PAD_KEY_BYTES = ";
  jsonAppendNumber(out, static_cast<double>(kMaxSamplerPadKeyBytes));
  out += ";\n";
}

void appendJustRatios(std::string& out) {
  out += "\n// Just ratios by scale degree above the tonic, as [numerator, denominator].\n";
  out += "export const JUST_RATIOS = ";
  // The index is the scale degree, and a ratio of 3 to 2 is written as [3,2].
  appendList(out, pendula::kernel::kJustRatios.size(), [&](size_t i) {
    const pendula::kernel::JustRatio& ratio = pendula::kernel::kJustRatios[i];
    out += '[' + std::to_string(ratio.numerator) + ',' + std::to_string(ratio.denominator) + ']';
  });
  out += ";\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Exit status 2 means wrong usage, 1 a failed write.
  if (argc != 2) {
    std::fprintf(stderr, "usage: pendula-page-facts <output file>\n");
    return 2;
  }
  std::string out =
      "// Generated at build time by pendula-page-facts (tools/page_facts) from the\n"
      "// plug-in's own tables; edit those, not this file.\n";
  // Taken from the LIREX_PARAM_ constants so that the page can compare kind by name and stay in
  // step when their values change.
  out += "\nexport const KIND_CONTINUOUS = ";
  out += std::to_string(LIREX_PARAM_CONTINUOUS) + ";\nexport const KIND_LIST = ";
  out += std::to_string(LIREX_PARAM_LIST) + ";\nexport const KIND_TOGGLE = ";
  out += std::to_string(LIREX_PARAM_TOGGLE) + ";\n";
  appendParams(out);
  appendFactoryPresets(out);
  appendPadFields(out);
  appendJustRatios(out);

  // Truncation happens only now, with the whole text ready. Binary mode keeps the line ends as
  // they were built.
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << out;
  // Closed before the check because buffered bytes may be written only then; a full disk could
  // otherwise go unnoticed.
  file.close();
  if (!file) {
    std::fprintf(stderr, "pendula-page-facts: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
