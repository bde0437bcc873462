// The helper's end of the socket to the plug-in: frames in through the GLib
// main loop, frames out written whole (the helper has nothing better to do
// than wait for a slow reader, within limits).
#pragma once

#include "editor/view_channel.h"

#include <glib.h>

#include <string>
#include <string_view>

namespace lirex {

constexpr int kHelperChannelDescriptor = 3;

class PageView;

class HelperChannel {
 public:
  explicit HelperChannel(int descriptor) : descriptor(descriptor) {}
  ~HelperChannel();
  // Reads frames into page from now on; the main loop ends with the socket.
  void listen(PageView& page);
  // Reads nothing more (before the page is gone).
  void stopListening();
  void sendPageMessage(std::string_view text) { send(ViewFrameKind::PageMessage, text); }
  void sendFailure(std::string_view reason) { send(ViewFrameKind::Failure, reason); }
  void sendFolderChosen(std::string_view path) { send(ViewFrameKind::FolderChosen, path); }

 private:
  static gboolean onReadable(gint fd, GIOCondition condition, gpointer self);
  bool readAvailable();
  void send(ViewFrameKind kind, std::string_view payload);

  int descriptor;
  PageView* page = nullptr;
  guint source = 0;
  ViewFrameReader reader;
};

}  // namespace lirex
