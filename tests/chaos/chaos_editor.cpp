/*
 * Opens and closes the plug-in's editor in one X11 window that lives as long as the ChaosEditor.
 * forDisplay builds the window, run loop and plug frame once, and openAndClose reuses them for
 * each new view. Without PENDULA_CHAOS_EDITOR, Parts is empty and forDisplay gives null.
 */
#include "tests/chaos/chaos_editor.h"

#include <cstdlib>

#ifdef PENDULA_CHAOS_EDITOR
#include "tools/x11host/editor_window.h"
#include "tools/x11host/poll_run_loop.h"
#include "tools/x11host/x11_plug_frame.h"

#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <cstdint>
#endif

using namespace Steinberg;

namespace pendula::chaos {

#ifdef PENDULA_CHAOS_EDITOR

namespace {
constexpr int kWidth = 720;
constexpr int kHeight = 560;
// Long enough for the view to take its first timer and window events.
constexpr std::chrono::milliseconds kOpenFor{20};
}  // namespace

struct ChaosEditor::Parts {
  Parts() : window(kWidth, kHeight) {
    runLoop = new x11host::PollRunLoop();
    // The callback keeps this, so a Parts must stay at its address; the unique_ptr that holds it
    // sees to that.
    runLoop->setHostDescriptor(window.connectionFd(), [this] { window.drainEvents(); });
    frame = new x11host::X11PlugFrame(window, runLoop);
  }
  ~Parts() {
    // This body runs before the members are destroyed, so both references are dropped while the
    // window still exists.
    frame->release();
    runLoop->release();
  }
  x11host::EditorWindow window;
  x11host::PollRunLoop* runLoop = nullptr;
  x11host::X11PlugFrame* frame = nullptr;
};

std::unique_ptr<ChaosEditor> ChaosEditor::forDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return nullptr;
  auto parts = std::make_unique<Parts>();
  if (!parts->window.ok()) return nullptr;
  return std::unique_ptr<ChaosEditor>(new ChaosEditor(std::move(parts)));
}

bool ChaosEditor::openAndClose(Vst::IEditController& controller) {
  IPlugView* view = controller.createView(Vst::ViewType::kEditor);
  if (!view) return false;
  // Set before attached, because a VST 3 view on Linux gets the host's run loop through its frame.
  view->setFrame(parts->frame);
  const bool attached = view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parts->window.id())),
                                       kPlatformTypeX11EmbedWindowID) == kResultTrue;
  if (attached) {
    parts->runLoop->runFor(kOpenFor);
    view->removed();
  }
  view->setFrame(nullptr);
  view->release();
  return attached;
}

#else

struct ChaosEditor::Parts {};

std::unique_ptr<ChaosEditor> ChaosEditor::forDisplay() { return nullptr; }

bool ChaosEditor::openAndClose(Vst::IEditController&) { return false; }

#endif

ChaosEditor::ChaosEditor(std::unique_ptr<Parts> parts) : parts(std::move(parts)) {}
// Defined here because unique_ptr needs the complete Parts to delete it.
ChaosEditor::~ChaosEditor() = default;

}  // namespace pendula::chaos
