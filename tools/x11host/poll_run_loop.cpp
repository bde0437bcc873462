/*
 * Lets a plug-in's descriptors and timers share one thread with the host. Registration fills two
 * lists that hold a reference per entry. Each pass of runOnce sleeps in poll until a descriptor or
 * the nearest timer needs service, then calls the ready event handlers, the host's callback and
 * the due timers, in that order. runUntil repeats such passes until its condition holds or the
 * time is up.
 */
#include "tools/x11host/poll_run_loop.h"

#include <algorithm>
#include <poll.h>

using namespace Steinberg;

namespace pendula::x11host {

PollRunLoop::PollRunLoop() { FUNKNOWN_CTOR }

IMPLEMENT_FUNKNOWN_METHODS(PollRunLoop, Linux::IRunLoop, Linux::IRunLoop::iid)

PollRunLoop::~PollRunLoop() {
  for (const Handler& entry : handlers) entry.handler->release();
  for (const Timer& entry : timers) entry.handler->release();
}

tresult PLUGIN_API PollRunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) {
  if (!handler || fd < 0) return kInvalidArgument;
  handler->addRef();
  handlers.push_back({handler, fd});
  return kResultOk;
}

tresult PLUGIN_API PollRunLoop::unregisterEventHandler(Linux::IEventHandler* handler) {
  // Takes out the first match only, so a handler registered for two descriptors needs two calls.
  const auto found =
      std::find_if(handlers.begin(), handlers.end(), [handler](const Handler& entry) { return entry.handler == handler; });
  if (found == handlers.end()) return kInvalidArgument;
  // Copied out because erase invalidates the iterator; released last, since that may destroy the
  // handler.
  Linux::IEventHandler* removed = found->handler;
  handlers.erase(found);
  removed->release();
  return kResultOk;
}

tresult PLUGIN_API PollRunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) {
  if (!handler || milliseconds == 0) return kInvalidArgument;
  handler->addRef();
  const std::chrono::milliseconds interval(milliseconds);
  timers.push_back({handler, interval, Clock::now() + interval});
  return kResultOk;
}

tresult PLUGIN_API PollRunLoop::unregisterTimer(Linux::ITimerHandler* handler) {
  const auto found =
      std::find_if(timers.begin(), timers.end(), [handler](const Timer& entry) { return entry.handler == handler; });
  if (found == timers.end()) return kInvalidArgument;
  Linux::ITimerHandler* removed = found->handler;
  timers.erase(found);
  removed->release();
  return kResultOk;
}

void PollRunLoop::setHostDescriptor(int fd, std::function<void()> onReadable) {
  hostFd = fd;
  onHostReadable = std::move(onReadable);
}

bool PollRunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const Clock::time_point until = Clock::now() + limit;
  // The condition is asked before the clock, so a limit of 0 still gives true when it already
  // holds.
  while (!done()) {
    if (Clock::now() >= until) return false;
    runOnce(until);
  }
  return true;
}

void PollRunLoop::runOnce(Clock::time_point until) {
  Clock::time_point wake = until;
  for (const Timer& timer : timers) wake = std::min(wake, timer.due);
  std::vector<pollfd> fds;
  for (const Handler& entry : handlers) fds.push_back({entry.fd, POLLIN, 0});
  // Goes last, so that fds[i] and polled[i] below stay the same entry.
  if (hostFd >= 0) fds.push_back({hostFd, POLLIN, 0});
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
  // An overdue timer makes the wait negative, which poll would take as endless, hence the 0. A
  // timer due in 2500 ms is reached over several passes of at most 1000 ms.
  poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(wait, 0, 1000)));

  // Handlers may unregister themselves or others while called: each is
  // looked up again before its call, and kept alive across it.
  const std::vector<Handler> polled(handlers.begin(), handlers.end());
  for (size_t i = 0; i < polled.size(); ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const bool stillThere = std::any_of(handlers.begin(), handlers.end(), [&](const Handler& entry) {
      return entry.handler == polled[i].handler && entry.fd == polled[i].fd;
    });
    if (!stillThere) continue;
    Linux::IEventHandler* handler = polled[i].handler;
    handler->addRef();
    handler->onFDIsSet(polled[i].fd);
    handler->release();
  }
  if (onHostReadable) onHostReadable();

  const Clock::time_point now = Clock::now();
  std::vector<Linux::ITimerHandler*> dueTimers;
  for (Timer& timer : timers) {
    if (timer.due > now) continue;
    // Counted from now, not from the missed time: a 10 ms timer served 35 ms late fires once, then
    // again 10 ms later at the earliest.
    timer.due = now + timer.interval;
    // Only collected here, since onTimer may change the list being walked.
    dueTimers.push_back(timer.handler);
  }
  for (Linux::ITimerHandler* handler : dueTimers) {
    const bool stillThere = std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
    if (!stillThere) continue;
    handler->addRef();
    handler->onTimer();
    handler->release();
  }
}

}  // namespace pendula::x11host
