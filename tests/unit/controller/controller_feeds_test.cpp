// The cadence and the processor's messages: polls, transport forwarding by
// its timing rules, host-fact changes, runtime reports, lifecycle events and
// the editor's open, close and error events.
#include "tests/unit/controller/controller_fixture.h"

#include "diagnostics/host_facts.h"
#include "diagnostics/transport_fact.h"

#include <cstring>

using namespace Steinberg;

namespace lirex::testing {
namespace {

constexpr int64_t kNanosPerMs = 1000000;

// Sets only what makes the transport play at a position. Tempo and time signature keep the
// defaults of TransportFact, which TempoAndTimeSignatureChanges relies on: its events report 120
// and 4/4 as the previous values.
TransportFact playingFact(double ppq) {
  TransportFact fact;
  fact.source = 1;
  fact.playing = true;
  fact.hasTempo = true;
  fact.hasTimeSignature = true;
  fact.ppqPosition = ppq;
  return fact;
}

// Sends facts as the raw bytes of their structs, the form in which the controller receives them
// from the processor. Time stands still unless a test calls advanceMs, so the spacing between two
// sends is exact.
class FeedTest : public ControllerTest {
 protected:
  // A failed ASSERT here returns from this helper only; the calling test is marked as failed but
  // runs on.
  void sendTransport(const TransportFact& fact) {
    ASSERT_EQ(notifyFromProcessor("lirex.diag.transport", &fact, sizeof fact), kResultOk);
  }
  void sendHostFacts(const HostFacts& facts) {
    ASSERT_EQ(notifyFromProcessor("lirex.diag.hostFacts", &facts, sizeof facts), kResultOk);
  }
  void advanceMs(double ms) { clockNanos += static_cast<int64_t>(ms * kNanosPerMs); }
  // Counts from the last time the test cleared page, not from the last call.
  size_t transportsSent() const { return pageMessages("lirex.transport").size(); }
};

// Two ticks must give poll, drain, poll, drain, and they do so without any subscription. The poll
// carries an explicit reset of 0, so presence and value are checked apart; the drain carries no
// payload.
TEST_F(FeedTest, EveryTickPollsTheTransportAndDrainsTheFeeds) {
  controller->tickCadence();
  controller->tickCadence();
  ASSERT_EQ(peer->received.size(), 4u);
  EXPECT_EQ(peer->received[0].id, "lirex.diag.transportPoll");
  EXPECT_TRUE(peer->received[0].reset.has_value());
  EXPECT_EQ(peer->received[0].reset, 0);
  EXPECT_EQ(peer->received[1].id, "lirex.diag.feedDrain");
  EXPECT_FALSE(peer->received[1].json.has_value());
  EXPECT_EQ(peer->received[3].id, "lirex.diag.feedDrain");

  controller->sendResetCounters();
  EXPECT_EQ(peer->received.back().id, "lirex.diag.resetCounters");
}

// The transport fact arrives before anyone subscribes, so it is held and can only reach the page
// through the replay. The lifecycle history comes first, then the held fact. The meters feed is
// subscribed too but adds no message of its own.
TEST_F(FeedTest, SubscriptionReplaysAndAsksForAFreshTransport) {
  sendTransport(playingFact(0));
  subscribe(R"("transport","lifecycle","meters")", 100);
  EXPECT_EQ(controller->cadenceIntervalSeconds(), 1.0 / 30) << "100 Hz is limited to 30";

  ASSERT_EQ(page.size(), 2u);
  // rfind with position 0 can match only at the start of the string, so this is a prefix test. The
  // event reads timeMs 0 because the test clock has not moved.
  EXPECT_EQ(page[0].rfind("{\"type\":\"lirex.lifecycle\",\"events\":[{\"seq\":1,\"timeMs\":0,\"kind\":\"created\"}]}", 0),
            0u)
      << page[0];
  EXPECT_EQ(page[1].rfind("{\"type\":\"lirex.transport\"", 0), 0u) << "the held fact at once";
  const auto polls = peer->withId("lirex.diag.transportPoll");
  ASSERT_EQ(polls.size(), 1u);
  // Subscribing sends its own poll with reset 1, before any tick. The next tick must go back to 0,
  // or every poll would ask for a reset again.
  EXPECT_EQ(polls[0].reset, 1);
  controller->tickCadence();
  EXPECT_EQ(peer->withId("lirex.diag.transportPoll").back().reset, 0) << "the reset is sent once";

  // After unsubscribing, neither a new transport fact nor a lifecycle event may reach the page.
  deliver(R"({"type":"lirex.diag.unsubscribe"})");
  page.clear();
  sendTransport(playingFact(1));
  controller->onEditorOpened();
  EXPECT_TRUE(page.empty());
}

// A rate of 0 selects 30 Hz, so a refresh is due every 33.3 ms. Sends at 0 and 33.4 ms go out and
// the one at 20 ms is held back. A moving position alone does not count as a change while playing.
TEST_F(FeedTest, PlayingTransportIsRefreshedAtTheFeedRate) {
  subscribe(R"("transport")", 0);
  sendTransport(playingFact(0));
  EXPECT_EQ(transportsSent(), 1u) << "the first fact after a subscription counts as changed";
  advanceMs(20);
  sendTransport(playingFact(0.1));
  EXPECT_EQ(transportsSent(), 1u) << "unchanged and not yet due";
  advanceMs(13.4);  // 33.4 ms after the last send: due at 30 Hz
  sendTransport(playingFact(0.2));
  EXPECT_EQ(transportsSent(), 2u);

  // Only 1 ms has passed since the last send, so the timer cannot explain this third message; the
  // tempo difference must.
  TransportFact faster = playingFact(0.3);
  faster.tempo = 140;  // a change is sent at once
  advanceMs(1);
  sendTransport(faster);
  EXPECT_EQ(transportsSent(), 3u);
}

// At 10 Hz a refresh would be due after 100 ms. Although 500 ms pass and the position moves from 0
// to 8, nothing more is sent: a stopped transport is not refreshed by time, and its position is no
// change either.
TEST_F(FeedTest, StoppedTransportIsSentOnlyWhenItChanges) {
  subscribe(R"("transport")", 10);
  TransportFact stopped = playingFact(0);
  stopped.playing = false;
  sendTransport(stopped);
  advanceMs(500);
  stopped.ppqPosition = 8;
  sendTransport(stopped);
  EXPECT_EQ(transportsSent(), 1u);
}

TEST_F(FeedTest, TempoAndTimeSignatureChanges) {
  subscribe(R"("lifecycle")");
  // Subscribing replays the history, so the page is emptied to leave only events caused by the
  // facts below.
  page.clear();
  TransportFact fact = playingFact(0);
  sendTransport(fact);
  EXPECT_TRUE(pageMessages("lirex.lifecycle").empty()) << "the first fact records nothing";

  // Each send differs from the one before in a single musical value, so each must record exactly
  // one event. The second still carries tempo 90, which now equals the previous fact and must not
  // be reported again. Only the lifecycle feed is subscribed, so these events do not depend on the
  // transport feed.
  fact.tempo = 90;
  fact.atFrame = 4800;
  sendTransport(fact);
  fact.numerator = 3;
  sendTransport(fact);
  const auto events = pageMessages("lirex.lifecycle");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NE(events[0].find("\"atFrame\":4800,\"kind\":\"tempoChanged\",\"detail\":{\"tempo\":90,\"previous\":120}"),
            std::string::npos)
      << events[0];
  EXPECT_NE(events[1].find("\"kind\":\"timeSignatureChanged\",\"detail\":{\"numerator\":3,\"denominator\":4,"
                           "\"previousNumerator\":4,\"previousDenominator\":4}"),
            std::string::npos)
      << events[1];
}

// kResultOk here means that the message id was recognised, not that its payload was used; the
// empty page shows that each payload was dropped. Only an unknown id gives another result.
TEST_F(FeedTest, WrongSizedPayloadsAreIgnored) {
  subscribe(R"("transport","lifecycle")");
  page.clear();
  const TransportFact fact = playingFact(0);
  const unsigned char oversizeFacts[sizeof(HostFacts) + 1] = {};
  // One byte short, then no attribute at all, then one byte too long: a struct payload must have
  // exactly the size of its struct.
  EXPECT_EQ(notifyFromProcessor("lirex.diag.transport", &fact, sizeof fact - 1), kResultOk);
  EXPECT_EQ(notifyFromProcessor("lirex.diag.transport", nullptr, 0), kResultOk);
  EXPECT_EQ(notifyFromProcessor("lirex.diag.hostFacts", oversizeFacts, sizeof oversizeFacts), kResultOk);
  EXPECT_EQ(notifyFromProcessor("lirex.diag.lifecycle", "EditorOpened", 12), kResultOk);
  EXPECT_EQ(notifyFromProcessor("lirex.diag.lifecycle", "", 0), kResultOk);
  // The explicit length of 10 takes in the NUL and the four bytes after it, so the name must not
  // be accepted by its readable beginning.
  EXPECT_EQ(notifyFromProcessor("lirex.diag.lifecycle", "reset\0junk", 10), kResultOk);
  EXPECT_EQ(notifyFromProcessor("lirex.runtimeDiagnostics", "", 0), kResultOk);
  EXPECT_EQ(notifyFromProcessor("lirex.diag.signal", "x", 1), kResultOk);
  EXPECT_TRUE(page.empty());
  EXPECT_NE(notifyFromProcessor("lirex.unknown", nullptr, 0), kResultOk) << "left to the SDK base class";
}

// A raw record may carry any byte in its flag fields.
TEST_F(FeedTest, TransportFlagBytesAreReadAsFlags) {
  subscribe(R"("transport")");
  unsigned char raw[sizeof(TransportFact)];
  const TransportFact base = playingFact(0);
  std::memcpy(raw, &base, sizeof raw);
  // The byte is patched into a copy of the record so that the message carries 0x7F itself. Any
  // nonzero flag must come out as the JSON word true, not as 127.
  raw[offsetof(TransportFact, playing)] = 0x7F;
  ASSERT_EQ(notifyFromProcessor("lirex.diag.transport", raw, sizeof raw), kResultOk);
  ASSERT_EQ(transportsSent(), 1u);
  EXPECT_NE(pageMessages("lirex.transport")[0].find("\"playing\":true,"), std::string::npos);
}

TEST_F(FeedTest, ProcessorNamesALifecycleEvent) {
  subscribe(R"("lifecycle")");
  page.clear();
  // The name is sent as 9 bytes without a terminating NUL, so its end comes from the attribute's
  // size.
  notifyFromProcessor("lirex.diag.lifecycle", "activated", 9);
  ASSERT_EQ(page.size(), 1u);
  EXPECT_NE(page[0].find("\"kind\":\"activated\"}]}"), std::string::npos) << page[0];
}

TEST_F(FeedTest, HostFactsKeepOurIdentityAndReportChanges) {
  subscribe(R"("lifecycle")");
  // The page must have said it is ready, or no hostChanged message is sent;
  // NoHostChangeMessageBeforeTheHello covers that side.
  deliver(R"({"type":"lirex.ready"})");
  page.clear();

  HostFacts facts = emptyHostFacts();
  std::strcpy(facts.hostName, "processor cannot know");
  facts.validatorHost = 1;
  facts.sampleRate = 44100;
  facts.maxBlockFrames = 512;
  facts.addBus("out0", false, 2, true, "stereo");
  sendHostFacts(facts);
  // Name and validator class stay as the controller learned them from its own host context,
  // whatever the processor fills in. The sample rate is taken over from the processor.
  EXPECT_STREQ(controller->currentHostFacts().hostName, "Unit Host");
  EXPECT_EQ(controller->currentHostFacts().validatorHost, 0);
  EXPECT_EQ(controller->currentHostFacts().sampleRate, 44100);

  ASSERT_EQ(page.size(), 2u);
  EXPECT_NE(page[0].find("\"kind\":\"sampleRateChanged\",\"detail\":{\"sampleRate\":44100,\"previous\":0}"),
            std::string::npos)
      << page[0];
  EXPECT_EQ(page[1].rfind("{\"type\":\"lirex.hostChanged\",\"host\":{\"sampleRate\":44100,\"maxBlockFrames\":512,"
                          "\"buses\":[",
                          0),
            0u)
      << page[1];
  // hostChanged numbers its events by itself: this is seq 1 although the lifecycle feed has
  // already given 1 to its created event. The latency change below therefore gets 2.
  EXPECT_NE(page[1].find(",\"event\":{\"seq\":1,\"timeMs\":0,\"kind\":\"sampleRateChanged\"}}"), std::string::npos);

  // The same facts again change nothing and are not reported.
  page.clear();
  sendHostFacts(facts);
  EXPECT_TRUE(page.empty());

  facts.latencySamples = 35;
  sendHostFacts(facts);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_NE(page[0].find("\"detail\":{\"latencySamples\":35,\"previous\":0,\"reported\":true}"), std::string::npos);
  EXPECT_NE(page[1].find("\"seq\":2,"), std::string::npos) << page[1];

  // The hello now shows the host.
  page.clear();
  deliver(R"({"type":"lirex.ready"})");
  EXPECT_NE(page[0].find(",\"host\":{\"hostName\":\"Unit Host\",\"sampleRate\":44100,"), std::string::npos) << page[0];
}

TEST_F(FeedTest, NoHostChangeMessageBeforeTheHello) {
  HostFacts facts = emptyHostFacts();
  facts.sampleRate = 48000;
  sendHostFacts(facts);
  EXPECT_TRUE(pageMessages("lirex.hostChanged").empty());
}

TEST_F(FeedTest, RuntimeReportIsStoredRecordedAndForwarded) {
  subscribe(R"("lifecycle")");
  page.clear();
  // The report is 36 bytes long. The lifecycle event records only that size, while the page
  // message embeds the text unchanged as a JSON object, not as a quoted string.
  const std::string report = R"({"format":"lirex-runtime-health/v1"})";
  notifyFromProcessor("lirex.runtimeDiagnostics", report.data(), report.size());
  ASSERT_EQ(page.size(), 2u);
  EXPECT_NE(page[0].find("\"kind\":\"runtimeDiagnostic\",\"detail\":{\"reportBytes\":" +
                         std::to_string(report.size()) + "}"),
            std::string::npos)
      << page[0];
  EXPECT_EQ(page[1], "{\"type\":\"lirex.runtimeDiagnostics\",\"report\":" + report + "}");
}

TEST_F(FeedTest, EditorEvents) {
  subscribe(R"("lifecycle","transport")");
  page.clear();
  controller->onEditorOpened();
  // A null reason must still give a readable event, so it is reported as unknown.
  controller->onEditorError(nullptr);
  controller->onEditorError("no ui root");
  controller->onEditorClosed();
  ASSERT_EQ(page.size(), 4u);
  EXPECT_NE(page[0].find("\"kind\":\"editorOpened\"}"), std::string::npos);
  EXPECT_NE(page[1].find("\"kind\":\"editorError\",\"detail\":{\"reason\":\"unknown\"}"), std::string::npos);
  EXPECT_NE(page[2].find("{\"reason\":\"no ui root\"}"), std::string::npos);
  EXPECT_NE(page[3].find("\"kind\":\"editorClosed\"}"), std::string::npos) << "the closing page still hears it";

  // Reopened, the page hears nothing until it subscribes again.
  page.clear();
  // Closing the editor also drops the subscription, after its own event has gone out. A reopened
  // page therefore gets neither the editorOpened event nor the transport fact.
  controller->onEditorOpened();
  sendTransport(playingFact(0));
  EXPECT_TRUE(page.empty());
}

}  // namespace
}  // namespace lirex::testing
