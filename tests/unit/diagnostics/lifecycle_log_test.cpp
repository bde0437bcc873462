// The lifecycle ring and its JSON: overwriting, replay, details cut to their
// fields, and the exact event texts.
#include "diagnostics/lifecycle_json.h"
#include "diagnostics/lifecycle_log.h"

#include <gtest/gtest.h>

#include <string>

namespace lirex {
namespace {

// A clock the test moves by hand.
struct ManualClock {
  // Starting above 0 shows that event times are measured from the log's creation and are not raw
  // clock readings.
  int64_t nanos = 1000;
  // The returned function keeps a pointer to this object, so the clock must outlive the log and
  // stay in place. The tests declare the clock first, which destroys it last.
  MonotonicNanosClock source() {
    return [this] { return nanos; };
  }
};

// With 256 places, 300 records push out the first 44, so the oldest one left has seq 300 - 256 + 1
// = 45. Sequence numbers keep counting and are not reused for the freed places.
TEST(LifecycleLog, OverwritesTheOldestAndReplaysTheRest) {
  DiagnosticLifecycleLog log;
  for (int i = 0; i < 300; ++i) log.record(DiagnosticLifecycleKind::Configured, i);
  EXPECT_EQ(log.count(), 256u);
  EXPECT_EQ(log.dropped(), 44u);
  EXPECT_EQ(log.at(0).seq, 45u);
  EXPECT_EQ(log.newest().seq, 300u);
  EXPECT_EQ(log.at(256).seq, 45u) << "an index beyond the count gives the oldest";

  std::string replay;
  ASSERT_TRUE(writeDiagnosticLifecycleReplayJson(replay, log));
  EXPECT_EQ(replay.rfind("{\"type\":\"lirex.lifecycle\",\"events\":[{\"seq\":45,", 0), 0u) << replay;
  EXPECT_NE(replay.find("{\"seq\":300,"), std::string::npos);
  // The expected ending is 15 characters long, which is where the 15 comes from; a change in the
  // digits of the count changes it too.
  EXPECT_EQ(replay.substr(replay.size() - 15), "],\"dropped\":44}");
  size_t events = 0;
  for (size_t at = replay.find("\"seq\":"); at != std::string::npos; at = replay.find("\"seq\":", at + 1)) ++events;
  EXPECT_EQ(events, 256u);
}

TEST(LifecycleLog, EmptyLogWritesNothing) {
  DiagnosticLifecycleLog log;
  std::string out;
  EXPECT_FALSE(writeDiagnosticLifecycleReplayJson(out, log));
  // A null pointer with a count of 1 and a valid pointer with a count of 0 are both refused, and
  // neither leaves a half-written message behind.
  EXPECT_FALSE(writeDiagnosticLifecycleJson(out, nullptr, 1, 0));
  EXPECT_FALSE(writeDiagnosticLifecycleJson(out, &log.at(0), 0, 0));
  EXPECT_TRUE(out.empty());
}

TEST(LifecycleLog, EventTexts) {
  ManualClock clock;
  DiagnosticLifecycleLog log(clock.source());

  clock.nanos += 2500000;  // 2.5 ms after creation
  // Frame -1 means no frame and leaves atFrame out, while the 0 of the next record is a real frame
  // and is written.
  log.record(DiagnosticLifecycleKind::Created, -1);
  clock.nanos += 1000000;
  // record returns the stored event itself, so the chained calls add details in place, and the
  // JSON lists them in the order they were added.
  log.record(DiagnosticLifecycleKind::StateRestored, 0)
      .addNumber("stateBytes", 1234)
      .addString("source", "component")
      .addBool("reported", true)
      .addNull("nothing");

  std::string out;
  ASSERT_TRUE(writeDiagnosticLifecycleJson(out, &log.at(0), 1, 0));
  EXPECT_EQ(out, "{\"type\":\"lirex.lifecycle\",\"events\":[{\"seq\":1,\"timeMs\":2.5,\"kind\":\"created\"}]}");

  out.clear();
  writeDiagnosticLifecycleEventJson(out, log.newest());
  EXPECT_EQ(out,
            "{\"seq\":2,\"timeMs\":3.5,\"atFrame\":0,\"kind\":\"stateRestored\",\"detail\":{\"stateBytes\":1234,"
            "\"source\":\"component\",\"reported\":true,\"nothing\":null}}");
}

TEST(LifecycleLog, DetailsAreCutToTheirFields) {
  DiagnosticLifecycleLog log;
  DiagnosticLifecycleEvent& event = log.record(DiagnosticLifecycleKind::EditorError, -1);
  // The 30-character name is cut to 23 and the 70-character text to 63, which leaves room for a
  // terminator in each field.
  event.addString("abcdefghijklmnopqrstuvwxyz1234", std::string(70, 'r').c_str());
  // The text above takes place 0 and the numbers 0 to 4 take places 1 to 5. The number 5 finds no
  // room, so place 5 holds 4.
  for (int i = 0; i < 6; ++i) event.addNumber("n", i);
  EXPECT_EQ(event.detailCount, 6u) << "a seventh detail is dropped";
  EXPECT_EQ(std::string(event.details[0].name), "abcdefghijklmnopqrstuvw");
  EXPECT_EQ(std::string(event.details[0].text), std::string(63, 'r'));
  EXPECT_EQ(event.details[5].number, 4.0);
}

// The log starts at 1000, so 999 would give a negative time and -1 stands for a failed reading;
// both are held at 0. A good reading afterwards works again: 100000000 ns later is 100 ms.
TEST(LifecycleLog, ClockThatFailsOrRunsBackwardsReadsZero) {
  ManualClock clock;
  DiagnosticLifecycleLog log(clock.source());
  clock.nanos = 999;
  EXPECT_EQ(log.nowMs(), 0.0);
  clock.nanos = -1;
  EXPECT_EQ(log.record(DiagnosticLifecycleKind::Reset, -1).timeMs, 0.0);
  clock.nanos = 1000 + 100000000;
  EXPECT_EQ(log.nowMs(), 100.0);
}

TEST(LifecycleLog, KindNames) {
  DiagnosticLifecycleKind kind{};
  EXPECT_TRUE(diagnosticLifecycleKindFromName("editorOpened", kind));
  EXPECT_EQ(kind, DiagnosticLifecycleKind::EditorOpened);
  EXPECT_TRUE(diagnosticLifecycleKindFromName("runtimeDiagnostic", kind));
  EXPECT_EQ(kind, DiagnosticLifecycleKind::RuntimeDiagnostic);
  // Names are compared exactly, so a capital, a trailing space or an empty text is refused, and so
  // is a null pointer.
  for (const char* refused : {"EditorOpened", "", "created ", "nosuch"})
    EXPECT_FALSE(diagnosticLifecycleKindFromName(refused, kind)) << refused;
  EXPECT_FALSE(diagnosticLifecycleKindFromName(nullptr, kind));
  EXPECT_STREQ(diagnosticLifecycleKindName(DiagnosticLifecycleKind::TimeSignatureChanged), "timeSignatureChanged");
  // The name lookup returns null for a number outside the named kinds, so its callers need a
  // fallback of their own, as the event writer shows below.
  EXPECT_EQ(diagnosticLifecycleKindName(static_cast<DiagnosticLifecycleKind>(25)), nullptr);

  // An event whose kind has no name is written as a runtime diagnostic.
  DiagnosticLifecycleLog log;
  DiagnosticLifecycleEvent& event = log.record(static_cast<DiagnosticLifecycleKind>(200), -1);
  std::string out;
  writeDiagnosticLifecycleEventJson(out, event);
  EXPECT_NE(out.find("\"kind\":\"runtimeDiagnostic\""), std::string::npos) << out;
}

}  // namespace
}  // namespace lirex
