// Transport facts: what counts as a change, and the exact message text.
#include "diagnostics/transport_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace lirex {
namespace {

// Positions and frame counters do not count as changes even though the message carries them; they
// move on while the transport runs, so counting them would make nearly every block a change.
TEST(TransportFact, OnlyReportedPropertiesCountAsChanges) {
  const struct {
    const char* name;
    std::function<void(TransportFact&)> change;
    bool differs;
  } cases[] = {
      {"ppqPosition", [](TransportFact& f) { f.ppqPosition = 17.5; }, false},
      {"barPositionPpq", [](TransportFact& f) { f.barPositionPpq = 16; }, false},
      {"atFrame", [](TransportFact& f) { f.atFrame = 48000; }, false},
      {"projectTimeSamples", [](TransportFact& f) { f.projectTimeSamples = 96000; }, false},
      {"tempo", [](TransportFact& f) { f.tempo = 90; }, true},
      {"playing", [](TransportFact& f) { f.playing = true; }, true},
      {"denominator", [](TransportFact& f) { f.denominator = 8; }, true},
      {"loopEndPpq", [](TransportFact& f) { f.loopEndPpq = 4; }, true},
      {"sampleRate", [](TransportFact& f) { f.sampleRate = 44100; }, true},
      {"canSetTempo", [](TransportFact& f) { f.canSetTempo = true; }, true},
      {"source", [](TransportFact& f) { f.source = 1; }, true},
  };
  for (const auto& c : cases) {
    // Both facts start from the same defaults, so the edited field is the only possible
    // difference. Each pair is compared in both directions because the result must not depend on
    // the order.
    TransportFact before, after;
    c.change(after);
    EXPECT_EQ(differsFrom(after, before), c.differs) << c.name;
    EXPECT_EQ(differsFrom(before, after), c.differs) << c.name;
  }
}

TEST(TransportFact, MessageText) {
  TransportFact fact;
  fact.atFrame = 512;
  fact.source = 1;
  fact.playing = true;
  fact.hasTempo = true;
  fact.hasTimeSignature = true;
  fact.hasPosition = true;
  fact.tempo = 98.5;
  fact.numerator = 7;
  fact.denominator = 8;
  fact.ppqPosition = 3.25;
  // NaN cannot be written in JSON, so this member becomes null even though the position is marked
  // as known; ppqPosition beside it is still written.
  fact.barPositionPpq = NAN;
  fact.loopStartPpq = 1;  // no loop information: written as null
  fact.loopEndPpq = 5;
  fact.sampleRate = 48000;
  // Expected as 1e+08: large values may appear in exponent form, which is still a valid JSON
  // number.
  fact.projectTimeSamples = 100000000;

  std::string out;
  writeDiagnosticTransportJson(out, fact);
  EXPECT_EQ(out,
            "{\"type\":\"lirex.transport\",\"frame\":{\"atFrame\":512,\"source\":\"host\",\"state\":{\"playing\":true,"
            "\"recording\":false,\"looping\":false,\"tempo\":98.5,\"timeSignature\":{\"numerator\":7,\"denominator\":8},"
            "\"ppqPosition\":3.25,\"barPositionPpq\":null,\"loopStartPpq\":null,\"loopEndPpq\":null,\"sampleRate\":48000,"
            "\"projectTimeSamples\":1e+08},\"capabilities\":{\"tempo\":true,\"timeSignature\":true,\"position\":true,"
            "\"loop\":false,\"canSetTempo\":false}}}");

  // With the loop marked as known, the start set earlier now appears as 1, but the infinite end is
  // still null. Each value is checked on its own as well as against its flag.
  fact.hasLoop = true;
  fact.loopEndPpq = INFINITY;
  // A source number without a name is written as "none".
  fact.source = 7;
  // A rate of 0 means the rate is not known and is written as null.
  fact.sampleRate = 0;
  out.clear();
  writeDiagnosticTransportJson(out, fact);
  EXPECT_NE(out.find("\"source\":\"none\""), std::string::npos);
  EXPECT_NE(out.find("\"loopStartPpq\":1,\"loopEndPpq\":null,\"sampleRate\":null,"), std::string::npos) << out;
}

}  // namespace
}  // namespace lirex
