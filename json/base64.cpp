/*
 * Converts between raw bytes and padded Base64 text by way of a 24-bit group, which holds either
 * three bytes or four 6-bit digits. Encoding indexes the alphabet table, while decoding reverses
 * it through base64Digit's range tests, so the two must agree on the order. Nothing is kept
 * between calls.
 */
#include "json/base64.h"

namespace lirex {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kGroupChars = 4;
constexpr size_t kGroupBytes = 3;
constexpr uint32_t kSixBits = 0x3F;

}  // namespace

void base64Append(std::string& out, const uint8_t* bytes, size_t count) {
  // Rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
  out.reserve(out.size() + (count + kGroupBytes - 1) / kGroupBytes * kGroupChars);
  for (size_t i = 0; i < count; i += kGroupBytes) {
    const size_t available = count - i < kGroupBytes ? count - i : kGroupBytes;
    // Absent bytes stay zero bits: the single byte 0x4D gives group 0x4D0000, digits 19 and 16,
    // hence "TQ==".
    uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
    if (available > 1) group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (available > 2) group |= bytes[i + 2];
    out += kAlphabet[(group >> 18) & kSixBits];
    out += kAlphabet[(group >> 12) & kSixBits];
    out += available > 1 ? kAlphabet[(group >> 6) & kSixBits] : '=';
    out += available > 2 ? kAlphabet[group & kSixBits] : '=';
  }
}

int base64Digit(char character) {
  if (character >= 'A' && character <= 'Z') return character - 'A';
  if (character >= 'a' && character <= 'z') return character - 'a' + 26;
  if (character >= '0' && character <= '9') return character - '0' + 52;
  if (character == '+') return 62;
  if (character == '/') return 63;
  return -1;
}

bool base64Decode(std::string_view text, std::vector<uint8_t>& out, size_t maxBytes) {
  const size_t length = text.size();
  if (length % kGroupChars != 0) return false;
  // Must come before the padding tests, which index back from the end.
  if (length == 0) {
    out.clear();
    return true;
  }
  const bool lastPadded = text[length - 1] == '=';
  const bool secondLastPadded = text[length - 2] == '=';
  const size_t padding = lastPadded && secondLastPadded ? 2 : (lastPadded || secondLastPadded ? 1 : 0);
  const size_t decodedSize = length / kGroupChars * kGroupBytes - padding;
  // Checked before reserving, so an oversized text costs no allocation.
  if (decodedSize > maxBytes) return false;

  out.clear();
  out.reserve(decodedSize);
  for (size_t i = 0; i < length; i += kGroupChars) {
    const bool lastGroup = i + kGroupChars == length;
    int digits[kGroupChars];
    for (size_t k = 0; k < kGroupChars; ++k) {
      digits[k] = base64Digit(text[i + k]);
      // Padding may only stand in the third and fourth place of the last
      // group, where it counts as zero bits.
      if (digits[k] < 0) {
        // '=' is no digit to base64Digit, so padding arrives here as -1 too.
        if (k < 2 || !lastGroup || text[i + k] != '=') return false;
        digits[k] = 0;
      }
    }
    const uint32_t group = static_cast<uint32_t>(digits[0]) << 18 | static_cast<uint32_t>(digits[1]) << 12 |
                           static_cast<uint32_t>(digits[2]) << 6 | static_cast<uint32_t>(digits[3]);
    const uint8_t bytes[kGroupBytes] = {static_cast<uint8_t>(group >> 16), static_cast<uint8_t>(group >> 8),
                                        static_cast<uint8_t>(group)};
    // The size limit drops the zero bytes that padding produced: "TQ==" has decodedSize 1 and
    // yields only 0x4D.
    for (size_t k = 0; k < kGroupBytes && out.size() < decodedSize; ++k) out.push_back(bytes[k]);
  }
  return out.size() == decodedSize;
}

}  // namespace lirex
