/*
 * Builds empty fact records and appends filled ones as JSON to the caller's string. In an empty
 * record -1 marks a number nobody reported, and the writers leave such numbers and empty texts out
 * instead of printing them. The preset writer nests the bank object by calling the bank writer.
 */
#include "diagnostics/preset_state_facts.h"

#include "diagnostics/bounded_text.h"
#include "json/json_writer.h"

#include <cstring>

namespace lirex {

namespace {

// The member starts with a comma, so the object must already hold one: the callers write id or
// factoryCount first. The name goes in unescaped and must need no escaping.
void appendTextMember(std::string& out, const char* name, const std::string& text) {
  if (text.empty()) return;
  out += ",\"";
  out += name;
  out += "\":";
  jsonAppendQuoted(out, text.c_str());
}

void appendCountMember(std::string& out, const char* name, int64_t count) {
  // Zero is a reported count and is written; -1 adds nothing.
  if (count < 0) return;
  out += ",\"";
  out += name;
  out += "\":";
  jsonAppendNumber(out, static_cast<double>(count));
}

}  // namespace

BankFacts emptyBankFacts() {
  BankFacts facts;
  std::memset(&facts, 0, sizeof facts);
  // These must follow the memset, which would set them back to 0.
  facts.index = -1;
  facts.zoneCount = facts.roundRobinGroups = facts.chokeGroups = facts.velocityLayers = facts.padCount = -1;
  return facts;
}

PresetStateFacts emptyPresetStateFacts() {
  PresetStateFacts facts;
  std::memset(&facts, 0, sizeof facts);
  facts.lastStateBytes = -1;
  // The memset left the nested bank's index and counts at 0, which would read as reported values.
  facts.bank = emptyBankFacts();
  return facts;
}

uint32_t compiledBankCount() { return 0; }

bool describeCompiledBank(uint32_t /*index*/, BankFacts& facts) {
  facts = emptyBankFacts();
  return false;
}

void writeDiagnosticBanksJson(std::string& /*out*/) {}

void writeDiagnosticBankJson(std::string& out, const BankFacts& facts) {
  out += "{\"id\":";
  // Unlike the texts below, the id is written even when empty.
  appendQuotedField(out, facts.id);
  appendTextMember(out, "name", fieldText(facts.name));
  appendTextMember(out, "kind", fieldText(facts.kind));
  appendTextMember(out, "version", fieldText(facts.version));
  appendTextMember(out, "sha256", fieldText(facts.sha256));
  appendTextMember(out, "source", fieldText(facts.source));
  appendTextMember(out, "entryId", fieldText(facts.entryId));
  appendCountMember(out, "index", facts.index);
  appendCountMember(out, "zoneCount", facts.zoneCount);
  appendCountMember(out, "roundRobinGroups", facts.roundRobinGroups);
  appendCountMember(out, "chokeGroups", facts.chokeGroups);
  appendCountMember(out, "velocityLayers", facts.velocityLayers);
  appendCountMember(out, "padCount", facts.padCount);
  out += '}';
}

void writeDiagnosticPresetStateJson(std::string& out, const PresetStateFacts& facts) {
  out += "{\"factoryCount\":";
  jsonAppendNumber(out, facts.factoryCount);
  appendTextMember(out, "currentId", fieldText(facts.currentId));
  appendTextMember(out, "currentName", fieldText(facts.currentName));
  out += ",\"dirty\":";
  out += facts.dirty ? "true" : "false";
  out += ",\"userPresetsSupported\":";
  out += facts.userPresetsSupported ? "true" : "false";
  appendCountMember(out, "lastStateBytes", facts.lastStateBytes);
  if (facts.bank.valid == 1 && !fieldEmpty(facts.bank.id)) {
    out += ",\"bank\":";
    writeDiagnosticBankJson(out, facts.bank);
  }
  out += '}';
}

}  // namespace lirex
