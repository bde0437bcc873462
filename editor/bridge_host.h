// BridgeHost: what the editor's web view (or an external diagnostic host)
// sees of its controller. The page's messages come in as JSON texts; the
// controller's messages go out through the installed sink. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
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

  // Shows the system's folder chooser over the editor; it answers later,
  // through onFolderChosen, and never blocks the caller's thread meanwhile.
  using FolderChooser = std::function<void()>;
  // Installed by a web view that can show one, and cleared (empty) when it
  // goes; without one the page's folder requests are refused.
  virtual void setFolderChooser(FolderChooser chooser) = 0;
  // The chooser's answer: the folder the musician chose, or nothing when
  // they cancelled.
  virtual void onFolderChosen(const std::optional<std::string>& folder) = 0;
};

}  // namespace lirex
