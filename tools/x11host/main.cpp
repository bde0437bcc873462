// pendula-x11-host: opens the plug-in's editor in an X11 window, the way a
// strict Linux host does (a plain parent window, the run loop offered
// through the plug frame, everything on one thread), and keeps it open for
// a while. For trying the editor by hand, for screenshots and for the
// editor's benchmark.
//
// usage: pendula-x11-host <bundle> [seconds] [--size <width>x<height>]
//                         [--hide-after <seconds>] [--first-frame]
//                         [--set <parameter id>=<normalized value>]...
//   --size         asks the view for this size before attaching it
//   --set          sets a parameter through the controller before the
//                  editor opens
//   --hide-after   unmaps the host's window after that many seconds, as a
//                  host hides its editor window (the editor stays attached)
//   --first-frame  prints when the window first shows the page, and every
//                  colour it is filled with before
#include "tools/harness/hosted_plugin.h"
#include "tools/x11host/editor_window.h"
#include "tools/x11host/first_frame_probe.h"
#include "tools/x11host/poll_run_loop.h"
#include "tools/x11host/x11_plug_frame.h"

#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace Steinberg;
using namespace std::chrono_literals;

namespace {

struct Options {
  const char* bundle = nullptr;
  double seconds = 10;
  int width = 0;
  int height = 0;
  std::optional<double> hideAfter;
  bool firstFrame = false;
  std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> values;
};

bool parseOptions(int argc, char** argv, Options& options) {
  bool secondsSeen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) return false;
    } else if (argument == "--hide-after" && hasValue) {
      options.hideAfter = std::strtod(argv[++i], nullptr);
    } else if (argument == "--set" && hasValue) {
      unsigned id = 0;
      double value = 0;
      if (std::sscanf(argv[++i], "%u=%lf", &id, &value) != 2) return false;
      options.values.emplace_back(id, value);
    } else if (argument == "--first-frame") {
      options.firstFrame = true;
    } else if (!options.bundle) {
      options.bundle = argv[i];
    } else if (!secondsSeen) {
      options.seconds = std::strtod(argv[i], nullptr);
      secondsSeen = true;
    } else {
      return false;
    }
  }
  return options.bundle != nullptr;
}

std::chrono::milliseconds milliseconds(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: pendula-x11-host <bundle> [seconds] [--size <width>x<height>] [--hide-after <seconds>] "
                 "[--first-frame] [--set <parameter id>=<normalized value>]...\n");
    return 2;
  }
  std::string error;
  auto plugin = pendula::harness::HostedPlugin::load(options.bundle, error);
  if (!plugin) {
    std::fprintf(stderr, "pendula-x11-host: %s\n", error.c_str());
    return 1;
  }
  plugin->start(48000, 512);
  for (const auto& [id, value] : options.values) plugin->controller()->setParamNormalized(id, value);
  IPlugView* view = plugin->controller()->createView("editor");
  if (!view) {
    std::fprintf(stderr, "pendula-x11-host: the plug-in has no editor\n");
    return 1;
  }
  ViewRect size;
  view->getSize(&size);
  if (options.width > 0 && options.height > 0) {
    ViewRect asked(0, 0, options.width, options.height);
    view->checkSizeConstraint(&asked);
    view->onSize(&asked);
    size = asked;
  }
  std::printf("size: %dx%d\n", size.getWidth(), size.getHeight());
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
  pendula::x11host::FirstFrameProbe probe(window, stdout);
  const tresult attached =
      view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(window.id())), kPlatformTypeX11EmbedWindowID);
  std::printf("attached: %s\n", attached == kResultTrue ? "yes" : "no");
  std::fflush(stdout);
  const auto started = std::chrono::steady_clock::now();
  if (options.firstFrame) {
    runLoop->runUntil(
        [&] {
          std::fflush(stdout);
          return !probe.look();
        },
        5s);
  }
  if (options.hideAfter) {
    const auto hideAt = started + milliseconds(*options.hideAfter);
    runLoop->runFor(std::chrono::duration_cast<std::chrono::milliseconds>(hideAt - std::chrono::steady_clock::now()));
    window.setMapped(false);
    std::printf("hidden: yes\n");
    std::fflush(stdout);
  }
  const auto endAt = started + milliseconds(options.seconds);
  runLoop->runFor(std::chrono::duration_cast<std::chrono::milliseconds>(endAt - std::chrono::steady_clock::now()));
  view->removed();
  view->setFrame(nullptr);
  view->release();
  frame->release();
  plugin.reset();
  runLoop->release();
  return 0;
}
