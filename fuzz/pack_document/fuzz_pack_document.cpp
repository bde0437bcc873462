// The sound-pack document reader on arbitrary bytes: it must never read
// outside them or recurse without bound, and a tree it accepts holds no
// deeper nesting and no more values than its bounds allow.
#include "banks/pack_json_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

size_t countValues(const lirex::JsonValue& value, int depth) {
  if (depth > lirex::kMaxPackJsonDepth) std::abort();
  size_t count = 1;
  for (const lirex::JsonValue& element : value.array) count += countValues(element, depth + 1);
  for (const auto& member : value.object) count += countValues(member.second, depth + 1);
  if (value.kind != lirex::JsonValue::kArray && !value.array.empty()) std::abort();
  if (value.kind != lirex::JsonValue::kObject && !value.object.empty()) std::abort();
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  lirex::JsonValue document;
  if (!lirex::parseJsonDocument(bytes.data(), bytes.size(), document)) return 0;
  if (countValues(document, 0) > lirex::kMaxPackJsonNodes) std::abort();
  // The loader's lookups on whatever came out.
  (void)document.str("format", "");
  (void)document.num("bytes", -1.0);
  (void)document.flag("reverse", false);
  return 0;
}
