// PollRunLoop: the Steinberg::Linux::IRunLoop of our X11 test host, a plain
// poll loop on the main thread. It is strict the way real hosts are: event
// handlers hear of readable descriptors only, timers fire no faster than
// asked, and handlers may (un)register others while being called. Tests read
// how many handlers and timers are registered, to find leaks.
#pragma once

#include "pluginterfaces/gui/iplugview.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

namespace pendula::x11host {

class PollRunLoop : public Steinberg::Linux::IRunLoop {
 public:
  PollRunLoop();
  virtual ~PollRunLoop();

  Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                     Steinberg::Linux::FileDescriptor fd) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                              Steinberg::Linux::TimerInterval milliseconds) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) SMTG_OVERRIDE;

  DECLARE_FUNKNOWN_METHODS

  // A descriptor of the host's own (its X connection) and what to do when
  // it is readable; idle also runs on every pass of the loop.
  void setHostDescriptor(int fd, std::function<void()> onReadable);

  // Runs until done() is true or the time is up; true when done.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
  void runFor(std::chrono::milliseconds duration) {
    runUntil([] { return false; }, duration);
  }

  size_t eventHandlerCount() const { return handlers.size(); }
  size_t timerCount() const { return timers.size(); }
  // References held on this run loop, the host's own included.
  Steinberg::uint32 referenceCount() const { return static_cast<Steinberg::uint32>(__funknownRefCount); }

 private:
  using Clock = std::chrono::steady_clock;
  struct Handler {
    Steinberg::Linux::IEventHandler* handler;
    int fd;
  };
  struct Timer {
    Steinberg::Linux::ITimerHandler* handler;
    std::chrono::milliseconds interval;
    Clock::time_point due;
  };
  void runOnce(Clock::time_point until);

  std::vector<Handler> handlers;
  std::vector<Timer> timers;
  int hostFd = -1;
  std::function<void()> onHostReadable;
};

}  // namespace pendula::x11host
