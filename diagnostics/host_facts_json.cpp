/*
 * Turns host configuration records into JSON, either as one complete object or as the difference
 * between two snapshots. The full and delta writers share the helpers that format modes, tails and
 * buses, so a member looks the same in both. The change message first asks the delta writer
 * whether there is anything to tell, then adds the name of the most important difference. No state
 * is kept between calls: the caller holds both snapshots, and text is appended to its string.
 */
#include "diagnostics/host_facts_json.h"

#include "diagnostics/bounded_text.h"
#include "json/json_writer.h"

#include <algorithm>
#include <cmath>

namespace lirex {

namespace {

// Only the values that need their own branch are named; 0 and unknown values take the default,
// "realtime" here and "unreported" for the tail.
enum ProcessMode : uint8_t { kProcessOffline = 1, kProcessPrefetch = 2 };
enum TailKind : uint8_t { kTailSamples = 1, kTailInfinite = 2 };

// Comma-separated members: the separator goes in front of every member
// except the first.
class MemberList {
 public:
  // The string is borrowed and may already hold text, which is why a flag and not the string's
  // emptiness decides about the comma.
  explicit MemberList(std::string& target) : out(target) {}
  // Leaves the text ending in a colon, so the caller must append exactly one value to the returned
  // string before asking for the next member.
  std::string& member(const char* name) {
    if (any) out += ',';
    any = true;
    jsonAppendQuoted(out, name);
    out += ':';
    return out;
  }
  bool empty() const { return !any; }

 private:
  std::string& out;
  bool any = false;
};

// Two NaNs count as the same value, so a record never differs from itself.
bool sameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The count comes from a raw record and may exceed the array. A busCount of 12 gives 8, which
// keeps the loops inside buses.
uint32_t usedBuses(const HostFacts& facts) { return std::min(facts.busCount, HostFacts::kMaxBuses); }

const char* processModeName(uint8_t mode) {
  switch (mode) {
    case kProcessOffline:
      return "offline";
    case kProcessPrefetch:
      return "prefetch";
    default:
      return "realtime";
  }
}

void appendBool(std::string& out, bool value) { out += value ? "true" : "false"; }

// The value's JSON type depends on the kind: a number for a sample count, a string for the other
// two cases.
void appendTail(std::string& out, const HostFacts& facts) {
  if (facts.tailKind == kTailInfinite)
    out += "\"infinite\"";
  else if (facts.tailKind == kTailSamples)
    jsonAppendNumber(out, facts.tailSamples);
  else
    out += "\"unreported\"";
}

void appendBuses(std::string& out, const HostFacts& facts) {
  out += '[';
  for (uint32_t i = 0; i < usedBuses(facts); ++i) {
    const HostBusFacts& bus = facts.buses[i];
    if (i) out += ',';
    out += "{\"id\":";
    appendQuotedField(out, bus.id);
    out += ",\"direction\":";
    out += bus.input ? "\"input\"" : "\"output\"";
    out += ",\"channels\":";
    jsonAppendNumber(out, bus.channels);
    out += ",\"active\":";
    appendBool(out, bus.active);
    if (!fieldEmpty(bus.layout)) {
      out += ",\"layout\":";
      appendQuotedField(out, bus.layout);
    }
    out += '}';
  }
  out += ']';
}

// Compares field by field, not with memcmp, so reserved bytes and leftovers behind a text's
// terminator do not count as a change. Once the counts are equal, the bound taken from one record
// holds for both.
bool busesDiffer(const HostFacts& a, const HostFacts& b) {
  if (a.busCount != b.busCount) return true;
  for (uint32_t i = 0; i < usedBuses(a); ++i) {
    const HostBusFacts& x = a.buses[i];
    const HostBusFacts& y = b.buses[i];
    if (!fieldsEqual(x.id, y.id) || x.input != y.input || x.channels != y.channels || x.active != y.active ||
        !fieldsEqual(x.layout, y.layout))
      return true;
  }
  return false;
}

bool tailDiffers(const HostFacts& a, const HostFacts& b) {
  return a.tailKind != b.tailKind || a.tailSamples != b.tailSamples;
}

// The current record reports a bypass state that the previous did not, or
// a different one.
bool bypassDiffers(const HostFacts& previous, const HostFacts& current) {
  // Losing the bypass report is not a difference: when the current record does not know the state,
  // there is no value to send.
  return current.bypassKnown == 1 && (previous.bypassKnown != 1 || previous.bypassed != current.bypassed);
}

}  // namespace

const char* diagnosticValidatorHostName(uint8_t validatorHost) {
  static const char* const kNames[] = {"pluginval", "clap-validator", "auval", "steinberg-validator",
                                       "lirex-probe"};
  // Names start at value 1, so 4 picks kNames[3], "steinberg-validator". The range check must come
  // before the subtraction, as 0 has no entry.
  return validatorHost >= 1 && validatorHost <= 5 ? kNames[validatorHost - 1] : nullptr;
}

// Members without a usable value are left out instead of being sent as empty or zero, so a reader
// must treat the host texts, validator, last block, internal rate and bypass as optional.
void writeDiagnosticHostJson(std::string& out, const HostFacts& facts) {
  out += '{';
  MemberList members(out);
  if (!fieldEmpty(facts.hostName)) appendQuotedField(members.member("hostName"), facts.hostName);
  if (!fieldEmpty(facts.hostVersion)) appendQuotedField(members.member("hostVersion"), facts.hostVersion);
  if (!fieldEmpty(facts.hostPath)) appendQuotedField(members.member("hostPath"), facts.hostPath);
  if (const char* validator = diagnosticValidatorHostName(facts.validatorHost))
    jsonAppendQuoted(members.member("validatorHost"), validator);
  jsonAppendNumber(members.member("sampleRate"), facts.sampleRate);
  jsonAppendNumber(members.member("maxBlockFrames"), facts.maxBlockFrames);
  if (facts.lastBlockFrames >= 0) jsonAppendNumber(members.member("lastBlockFrames"), facts.lastBlockFrames);
  jsonAppendQuoted(members.member("processMode"), processModeName(facts.processMode));
  jsonAppendNumber(members.member("sampleSize"), facts.sampleSize);
  jsonAppendNumber(members.member("latencySamples"), facts.latencySamples);
  appendTail(members.member("tailSamples"), facts);
  // A NaN fails this comparison too, so it is omitted like an unreported rate.
  if (facts.internalSampleRate > 0.0)
    jsonAppendNumber(members.member("internalSampleRate"), facts.internalSampleRate);
  appendBuses(members.member("buses"), facts);
  if (facts.bypassKnown == 1) appendBool(members.member("bypassed"), facts.bypassed);
  out += '}';
}

// Members are gathered in a separate body so that the caller's string stays untouched when nothing
// changed. Host name, version, path and validator are not compared; a change in those alone gives
// no delta.
bool writeDiagnosticHostDeltaJson(std::string& out, const HostFacts& p, const HostFacts& c) {
  std::string body;
  MemberList members(body);
  if (!sameNumber(p.sampleRate, c.sampleRate)) jsonAppendNumber(members.member("sampleRate"), c.sampleRate);
  if (p.maxBlockFrames != c.maxBlockFrames) jsonAppendNumber(members.member("maxBlockFrames"), c.maxBlockFrames);
  // A change to -1 (unknown) is not sent, because the member has no form for it.
  if (p.lastBlockFrames != c.lastBlockFrames && c.lastBlockFrames >= 0)
    jsonAppendNumber(members.member("lastBlockFrames"), c.lastBlockFrames);
  if (p.processMode != c.processMode) jsonAppendQuoted(members.member("processMode"), processModeName(c.processMode));
  if (p.sampleSize != c.sampleSize) jsonAppendNumber(members.member("sampleSize"), c.sampleSize);
  if (p.latencySamples != c.latencySamples) jsonAppendNumber(members.member("latencySamples"), c.latencySamples);
  if (tailDiffers(p, c)) appendTail(members.member("tailSamples"), c);
  if (!sameNumber(p.internalSampleRate, c.internalSampleRate) && c.internalSampleRate > 0.0)
    jsonAppendNumber(members.member("internalSampleRate"), c.internalSampleRate);
  if (busesDiffer(p, c)) appendBuses(members.member("buses"), c);
  if (bypassDiffers(p, c)) appendBool(members.member("bypassed"), c.bypassed);
  if (members.empty()) return false;
  out += '{';
  out += body;
  out += '}';
  return true;
}

// The order of the tests is the priority. If the rate goes from 44100 to 48000 and the block from
// 512 to 256 together, the kind is "sampleRateChanged", while the delta carries both. The strings
// match names in the lifecycle log's table, so diagnosticLifecycleKindFromName can turn them back
// into a kind.
const char* diagnosticHostChangeKind(const HostFacts& p, const HostFacts& c) {
  if (!sameNumber(p.sampleRate, c.sampleRate)) return "sampleRateChanged";
  if (p.maxBlockFrames != c.maxBlockFrames) return "blockSizeChanged";
  if (busesDiffer(p, c)) return "busLayoutChanged";
  if (p.latencySamples != c.latencySamples) return "latencyChanged";
  if (tailDiffers(p, c)) return "tailChanged";
  if (p.processMode != c.processMode) return "processModeChanged";
  if (bypassDiffers(p, c)) return "bypassChanged";
  if (p.lastBlockFrames != c.lastBlockFrames) return "blockSizeChanged";
  if (p.sampleSize != c.sampleSize) return "configured";
  if (!sameNumber(p.internalSampleRate, c.internalSampleRate)) return "sampleRateChanged";
  return nullptr;
}

bool writeDiagnosticHostChangedJson(std::string& out, const HostFacts& previous, const HostFacts& current,
                                    int32_t sequence, double timeMs) {
  std::string delta;
  // The delta decides, not the kind: a last block size that only becomes unknown has a kind but an
  // empty delta, and so produces no message.
  if (!writeDiagnosticHostDeltaJson(delta, previous, current)) return false;
  out += "{\"type\":\"lirex.hostChanged\",\"host\":";
  out += delta;
  if (const char* kind = diagnosticHostChangeKind(previous, current)) {
    out += ",\"event\":{\"seq\":";
    jsonAppendNumber(out, sequence);
    out += ",\"timeMs\":";
    jsonAppendNumber(out, timeMs);
    out += ",\"kind\":";
    jsonAppendQuoted(out, kind);
    out += '}';
  }
  out += '}';
  return true;
}

}  // namespace lirex
