// The diagnostic ring's filling rule, the code, severity and phase names, and
// the health report and diagnostic documents, text for text.
#include "records/runtime_diagnostic.h"
#include "diagnostics/runtime_health_json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace lirex {
namespace {

// Fills diagnostic rings by hand and compares the stored records and the JSON written from them
// with exact expected text. Records enter through appendRuntimeDiagnostic, which numbers them and
// fills the ring; report() then writes the document for the whole ring and object() that for one
// record. Since whole strings are compared, member order and number format are fixed here too, and
// a change to either writer shows up as a failure.
const char* const kModule = "com.lirexmusic.pendula";

// Keeps the identity and configuration constant, so that only the ring and the failed flag vary
// between reports.
std::string report(const lirex_runtime_diagnostic_ring& ring, bool failed = false) {
  return writeRuntimeHealthJson(ring, kModule, "0.0.0", 48000, 512, failed);
}

// The defaults equal the values report() passes, so the text for a record matches the text of the
// same record inside a report.
std::string object(const lirex_runtime_diagnostic& record, const char* module = kModule, const char* version = "0.0.0",
                   double rate = 48000, int32_t block = 512) {
  std::string out;
  appendRuntimeDiagnosticJson(out, record, module, version, rate, block);
  return out;
}

TEST(RuntimeDiagnosticRing, KeepsTheFirst32AndCountsTheRest) {
  lirex_runtime_diagnostic_ring ring;
  // Severity 2 goes to i = 5 and i = 35, which get sequences 6 and 36. The second arrives when the
  // ring is full and is dropped. Dropped records still use up a number: 40 appends leave
  // nextSequence at 41, with 32 kept and 8 dropped. firstError holds the sequence 6, not the index
  // 5.
  for (uint32_t i = 0; i < 40; ++i)
    appendRuntimeDiagnostic(ring, 4, i == 5 || i == 35 ? 2 : 1, 7, "message", nullptr);
  EXPECT_EQ(ring.count, 32u);
  EXPECT_EQ(ring.dropped, 8u);
  EXPECT_EQ(ring.nextSequence, 41u);
  EXPECT_EQ(ring.firstError, 6u);
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(ring.records[i].sequence, i + 1);
}

TEST(RuntimeDiagnosticRing, TextsAreCutToTheirFieldsAtCharacterBoundaries) {
  lirex_runtime_diagnostic_ring ring;
  const std::string longAscii(300, 'm');
  // 190 bytes of 'd' put the first two-byte character at bytes 191 and 192. Cutting at 191 would
  // keep half of it, so the text has to end at 190.
  std::string longUtf8(190, 'd');
  longUtf8 += "\xC3\xA9\xC3\xA9";  // the limit of 191 falls inside the first 'é'
  appendRuntimeDiagnostic(ring, 1, 0, 0, longAscii.c_str(), std::string(200, 'x').c_str());
  appendRuntimeDiagnostic(ring, 1, 0, 0, longUtf8.c_str(), "\xE2\x82\xAC");
  // Null texts are allowed and are stored as empty strings.
  appendRuntimeDiagnostic(ring, 1, 0, 0, nullptr, nullptr);
  // The message field has 192 bytes and the detail field 128; one byte of each is left for the
  // terminator.
  EXPECT_EQ(std::strlen(ring.records[0].message), 191u);
  EXPECT_EQ(std::strlen(ring.records[0].detail), 127u);
  EXPECT_EQ(std::string(ring.records[1].message), std::string(190, 'd'));
  EXPECT_STREQ(ring.records[1].detail, "\xE2\x82\xAC");
  EXPECT_STREQ(ring.records[2].message, "");
  EXPECT_STREQ(ring.records[2].detail, "");
}

TEST(RuntimeDiagnosticNames, CodesSeveritiesAndPhases) {
  struct Case {
    uint32_t value;
    const char* code;
  };
  // 26 is a gap between named codes, since 27 is named as well, and 29 lies past the last case
  // with a name. Both give the same text as code 0.
  for (const Case& c : {Case{0, "runtime.unknown"}, Case{1, "runtime.kernel-create-failed"},
                        Case{14, "runtime.invalid-configuration"}, Case{25, "runtime.diagnostics-overflow"},
                        Case{26, "runtime.unknown"}, Case{28, "bank.hash-mismatch"}, Case{29, "runtime.unknown"}})
    EXPECT_STREQ(runtimeDiagnosticCodeName(c.value), c.code) << c.value;
  EXPECT_STREQ(runtimeDiagnosticSeverityName(0), "info");
  EXPECT_STREQ(runtimeDiagnosticSeverityName(3), "fatal");
  // Values without a name fall back to a fixed one: severity 7 reads as an error, phase 12 as
  // process.
  EXPECT_STREQ(runtimeDiagnosticSeverityName(7), "error");
  EXPECT_STREQ(runtimeDiagnosticPhaseName(0), "build");
  EXPECT_STREQ(runtimeDiagnosticPhaseName(11), "shutdown");
  EXPECT_STREQ(runtimeDiagnosticPhaseName(12), "process");
}

TEST(RuntimeHealthReport, EmptyRing) {
  const lirex_runtime_diagnostic_ring ring;
  // With no records the list is empty and there is no firstError member at all.
  const std::string tail = ",\"counters\":{\"diagnostics\":0,\"diagnostics.dropped\":0},\"diagnostics\":[]}";
  EXPECT_EQ(report(ring), "{\"format\":\"lirex-runtime-health/v1\",\"schemaVersion\":1,\"instanceId\":\"vst3\","
                          "\"lifecycle\":\"configured\",\"status\":\"healthy\"" + tail);
  // The failed flag alone sets both lifecycle and status, even with nothing in the ring.
  EXPECT_EQ(report(ring, true), "{\"format\":\"lirex-runtime-health/v1\",\"schemaVersion\":1,\"instanceId\":\"vst3\","
                                "\"lifecycle\":\"failed\",\"status\":\"failed\"" + tail);
}

TEST(RuntimeHealthReport, AfterARejectedConfiguration) {
  lirex_runtime_diagnostic_ring ring;
  appendRuntimeDiagnostic(ring, 14, 2, 5, "host processing configuration is invalid", nullptr);
  // The null detail leaves out the context member, and severity 2 makes the record not
  // recoverable.
  const std::string diagnostic =
      "{\"format\":\"lirex-plugin-runtime-diagnostic/v1\",\"schemaVersion\":1,\"sequence\":1,"
      "\"code\":\"runtime.invalid-configuration\",\"severity\":\"error\",\"phase\":\"configure\","
      "\"component\":\"shell\",\"message\":\"host processing configuration is invalid\",\"recoverable\":false,"
      "\"identity\":{\"moduleId\":\"com.lirexmusic.pendula\",\"version\":\"0.0.0\",\"target\":\"vst3\"},"
      "\"configuration\":{\"sampleRate\":48000,\"maxBlockFrames\":0},\"occurrence\":{\"count\":1}}";
  // The same object is written twice, in the list and again as firstError. The block size of 0 is
  // reported as given.
  EXPECT_EQ(writeRuntimeHealthJson(ring, kModule, "0.0.0", 48000, 0, true),
            "{\"format\":\"lirex-runtime-health/v1\",\"schemaVersion\":1,\"instanceId\":\"vst3\","
            "\"lifecycle\":\"failed\",\"status\":\"failed\","
            "\"counters\":{\"diagnostics\":1,\"diagnostics.dropped\":0},\"diagnostics\":[" +
                diagnostic + "],\"firstError\":" + diagnostic + "}");
}

TEST(RuntimeHealthReport, StatusFollowsTheWorstRecordAndTheDroppedCount) {
  struct Case {
    const char* name;
    uint8_t severity;
    uint32_t dropped;
    const char* status;
  };
  for (const Case& c : {Case{"info", 0, 0, "healthy"}, Case{"warning", 1, 0, "degraded"},
                        Case{"dropped", 0, 3, "degraded"}, Case{"error", 2, 0, "failed"},
                        Case{"fatal", 3, 0, "failed"}}) {
    lirex_runtime_diagnostic_ring ring;
    appendRuntimeDiagnostic(ring, 25, c.severity, 7, "m", nullptr);
    // Set by hand, after the append, to test the count without filling the ring: an info record
    // alone is healthy, but with 3 dropped the status is degraded.
    ring.dropped = c.dropped;
    EXPECT_NE(report(ring).find(std::string("\"status\":\"") + c.status + "\""), std::string::npos) << c.name;
    // The lifecycle depends on the failed flag and not on severity, so it stays configured even
    // where the status is failed.
    EXPECT_NE(report(ring).find("\"lifecycle\":\"configured\""), std::string::npos) << c.name;
  }
}

TEST(RuntimeHealthReport, After33RecordsTheFirstErrorIsStillTheFirstStoredOne) {
  lirex_runtime_diagnostic_ring ring;
  appendRuntimeDiagnostic(ring, 25, 1, 7, "warning first", nullptr);
  appendRuntimeDiagnostic(ring, 15, 3, 5, "the first error", nullptr);
  // Two records are stored already, so 30 of these fill the ring up to sequence 32 and the last
  // one is dropped.
  for (int i = 0; i < 31; ++i) appendRuntimeDiagnostic(ring, 4, 2, 7, "later", nullptr);
  const std::string text = report(ring);
  EXPECT_NE(text.find("\"counters\":{\"diagnostics\":32,\"diagnostics.dropped\":1}"), std::string::npos);
  const size_t first = text.find(",\"firstError\":");
  ASSERT_NE(first, std::string::npos);
  // Compares up to the end of the text, so firstError must be the last member. It is records[1]:
  // the warning before it does not count as an error, and the later errors do not replace it.
  EXPECT_EQ(text.compare(first, std::string::npos,
                         ",\"firstError\":" + object(ring.records[1], kModule, "0.0.0", 48000, 512) + "}"),
            0);
  EXPECT_NE(text.find("\"sequence\":32,"), std::string::npos);
  EXPECT_EQ(text.find("\"sequence\":33,"), std::string::npos);
}

TEST(RuntimeDiagnosticObject, DetailIdentityAndNumbers) {
  lirex_runtime_diagnostic_ring ring;
  // The detail is JSON itself, but it is written as an escaped string and not as a nested object.
  appendRuntimeDiagnostic(ring, 27, 1, 9, "a \"quoted\" \\ text", "{\"bank\":\"abc\",\"banks\":0}");
  // A null module and an empty version both become "unknown". JSON has no infinity, so the sample
  // rate becomes null, while the block size of -1 passes through.
  const std::string text = object(ring.records[0], nullptr, "", std::numeric_limits<double>::infinity(), -1);
  EXPECT_EQ(text,
            "{\"format\":\"lirex-plugin-runtime-diagnostic/v1\",\"schemaVersion\":1,\"sequence\":1,"
            "\"code\":\"bank.missing\",\"severity\":\"warning\",\"phase\":\"state\",\"component\":\"shell\","
            "\"message\":\"a \\\"quoted\\\" \\\\ text\",\"recoverable\":true,"
            "\"identity\":{\"moduleId\":\"unknown\",\"version\":\"unknown\",\"target\":\"vst3\"},"
            "\"configuration\":{\"sampleRate\":null,\"maxBlockFrames\":-1},\"occurrence\":{\"count\":1},"
            "\"context\":{\"detail\":\"{\\\"bank\\\":\\\"abc\\\",\\\"banks\\\":0}\"}}");
  EXPECT_NE(object(ring.records[0], kModule, "0.0.0", 44100.5, 512).find("\"sampleRate\":44100.5,"),
            std::string::npos);
}

TEST(RuntimeHealthReport, CopiedRingWithoutTerminatorsOrWithABadCountStaysInBounds) {
  lirex_runtime_diagnostic_ring ring;
  appendRuntimeDiagnostic(ring, 4, 0, 7, "m", nullptr);
  // Overwrites the terminator as well. A writer that looked for the end of the string would run on
  // into the next field, so it has to stop at the field's size.
  std::memset(ring.records[0].message, 'a', sizeof ring.records[0].message);
  std::memset(ring.records[0].detail, 'b', sizeof ring.records[0].detail);
  // Far more than the 32 slots. The report must limit the count before it reads any records, and
  // the counter it prints is the limited 32.
  ring.count = 1000;
  const std::string text = report(ring);
  EXPECT_NE(text.find("\"message\":\"" + std::string(192, 'a') + "\""), std::string::npos);
  EXPECT_NE(text.find("\"detail\":\"" + std::string(128, 'b') + "\""), std::string::npos);
  EXPECT_NE(text.find("\"diagnostics\":32,"), std::string::npos);
}

}  // namespace
}  // namespace lirex
