// pendula-web-view: the Linux editor's web view, a helper process of the
// plug-in. It shows the page in WebKitGTK inside a GtkPlug embedded into the
// host's X11 window, serves "lirex-ui" from the UI root, and exchanges framed
// messages with the plug-in over the socket it inherits as descriptor 3.
// It leaves when the plug-in says so, when the socket closes, or when the
// plug-in's process ends.
//
// usage: pendula-web-view --parent <X11 window> --root <UI root>
//                         --size "<width> <height>" --scale <factor>
#include "editor/web_view_helper/child_processes.h"
#include "editor/web_view_helper/helper_channel.h"
#include "editor/web_view_helper/page_view.h"

#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Time the web engine's processes get to leave once the page is gone; the
// plug-in gives the helper itself a little more before it kills it.
constexpr int kChildGraceMs = 700;

struct Arguments {
  unsigned long parent = 0;
  std::string root;
  int32_t width = 0;
  int32_t height = 0;
  double scale = 1;
};

bool parseArguments(int argc, char** argv, Arguments& out) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--parent") out.parent = std::strtoul(value, nullptr, 10);
    else if (name == "--root") out.root = value;
    else if (name == "--size" && !lirex::parseViewSizeText(value, out.width, out.height)) return false;
    else if (name == "--scale") out.scale = std::strtod(value, nullptr);
  }
  return out.parent != 0 && !out.root.empty() && out.width > 0 && out.scale > 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Never outlive the plug-in's process, and never die of its closed socket.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  std::signal(SIGPIPE, SIG_IGN);
  lirex::HelperChannel channel(lirex::kHelperChannelDescriptor);
  Arguments arguments;
  if (!parseArguments(argc, argv, arguments)) {
    channel.sendFailure("the web view helper was started without its settings");
    return 2;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    channel.sendFailure(std::string("the web view cannot open the display ") + (display ? display : "(none)"));
    return 2;
  }
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
    channel.sendFailure("the web view needs an X11 display");
    return 2;
  }
  {
    lirex::PageView page(channel, arguments.root, arguments.parent, arguments.width, arguments.height,
                         arguments.scale);
    channel.listen(page);
    gtk_main();
    channel.stopListening();
  }
  lirex::endChildProcesses(kChildGraceMs);
  return 0;
}
