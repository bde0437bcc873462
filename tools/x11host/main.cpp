// pendula-x11-host: opens the plug-in's editor in an X11 window, the way a
// strict Linux host does (a plain parent window, the run loop offered
// through the plug frame, everything on one thread), and keeps it open for
// a while. For trying the editor by hand and for screenshots.
//
// usage: pendula-x11-host <bundle> [seconds]
#include "tools/harness/hosted_plugin.h"
#include "tools/x11host/editor_window.h"
#include "tools/x11host/poll_run_loop.h"
#include "tools/x11host/x11_plug_frame.h"

#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace Steinberg;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pendula-x11-host <bundle> [seconds]\n");
    return 2;
  }
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  std::string error;
  auto plugin = pendula::harness::HostedPlugin::load(argv[1], error);
  if (!plugin) {
    std::fprintf(stderr, "pendula-x11-host: %s\n", error.c_str());
    return 1;
  }
  plugin->start(48000, 512);
  IPlugView* view = plugin->controller()->createView("editor");
  if (!view) {
    std::fprintf(stderr, "pendula-x11-host: the plug-in has no editor\n");
    return 1;
  }
  ViewRect size;
  view->getSize(&size);
  pendula::x11host::EditorWindow window(size.getWidth(), size.getHeight());
  if (!window.ok()) {
    std::fprintf(stderr, "pendula-x11-host: no X display\n");
    view->release();
    return 1;
  }
  auto* runLoop = new pendula::x11host::PollRunLoop();
  runLoop->setHostDescriptor(window.connectionFd(), [&window] { window.drainEvents(); });
  auto* frame = new pendula::x11host::X11PlugFrame(window, runLoop);
  view->setFrame(frame);
  const tresult attached =
      view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(window.id())), kPlatformTypeX11EmbedWindowID);
  std::printf("attached: %s\n", attached == kResultTrue ? "yes" : "no");
  runLoop->runFor(std::chrono::seconds(seconds));
  view->removed();
  view->setFrame(nullptr);
  view->release();
  frame->release();
  plugin.reset();
  runLoop->release();
  return 0;
}
