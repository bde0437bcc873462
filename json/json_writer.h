// Append-only JSON writers shared by every document and message the shell
// writes: no whitespace, numbers in their shortest exact text, strings with
// only the quote and the backslash escaped (every other byte passes through).
#pragma once

#include <string>
#include <string_view>

namespace lirex {

// The shortest text that reads back to the same double; null for NaN and
// infinities.
void jsonAppendNumber(std::string& out, double value);

// The NUL-terminated text as a quoted string (a null text writes ""). A
// quote and a backslash get a backslash; control bytes are escaped (\n, \t
// and the other short forms, else \u00XX), which the reader turns back
// into the same bytes; every other byte is written unchanged.
void jsonAppendQuoted(std::string& out, const char* text);

// Every byte of the text as a quoted string, NUL bytes included, so keys read
// from a document are written back exactly.
void jsonAppendQuoted(std::string& out, std::string_view text);

}  // namespace lirex
