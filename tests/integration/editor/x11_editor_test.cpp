// The Linux editor in a strict X11 host (tools/x11host) on a private Xvfb
// server: the page loads through "lirex-ui", speaks with the real
// controller, follows the host's sizes, and every way of failing shows a
// notice without harming the host; opening and closing leaves nothing
// behind. Screenshots land in x11_editor_artefacts/ beside the test.
#include "editor/bridged_web_view_linux.h"
#include "ids/log_prefix.h"
#include "params/param_ids.h"
#include "tests/integration/bundle_environment.h"
#include "tests/integration/editor/x11_top_levels.h"
#include "tests/integration/editor/xvfb_display.h"
#include "tools/harness/hosted_plugin.h"
#include "tools/x11host/editor_window.h"
#include "tools/x11host/poll_run_loop.h"
#include "tools/x11host/x11_plug_frame.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Steinberg;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace pendula::testing {
namespace {

XvfbDisplay* xServer = nullptr;

class XServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Orphans of the helper (the web engine's own processes) come to us,
    // so that none can slip past the "nothing left behind" checks.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    xServer = new XvfbDisplay();
  }
  void TearDown() override {
    delete xServer;
    xServer = nullptr;
  }
};
const auto* const kXServer = ::testing::AddGlobalTestEnvironment(new XServerEnvironment);

// The host name carries a line feed and a tab: the controller's writers keep
// them raw in the hello, and the page must still receive the message.
const std::u16string kHostName = u"Line\nTab\tHost";
constexpr Vst::ParamID kWaveParam = lirex::kParamOsc1Wave;  // a list of 4: plain 1 or 2

// A page that registers a throwing handler before its real one, posts
// "lirex.ready" from a module script, and answers the hello by choosing
// wave 1 when the host name arrived intact (2 otherwise). Its one button
// says it holds the keyboard while it has the focus, and asks for a zoom of
// 125 % when pressed. It chooses wave 3 when it learns that it is hidden,
// and 0 when shown again.
const char* const kTestPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Pendula test page</title>
<script type="module" src="app/main.mjs"></script></head>
<body style="margin:0;background:#1d6b45;color:#fff;font:28px sans-serif">
<p id="state" style="margin:24px">waiting for the hello</p><button id="control">control</button></body></html>
)";
const char* const kTestScript = R"(const state = document.getElementById('state');
window.lirexHost.onMessage(() => { throw new Error('a handler that throws'); });
window.lirexHost.onMessage((message) => {
  if (message.type !== 'lirex.hello') return;
  const name = message.host && message.host.hostName;
  const intact = name === 'Line\nTab\tHost';
  state.textContent = intact ? 'hello received from ' + name.replace(/\s/g, ' ') : 'hello with ' + JSON.stringify(name);
  window.lirexHost.postMessage({type: 'lirex.setParam', path: 'osc1.wave', value: intact ? 1 : 2});
});
const control = document.getElementById('control');
control.addEventListener('focus', () => window.lirexHost.postMessage({type: 'lirex.ui.keyFocus', focused: true}));
control.addEventListener('click', () => window.lirexHost.postMessage({type: 'lirex.setZoom', value: 1.25}));
window.lirexHost.postMessage({type: 'lirex.ready'});
document.addEventListener('visibilitychange', () => {
  window.lirexHost.postMessage({type: 'lirex.setParam', path: 'osc1.wave', value: document.hidden ? 3 : 0});
});
)";
// Added to the test page for the folder chooser: it asks for a folder once
// it has the hello and tells what it was answered by choosing a wave for
// oscillator 2: 1 for kChosenFolder, 2 for a cancel, 3 for anything else.
const char* const kChosenFolder = "/srv/Sound \"Packs\"/Drum kit \xc3\xbc";
const char* const kFolderScript = R"(
window.lirexHost.onMessage((message) => {
  if (message.type === 'lirex.hello') window.lirexHost.postMessage({type: 'lirex.pickFolder'});
  if (message.type !== 'lirex.folderPicked') return;
  const value = message.ok && message.path === '/srv/Sound "Packs"/Drum kit \u00fc' ? 1 : message.cancelled ? 2 : 3;
  window.lirexHost.postMessage({type: 'lirex.setParam', path: 'osc2.wave', value: value});
});
)";
constexpr Vst::ParamID kOsc2WaveParam = lirex::kParamOsc2Wave;
// What the helper answers instead of showing its dialog, while set.
constexpr const char* kChosenFolderVariable = "LIREX_WEB_VIEW_CHOSEN_FOLDER";
constexpr unsigned long kTestPageBackground = 0x1d6b45;
constexpr unsigned long kPageBackground = 0x0a0e13;  // the product page's, which the view shows first
constexpr unsigned long kHostWindowBackground = 0xffffff;

struct ProcessInfo {
  pid_t pid;
  pid_t parent;
  char state;
  std::string name;
};

std::vector<ProcessInfo> allProcesses() {
  std::vector<ProcessInfo> found;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    ProcessInfo info{std::stoi(name), 0, '?', line.substr(open + 1, close - open - 1)};
    rest >> info.state >> info.parent;
    found.push_back(info);
  }
  return found;
}

// Every process below this one except the X server.
std::vector<ProcessInfo> descendants() {
  const std::vector<ProcessInfo> processes = allProcesses();
  std::vector<ProcessInfo> found;
  std::vector<pid_t> frontier{getpid()};
  while (!frontier.empty()) {
    const pid_t parent = frontier.back();
    frontier.pop_back();
    for (const ProcessInfo& process : processes) {
      if (process.parent != parent || process.name == "Xvfb") continue;
      found.push_back(process);
      frontier.push_back(process.pid);
    }
  }
  return found;
}

bool isHelper(const ProcessInfo& process) { return process.name.rfind("pendula-web", 0) == 0; }

// The helper processes running below this one now.
std::set<pid_t> runningHelpers() {
  std::set<pid_t> found;
  for (const ProcessInfo& process : descendants())
    if (process.parent == getpid() && isHelper(process) && process.state != 'Z') found.insert(process.pid);
  return found;
}

// Waits for the descendants to be gone. Orphans that ended (the web engine's
// processes, forks of a killed helper) are ours to reap as the subreaper;
// the helpers themselves never are: the plug-in must reap those.
bool noDescendantsWithin(std::chrono::milliseconds limit, const std::set<pid_t>& helpers) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::vector<ProcessInfo> left = descendants();
    for (const ProcessInfo& process : left)
      if (process.state == 'Z' && process.parent == getpid() && !helpers.count(process.pid))
        waitpid(process.pid, nullptr, WNOHANG);
    if (left.empty()) return true;
    if (std::chrono::steady_clock::now() >= until) {
      for (const ProcessInfo& process : left)
        ADD_FAILURE() << "left behind: " << process.pid << " " << process.name << " state " << process.state;
      return false;
    }
    usleep(20000);
  }
}

size_t openDescriptors() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// A copy of the built bundle whose page is the test page (with extraScript
// added to its script), optionally without its web view helper.
fs::path testBundle(const std::string& label, bool withHelper, const std::string& extraScript) {
  const fs::path root = fs::temp_directory_path() / ("pendula-x11-" + label + "-" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path bundle = root / "Pendula.vst3";
  fs::create_directories(bundle);
  fs::copy(bundlePath(), bundle, fs::copy_options::recursive);
  if (!withHelper) fs::remove(bundle / "Contents" / "x86_64-linux" / lirex::kWebViewHelperName);
  const fs::path ui = bundle / "Contents" / "Resources" / "ui";
  fs::remove_all(ui);
  fs::create_directories(ui / "app");
  std::ofstream(ui / "index.html") << kTestPage;
  std::ofstream(ui / "app" / "main.mjs") << kTestScript << extraScript;
  return bundle;
}

void screenshot(const std::string& name) {
  fs::create_directories("x11_editor_artefacts");
  const std::string command = "import -display " + xServer->name() + " -window root x11_editor_artefacts/" + name +
                              ".png >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "no screenshot %s (imagemagick's import)\n", name.c_str());
}

// The folder chooser the helper shows, when one is on the screen.
constexpr const char* kFolderChooserTitle = "Choose a sound pack folder";
std::optional<TopLevelWindow> folderChooserWindow() {
  for (const TopLevelWindow& window : viewableTopLevelWindows(xServer->name()))
    if (window.name == kFolderChooserTitle) return window;
  return std::nullopt;
}

// Sets an environment variable (inherited by the helpers started meanwhile)
// for its lifetime.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name(name) { setenv(name, value, 1); }
  ~ScopedVariable() { unsetenv(name); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name;
};

// One host with its editor window, run loop and frame.
class EditorHost {
 public:
  EditorHost(const fs::path& bundle, bool offerRunLoop) {
    std::string error;
    harness::HostOptions options;
    options.hostName = kHostName;
    plugin = harness::HostedPlugin::load(bundle.string(), error, options);
    if (!plugin) {
      ADD_FAILURE() << error;
      return;
    }
    plugin->start(48000, 512);
    window = std::make_unique<x11host::EditorWindow>(800, 560);
    if (!window->ok()) {
      ADD_FAILURE() << "the test's X server refused the host's window";
      plugin.reset();
      return;
    }
    runLoop = new x11host::PollRunLoop();
    runLoop->setHostDescriptor(window->connectionFd(), [this] { window->drainEvents(); });
    frame = new x11host::X11PlugFrame(*window, offerRunLoop ? runLoop : nullptr);
  }
  ~EditorHost() {
    close();
    plugin.reset();
    if (frame) frame->release();
    if (runLoop) runLoop->release();
  }

  bool open() {
    view = plugin->controller()->createView("editor");
    if (!view) return false;
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    view->setFrame(frame);
    return view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(window->id())),
                          kPlatformTypeX11EmbedWindowID) == kResultTrue;
  }
  void close() {
    if (!view) return;
    view->removed();
    view->setFrame(nullptr);
    view->release();
    view = nullptr;
  }

  // The mapped window embedded into the editor window, if any.
  std::optional<x11host::EditorWindow::Child> embedded() {
    for (const x11host::EditorWindow::Child& child : window->children())
      if (child.mapped) return child;
    return std::nullopt;
  }
  bool runUntilEmbedded(int width, int height, std::chrono::milliseconds limit) {
    const bool shown = runLoop->runUntil(
        [&] {
          const auto child = embedded();
          return child && child->width == width && child->height == height;
        },
        limit);
    for (const pid_t helper : runningHelpers()) helpers.insert(helper);
    return shown;
  }
  bool nothingLeftWithin(std::chrono::milliseconds limit) const { return noDescendantsWithin(limit, helpers); }
  bool waveEdited(double& value) const {
    for (const auto& call : plugin->componentHandler().calls())
      if (call.kind == harness::RecordingComponentHandler::Kind::PerformEdit && call.id == kWaveParam) {
        value = call.value;
        return true;
      }
    return false;
  }
  // Opens the editor and waits until its page answered the hello.
  bool openUntilGreeted() {
    return open() && runUntilEmbedded(800, 560, 30s) &&
           runLoop->runUntil([&] { return lastWaveEdit() >= 0; }, 30s);
  }
  // The page's latest choice of wave (of oscillator 1 unless told), or -1.
  double lastWaveEdit(Vst::ParamID param = kWaveParam) const {
    double value = -1;
    for (const auto& call : plugin->componentHandler().calls())
      if (call.kind == harness::RecordingComponentHandler::Kind::PerformEdit && call.id == param) value = call.value;
    return value;
  }

  std::unique_ptr<harness::HostedPlugin> plugin;
  std::unique_ptr<x11host::EditorWindow> window;
  x11host::PollRunLoop* runLoop = nullptr;
  x11host::X11PlugFrame* frame = nullptr;
  IPlugView* view = nullptr;
  // Every helper seen running, which the plug-in (not the test) must reap.
  std::set<pid_t> helpers;
};

class X11Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xServer || !xServer->running()) GTEST_SKIP() << "no Xvfb: the X11 editor tests need the xvfb package";
  }
  void TearDown() override {
    for (const fs::path& bundle : bundles) fs::remove_all(bundle.parent_path());
  }
  fs::path bundle(const std::string& label, bool withHelper = true, const std::string& extraScript = "") {
    bundles.push_back(testBundle(label, withHelper, extraScript));
    return bundles.back();
  }
  std::vector<fs::path> bundles;
};

TEST_F(X11Editor, ShowsThePageBridgedToTheControllerAndFollowsTheHostsSize) {
  EditorHost host(bundle("page"), true);
  ASSERT_TRUE(host.plugin);
  ASSERT_TRUE(host.open());
  // A strict host maps and sizes nothing: the editor does both itself.
  EXPECT_TRUE(host.runUntilEmbedded(800, 560, 30s)) << "the web view's window never showed at 800 x 560";

  // ready -> hello (with the raw control bytes) -> setParam -> performEdit.
  double value = -1;
  ASSERT_TRUE(host.runLoop->runUntil([&] { return host.waveEdited(value); }, 30s))
      << "the page never answered the hello";
  EXPECT_DOUBLE_EQ(value, 1.0 / 3) << "the hello reached the page without its host name intact";
  host.runLoop->runFor(300ms);
  screenshot("editor-800x560");

  // Keys reach the embedded window, not the host: they go on to the host's
  // window (shortcuts, and plain keys such as Space for its transport) until
  // the page holds the keyboard; Tab, which starts keyboard operation, stays
  // with the page.
  const unsigned long keyS = 0x73;        // XK_s
  const unsigned long keySpace = 0x20;    // XK_space
  const unsigned long keyTab = 0xff09;    // XK_Tab
  ASSERT_TRUE(host.window->typeKey(host.embedded()->id, keyS, true)) << "no XTest extension";
  EXPECT_TRUE(host.runLoop->runUntil([&] { return host.window->keyPresses() >= 1; }, 3s))
      << "Control+S did not reach the host";
  host.runLoop->runFor(300ms);
  int before = host.window->keyPresses();
  host.window->typeKey(host.embedded()->id, keySpace, false);
  EXPECT_TRUE(host.runLoop->runUntil([&] { return host.window->keyPresses() == before + 1; }, 3s))
      << "Space stayed with a page that does not hold the keyboard";
  before = host.window->keyPresses();
  host.window->typeKey(host.embedded()->id, keyTab, false);
  host.runLoop->runFor(500ms);
  host.window->typeKey(host.embedded()->id, keySpace, false);
  host.runLoop->runFor(300ms);
  EXPECT_EQ(host.window->keyPresses(), before) << "Tab, or Space on the control it reached, went to the host";

  // Space pressed the page's button, which chose a zoom of 125 %: the view
  // asks the host for a window grown by it.
  EXPECT_TRUE(host.runUntilEmbedded(1000, 700, 5s)) << "the zoomed size did not reach the web view's window";
  EXPECT_EQ(host.frame->resizeRequests(), 1);

  ViewRect larger(0, 0, 1000, 800);
  ASSERT_EQ(host.frame->resizeView(host.view, &larger), kResultTrue);
  EXPECT_TRUE(host.runUntilEmbedded(1000, 800, 5s)) << "resizeView did not reach the web view's window";
  ViewRect tiny(0, 0, 300, 200);
  ASSERT_EQ(host.view->onSize(&tiny), kResultTrue);
  EXPECT_EQ(tiny.getWidth(), 600) << "the smallest size, 480 x 360, grows with the zoom";
  EXPECT_EQ(tiny.getHeight(), 450);
  EXPECT_TRUE(host.runUntilEmbedded(600, 450, 5s)) << "onSize did not reach the web view's window";
  host.runLoop->runFor(300ms);
  screenshot("editor-smallest-at-125");

  // The host's content scale: the view asks for a size grown by it, and the
  // page is zoomed to fill it.
  IPlugViewContentScaleSupport* scaling = nullptr;
  ASSERT_EQ(host.view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)),
            kResultOk);
  EXPECT_EQ(scaling->setContentScaleFactor(2), kResultTrue);
  scaling->release();
  EXPECT_EQ(host.frame->resizeRequests(), 3);
  EXPECT_TRUE(host.runUntilEmbedded(1200, 900, 5s)) << "the scaled size did not reach the web view's window";
  host.runLoop->runFor(300ms);
  screenshot("editor-smallest-at-125-scale-2");
  host.close();
  EXPECT_TRUE(host.nothingLeftWithin(10s));
}

TEST_F(X11Editor, OpeningAndClosingTwentyTimesLeavesNothingBehind) {
  EditorHost host(bundle("cycles"), true);
  ASSERT_TRUE(host.plugin);
  // This host offers its run loop only through the frame: whatever the view
  // or the controller registered there or took from the frame is given back
  // by removed() and the view's release, from the first opening on.
  const uint32 frameReferences = host.frame->referenceCount();
  const uint32 runLoopReferences = host.runLoop->referenceCount();
  const auto expectFrameGivenBack = [&](int round) {
    EXPECT_EQ(host.runLoop->eventHandlerCount(), 0u) << "round " << round;
    EXPECT_EQ(host.runLoop->timerCount(), 0u) << "round " << round;
    EXPECT_EQ(host.frame->referenceCount(), frameReferences) << "round " << round;
    EXPECT_EQ(host.runLoop->referenceCount(), runLoopReferences) << "round " << round;
  };
  ASSERT_TRUE(host.open());
  ASSERT_TRUE(host.runUntilEmbedded(800, 560, 30s));
  EXPECT_GT(host.runLoop->timerCount(), 0u);
  host.view->removed();
  expectFrameGivenBack(0);
  host.close();
  ASSERT_TRUE(host.nothingLeftWithin(10s));
  const size_t descriptors = openDescriptors();

  for (int round = 1; round <= 20; ++round) {
    ASSERT_TRUE(host.open()) << "round " << round;
    ASSERT_TRUE(host.runUntilEmbedded(800, 560, 10s)) << "round " << round;
    host.runLoop->runFor(20ms);
    host.close();
    expectFrameGivenBack(round);
  }
  EXPECT_TRUE(host.nothingLeftWithin(10s));
  EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(X11Editor, OpensOnThePagesBackgroundWithoutAFlashOfAnotherColour) {
  EditorHost host(bundle("first-frame"), true);
  ASSERT_TRUE(host.plugin);
  ASSERT_TRUE(host.open());
  // Every colour that fills most of the window until the page shows: the
  // host's own, then the page's background, then the page.
  std::set<unsigned long> seen;
  const bool pageShown = host.runLoop->runUntil(
      [&] {
        int width = 0;
        int height = 0;
        const std::vector<unsigned long> pixels = host.window->pixels(width, height);
        std::map<unsigned long, size_t> counts;
        for (size_t i = 0; i < pixels.size(); i += 13) ++counts[pixels[i]];
        const auto most = std::max_element(counts.begin(), counts.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        if (most == counts.end()) return false;
        seen.insert(most->first);
        return most->first == kTestPageBackground;
      },
      30s);
  ASSERT_TRUE(pageShown) << "the page never showed";
  for (const unsigned long colour : seen)
    EXPECT_TRUE(colour == kHostWindowBackground || colour == kPageBackground || colour == kTestPageBackground)
        << "a flash of 0x" << std::hex << colour << " before the page";
  host.close();
  EXPECT_TRUE(host.nothingLeftWithin(10s));
}

// The page's "Choose..." reaches the helper, and its answer comes back to
// the page through the controller while the host's thread runs on. Here the
// helper answers from kChosenFolderVariable instead of asking: a folder
// whose path needs quoting, then a cancel.
TEST_F(X11Editor, TheFolderChooserAnswersThePage) {
  const fs::path folderBundle = bundle("folder", true, kFolderScript);
  const struct {
    const char* name;
    const char* chosen;
    double wave;
  } cases[] = {
      {"a folder", kChosenFolder, 1.0 / 3},
      {"a cancel", "", 2.0 / 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedVariable answer(kChosenFolderVariable, c.chosen);
    EditorHost host(folderBundle, true);
    ASSERT_TRUE(host.plugin);
    ASSERT_TRUE(host.openUntilGreeted()) << "the page never answered the hello";
    EXPECT_TRUE(host.runLoop->runUntil([&] { return host.lastWaveEdit(kOsc2WaveParam) >= 0; }, 10s))
        << "the page's folder request was never answered";
    EXPECT_DOUBLE_EQ(host.lastWaveEdit(kOsc2WaveParam), c.wave);
    host.close();
    EXPECT_TRUE(host.nothingLeftWithin(10s));
  }
}

// Opens the editor with no answer ready, so that the page's request shows
// GTK's folder chooser; the chooser once it is on the screen.
std::optional<TopLevelWindow> openUntilTheFolderChooserShows(EditorHost& host) {
  unsetenv(kChosenFolderVariable);
  // GTK's chooser keeps its settings; here they stay in memory.
  ScopedVariable settings("GSETTINGS_BACKEND", "memory");
  std::optional<TopLevelWindow> chooser;
  if (!host.plugin || !host.openUntilGreeted()) return chooser;
  host.runLoop->runUntil([&] { return (chooser = folderChooserWindow()).has_value(); }, 20s);
  return chooser;
}

// Without an answer ready, the helper shows GTK's folder chooser: a dialog
// kept above the host's window, which the page does not wait for (it has
// no answer yet) and which closes unanswered with the editor.
TEST_F(X11Editor, TheRealFolderChooserShowsOverTheHostAndClosesWithTheEditor) {
  EditorHost host(bundle("chooser", true, kFolderScript), true);
  const std::optional<TopLevelWindow> chooser = openUntilTheFolderChooserShows(host);
  ASSERT_TRUE(chooser) << "no folder chooser showed";
  EXPECT_EQ(chooser->transientFor, host.window->id()) << "the folder chooser is not kept above the host's window";
  // The host's thread runs on meanwhile: its own run loop, and the page.
  host.runLoop->runFor(1500ms);
  screenshot("folder-chooser");
  EXPECT_EQ(host.lastWaveEdit(kOsc2WaveParam), -1) << "answered before the musician chose";
  host.close();
  EXPECT_TRUE(host.nothingLeftWithin(10s));
  EXPECT_FALSE(folderChooserWindow()) << "the folder chooser outlived the editor";
}

// Ardour hides the editor's window when it is closed and keeps the view: a
// chooser open over it goes as a cancel, and the page hears so.
TEST_F(X11Editor, HidingTheEditorCancelsItsFolderChooser) {
  EditorHost host(bundle("chooserhidden", true, kFolderScript), true);
  ASSERT_TRUE(openUntilTheFolderChooserShows(host)) << "no folder chooser showed";
  host.window->setMapped(false);
  EXPECT_TRUE(host.runLoop->runUntil([&] { return !folderChooserWindow(); }, 5s))
      << "the folder chooser stayed over the hidden editor";
  EXPECT_TRUE(host.runLoop->runUntil([&] { return host.lastWaveEdit(kOsc2WaveParam) >= 0; }, 5s))
      << "the page never heard that the chooser went";
  EXPECT_DOUBLE_EQ(host.lastWaveEdit(kOsc2WaveParam), 2.0 / 3) << "not answered as a cancel";
  host.window->setMapped(true);
  host.close();
  EXPECT_TRUE(host.nothingLeftWithin(10s));
}

TEST_F(X11Editor, AHiddenHostWindowHidesThePageAndClosingLeavesNoOrphans) {
  EditorHost host(bundle("hidden"), true);
  ASSERT_TRUE(host.plugin);
  ASSERT_TRUE(host.openUntilGreeted());
  // The host hides its window: the embedded one only becomes unviewable.
  host.window->setMapped(false);
  EXPECT_TRUE(host.runLoop->runUntil([&] { return host.lastWaveEdit() == 1.0; }, 5s))
      << "the page never learnt that it is hidden";
  host.window->setMapped(true);
  EXPECT_TRUE(host.runLoop->runUntil([&] { return host.lastWaveEdit() == 0.0; }, 5s))
      << "the page never learnt that it is shown again";

  // The web engine's processes end before the helper does, and the helper
  // before close returns: nothing is left for anyone else to reap.
  host.close();
  for (const ProcessInfo& process : descendants())
    ADD_FAILURE() << "outlived the editor: " << process.pid << " " << process.name << " state " << process.state;
}

TEST_F(X11Editor, AHostThatDestroysItsWindowFirstReachesNoDestroyedView) {
  EditorHost host(bundle("destroyed"), true);
  ASSERT_TRUE(host.plugin);
  // The helper writes to the standard error stream it inherits.
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(host.openUntilGreeted());
  // Some hosts destroy the editor's window before removed(), while the
  // controller still has values for the page.
  for (int round = 0; round < 40; ++round) {
    if (round == 20) host.window->destroyWindow();
    for (int i = 0; i < 50; ++i) host.plugin->controller()->setParamNormalized(kWaveParam, (i % 4) / 3.0);
    host.runLoop->runFor(1ms);
  }
  host.close();
  EXPECT_TRUE(host.nothingLeftWithin(10s));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("CRITICAL"), std::string::npos) << said;
  EXPECT_EQ(said.find("assertion"), std::string::npos) << said;
}

// Each failure: the reason on standard error, a notice in the host's
// window, and a host that carries on.
TEST_F(X11Editor, AMissingHelperShowsANotice) {
  EditorHost host(bundle("nohelper", false), true);
  ASSERT_TRUE(host.plugin);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(host.open());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(std::string(lirex::kLogPrefix) + "editor: the web view helper is missing"), std::string::npos)
      << said;
  EXPECT_TRUE(host.runUntilEmbedded(800, 560, 2s)) << "no notice window";
  screenshot("notice-missing-helper");
  host.close();
  EXPECT_FALSE(host.embedded()) << "the notice outlived the editor";
}

// What a helper does whose libraries (the web engine) are not installed:
// the dynamic loader ends it with status 127 before it says anything.
TEST_F(X11Editor, AMissingWebEngineShowsANotice) {
  const fs::path bundlePath = bundle("noengine");
  const fs::path helper = bundlePath / "Contents" / "x86_64-linux" / lirex::kWebViewHelperName;
  fs::remove(helper);
  std::ofstream(helper) << "#!/bin/sh\nexit 127\n";
  fs::permissions(helper, fs::perms::owner_all);
  EditorHost host(bundlePath, true);
  ASSERT_TRUE(host.plugin);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(host.open());
  EXPECT_TRUE(host.runUntilEmbedded(800, 560, 5s)) << "no notice window";
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("the web view could not start: GTK 3 or WebKitGTK 4.1 is missing (exit status 127)"),
            std::string::npos)
      << said;
  host.close();
  EXPECT_TRUE(host.nothingLeftWithin(5s));
}

TEST_F(X11Editor, AHostWithoutRunLoopGetsANotice) {
  EditorHost host(bundle("norunloop"), false);
  ASSERT_TRUE(host.plugin);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(host.open());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("the host offers no run loop for the editor"), std::string::npos) << said;
  EXPECT_TRUE(host.runUntilEmbedded(800, 560, 2s)) << "no notice window";
  host.close();
  EXPECT_TRUE(host.nothingLeftWithin(5s));
}

TEST_F(X11Editor, AHelperThatDiesShowsANoticeAndIsReaped) {
  EditorHost host(bundle("dies"), true);
  ASSERT_TRUE(host.plugin);
  ASSERT_TRUE(host.open());
  ASSERT_TRUE(host.runUntilEmbedded(800, 560, 30s));
  ASSERT_EQ(host.helpers.size(), 1u) << "no helper process found";
  const pid_t helper = *host.helpers.begin();
  ::testing::internal::CaptureStderr();
  kill(helper, SIGKILL);
  host.runLoop->runUntil([&] { return host.embedded() && host.embedded()->id != 0 && descendants().empty(); }, 3s);
  host.runLoop->runFor(200ms);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(std::string(lirex::kLogPrefix) + "editor: the web view stopped (signal 9)"), std::string::npos)
      << said;
  EXPECT_TRUE(host.embedded()) << "no notice window";
  screenshot("notice-helper-died");
  EXPECT_TRUE(host.nothingLeftWithin(10s));
  host.close();
}

// The module never links a toolkit: GTK 3 loaded into a GTK 2 host crashes
// it. Needs no X server.
TEST(EditorModule, LinksNoToolkit) {
  const std::string library = hosting::bundleLibraryPath(bundlePath());
  FILE* pipe = popen(("ldd '" + library + "' 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) listing += line;
  pclose(pipe);
  ASSERT_NE(listing.find("libc.so"), std::string::npos) << listing;
  for (const char* toolkit : {"gtk", "gdk", "webkit", "javascriptcore", "glib", "gobject", "libX11"})
    EXPECT_EQ(listing.find(toolkit), std::string::npos) << toolkit << " in\n" << listing;
}

}  // namespace
}  // namespace pendula::testing
