// The page's feed subscription and the editor's own events: a subscription
// replays the lifecycle log, restarts the transport feed and polls the
// processor for a fresh transport.
#include "controller/lirex_controller.h"

#include "controller/bridge_message.h"

namespace lirex {

void LirexController::subscribeFromPage(const FeedSubscribeMessage& message) {
  feeds.subscribe(message.feeds, message.hz);
  lifecycleFeed.replay();
  transportFeed.restart();
  pollTransport();
}

void LirexController::unsubscribeFromPage() { feeds.clear(); }

void LirexController::onEditorOpened() { lifecycleFeed.emit(DiagnosticLifecycleKind::EditorOpened, -1); }

void LirexController::onEditorClosed() {
  // The closing page still has its sink and hears this event.
  lifecycleFeed.emit(DiagnosticLifecycleKind::EditorClosed, -1);
  feeds.clear();
  pageBridge.noteEditorClosed();
}

void LirexController::onEditorError(const char* reason) {
  lifecycleFeed.record(DiagnosticLifecycleKind::EditorError, -1)
      .addString("reason", reason && *reason ? reason : "unknown");
  lifecycleFeed.publishLast();
}

}  // namespace lirex
