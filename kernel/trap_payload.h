// The byte layout of a trap report as the panic sink receives it:
//   0x01, message (0x01 and 0x1F turned into spaces), 0x1F, diagnostic code,
//   0x1F, entry symbol
// never longer than kTrapPayloadCapacity and not NUL-terminated. The
// diagnostic code is the toolchain prefix and a number chosen by how the
// message begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pendula::kernel::runtime {

inline constexpr std::size_t kTrapPayloadCapacity = 2048;
inline constexpr uint8_t kPayloadMarker = 0x01;
inline constexpr uint8_t kPayloadSeparator = 0x1F;
// The two-letter toolchain prefix of every diagnostic code.
inline constexpr std::string_view kDiagnosticCodePrefix = "QK";

// The diagnostic number of a trap message (4013 to 4026; 4019 when no kind
// matches, an empty message included).
int trapNumber(std::string_view message) noexcept;

// True for a message that is a formatted payload already.
bool isFormattedPayload(std::string_view message) noexcept;

// Writes the payload into `out` and returns its length.
std::size_t buildTrapPayload(std::string_view message, std::string_view entrySymbol,
                             std::span<uint8_t, kTrapPayloadCapacity> out) noexcept;

}  // namespace pendula::kernel::runtime
