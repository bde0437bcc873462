/*
 * Runs one GTK folder dialog at a time and sends its outcome over the helper's channel. Showing
 * the dialog returns at once; the main loop later delivers the response, which closes the dialog
 * and sends the path. Cancelling sends an empty path, while a plain close sends nothing.
 */
#include "editor/web_view_helper/folder_chooser.h"

#include "editor/web_view_helper/helper_channel.h"

#include <gdk/gdkx.h>

#include <cstdlib>
#include <string>

namespace lirex {

namespace {

constexpr const char* kChosenFolderVariable = "LIREX_WEB_VIEW_CHOSEN_FOLDER";

// The plug is embedded into the host's window, so a window manager does not
// see it as a top-level window to keep the dialog above: the host's is.
void keepAboveHostWindow(GtkWidget* dialog, unsigned long hostTopLevel) {
  GdkWindow* window = gtk_widget_get_window(dialog);
  if (!window || !hostTopLevel) return;
  GdkDisplay* display = gdk_window_get_display(window);
  // The host may destroy its window at any moment.
  gdk_x11_display_error_trap_push(display);
  if (GdkWindow* host = gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(hostTopLevel))) {
    gdk_window_set_transient_for(window, host);
    g_object_unref(host);
  }
  gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace

void FolderChooser::show(GtkWindow* plug, unsigned long hostTopLevel) {
  if (const char* chosen = std::getenv(kChosenFolderVariable)) return answer(chosen);
  if (dialog) {
    gtk_window_present(GTK_WINDOW(dialog));
    return;
  }
  dialog = gtk_file_chooser_dialog_new("Choose a sound pack folder", plug, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                       "_Cancel", GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_create_folders(chooser, FALSE);
  gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());
  g_signal_connect(dialog, "response", G_CALLBACK(&FolderChooser::onResponse), this);
  // Realizing creates the dialog's GDK window before it is shown. Without it keepAboveHostWindow
  // would find no window and return without setting the host as its parent.
  gtk_widget_realize(dialog);
  keepAboveHostWindow(dialog, hostTopLevel);
  gtk_widget_show(dialog);
}

void FolderChooser::onResponse(GtkDialog*, gint response, gpointer self) {
  auto* folderChooser = static_cast<FolderChooser*>(self);
  std::string path;
  // Any other response, such as Cancel or closing the dialog's window, leaves path empty, and so
  // does an accept that yields no filename.
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* filename = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(folderChooser->dialog))) {
      path = filename;
      g_free(filename);
    }
  }
  // The filename had to be read before this, since close destroys the dialog. The pointer is null
  // again by the time the answer goes out.
  folderChooser->close();
  folderChooser->answer(path);
}

void FolderChooser::close() {
  if (!dialog) return;
  // Disconnected first, so that destroying the dialog cannot call onResponse with this object,
  // which may itself be in its destructor.
  g_signal_handlers_disconnect_by_data(dialog, this);
  gtk_widget_destroy(dialog);
  dialog = nullptr;
}

void FolderChooser::cancel() {
  if (!dialog) return;
  close();
  answer({});
}

void FolderChooser::answer(std::string_view path) { channel.sendFolderChosen(path); }

}  // namespace lirex
