// State: the processor's component state handed over by the host, and the
// controller's own document (CC map, pad overrides and the editor zoom).
#include "controller/lirex_controller.h"

#include "state/controller_state_zoom.h"
#include "state/state_reader.h"
#include "state/state_stream.h"
#include "state/state_writer.h"

#include <cstdio>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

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
  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i)
    if (chunk.params[i]) restoreParameter(i, *chunk.params[i]);
  double normalized[LIREX_PARAM_COUNT];
  currentNormalizedValues(normalized);
  presets.recognizeFactoryPreset(normalized);
  const bool fromProcessor = source == RestoreSource::Processor;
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

tresult PLUGIN_API LirexController::getState(IBStream* stream) {
  if (!stream) return kResultFalse;
  const std::optional<double> zoom =
      editorZoom == kEditorZoomDefault ? std::nullopt : std::optional<double>(editorZoom);
  const std::string document = writeControllerStateJson(ccMapSet ? &ccMap : nullptr, &bankControl.padOverrides(), zoom);
  return writeStateStream(*stream, document);
}

tresult PLUGIN_API LirexController::setState(IBStream* stream) {
  if (!stream) return kResultFalse;
  const std::optional<std::string> document = readStateStream(*stream);
  if (!document) return kResultFalse;
  if (document->empty()) return kResultOk;
  StateChunk chunk;
  std::optional<double> zoom;
  if (!parseStateJson(document->data(), document->size(), chunk) ||
      !readControllerStateZoom(document->data(), document->size(), zoom))
    return kResultFalse;
  // A zoom the editor does not offer refuses the whole document: nothing of
  // it is applied.
  if (zoom && !isEditorZoom(*zoom)) {
    std::fprintf(stderr, "lirex-plugin-shell: controller state refused: editor zoom outside %g..%g\n",
                 kEditorZoomSmallest, kEditorZoomLargest);
    return kResultFalse;
  }
  editorZoom = zoom.value_or(kEditorZoomDefault);
  if (chunk.ccMap) adoptCcMap(*chunk.ccMap, true);
  bankControl.adoptRestoredPadOverrides(chunk.padOverrides.value_or(SamplerPadOverrides()));
  bankControl.sendBankState("restore");
  return kResultOk;
}

}  // namespace lirex
