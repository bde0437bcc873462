// Bank-scoped presets. They are the one optional part of a pack: a preset
// whose document is missing, unreadable or empty of values is left out and
// the load goes on.
#include "banks/runtime_bank_steps.h"

#include <algorithm>
#include <cmath>

namespace lirex {

namespace {

// The finite numeric members of the document's "params" object, in the
// bytewise order of their keys (the tree keeps that order).
std::vector<std::pair<std::string, double>> presetValues(const JsonValue& document) {
  std::vector<std::pair<std::string, double>> values;
  const JsonValue* params = document.find("params");
  if (!params || params->kind != JsonValue::kObject) return values;
  for (const auto& [id, value] : params->object)
    if (value.kind == JsonValue::kNumber && std::isfinite(value.number)) values.emplace_back(id, value.number);
  return values;
}

bool readPresetDocument(const std::string& root, const std::string& path, uint64_t& budget, JsonValue& document) {
  if (path.empty() || !pathIsContained(path)) return false;
  const std::string file = joinPath(root, path);
  if (fileLeavesFolder(root, file)) return false;
  std::vector<uint8_t> bytes;
  if (readWholeFile(file, std::min<uint64_t>(budget, kMaxPackDocumentBytes), bytes) != FileRead::kRead) return false;
  budget -= bytes.size();
  return parseJsonDocument(bytes.data(), bytes.size(), document);
}

}  // namespace

std::vector<StagedPreset> stagePresets(const std::string& root, const JsonValue* presets) {
  std::vector<StagedPreset> staged;
  if (!presets || presets->kind != JsonValue::kArray) return staged;
  uint64_t budget = kMaxBankPresetDocumentBytes;
  for (const JsonValue& entry : presets->array) {
    if (entry.kind != JsonValue::kObject) continue;
    StagedPreset preset;
    preset.id = entry.str("id", "");
    if (preset.id.empty()) continue;
    JsonValue document;
    if (!readPresetDocument(root, entry.str("document", ""), budget, document)) continue;
    preset.params = presetValues(document);
    if (preset.params.empty()) continue;
    preset.name = entry.str("name", "");
    if (preset.name.empty()) preset.name = preset.id;
    preset.instrument = entry.str("instrument", "");
    staged.push_back(std::move(preset));
  }
  return staged;
}

}  // namespace lirex
