// The cadence clock on Linux: timers run on the run loop the host offers,
// and the controller's own 30 Hz cadence runs from initialize to terminate.
#include "editor/cadence_clock.h"
#include "tests/unit/controller/controller_fixture.h"

#include "pluginterfaces/gui/iplugview.h"

#include <algorithm>

using namespace Steinberg;

namespace lirex::testing {
namespace {

// A host context that offers a run loop whose timers the test fires.
class FakeRunLoopHost : public pendula::hosting::HostApplication, public Linux::IRunLoop {
 public:
  // The handler pointer is backed by a reference taken in registerTimer and given back in
  // unregisterTimer.
  struct Timer {
    Linux::ITimerHandler* handler;
    Linux::TimerInterval milliseconds;
  };

  // Both bases are COM interfaces, so the pointer handed out must be the IRunLoop part of the
  // object, hence the cast. The caller owns the added reference, and other ids are left to
  // HostApplication.
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE {
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
      addRef();
      *obj = static_cast<Linux::IRunLoop*>(this);
      return kResultOk;
    }
    return HostApplication::queryInterface(iid, obj);
  }
  // Both bases share one count, so a release through the run loop pointer balances an addRef made
  // through the host pointer.
  uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return HostApplication::addRef(); }
  uint32 PLUGIN_API release() SMTG_OVERRIDE { return HostApplication::release(); }

  tresult PLUGIN_API registerEventHandler(Linux::IEventHandler*, Linux::FileDescriptor) SMTG_OVERRIDE {
    return kNotImplemented;
  }
  tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler*) SMTG_OVERRIDE { return kNotImplemented; }
  tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) SMTG_OVERRIDE {
    handler->addRef();
    timers.push_back({handler, ms});
    return kResultOk;
  }
  tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) SMTG_OVERRIDE {
    const auto found = std::find_if(timers.begin(), timers.end(), [handler](const Timer& t) { return t.handler == handler; });
    // A handler that was never registered changes nothing, so no reference is released twice.
    if (found == timers.end()) return kInvalidArgument;
    found->handler->release();
    timers.erase(found);
    return kResultOk;
  }

  void fireAll() {
    // Walks a copy, because a callback may start or stop timers and so change the vector during
    // the loop.
    for (const Timer& timer : std::vector<Timer>(timers)) timer.handler->onTimer();
  }

  std::vector<Timer> timers;
};

void countTick(void* counter) { ++*static_cast<int*>(counter); }

TEST(CadenceClock, RunsOnTheOfferedRunLoop) {
  auto* host = new FakeRunLoopHost();
  int ticks = 0;
  void* clock = nullptr;
  {
    // The scope ends before the clock is used, so the clock has to hold on to the run loop by
    // itself.
    HostRunLoopScope scope(static_cast<pendula::hosting::HostApplication*>(host));
    clock = lirexStartCadenceClock(countTick, &ticks, 0);
  }
  ASSERT_NE(clock, nullptr);
  ASSERT_EQ(host->timers.size(), 1u);
  // An interval of 0 falls back to 1/30 s, which is 33.3 ms and is cut to whole milliseconds.
  EXPECT_EQ(host->timers[0].milliseconds, 33u) << "no interval means 1/30 s";
  host->fireAll();
  host->fireAll();
  EXPECT_EQ(ticks, 2);
  lirexStopCadenceClock(clock);
  EXPECT_TRUE(host->timers.empty());
  // Stopping a clock that was never started must do nothing, since starting can return null.
  lirexStopCadenceClock(nullptr);
  // release returns the references left. Any that the clock had kept on the run loop would make
  // this more than 0.
  EXPECT_EQ(host->release(), 0u) << "the timer gave its run loop back";
}

TEST(CadenceClock, NoRunLoopNoClock) {
  int ticks = 0;
  // Without a callback there is nothing to run, so no clock starts.
  EXPECT_EQ(lirexStartCadenceClock(nullptr, &ticks, 0.5), nullptr);
  auto* plainHost = new pendula::hosting::HostApplication();
  HostRunLoopScope scope(plainHost);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(lirexStartCadenceClock(countTick, &ticks, 0.5), nullptr);
  EXPECT_EQ(lirexStartCadenceClock(countTick, &ticks, 0.5), nullptr);
  // A host without a run loop and without an open editor lacks nothing.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  plainHost->release();
}

TEST(CadenceClock, TheControllerTicksFromInitializeToTerminate) {
  auto* host = new FakeRunLoopHost();
  auto* peer = new RecordingPeer();
  auto* controller = new LirexController();
  ASSERT_EQ(controller->initialize(static_cast<pendula::hosting::HostApplication*>(host)), kResultOk);
  controller->connect(peer);
  ASSERT_EQ(host->timers.size(), 1u);
  for (int i = 0; i < 3; ++i) host->fireAll();
  // Each tick sends one message of either kind, so three ticks give three of both.
  EXPECT_EQ(peer->withId("lirex.diag.transportPoll").size(), 3u);
  EXPECT_EQ(peer->withId("lirex.diag.feedDrain").size(), 3u);

  controller->terminate();
  // Checked while the controller is still alive: terminate itself has to stop the clock, as a
  // later tick would run on a controller already shut down.
  EXPECT_TRUE(host->timers.empty());
  controller->disconnect(peer);
  controller->release();
  peer->release();
  host->release();
}

}  // namespace
}  // namespace lirex::testing
