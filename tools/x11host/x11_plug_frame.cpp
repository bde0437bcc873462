/*
 * Links a plug-in view to the host's window and run loop: the view gets the loop by querying the
 * frame and asks for a new size through resizeView. The frame keeps a reference on the loop but
 * none on the window, which must outlive its use.
 */
#include "tools/x11host/x11_plug_frame.h"

using namespace Steinberg;

namespace pendula::x11host {

X11PlugFrame::X11PlugFrame(EditorWindow& window, PollRunLoop* runLoop) : window(window), runLoop(runLoop) {
  if (runLoop) runLoop->addRef();
}

X11PlugFrame::~X11PlugFrame() {
  if (runLoop) runLoop->release();
}

tresult PLUGIN_API X11PlugFrame::resizeView(IPlugView* view, ViewRect* newSize) {
  if (!view || !newSize) return kInvalidArgument;
  ++resizes;
  ViewRect size = *newSize;
  // The view may have altered the copy before refusing, so the requested size is restored.
  if (view->checkSizeConstraint(&size) != kResultTrue) size = *newSize;
  window.resize(size.getWidth(), size.getHeight());
  return view->onSize(&size);
}

tresult PLUGIN_API X11PlugFrame::queryInterface(const TUID iid, void** obj) {
  if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
    addRef();
    *obj = static_cast<IPlugFrame*>(this);
    return kResultOk;
  }
  if (runLoop && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
    // The caller will release the loop, not the frame, so the loop's count goes up.
    runLoop->addRef();
    *obj = static_cast<Linux::IRunLoop*>(runLoop);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API X11PlugFrame::release() {
  const uint32 left = --references;
  if (left == 0) delete this;
  return left;
}

}  // namespace pendula::x11host
