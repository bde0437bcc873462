// The editor's readers on arbitrary bytes, each with the promise it makes:
// a request never resolves outside the UI root, a delivery script never
// holds a raw line break (so the message cannot end the string literal it
// stands in), and the helper's framing never hands out an oversized frame.
#include "editor/page_script.h"
#include "editor/page_view_messages.h"
#include "editor/ui_request.h"
#include "editor/view_channel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
constexpr std::string_view kRoot = "/fuzz/ui";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const std::optional<std::string> path = lirex::uiRequestPath(text)) {
    if (const std::optional<std::string> file = lirex::resolveUiRequestPath(kRoot, *path)) {
      const bool inside = *file == kRoot || file->rfind(std::string(kRoot) + "/", 0) == 0;
      if (!inside || file->find("/../") != std::string::npos) std::abort();
    }
  }

  if (const std::optional<std::string> script = lirex::pageDeliveryScript(text)) {
    for (const char c : *script)
      if (c == '\n' || c == '\r') std::abort();
    if (script->find("\xe2\x80\xa8") != std::string::npos || script->find("\xe2\x80\xa9") != std::string::npos)
      std::abort();
  }

  lirex::pageKeyFocus(text);
  lirex::pageZoom(text);

  lirex::ViewFrameReader reader;
  const size_t half = size / 2;
  reader.append(text.data(), half);
  while (std::optional<lirex::ViewFrame> frame = reader.next())
    if (frame->payload.size() > lirex::kMaxViewFramePayload) std::abort();
  reader.append(text.data() + half, size - half);
  while (std::optional<lirex::ViewFrame> frame = reader.next())
    if (frame->payload.size() > lirex::kMaxViewFramePayload) std::abort();
  return 0;
}
