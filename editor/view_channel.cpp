/*
 * Packs payloads into length-prefixed frames, cuts an incoming byte stream back into frames, and
 * turns a view size into text and back. A sender appends whole frames to its own string; a
 * receiver feeds the reader pieces of any size, then calls next() until it yields nothing, since
 * one piece may hold several frames.
 */
#include "editor/view_channel.h"

#include <charconv>

namespace lirex {

namespace {
constexpr int32_t kLargestViewSide = 65535;
}

bool appendViewFrame(std::string& out, ViewFrameKind kind, std::string_view payload) {
  if (payload.size() > kMaxViewFramePayload) return false;
  const auto length = static_cast<uint32_t>(payload.size());
  // Lowest byte first whatever the machine's byte order: a length of 300 (0x12C) goes out as 2C 01
  // 00 00.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((length >> shift) & 0xFF));
  out.push_back(static_cast<char>(kind));
  out.append(payload);
  return true;
}

std::optional<ViewFrame> ViewFrameReader::next() {
  // consumed never passes the end of pending, so the unsigned subtraction cannot wrap.
  if (streamBroken || pending.size() - consumed < kViewFrameHeaderBytes) return std::nullopt;
  const char* header = pending.data() + consumed;
  uint32_t length = 0;
  for (int k = 3; k >= 0; --k) length = (length << 8) | static_cast<unsigned char>(header[k]);
  if (length > kMaxViewFramePayload) {
    streamBroken = true;
    return std::nullopt;
  }
  // Nothing is consumed yet, so the same header is read again once more bytes have arrived.
  if (pending.size() - consumed - kViewFrameHeaderBytes < length) return std::nullopt;
  ViewFrame frame{static_cast<ViewFrameKind>(header[4]), pending.substr(consumed + kViewFrameHeaderBytes, length)};
  consumed += kViewFrameHeaderBytes + length;
  // Compact now and then rather than after every frame.
  if (consumed == pending.size()) {
    pending.clear();
    consumed = 0;
  } else if (consumed > pending.size() / 2) {
    pending.erase(0, consumed);
    consumed = 0;
  }
  return frame;
}

std::string viewSizeText(int32_t width, int32_t height) {
  return std::to_string(width) + " " + std::to_string(height);
}

bool parseViewSizeText(std::string_view text, int32_t& width, int32_t& height) {
  const char* end = text.data() + text.size();
  int32_t w = 0;
  int32_t h = 0;
  auto [afterWidth, widthError] = std::from_chars(text.data(), end, w);
  // from_chars skips no white space, so exactly one space must separate the numbers.
  if (widthError != std::errc() || afterWidth == end || *afterWidth != ' ') return false;
  auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, end, h);
  if (heightError != std::errc() || afterHeight != end) return false;
  if (w <= 0 || h <= 0 || w > kLargestViewSide || h > kLargestViewSide) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace lirex
