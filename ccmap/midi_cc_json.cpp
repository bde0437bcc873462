#include "ccmap/midi_cc_json.h"

#include "json/json_writer.h"

namespace lirex {

void writeMidiCcJson(std::string& out, const CcActivityRecord& record) {
  out += "{\"type\":\"lirex.midiCc\",\"cc\":";
  jsonAppendNumber(out, record.cc);
  out += ",\"channel\":";
  jsonAppendNumber(out, record.channel);
  out += ",\"value\":";
  jsonAppendNumber(out, record.value);
  out += '}';
}

}  // namespace lirex
