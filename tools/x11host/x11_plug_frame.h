// X11PlugFrame: the IPlugFrame our X11 test host gives a plug-in view. It
// offers the host's run loop (as Linux hosts do, through the frame) unless
// told not to, and answers resizeView by resizing the editor window and
// calling the view's onSize.
#pragma once

#include "tools/x11host/editor_window.h"
#include "tools/x11host/poll_run_loop.h"

#include "pluginterfaces/gui/iplugview.h"

namespace pendula::x11host {

class X11PlugFrame : public Steinberg::IPlugFrame {
 public:
  // runLoop may be null: a host that offers none.
  X11PlugFrame(EditorWindow& window, PollRunLoop* runLoop);
  virtual ~X11PlugFrame();

  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
  Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return ++references; }
  Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE;

  int resizeRequests() const { return resizes; }
  // References held on this frame, the host's own included.
  Steinberg::uint32 referenceCount() const { return references; }

 private:
  EditorWindow& window;
  PollRunLoop* runLoop;
  int resizes = 0;
  Steinberg::uint32 references = 1;
};

}  // namespace pendula::x11host
