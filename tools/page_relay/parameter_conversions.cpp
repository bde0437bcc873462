/*
 * Asks the controller to convert a table of normalized values and three plain ones for each
 * parameter it describes, and writes the answers as a JSON array. The entry point walks the
 * parameters by index, and the helpers append to the one string it owns, so the order of calls is
 * the order of the JSON.
 */
#include "tools/page_relay/parameter_conversions.h"

#include "tools/harness/vst_text.h"

#include "json/json_writer.h"

#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pendula::relay {

namespace {

// 48 steps meet the half steps of every stepped range of the catalogue
// (4 octaves, 24 semitones, 3, 2, 11 and 1 option steps) and the eighths.
constexpr int kGridSteps = 48;
constexpr double kOffGrid[] = {0.0001, 0.123456789, 0.3333333333333333, 0.49999999999999994, 0.987654321,
                               0.9999999};

// Gives 49 grid points, 6 values off the grid and the default, then the same 56 rounded to float:
// 112 samples, duplicates kept. 0.49999999999999994, for one, becomes exactly 0.5 as a float.
std::vector<double> normalizedSamples(double defaultNormalized) {
  std::vector<double> samples;
  for (int k = 0; k <= kGridSteps; ++k) samples.push_back(static_cast<double>(k) / kGridSteps);
  samples.insert(samples.end(), std::begin(kOffGrid), std::end(kOffGrid));
  samples.push_back(defaultNormalized);
  // Taken before the loop because each pass lengthens the vector; a bound read from size() would
  // keep moving ahead of i.
  const size_t exact = samples.size();
  for (size_t i = 0; i < exact; ++i) samples.push_back(static_cast<float>(samples[i]));
  return samples;
}

// Starts with a comma, so it can only follow an earlier member of the object.
void appendNumberMember(std::string& out, const char* name, double value) {
  out += ",\"";
  out += name;
  out += "\":";
  lirex::jsonAppendNumber(out, value);
}

void appendSample(std::string& out, IEditController& controller, ParamID id, double normalized) {
  const ParamValue plain = controller.normalizedParamToPlain(id, normalized);
  String128 text{};
  controller.getParamStringByValue(id, normalized, text);
  ParamValue typed = -1;
  const bool read = controller.getParamValueByString(id, text, typed) == kResultOk;
  out += "{\"normalized\":";
  lirex::jsonAppendNumber(out, normalized);
  appendNumberMember(out, "plain", plain);
  out += ",\"text\":";
  lirex::jsonAppendQuoted(out, harness::utf8FromVst(text));
  appendNumberMember(out, "renormalized", controller.plainParamToNormalized(id, plain));
  out += ",\"typedPlain\":";
  // The text is read back as a normalized value, so it is converted once more to compare with
  // plain; a refused text has no value to convert.
  if (read) lirex::jsonAppendNumber(out, controller.normalizedParamToPlain(id, typed));
  else out += "null";
  out += '}';
}

void appendPlainSample(std::string& out, IEditController& controller, ParamID id, double plain) {
  out += "{\"plain\":";
  lirex::jsonAppendNumber(out, plain);
  appendNumberMember(out, "normalized", controller.plainParamToNormalized(id, plain));
  out += '}';
}

}  // namespace

std::string parameterConversionsJson(IEditController& controller) {
  std::string out = "[";
  for (int32 i = 0; i < controller.getParameterCount(); ++i) {
    ParameterInfo info{};
    if (controller.getParameterInfo(i, info) != kResultOk) continue;
    // Looks at the output rather than at i, since a skipped first parameter would otherwise leave
    // a leading comma.
    if (out.size() > 1) out += ',';
    out += "{\"id\":";
    lirex::jsonAppendNumber(out, info.id);
    out += ",\"samples\":[";
    bool first = true;
    for (const double normalized : normalizedSamples(info.defaultNormalizedValue)) {
      if (!first) out += ',';
      first = false;
      appendSample(out, controller, info.id, normalized);
    }
    // Beyond either end of the range, and in it.
    const ParamValue low = controller.normalizedParamToPlain(info.id, 0);
    const ParamValue high = controller.normalizedParamToPlain(info.id, 1);
    // With a range of -24 to 24 the quarter is 12, and the plain samples are -36, -12 and 36.
    const ParamValue quarter = (high - low) / 4;
    out += "],\"plainSamples\":[";
    appendPlainSample(out, controller, info.id, low - quarter);
    out += ',';
    appendPlainSample(out, controller, info.id, low + quarter);
    out += ',';
    appendPlainSample(out, controller, info.id, high + quarter);
    out += "]}";
  }
  return out + "]";
}

}  // namespace pendula::relay
