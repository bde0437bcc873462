// Preset facts for the editor's diagnostics: which factory preset is
// current, whether it was edited since, how large the last state document
// was, and the compiled sound bank it belongs to (this product compiles in
// no banks, so the bank facts stay empty).
#pragma once

#include <cstdint>
#include <string>

namespace lirex {

struct BankFacts {
  uint32_t valid;
  int32_t index;  // -1 = none
  char id[128];
  char name[128];
  char kind[16];
  char version[32];
  char sha256[65];
  char source[24];
  char entryId[99];
  // -1 = not reported
  int32_t zoneCount;
  int32_t roundRobinGroups;
  int32_t chokeGroups;
  int32_t velocityLayers;
  int32_t padCount;
};

struct PresetStateFacts {
  uint32_t factoryCount;
  char currentId[96];
  char currentName[96];
  bool dirty;
  bool userPresetsSupported;
  int64_t lastStateBytes;  // -1 = unknown
  BankFacts bank;
};

// Texts empty, not valid, index and counts -1.
BankFacts emptyBankFacts();
// Factory count 0, texts empty, flags false, last state size -1, empty bank.
PresetStateFacts emptyPresetStateFacts();

// Compiled-in banks: none in this product.
uint32_t compiledBankCount();
// Resets facts to empty and reports whether compiled bank index exists
// (never, here).
bool describeCompiledBank(uint32_t index, BankFacts& facts);
void writeDiagnosticBanksJson(std::string& out);

void writeDiagnosticBankJson(std::string& out, const BankFacts& facts);
void writeDiagnosticPresetStateJson(std::string& out, const PresetStateFacts& facts);

}  // namespace lirex
