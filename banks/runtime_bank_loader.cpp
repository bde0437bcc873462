// loadRuntimeBank: the manifest, then the assets, the positionings, the
// presets, the selected instrument or kit and its zones, in that order; the
// first failure ends the load with its outcome and text.
#include "banks/runtime_bank_loader.h"

#include "banks/runtime_bank_steps.h"
#include "banks/sha256.h"

namespace lirex {

namespace {

constexpr const char* kPackFormat = "lirex-sound-pack/v1";
constexpr const char* kInstrumentFormat = "lirex-sampler-instrument/v1";
constexpr const char* kNoInstrumentDocument = "bank.json names no readable instrument/kit document";
// The order matters: instruments are listed and searched before kits. The same text is stored as
// the list name of a positioning and of the selected instrument.
const char* const kInstrumentLists[] = {"instruments", "kits"};

// A member of another kind is treated like an absent one, so callers test one pointer.
const JsonValue* arrayMember(const JsonValue& document, const char* key) {
  const JsonValue* member = document.find(key);
  return member && member->kind == JsonValue::kArray ? member : nullptr;
}

// Every object of `list` in the manifest, in document order.
template <typename Visit>
void forEachEntry(const JsonValue& manifest, const char* list, Visit&& visit) {
  const JsonValue* entries = arrayMember(manifest, list);
  if (!entries) return;
  for (const JsonValue& entry : entries->array)
    if (entry.kind == JsonValue::kObject) visit(entry);
}

// An entry without an id cannot be requested by name and is left out. One without a document is
// still listed, although selectInstrument passes over it.
std::vector<StagedPositioning> listPositionings(const JsonValue& manifest) {
  std::vector<StagedPositioning> positionings;
  for (const char* list : kInstrumentLists)
    forEachEntry(manifest, list, [&](const JsonValue& entry) {
      const std::string id = entry.str("id", "");
      if (!id.empty()) positionings.push_back({id, entry.str("name", ""), list});
    });
  return positionings;
}

// The first entry that matches the request (any, when it is empty) and has
// a document; false when none has.
bool selectInstrument(const JsonValue& manifest, const std::string& requested, StagedBank& bank,
                      std::string& document) {
  for (const char* list : kInstrumentLists) {
    const JsonValue* entries = arrayMember(manifest, list);
    if (!entries) continue;
    for (const JsonValue& entry : entries->array) {
      if (entry.kind != JsonValue::kObject) continue;
      const std::string id = entry.str("id", "");
      // An empty request skips this test, so even an entry without an id can be selected.
      if (!requested.empty() && id != requested) continue;
      document = entry.str("document", "");
      // The search goes on after an entry without a document, so a later entry with the same id,
      // also one among the kits, can still answer the request.
      if (document.empty()) continue;
      bank.instrumentId = id;
      bank.instrumentName = entry.str("name", "");
      bank.instrumentList = list;
      return true;
    }
  }
  return false;
}

// Needs bank.id and bank.positionings filled in beforehand. With positionings a and b the text
// ends in "(known: a, b)".
std::string unknownInstrumentText(const StagedBank& bank, const std::string& requested) {
  std::string text = "bank " + bank.id + " has no instrument or kit \"" + requested + "\"";
  if (bank.positionings.empty()) return text + " (the bank lists none)";
  text += " (known: ";
  for (size_t i = 0; i < bank.positionings.size(); ++i) {
    if (i > 0) text += ", ";
    text += bank.positionings[i].id;
  }
  return text + ")";
}

// Fills the manifest tree and the bank's identity fields. A false return can leave some of them
// set, which is harmless because loadRuntimeBank drops the bank on failure.
bool readManifest(const std::string& root, JsonValue& manifest, StagedBank& bank, RuntimeBankLoad& load) {
  const std::string path = joinPath(root, "bank.json");
  std::vector<uint8_t> bytes;
  // bank.json has a fixed name and needs no lexical test, but it may itself be a link. One that
  // leads outside the folder is reported as unreadable.
  const FileRead read =
      fileLeavesFolder(root, path) ? FileRead::kUnreadable : readWholeFile(path, kMaxPackDocumentBytes, bytes);
  if (read == FileRead::kTooLarge)
    return fail(load, kBankTooLarge, "bank.json is larger than " + std::to_string(kMaxPackDocumentBytes) + " bytes");
  if (read != FileRead::kRead) return fail(load, kBankMissing, "cannot read " + path);
  // A document can parse well and still have an array or a number at its root, hence the second
  // test.
  if (!parseJsonDocument(bytes.data(), bytes.size(), manifest) || manifest.kind != JsonValue::kObject)
    return fail(load, kBankMalformed, "bank.json is not a JSON object");
  const std::string format = manifest.str("format", "");
  if (format != kPackFormat)
    return fail(load, kBankMalformed, "bank.json format is \"" + format + "\", expected " + std::string(kPackFormat));
  bank.id = manifest.str("id", "");
  bank.version = manifest.str("version", "");
  bank.name = manifest.str("name", "");
  if (bank.id.empty()) return fail(load, kBankMalformed, "bank.json declares no id");
  // The digest covers the file's bytes and not the parsed tree, so a change of whitespace alone
  // gives another value.
  bank.sha256 = sha256Hex(bytes.data(), bytes.size());
  return true;
}

bool readInstrumentDocument(const std::string& root, const std::string& path, JsonValue& document,
                            RuntimeBankLoad& load) {
  const std::string file = joinPath(root, path);
  // The path comes from the manifest, so it gets both the lexical and the link test before any
  // read. A refusal uses the same text as a manifest that offers no document.
  if (!pathIsContained(path) || fileLeavesFolder(root, file)) return fail(load, kBankMalformed, kNoInstrumentDocument);
  std::vector<uint8_t> bytes;
  const FileRead read = readWholeFile(file, kMaxPackDocumentBytes, bytes);
  if (read == FileRead::kTooLarge)
    return fail(load, kBankTooLarge,
                "instrument document " + path + " is larger than " + std::to_string(kMaxPackDocumentBytes) + " bytes");
  if (read != FileRead::kRead) return fail(load, kBankMissing, "instrument document missing: " + path);
  if (!parseJsonDocument(bytes.data(), bytes.size(), document) || document.kind != JsonValue::kObject)
    return fail(load, kBankMalformed, "instrument document is not a JSON object");
  const std::string format = document.str("format", "");
  if (format != kInstrumentFormat)
    return fail(load, kBankMalformed,
                "instrument document format is \"" + format + "\", expected " + std::string(kInstrumentFormat));
  // loadInto relies on this test when it dereferences the zones member without looking at it
  // again.
  const JsonValue* zones = arrayMember(document, "zones");
  if (!zones || zones->array.empty()) return fail(load, kBankMalformed, "instrument document declares no zones");
  return true;
}

// Runs the steps in dependency order: zones need the verified assets and the selected document.
// Each failing step has already stored its outcome in load, so this function just returns false.
bool loadInto(const std::string& root, uint64_t arenaFrames, const std::string& requested, StagedBank& bank,
              RuntimeBankLoad& load) {
  JsonValue manifest;
  if (!readManifest(root, manifest, bank, load)) return false;
  const JsonValue* assetTable = arrayMember(manifest, "assetTable");
  if (!assetTable || assetTable->array.empty()) return fail(load, kBankMalformed, "bank.json declares no assetTable");
  VerifiedAssets assets;
  if (!verifyAssetTable(root, *assetTable, assets, load)) return false;
  // Must come before selectInstrument, whose failure text lists the known ids from here.
  bank.positionings = listPositionings(manifest);
  // find may give nullptr here, which stagePresets accepts as a bank without presets. Presets
  // cannot fail the load, so there is no result to test.
  bank.presets = stagePresets(root, manifest.find("presets"));

  std::string documentPath;
  if (!selectInstrument(manifest, requested, bank, documentPath)) {
    // Without a request the fault lies in the manifest, which offers no document at all. With one,
    // the caller asked for something the bank does not have, and the outcome says so.
    if (requested.empty()) return fail(load, kBankMalformed, kNoInstrumentDocument);
    return fail(load, kBankInstrumentUnknown, unknownInstrumentText(bank, requested));
  }
  JsonValue document;
  if (!readInstrumentDocument(root, documentPath, document, load)) return false;
  if (!stageZones(*document.find("zones"), assets, arenaFrames, bank, load)) return false;
  // Success from stageZones is not taken as proof that anything was staged; an accepted bank has
  // at least one zone and one sample.
  if (bank.zones.empty() || bank.samples.empty())
    return fail(load, kBankMalformed, "bank staged no zones or no samples");
  return true;
}

}  // namespace

RuntimeBankLoad loadRuntimeBank(const std::string& root, uint64_t arenaFrames, const std::string& instrument) {
  RuntimeBankLoad load;
  StagedBank bank;
  // A failed load hands back no part of the bank, so nothing half-staged can
  // be offered to the kernel.
  if (!loadInto(root, arenaFrames, instrument, bank, load)) return load;
  // Must be set explicitly, because a fresh RuntimeBankLoad starts out as kBankMissing.
  load.outcome = kBankOk;
  load.error.clear();
  load.bank = std::move(bank);
  return load;
}

}  // namespace lirex
