// BridgeHost: what the editor's web view (or an external diagnostic host)
// sees of its controller. The page's messages come in as JSON texts; the
// controller's messages go out through the installed sink. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace lirex {

class BridgeHost {
 public:
  // Delivers one complete JSON message text to the page.
  using Sink = std::function<void(const std::string&)>;

  virtual ~BridgeHost() = default;
  // One message from the page: parsed and dispatched at once.
  virtual void handleBridgeMessage(const char* text, size_t length) = 0;
  // Replaces the sink; an empty one drops outgoing messages.
  virtual void setBridgeSink(Sink sink) = 0;
  virtual void onEditorOpened() = 0;
  virtual void onEditorClosed() = 0;
  // reason may be null.
  virtual void onEditorError(const char* reason) = 0;
};

}  // namespace lirex
