/*
 * Builds a host-visible parameter from one catalogue descriptor. The constructor translates the
 * descriptor into the SDK's ParameterInfo for the base class and keeps a reference to it. The four
 * overrides then pass that reference to the catalogue functions, so the host's texts and numbers
 * follow the same rules as the rest of the plug-in.
 */
#include "params/lirex_parameter.h"

#include "params/param_text.h"

#include "pluginterfaces/base/ustring.h"

#include <algorithm>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

namespace {

// Longest typed text we read; hosts' entry fields are far shorter.
constexpr int32 kMaxEntryCharacters = 255;

ParameterInfo infoFor(const lirex_param_desc& desc) {
  ParameterInfo info{};
  info.id = desc.id;
  UString(info.title, str16BufferSize(String128)).fromAscii(desc.title);
  UString(info.shortTitle, str16BufferSize(String128)).fromAscii(desc.title);
  UString(info.units, str16BufferSize(String128)).fromAscii(desc.unit ? desc.unit : "");
  switch (desc.kind) {
    case LIREX_PARAM_LIST:
      // A list of four options has three steps. The lower bound of 1 keeps a list with a single
      // option discrete, since VST 3 reads a step count of 0 as continuous.
      info.stepCount = std::max(desc.option_count - 1, 1);
      break;
    case LIREX_PARAM_TOGGLE:
      info.stepCount = 1;
      break;
    default:
      // Quantised continuous parameters stay continuous for the host: the
      // step is applied when the value is converted, not by the host's knob.
      info.stepCount = 0;
      break;
  }
  info.defaultNormalizedValue = desc.default_normalized;
  info.unitId = kRootUnitId;
  info.flags = ParameterInfo::kCanAutomate;
  return info;
}

}  // namespace

LirexParameter::LirexParameter(const lirex_param_desc& desc) : Parameter(infoFor(desc)), desc(desc) {
  setNormalized(desc.default_normalized);
}

void LirexParameter::toString(ParamValue valueNormalized, String128 string) const {
  const std::string text = lirex_param_display_text(desc, valueNormalized);
  UString(string, str16BufferSize(String128)).fromAscii(text.c_str());
}

bool LirexParameter::fromString(const TChar* string, ParamValue& valueNormalized) const {
  if (!string) return false;
  char ascii[kMaxEntryCharacters + 1] = {};
  UString(const_cast<TChar*>(string), kMaxEntryCharacters + 1).toAscii(ascii, kMaxEntryCharacters + 1);
  return lirex_param_parse_text(desc, ascii, valueNormalized);
}

ParamValue LirexParameter::toPlain(ParamValue valueNormalized) const {
  return lirex_param_denormalize(desc, valueNormalized);
}

ParamValue LirexParameter::toNormalized(ParamValue plainValue) const {
  return lirex_param_normalize(desc, plainValue);
}

}  // namespace lirex
