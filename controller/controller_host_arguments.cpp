// The host's queries, checked before the SDK's helpers see them: those
// helpers index their tables unchecked (an index one past the end throws
// std::out_of_range, which would unwind into the host), turn a value
// outside 0..1 into an index past the program list, and write into any
// buffer they are given.
#include "controller/lirex_controller.h"

#include <algorithm>
#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

namespace {

bool indexIn(int32 index, int32 count) { return index >= 0 && index < count; }

// A normalized value as the helpers may take it: within 0..1, and 0 for one
// that is not a number.
ParamValue clampedNormalized(ParamValue value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); }

}  // namespace

tresult PLUGIN_API LirexController::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
  if (!indexIn(paramIndex, getParameterCount())) return kInvalidArgument;
  return EditControllerEx1::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API LirexController::getParamStringByValue(ParamID id, ParamValue normalized, String128 string) {
  if (!string || !std::isfinite(normalized)) return kInvalidArgument;
  return EditControllerEx1::getParamStringByValue(id, clampedNormalized(normalized), string);
}

tresult PLUGIN_API LirexController::getParamValueByString(ParamID id, TChar* string, ParamValue& normalized) {
  if (!string) return kInvalidArgument;
  return EditControllerEx1::getParamValueByString(id, string, normalized);
}

// These two answer with a value, not a result: a value that is not a number
// is taken as 0, and what they give back is always finite.
ParamValue PLUGIN_API LirexController::normalizedParamToPlain(ParamID id, ParamValue normalized) {
  return EditControllerEx1::normalizedParamToPlain(id, clampedNormalized(normalized));
}

ParamValue PLUGIN_API LirexController::plainParamToNormalized(ParamID id, ParamValue plain) {
  if (std::isnan(plain)) return 0.0;
  return clampedNormalized(EditControllerEx1::plainParamToNormalized(id, plain));
}

tresult PLUGIN_API LirexController::getUnitInfo(int32 unitIndex, UnitInfo& info) {
  if (!indexIn(unitIndex, getUnitCount())) return kInvalidArgument;
  return EditControllerEx1::getUnitInfo(unitIndex, info);
}

tresult PLUGIN_API LirexController::getProgramName(ProgramListID listId, int32 programIndex, String128 name) {
  if (!name) return kInvalidArgument;
  return EditControllerEx1::getProgramName(listId, programIndex, name);
}

tresult PLUGIN_API LirexController::getProgramInfo(ProgramListID listId, int32 programIndex, Vst::CString attributeId,
                                                   String128 attributeValue) {
  if (!attributeId || !attributeValue) return kInvalidArgument;
  return EditControllerEx1::getProgramInfo(listId, programIndex, attributeId, attributeValue);
}

tresult PLUGIN_API LirexController::getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                                        String128 name) {
  if (!name) return kInvalidArgument;
  return EditControllerEx1::getProgramPitchName(listId, programIndex, midiPitch, name);
}

}  // namespace lirex
