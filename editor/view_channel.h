// The framing of the socket between the plug-in and its web view helper
// process (Linux): each frame is a 4-byte little-endian payload length, one
// kind byte, then the payload. Frames are bounded, so a peer that goes wrong
// cannot make the other side buffer without end. Shared by both ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lirex {

enum class ViewFrameKind : uint8_t {
  // plug-in to helper
  Deliver = 'd',  // one controller message for the page
  Resize = 's',   // "<width> <height>" in pixels
  Scale = 'c',    // the host's content scale factor, as decimal text
  Quit = 'q',     // close the window and exit
  ChooseFolder = 'f',  // show the folder chooser (empty payload)
  // helper to plug-in
  PageMessage = 'm',   // one message the page posted
  Failure = 'e',       // a reason for the musician: the web view cannot show the page
  FolderChosen = 'p',  // the folder chooser's answer: the chosen folder's path, empty when cancelled
};

// Larger than any message either side writes (the largest, a sound pack's
// bank state, stays far below).
constexpr size_t kMaxViewFramePayload = 8u << 20;
constexpr size_t kViewFrameHeaderBytes = 5;

struct ViewFrame {
  ViewFrameKind kind;
  std::string payload;
};

// Appends one frame; false (and nothing appended) for a payload above the
// limit.
bool appendViewFrame(std::string& out, ViewFrameKind kind, std::string_view payload);

// Collects bytes as they arrive and hands out whole frames.
class ViewFrameReader {
 public:
  void append(const char* bytes, size_t count) { pending.append(bytes, count); }
  // The next whole frame, or nothing while it is incomplete. A header
  // announcing more than the limit breaks the stream for good.
  std::optional<ViewFrame> next();
  bool broken() const { return streamBroken; }

 private:
  std::string pending;
  size_t consumed = 0;
  bool streamBroken = false;
};

// "<width> <height>" with both above 0 and at most 65535.
std::string viewSizeText(int32_t width, int32_t height);
bool parseViewSizeText(std::string_view text, int32_t& width, int32_t& height);

}  // namespace lirex
