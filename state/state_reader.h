// Reads the component state document (and the controller's own state, a
// subset of the same grammar) into a StateChunk.
//
// A default-constructed StateChunk is the required starting point. The
// reader sets a member only when it parsed; unknown members are skipped; when a key occurs twice each occurrence is
// applied in turn. After a false the chunk may hold members filled before
// the failure: callers apply nothing from it. Main thread only.
#pragma once

#include "json/json_reader.h"
#include "state/state_chunk.h"

#include <cstddef>

namespace lirex {

// True when the whole text is one valid document followed only by
// whitespace. Never reads past text + length.
bool parseStateJson(const char* text, size_t length, StateChunk& chunk);

// One state object at the reader's cursor, with nothing checked after it:
// the page's state message carries a state document as a member value.
bool parseStateObject(Reader& reader, StateChunk& chunk);

// 2 when the chunk holds a bank reference (present, non-empty id), else 0;
// 2 is also what the engine's bank recall returns for a bank the product does
// not contain. This product contains no compiled banks, so compiledBankIndex
// is never written.
int resolveBankStateRef(const StateChunk& chunk, uint32_t& compiledBankIndex);

}  // namespace lirex
