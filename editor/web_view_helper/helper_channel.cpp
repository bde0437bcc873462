/*
 * Ties the plug-in's socket to the GLib main loop: arriving bytes are gathered into frames and
 * handed to the page in order, and outgoing frames are written in a blocking loop. A Quit frame, a
 * closed or broken stream, or a failed write ends the main loop.
 */
#include "editor/web_view_helper/helper_channel.h"

#include "editor/web_view_helper/page_view.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lirex {

namespace {
constexpr size_t kReadChunkBytes = 64 * 1024;
// A plug-in that reads nothing for this long is gone or stuck.
constexpr int kWriteTimeoutMs = 5000;
}  // namespace

HelperChannel::~HelperChannel() { stopListening(); }

void HelperChannel::stopListening() {
  if (source) g_source_remove(source);
  source = 0;
  page = nullptr;
}

void HelperChannel::listen(PageView& target) {
  page = &target;
  source = g_unix_fd_add(descriptor, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onReadable, this);
}

gboolean HelperChannel::onReadable(gint, GIOCondition, gpointer self) {
  auto* channel = static_cast<HelperChannel*>(self);
  if (channel->readAvailable()) return G_SOURCE_CONTINUE;
  // Returning G_SOURCE_REMOVE destroys the source, so its id is cleared here to keep stopListening
  // from removing it a second time.
  channel->source = 0;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

bool HelperChannel::readAvailable() {
  char chunk[kReadChunkBytes];
  bool open = true;
  for (;;) {
    const ssize_t got = recv(descriptor, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got > 0) {
      reader.append(chunk, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // A recv result of 0 means the peer closed; only a drained socket counts as open. Frames that
    // arrived before the close are still handled below.
    open = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    break;
  }
  while (std::optional<ViewFrame> frame = reader.next()) {
    if (frame->kind == ViewFrameKind::Quit) return false;
    page->handleFrame(*frame);
  }
  return open && !reader.broken();
}

void HelperChannel::send(ViewFrameKind kind, std::string_view payload) {
  std::string frame;
  if (!appendViewFrame(frame, kind, payload)) return;
  size_t sent = 0;
  // One call may take only part of a frame: if 4 of 10 bytes go out, the next pass sends the other
  // 6 from offset 4.
  while (sent < frame.size()) {
    const ssize_t written = ::send(descriptor, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (written > 0) {
      sent += static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{descriptor, POLLOUT, 0};
      // The timeout starts afresh at each wait, so a slow reader that keeps taking bytes is not
      // cut off.
      if (poll(&wait, 1, kWriteTimeoutMs) > 0) continue;
    }
    // The plug-in is gone: nothing left to show the page for.
    gtk_main_quit();
    return;
  }
}

}  // namespace lirex
