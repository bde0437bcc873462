// The cadence: 30 times a second the controller delivers the restart
// notifications it held back, asks the processor for its transport and
// drains its feeds. The processor answers with messages of its own
// (controller_notify.cpp) whenever it has something to report.
#include "controller/lirex_controller.h"

#include "ids/message_ids.h"

#include "pluginterfaces/vst/ivstmessage.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

void LirexController::tickCadence() {
  deliverPendingRestart();
  pollTransport();
  drainProcessorFeeds();
}

void LirexController::deliverPendingRestart() {
  const int32 flags = pendingRestartFlags;
  // Cleared first: the host may call back into the controller from inside
  // restartComponent.
  pendingRestartFlags = 0;
  if (flags && componentHandler) componentHandler->restartComponent(flags);
}

void LirexController::pollTransport() {
  IMessage* message = allocateMessage();
  if (!message) return;  // the next tick tries again
  message->setMessageID(message_id::kTransportPoll);
  const bool reset = transportFeed.takeResetRequest();
  if (IAttributeList* attributes = message->getAttributes())
    attributes->setInt(message_id::kResetAttribute, reset ? 1 : 0);
  sendMessage(message);
  message->release();
}

void LirexController::drainProcessorFeeds() { sendToProcessor(message_id::kFeedDrain, nullptr); }

void LirexController::sendResetCounters() { sendToProcessor(message_id::kResetCounters, nullptr); }

}  // namespace lirex
