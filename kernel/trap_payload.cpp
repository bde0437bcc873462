/*
 * Turns a trap message into the delimited byte record for the panic sink, choosing a diagnostic
 * number from the message's prefix. Output goes into the caller's fixed buffer, and the message is
 * shortened before the code or entry symbol is. Callers test isFormattedPayload first, because
 * building from a finished payload would blank its marker and separators.
 */
#include "kernel/trap_payload.h"

#include <algorithm>
#include <cstdio>

namespace pendula::kernel::runtime {

namespace {

struct TrapKind {
  std::string_view prefix;
  int number;
};

// First match wins, in this order.
constexpr TrapKind kTrapKinds[] = {
    {"Uncaught ", 4013},
    {"quarc: RangeError: ", 4014},
    {"quarc: TypeError: ", 4015},
    {"quarc: SyntaxError: ", 4016},
    {"quarc: out of memory", 4017},
    {"quarc: internal error: ", 4018},
    {"quarc: library callback ", 4025},
    {"quarc: library entry ", 4026},
};
constexpr int kUnclassifiedTrap = 4019;

}  // namespace

int trapNumber(std::string_view message) noexcept {
  for (const TrapKind& kind : kTrapKinds)
    if (message.starts_with(kind.prefix)) return kind.number;
  return kUnclassifiedTrap;
}

bool isFormattedPayload(std::string_view message) noexcept {
  return !message.empty() && static_cast<uint8_t>(message.front()) == kPayloadMarker;
}

std::size_t buildTrapPayload(std::string_view message, std::string_view entrySymbol,
                             std::span<uint8_t, kTrapPayloadCapacity> out) noexcept {
  char code[16];
  // Two letters and four digits make six characters, so the returned length is also the length
  // stored.
  const int codeLength = std::snprintf(code, sizeof code, "%.*s%d", static_cast<int>(kDiagnosticCodePrefix.size()),
                                       kDiagnosticCodePrefix.data(), trapNumber(message));
  const std::size_t c = static_cast<std::size_t>(codeLength);
  // Marker and the two separators take three bytes; an absurdly long symbol
  // is cut rather than overrunning the buffer.
  const std::size_t e = std::min(entrySymbol.size(), kTrapPayloadCapacity - 3 - c);
  // The message gets what the other fields leave: with a 6-byte code and a 12-byte symbol, 2048 -
  // 1 - 20 = 2027 bytes.
  const std::size_t room = kTrapPayloadCapacity - 1 - (c + e + 2);
  const std::size_t n = std::min(message.size(), room);

  std::size_t at = 0;
  out[at++] = kPayloadMarker;
  for (std::size_t i = 0; i < n; ++i) {
    // Control bytes in the message become spaces so that they cannot be taken for field
    // boundaries.
    const auto byte = static_cast<uint8_t>(message[i]);
    out[at++] = (byte == kPayloadMarker || byte == kPayloadSeparator) ? uint8_t{' '} : byte;
  }
  out[at++] = kPayloadSeparator;
  for (std::size_t i = 0; i < c; ++i) out[at++] = static_cast<uint8_t>(code[i]);
  out[at++] = kPayloadSeparator;
  for (std::size_t i = 0; i < e; ++i) out[at++] = static_cast<uint8_t>(entrySymbol[i]);
  return at;
}

}  // namespace pendula::kernel::runtime
