// The chaos host's editor: a window of our X11 test host, its run loop and
// plug frame, for opening and closing the plug-in's editor between other
// host calls. Only where a display exists (DISPLAY) and the build has the
// X11 test host.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <memory>

namespace pendula::chaos {

class ChaosEditor {
 public:
  // Null without a display or without the X11 test host in this build.
  static std::unique_ptr<ChaosEditor> forDisplay();
  ~ChaosEditor();
  ChaosEditor(const ChaosEditor&) = delete;
  ChaosEditor& operator=(const ChaosEditor&) = delete;

  // Opens the controller's editor in the window, runs the host's loop for
  // a moment and closes it again; false when the view would not open.
  bool openAndClose(Steinberg::Vst::IEditController& controller);

 private:
  struct Parts;
  explicit ChaosEditor(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts;
};

}  // namespace pendula::chaos
