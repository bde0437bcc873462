/*
 * Compares two transport facts and appends one as a nested JSON message to the caller's string.
 * Inside frame, state holds the values and capabilities holds the has flags, so a reader can tell
 * a tempo the source supplied from the default 120. Loop points and the sample rate turn into null
 * when they are absent or unusable; the other numbers are written whatever their flags say.
 */
#include "diagnostics/transport_json.h"

#include "json/json_writer.h"

#include <cmath>

namespace lirex {

namespace {

enum TransportSource : uint8_t { kSourceHost = 1, kSourceInternal = 2 };

const char* sourceName(uint8_t source) {
  switch (source) {
    case kSourceHost:
      return "host";
    case kSourceInternal:
      return "internal";
    // Any other byte value ends up here, including the default 0.
    default:
      return "none";
  }
}

void appendBool(std::string& out, bool value) { out += value ? "true" : "false"; }

void appendLoopPosition(std::string& out, bool hasLoop, double value) {
  // JSON has no form for infinity or NaN. Without a loop, a stored 8.0 gives null; with one, 0.0
  // is still written as a number.
  if (hasLoop && std::isfinite(value))
    jsonAppendNumber(out, value);
  else
    out += "null";
}

}  // namespace

bool differsFrom(const TransportFact& fact, const TransportFact& other) {
  // Doubles are compared exactly, so the smallest tempo change counts, and a NaN differs even from
  // itself. Going field by field also keeps the reserved bytes out of the result.
  return fact.source != other.source || fact.playing != other.playing || fact.recording != other.recording ||
         fact.looping != other.looping || fact.hasTempo != other.hasTempo ||
         fact.hasTimeSignature != other.hasTimeSignature || fact.hasPosition != other.hasPosition ||
         fact.hasLoop != other.hasLoop || fact.canSetTempo != other.canSetTempo || fact.tempo != other.tempo ||
         fact.numerator != other.numerator || fact.denominator != other.denominator ||
         fact.loopStartPpq != other.loopStartPpq || fact.loopEndPpq != other.loopEndPpq ||
         fact.sampleRate != other.sampleRate;
}

void writeDiagnosticTransportJson(std::string& out, const TransportFact& fact) {
  out += "{\"type\":\"lirex.transport\",\"frame\":{\"atFrame\":";
  // A double holds whole numbers exactly up to 2^53.
  jsonAppendNumber(out, static_cast<double>(fact.atFrame));
  out += ",\"source\":";
  jsonAppendQuoted(out, sourceName(fact.source));
  out += ",\"state\":{\"playing\":";
  appendBool(out, fact.playing);
  out += ",\"recording\":";
  appendBool(out, fact.recording);
  out += ",\"looping\":";
  appendBool(out, fact.looping);
  out += ",\"tempo\":";
  jsonAppendNumber(out, fact.tempo);
  out += ",\"timeSignature\":{\"numerator\":";
  jsonAppendNumber(out, fact.numerator);
  out += ",\"denominator\":";
  jsonAppendNumber(out, fact.denominator);
  out += "},\"ppqPosition\":";
  jsonAppendNumber(out, fact.ppqPosition);
  out += ",\"barPositionPpq\":";
  jsonAppendNumber(out, fact.barPositionPpq);
  out += ",\"loopStartPpq\":";
  appendLoopPosition(out, fact.hasLoop, fact.loopStartPpq);
  out += ",\"loopEndPpq\":";
  appendLoopPosition(out, fact.hasLoop, fact.loopEndPpq);
  out += ",\"sampleRate\":";
  // The default rate of 0 means unknown and becomes null.
  if (fact.sampleRate > 0.0 && std::isfinite(fact.sampleRate))
    jsonAppendNumber(out, fact.sampleRate);
  else
    out += "null";
  out += ",\"projectTimeSamples\":";
  jsonAppendNumber(out, static_cast<double>(fact.projectTimeSamples));
  // The first brace closes state, so capabilities becomes its sibling inside frame.
  out += "},\"capabilities\":{\"tempo\":";
  appendBool(out, fact.hasTempo);
  out += ",\"timeSignature\":";
  appendBool(out, fact.hasTimeSignature);
  out += ",\"position\":";
  appendBool(out, fact.hasPosition);
  out += ",\"loop\":";
  appendBool(out, fact.hasLoop);
  out += ",\"canSetTempo\":";
  appendBool(out, fact.canSetTempo);
  out += "}}}";
}

}  // namespace lirex
