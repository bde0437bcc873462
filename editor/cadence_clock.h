// The platform's repeating timer for the 30 Hz cadence (the controller's own
// and the editor view's), behind two plain functions so that neither sees
// the platform.
//
// macOS: a timer on the main run loop. Linux: VST 3 hosts run plug-in timers
// through Steinberg::Linux::IRunLoop, which they offer through the host
// context (some hosts) or the plug frame (while an editor is open); a timer
// is scheduled on the run loop made current by a HostRunLoopScope. Where the
// host offers none, no timer runs and the cadence is driven by the view's
// timer or by lirexTickDiagnosticCadence. Main thread only.
#pragma once

#include "pluginterfaces/base/funknown.h"

extern "C" {

typedef void (*LirexCadenceCallback)(void* user);

// Starts a repeating timer calling callback(user) every interval seconds
// (1/30 s when the interval is not above 0). Returns its handle, or null
// without a callback or where no run loop is available.
SMTG_EXPORT_SYMBOL void* lirexStartCadenceClock(LirexCadenceCallback callback, void* user, double intervalSeconds);

// Stops and releases a timer; null does nothing.
SMTG_EXPORT_SYMBOL void lirexStopCadenceClock(void* handle);

}  // extern "C"

namespace lirex {

// While it lives, timers started on this thread are scheduled on the run
// loop that hostObject offers (Linux: its IRunLoop, if it answers one). On
// macOS the main run loop is always current and this does nothing.
class HostRunLoopScope {
 public:
  explicit HostRunLoopScope(Steinberg::FUnknown* hostObject);
  ~HostRunLoopScope();
  HostRunLoopScope(const HostRunLoopScope&) = delete;
  HostRunLoopScope& operator=(const HostRunLoopScope&) = delete;

 private:
  // The enclosing scope's run loop, restored on exit (Linux only).
  [[maybe_unused]] void* previousRunLoop;
};

}  // namespace lirex
