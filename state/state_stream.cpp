/*
 * Copies a state document between the host's IBStream and a std::string as raw bytes, keeping
 * nothing between calls.
 */
#include "state/state_stream.h"

#include <limits>

using namespace Steinberg;

namespace lirex {

namespace {
constexpr int32 kPieceBytes = 4096;
}  // namespace

std::optional<std::string> readStateStream(IBStream& stream) {
  std::string bytes;
  char piece[kPieceBytes];
  for (;;) {
    int32 read = 0;
    if (stream.read(piece, kPieceBytes, &read) != kResultOk) break;
    if (read <= 0 || read > kPieceBytes) break;
    // Tested before appending, so the string never outgrows the limit: exactly 16 MiB passes, one
    // byte more gives nullopt.
    if (bytes.size() + static_cast<size_t>(read) > kMaxStateStreamBytes) return std::nullopt;
    bytes.append(piece, static_cast<size_t>(read));
    if (read < kPieceBytes) break;
  }
  return bytes;
}

tresult writeStateStream(IBStream& stream, const std::string& text) {
  // The stream counts in int32, so a longer text is refused before a byte is written.
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32>::max())) return kResultFalse;
  const auto size = static_cast<int32>(text.size());
  // A stream that leaves the count alone is taken at its word.
  int32 written = size;
  const tresult result = stream.write(const_cast<char*>(text.data()), size, &written);
  if (result == kResultOk && written != size) return kResultFalse;
  return result;
}

}  // namespace lirex
