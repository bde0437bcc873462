// MIDI mapping: the host asks which parameter a controller drives, answered
// from the user's CC map; adopting a new map tells the host to ask again.
#include "controller/lirex_controller.h"

#include "ccmap/cc_map_json.h"
#include "ids/message_ids.h"

#include <algorithm>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

namespace {
constexpr CtrlNumber kLastMidiController = 127;
}

// Only the binding's controller, channel, enabled flag and parameter count:
// the host drives the parameter with the raw controller value, so curves,
// ranges, value modes and takeover do not apply to host-mapped controllers.
tresult PLUGIN_API LirexController::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                                CtrlNumber midiControllerNumber, ParamID& id) {
  if (busIndex != 0 || midiControllerNumber < 0 || midiControllerNumber > kLastMidiController) return kResultFalse;
  const uint32_t count = std::min(ccMap.count, CcMap::kMaxBindings);
  for (uint32_t i = 0; i < count; ++i) {
    const CcBinding& binding = ccMap.bindings[i];
    if (!binding.enabled || binding.cc != midiControllerNumber) continue;
    if (binding.channel != 0 && binding.channel != channel + 1) continue;
    if (binding.param < 0 || binding.param >= static_cast<int32_t>(LIREX_PARAM_COUNT)) continue;
    id = static_cast<ParamID>(binding.param);
    return kResultTrue;
  }
  return kResultFalse;
}

void LirexController::adoptCcMap(const CcMap& map, bool notifyPage) { takeCcMap(map, notifyPage, true); }

void LirexController::takeCcMap(const CcMap& map, bool notifyPage, bool tellProcessor) {
  ccMap = map;
  ccMapSet = true;
  requestRestart(kMidiCCAssignmentChanged);
  if (tellProcessor) sendCcMapToProcessor();
  lifecycleFeed.record(DiagnosticLifecycleKind::CcMapChanged, -1).addNumber("bindings", ccMap.count);
  lifecycleFeed.publishLast();
  if (notifyPage && pageBridge.connected()) {
    std::string out;
    writeCcMapChangedJson(out, ccMap);
    pageBridge.send(out);
  }
}

void LirexController::sendCcMapToProcessor() {
  std::string document;
  writeCcMapJson(document, ccMap);
  sendToProcessor(message_id::kCcMap, &document);
}

}  // namespace lirex
