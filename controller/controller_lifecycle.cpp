// Lifecycle events and the page's feeds: events go to a page that
// subscribed to the lifecycle feed as they happen (and as a replay when it
// subscribes); the transport feed is forwarded from controller_notify.cpp.
#include "controller/lirex_controller.h"

#include "diagnostics/diagnostic_feeds.h"
#include "diagnostics/lifecycle_json.h"
#include "diagnostics/transport_json.h"

#include <algorithm>

namespace lirex {

DiagnosticLifecycleEvent& LirexController::recordLifecycle(DiagnosticLifecycleKind kind, int64_t atFrame) {
  return lifecycleLog.record(kind, atFrame);
}

void LirexController::publishLastLifecycle() {
  if (!bridgeSink || !feedSubscribed(kFeedLifecycle) || lifecycleLog.count() == 0) return;
  std::string out;
  writeDiagnosticLifecycleJson(out, &lifecycleLog.newest(), 1, 0);
  sendToUi(out);
}

void LirexController::replayLifecycle() {
  if (!bridgeSink || !feedSubscribed(kFeedLifecycle)) return;
  std::string out;
  if (writeDiagnosticLifecycleReplayJson(out, lifecycleLog)) sendToUi(out);
}

void LirexController::emitLifecycle(DiagnosticLifecycleKind kind, int64_t atFrame) {
  recordLifecycle(kind, atFrame);
  publishLastLifecycle();
}

void LirexController::sendTransport(const TransportFact& fact, double nowMs) {
  lastTransportSentMs = nowMs;
  std::string out;
  writeDiagnosticTransportJson(out, fact);
  sendToUi(out);
}

void LirexController::subscribeFeeds(uint32_t feeds, double hz) {
  subscribedFeeds = feeds;
  feedHz = std::min(hz, kCadenceHz);
  replayLifecycle();
  if (hasTransport && bridgeSink && feedSubscribed(kFeedTransport)) sendTransport(lastTransport, lifecycleLog.nowMs());
  // The next fact counts as the first: the processor reports afresh.
  hasTransport = false;
  transportResetPending = true;
  pollTransport();
}

void LirexController::unsubscribeFeeds() {
  subscribedFeeds = 0;
  feedHz = 0;
}

void LirexController::onEditorOpened() { emitLifecycle(DiagnosticLifecycleKind::EditorOpened, -1); }

void LirexController::onEditorClosed() {
  // The closing page still has its sink and hears this event.
  emitLifecycle(DiagnosticLifecycleKind::EditorClosed, -1);
  unsubscribeFeeds();
  helloSent = false;
}

void LirexController::onEditorError(const char* reason) {
  recordLifecycle(DiagnosticLifecycleKind::EditorError, -1).addString("reason", reason && *reason ? reason : "unknown");
  publishLastLifecycle();
}

}  // namespace lirex
