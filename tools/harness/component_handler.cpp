/*
 * Appends each edit and restart request to one list in order of arrival and answers kResultOk, so
 * a test can read the sequence back.
 */
#include "tools/harness/component_handler.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pendula::harness {

RecordingComponentHandler::RecordingComponentHandler() { FUNKNOWN_CTOR }
RecordingComponentHandler::~RecordingComponentHandler() { FUNKNOWN_DTOR }
IMPLEMENT_FUNKNOWN_METHODS(RecordingComponentHandler, IComponentHandler, IComponentHandler::iid)

tresult PLUGIN_API RecordingComponentHandler::beginEdit(ParamID id) {
  recorded.push_back({Kind::BeginEdit, id, 0.0, 0});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::performEdit(ParamID id, ParamValue valueNormalized) {
  recorded.push_back({Kind::PerformEdit, id, valueNormalized, 0});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::endEdit(ParamID id) {
  recorded.push_back({Kind::EndEdit, id, 0.0, 0});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent(int32 flags) {
  // The depth is above zero while a HostCall is alive, so a restart made inside a host call is
  // counted as well as recorded.
  if (hostCallDepth > 0) ++reentrant;
  recorded.push_back({Kind::Restart, 0, 0.0, flags});
  return kResultOk;
}

}  // namespace pendula::harness
