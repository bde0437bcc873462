// Standard padded Base64 (RFC 4648 alphabet, '=' padding, no line breaks),
// used for binary members of the shell's documents such as authored state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lirex {

// Appends the Base64 text of `count` bytes; zero bytes append nothing.
void base64Append(std::string& out, const uint8_t* bytes, size_t count);

// The 6-bit value of a Base64 digit, or -1 for any other character.
int base64Digit(char character);

// Decodes a padded text of whole 4-character groups with no whitespace. Fails
// without touching `out` when the length is not a multiple of 4 or the
// decoded size would exceed maxBytes; on a bad digit `out` is left partly
// filled and must be ignored. On success `out` holds exactly the bytes.
bool base64Decode(std::string_view text, std::vector<uint8_t>& out, size_t maxBytes);

}  // namespace lirex
