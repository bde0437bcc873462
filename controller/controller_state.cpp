// State: the processor's component state handed over by the host, and the
// controller's own document (CC map, pad overrides and the editor zoom).
#include "controller/lirex_controller.h"

#include "ids/log_prefix.h"
#include "params/factory_presets.h"
#include "state/controller_state_extras.h"
#include "state/state_reader.h"
#include "state/state_stream.h"
#include "state/state_writer.h"

#include <cstdio>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

namespace {

// The document's factory program as an index; none when it is not one of
// the factory programs (or the document has none).
std::optional<uint32> factoryProgramOf(const std::optional<double>& member) {
  if (!member || !(*member >= 0) || *member > LIREX_FACTORY_PRESET_COUNT - 1) return std::nullopt;
  const auto index = static_cast<uint32>(*member);
  if (index != *member) return std::nullopt;
  return index;
}

}  // namespace

tresult PLUGIN_API LirexController::setComponentState(IBStream* stream) {
  if (!stream) return kResultFalse;
  const std::optional<std::string> document = readStateStream(*stream);
  if (!document || !restoreComponentState(*document, RestoreSource::Host)) return kResultFalse;
  return kResultOk;
}

// A host that calls both the processor's setState and setComponentState
// restores the same document twice: the second pass sets the same values,
// and the restart requests of both reach the host as one at the next tick.
bool LirexController::restoreComponentState(const std::string& document, RestoreSource source) {
  StateChunk chunk;
  if (!parseStateJson(document.data(), document.size(), chunk)) return false;

  presets.noteStateBytes(static_cast<int64>(document.size()));
  bool changed = false;
  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i)
    if (chunk.params[i]) changed |= restoreParameter(i, *chunk.params[i]);
  double normalized[LIREX_PARAM_COUNT];
  currentNormalizedValues(normalized);
  if (const std::optional<uint32> preset = presets.recognizeFactoryPreset(normalized)) holdRestoredProgram(*preset);
  const bool fromProcessor = source == RestoreSource::Processor;
  // A host's sync of a fresh processor's values restores nothing.
  if (changed) noteRestoredValues();
  // The host restored the processor alone and has not seen these values.
  if (fromProcessor) requestRestart(kParamValuesChanged);
  if (chunk.ccMap) takeCcMap(*chunk.ccMap, true, !fromProcessor);
  bankControl.adoptRestoredPadOverrides(chunk.padOverrides.value_or(SamplerPadOverrides()));
  bankControl.sendBankState("restore");

  lifecycleFeed.record(DiagnosticLifecycleKind::StateRestored, -1)
      .addNumber("stateBytes", static_cast<double>(document.size()))
      .addString("source", fromProcessor ? "processor" : "component");
  lifecycleFeed.publishLast();
  return true;
}

void LirexController::noteRestoredValues() {
  const double now = lifecycleFeed.nowMs();
  // The host's program change came just before the state, and the host
  // still holds that preset's edits for the processor: the restored values
  // follow them as edits, so the processor and the host end with the state.
  if (restoreBurst.restoreFollowsProgram(now))
    for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i) editParameter(i, getParamNormalized(i));
  restoreBurst.noteRestore(now);
}

void LirexController::restoreHeldProgram(uint32 index) {
  holdRestoredProgram(index);
  // The preset shows as current, modified when the restored values are not
  // its own.
  presets.noteFactoryPreset(LIREX_FACTORY_PRESETS[index]);
  restoreBurst.noteRestore(lifecycleFeed.nowMs());
  // The host reads the program-change parameter again.
  requestRestart(kParamValuesChanged);
}

tresult PLUGIN_API LirexController::getState(IBStream* stream) {
  if (!stream) return kResultFalse;
  ControllerStateExtras extras;
  if (heldProgram) extras.factoryProgram = *heldProgram;
  if (editorZoom != kEditorZoomDefault) extras.editorZoom = editorZoom;
  const std::string document =
      writeControllerStateJson(ccMapSet ? &ccMap : nullptr, &bankControl.padOverrides(), extras);
  return writeStateStream(*stream, document);
}

tresult PLUGIN_API LirexController::setState(IBStream* stream) {
  if (!stream) return kResultFalse;
  const std::optional<std::string> document = readStateStream(*stream);
  if (!document) return kResultFalse;
  if (document->empty()) return kResultOk;
  StateChunk chunk;
  ControllerStateExtras extras;
  if (!parseStateJson(document->data(), document->size(), chunk) ||
      !readControllerStateExtras(document->data(), document->size(), extras))
    return kResultFalse;
  // A zoom the editor does not offer, or a program that is not one of the
  // factory programs, refuses the whole document: nothing of it is applied.
  if (extras.editorZoom && !isEditorZoom(*extras.editorZoom)) {
    std::fprintf(stderr, "%scontroller state refused: editor zoom outside %g..%g\n", kLogPrefix,
                 kEditorZoomSmallest, kEditorZoomLargest);
    return kResultFalse;
  }
  const std::optional<uint32> program = factoryProgramOf(extras.factoryProgram);
  if (extras.factoryProgram && !program) {
    std::fprintf(stderr, "%scontroller state refused: factory program not 0..%d\n", kLogPrefix,
                 LIREX_FACTORY_PRESET_COUNT - 1);
    return kResultFalse;
  }
  editorZoom = extras.editorZoom.value_or(kEditorZoomDefault);
  if (program) restoreHeldProgram(*program);
  if (chunk.ccMap) adoptCcMap(*chunk.ccMap, true);
  bankControl.adoptRestoredPadOverrides(chunk.padOverrides.value_or(SamplerPadOverrides()));
  bankControl.sendBankState("restore");
  return kResultOk;
}

}  // namespace lirex
