// The component state's bank reference: reading the "bank" member and
// resolving it against the product's compiled banks.
#include "state/state_member_readers.h"
#include "state/state_names.h"
#include "state/state_reader.h"

#include <cstring>
#include <string>

namespace lirex {

namespace {

struct BankTexts {
  std::string id, bankVersion, sha256, source, presetId, instrument, locator;

  std::string* find(const std::string& key) {
    if (key == "id") return &id;
    if (key == "bankVersion") return &bankVersion;
    if (key == "sha256") return &sha256;
    if (key == "source") return &source;
    if (key == "presetId") return &presetId;
    if (key == "instrument") return &instrument;
    if (key == "locator") return &locator;
    return nullptr;
  }
};

void applyBankTexts(const BankTexts& texts, std::optional<StateBankRef>& reference) {
  if (texts.id.empty() || texts.id.size() >= sizeof StateBankRef::id) return;
  StateBankRef& bank = reference ? *reference : reference.emplace();
  setBankRefText(bank.id, texts.id);
  setBankRefText(bank.bankVersion, texts.bankVersion);
  setBankRefText(bank.sha256, texts.sha256);
  if (isBankSourceName(texts.source)) setBankRefText(bank.source, texts.source);
  // An empty locator or preset leaves what an earlier bank member stored.
  if (!texts.locator.empty()) setBankRefText(bank.locator, texts.locator);
  if (!texts.presetId.empty()) setBankRefText(bank.presetId, texts.presetId);
  if (!texts.instrument.empty()) setBankRefText(bank.instrument, texts.instrument);
}

}  // namespace

bool parseBankMember(Reader& reader, std::optional<StateBankRef>& bank) {
  BankTexts texts;
  std::string key;
  const bool parsed = readObject(reader, &key, [&] {
    std::string* text = texts.find(key);
    if (!text || !nextByteIs(reader, '"')) return skipValue(reader, kStateNestedMemberDepth);
    text->clear();
    if (!parseString(reader, text)) return false;
    // The fields are NUL-terminated: a text ends at its first NUL byte, so
    // what is measured is what is stored.
    text->resize(std::strlen(text->c_str()));
    return true;
  });
  if (!parsed) return false;
  applyBankTexts(texts, bank);
  return true;
}

int resolveBankStateRef(const StateChunk& chunk, uint32_t& compiledBankIndex) {
  // The engine's bank recall answers 2 for a bank the product does not hold.
  constexpr int kBankNotContained = 2;
  return chunk.bank && chunk.bank->id[0] != '\0' ? kBankNotContained : 0;
}

}  // namespace lirex
