#include "tests/unit/controller/controller_fixture.h"

#include "ids/message_ids.h"
#include "tools/harness/state_streams.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex::testing {

void ControllerTest::SetUp() {
  host = new pendula::hosting::HostApplication(u"Unit Host");
  handler = new pendula::harness::RecordingComponentHandler();
  peer = new RecordingPeer();
  controller = new LirexController([this] { return clockNanos; });
  ASSERT_EQ(controller->initialize(host), kResultOk);
  controller->setComponentHandler(handler);
  controller->connect(peer);
  controller->setBridgeSink([this](const std::string& message) { page.push_back(message); });
  // Setting up may itself have been recorded; the host and processor records start empty for the
  // test.
  handler->clear();
  peer->received.clear();
}

void ControllerTest::TearDown() {
  controller->terminate();
  controller->disconnect(peer);
  controller->release();
  peer->release();
  handler->release();
  host->release();
}

tresult ControllerTest::notifyFromProcessor(const char* id, const void* bytes, uint32_t size) {
  auto* message = new pendula::hosting::HostMessage();
  message->setMessageID(id);
  if (bytes) message->getAttributes()->setBinary(lirex::message_id::kPayloadAttribute, bytes, size);
  const tresult result = controller->notify(message);
  message->release();
  return result;
}

std::vector<std::string> ControllerTest::pageMessages(const std::string& type) const {
  std::vector<std::string> found;
  // The closing quote belongs to the marker, so lirex.state does not match a longer type that
  // begins with it.
  const std::string marker = "{\"type\":\"" + type + "\"";
  for (const std::string& message : page)
    if (message.rfind(marker, 0) == 0) found.push_back(message);
  return found;
}

std::string ControllerTest::savedState() {
  auto stream = owned(new MemoryStream());
  EXPECT_EQ(controller->getState(stream), kResultOk);
  return pendula::harness::contents(*stream);
}

void ControllerTest::subscribe(const std::string& feeds, double hz) {
  // feeds is inserted as raw JSON, so callers supply the quotes around each name themselves.
  deliver("{\"type\":\"lirex.diag.subscribe\",\"feeds\":[" + feeds + "],\"hz\":" + std::to_string(hz) + "}");
}

}  // namespace lirex::testing
