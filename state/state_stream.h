// A state document's passage through the host's stream: the document's
// bytes and nothing else (no header, no length prefix, no terminator).
// Main thread.
#pragma once

#include "pluginterfaces/base/ibstream.h"

#include <cstddef>
#include <optional>
#include <string>

namespace lirex {

// The most a state stream may hold: documents are a few KiB, so this is
// generous, and it keeps a hostile or broken stream from exhausting memory.
constexpr std::size_t kMaxStateStreamBytes = std::size_t{16} << 20;

// Reads the stream to its end in pieces of up to 4096 bytes, stopping at the
// first read that fails, reads nothing or reads less than a full piece. A
// stream that claims more bytes than were asked for is taken as failed, so
// nothing beyond the piece is ever read. Empty, reading no further, once the
// stream has given more than kMaxStateStreamBytes.
std::optional<std::string> readStateStream(Steinberg::IBStream& stream);

// Writes the text with one call; a stream that takes fewer bytes than given
// reports failure.
Steinberg::tresult writeStateStream(Steinberg::IBStream& stream, const std::string& text);

}  // namespace lirex
