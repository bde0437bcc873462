// A controller on its own, hosted by hand: a host application, a recording
// component handler, a recording peer standing in for the processor, a sink
// standing in for the page, and a lifecycle clock the test moves.
#pragma once

#include "controller/lirex_controller.h"
#include "sdk/hosting/host_objects.h"
#include "tools/harness/component_handler.h"
#include "tools/harness/recording_peer.h"

#include "pluginterfaces/vst/ivstmessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lirex::testing {

// The processor's end of the connection: records every message it gets.
using pendula::harness::RecordingPeer;

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Delivers a page message.
  void deliver(const std::string& text) { controller->handleBridgeMessage(text.data(), text.size()); }
  // Sends the controller a processor message whose "json" attribute holds
  // bytes (none when bytes is null).
  Steinberg::tresult notifyFromProcessor(const char* id, const void* bytes, uint32_t size);
  // The page messages of a type, in order.
  std::vector<std::string> pageMessages(const std::string& type) const;
  // The controller's own state document, as getState writes it.
  std::string savedState();
  void subscribe(const std::string& feeds, double hz = 0);

  std::vector<pendula::harness::RecordingComponentHandler::Call> edits() const { return handler->calls(); }

  int64_t clockNanos = 0;
  pendula::hosting::HostApplication* host = nullptr;
  pendula::harness::RecordingComponentHandler* handler = nullptr;
  RecordingPeer* peer = nullptr;
  LirexController* controller = nullptr;
  std::vector<std::string> page;  // every message the page received
};

}  // namespace lirex::testing
