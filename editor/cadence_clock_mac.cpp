// macOS cadence timers: repeating timers on the main run loop.
#include "editor/cadence_clock.h"

#include <CoreFoundation/CoreFoundation.h>

namespace {

constexpr double kDefaultIntervalSeconds = 1.0 / 30;

struct TimerTarget {
  LirexCadenceCallback callback;
  void* user;
};

void fire(CFRunLoopTimerRef /*timer*/, void* info) {
  const auto* target = static_cast<const TimerTarget*>(info);
  target->callback(target->user);
}

void releaseTarget(const void* info) { delete static_cast<const TimerTarget*>(info); }

}  // namespace

extern "C" void* lirexStartCadenceClock(LirexCadenceCallback callback, void* user, double intervalSeconds) {
  if (!callback) return nullptr;
  const double interval = intervalSeconds > 0 ? intervalSeconds : kDefaultIntervalSeconds;
  CFRunLoopTimerContext context{};
  context.info = new TimerTarget{callback, user};
  // No retain callback is set, so the timer takes the TimerTarget pointer as it is, and
  // releaseTarget frees it when the timer is invalidated.
  context.release = releaseTarget;
  CFRunLoopTimerRef timer =
      CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + interval, interval, 0, 0, fire, &context);
  if (!timer) {
    // There is no timer to call the release callback, so the target is freed by hand.
    releaseTarget(context.info);
    return nullptr;
  }
  // The common modes keep the clock firing while the main run loop tracks a menu or a drag.
  CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopCommonModes);
  return timer;
}

extern "C" void lirexStopCadenceClock(void* handle) {
  if (!handle) return;
  auto timer = static_cast<CFRunLoopTimerRef>(handle);
  // Invalidating takes the timer off the run loop and frees its target; CFRelease then drops the
  // reference held since creation.
  CFRunLoopTimerInvalidate(timer);
  CFRelease(timer);
}

namespace lirex {

// The main run loop is always there; nothing to make current.
HostRunLoopScope::HostRunLoopScope(Steinberg::FUnknown* /*hostObject*/) : previousRunLoop(nullptr) {}
HostRunLoopScope::~HostRunLoopScope() = default;

}  // namespace lirex
