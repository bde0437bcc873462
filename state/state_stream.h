// A state document's passage through the host's stream: the document's
// bytes and nothing else (no header, no length prefix, no terminator).
// Main thread.
#pragma once

#include "pluginterfaces/base/ibstream.h"

#include <string>

namespace lirex {

// Reads the stream to its end in pieces of up to 4096 bytes, stopping at the
// first read that fails, reads nothing or reads less than a full piece. A
// stream that claims more bytes than were asked for is taken as failed, so
// nothing beyond the piece is ever read.
std::string readStateStream(Steinberg::IBStream& stream);

// Writes the text with one call; a stream that takes fewer bytes than given
// reports failure.
Steinberg::tresult writeStateStream(Steinberg::IBStream& stream, const std::string& text);

}  // namespace lirex
