// The folder chooser the page's "Choose..." button opens: GTK's own dialog
// for choosing a folder, modal over the page and kept above the host's
// window. It runs in the helper's main loop like any other window, so the
// page goes on drawing and the plug-in waits for nothing; the answer goes
// back over the channel once the musician has chosen or cancelled. One at a
// time: a request while it is open brings it to the front.
//
// LIREX_WEB_VIEW_CHOSEN_FOLDER, when set, answers with its value (empty:
// cancelled) without showing anything: how the editor tests choose.
#pragma once

#include <gtk/gtk.h>

#include <string_view>

namespace lirex {

class HelperChannel;

class FolderChooser {
 public:
  explicit FolderChooser(HelperChannel& channel) : channel(channel) {}
  ~FolderChooser() { close(); }
  FolderChooser(const FolderChooser&) = delete;
  FolderChooser& operator=(const FolderChooser&) = delete;

  // Shows the dialog over the plug the page is in, transient for the host's
  // top-level X11 window (0 when unknown).
  void show(GtkWindow* plug, unsigned long hostTopLevel);
  // Closes an open dialog unanswered: the page it would answer is going.
  void close();
  // Closes an open dialog as if the musician had cancelled it: the host hid
  // the editor it was opened from, and the page stays to hear the answer.
  void cancel();

 private:
  static void onResponse(GtkDialog* dialog, gint response, gpointer self);
  // The chosen folder's path, empty when cancelled.
  void answer(std::string_view path);

  HelperChannel& channel;
  GtkWidget* dialog = nullptr;
};

}  // namespace lirex
