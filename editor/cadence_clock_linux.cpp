// Linux cadence timers: registered with the host's IRunLoop.
#include "editor/cadence_clock.h"

#include "pluginterfaces/gui/iplugview.h"

#include <atomic>
#include <cmath>

using namespace Steinberg;

namespace {

constexpr double kDefaultIntervalSeconds = 1.0 / 30;
constexpr double kMillisecondsPerSecond = 1000;

// The run loop of the innermost HostRunLoopScope on this thread (owned by
// the scope), or null.
thread_local Linux::IRunLoop* currentRunLoop = nullptr;

// The handle given to callers is one of these, holding the first reference. It keeps its own
// reference to the run loop, because the HostRunLoopScope that was current at the start may be
// gone by the time the timer is stopped and has to be unregistered from that same loop.
class CadenceTimer : public Linux::ITimerHandler {
 public:
  CadenceTimer(LirexCadenceCallback callback, void* user, Linux::IRunLoop* runLoop)
      : callback(callback), user(user), runLoop(runLoop) {
    runLoop->addRef();
  }
  virtual ~CadenceTimer() { runLoop->release(); }

  void PLUGIN_API onTimer() SMTG_OVERRIDE { callback(user); }

  Linux::IRunLoop* loop() const { return runLoop; }

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Linux::ITimerHandler)
    QUERY_INTERFACE(iid, obj, Linux::ITimerHandler::iid, Linux::ITimerHandler)
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return ++references; }
  uint32 PLUGIN_API release() SMTG_OVERRIDE {
    const uint32 left = --references;
    if (left == 0) delete this;
    return left;
  }

 private:
  LirexCadenceCallback callback;
  void* user;
  Linux::IRunLoop* runLoop;
  std::atomic<uint32> references{1};
};

Linux::TimerInterval intervalMilliseconds(double seconds) {
  // Written as a negated comparison so that NaN also takes the default; 1/30 s then rounds to 33
  // ms.
  if (!(seconds > 0)) seconds = kDefaultIntervalSeconds;
  const double milliseconds = std::round(seconds * kMillisecondsPerSecond);
  // An interval under half a millisecond rounds to 0 and is raised to 1.
  return milliseconds < 1 ? 1 : static_cast<Linux::TimerInterval>(milliseconds);
}

}  // namespace

extern "C" void* lirexStartCadenceClock(LirexCadenceCallback callback, void* user, double intervalSeconds) {
  if (!callback) return nullptr;
  // Nothing is wrong with a host that offers no run loop while no editor is
  // open; an editor opened without one says so itself.
  if (!currentRunLoop) return nullptr;
  auto* timer = new CadenceTimer(callback, user, currentRunLoop);
  if (currentRunLoop->registerTimer(timer, intervalMilliseconds(intervalSeconds)) != kResultOk) {
    timer->release();
    return nullptr;
  }
  return timer;
}

extern "C" void lirexStopCadenceClock(void* handle) {
  if (!handle) return;
  auto* timer = static_cast<CadenceTimer*>(handle);
  // Unregister first: the release may delete the timer, which the loop must no longer call by
  // then.
  timer->loop()->unregisterTimer(timer);
  timer->release();
}

namespace lirex {

HostRunLoopScope::HostRunLoopScope(FUnknown* hostObject) : previousRunLoop(currentRunLoop) {
  Linux::IRunLoop* offered = nullptr;
  if (hostObject) hostObject->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&offered));
  // The reference queryInterface handed out is kept until the destructor. Without an offer this is
  // null, which hides an enclosing scope's loop too.
  currentRunLoop = offered;
}

HostRunLoopScope::~HostRunLoopScope() {
  if (currentRunLoop) currentRunLoop->release();
  // Scopes must end in reverse order of their creation, on the same thread, for this to restore
  // the right loop.
  currentRunLoop = static_cast<Linux::IRunLoop*>(previousRunLoop);
}

}  // namespace lirex
