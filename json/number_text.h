// Shortest decimal text of a double: the fewest digits that read back to the
// same 64-bit value, in plain or exponent notation, whichever is shorter
// (plain on a tie). Every number the shell shows or writes into a document
// uses this one format, so a value looks the same in the host's parameter
// display, the state document and the page.
#pragma once

#include <string>

namespace lirex {

// Appends the text of a finite value; non-finite values append "nan", "inf" or
// "-inf" (callers that write JSON handle those before).
void appendShortestNumber(std::string& out, double value);

std::string shortestNumberText(double value);

}  // namespace lirex
