// strtod in the "C" locale: the decimal separator is always '.', whatever
// locale the host application has set for its own user interface.
#pragma once

namespace lirex {

// Same contract as std::strtod (leading white space, sign, hexadecimal forms,
// infinity and NaN words; *end set to where conversion stopped).
double strtodC(const char* text, char** end);

}  // namespace lirex
