// The component state the host keeps in its projects: the JSON state document
// of the parameter targets, the variation, the CC map and the pad overrides.
// A restored document is passed on to the edit controller. Main thread; the
// targets reach the audio thread through the engine's republishing at its
// next quantum.
#include "processor/processor.h"

#include "ids/message_ids.h"
#include "processor/message_payload.h"
#include "state/state_reader.h"
#include "state/state_stream.h"
#include "state/state_writer.h"

using namespace Steinberg;

namespace lirex {

tresult PLUGIN_API LirexProcessor::getState(IBStream* state) {
  if (!state) return kResultFalse;
  if (engine.realtimeDiagnosticsPending()) reportRuntimeDiagnostics(false);

  StateChunk document;
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) document.params[i] = engine.paramValue(i);
  document.variation = engine.variation();
  document.ccMap = ccMap;
  writeSoundPackState(document);
  return writeStateStream(*state, writeStateJson(document));
}

tresult PLUGIN_API LirexProcessor::setState(IBStream* state) {
  if (!state) return kResultFalse;
  const std::optional<std::string> bytes = readStateStream(*state);
  StateChunk chunk;
  if (!bytes || !parseStateJson(bytes->data(), bytes->size(), chunk)) return kResultFalse;

  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i)
    if (chunk.params[i]) engine.setParamValue(i, *chunk.params[i]);
  if (chunk.variation && *chunk.variation >= 0) engine.setVariation(*chunk.variation);
  if (chunk.ccMap) ccMap = chunk.ccMap;
  restoreSoundPackState(chunk);
  // Some hosts never hand the restored state to the controller; it learns it
  // from here (hosts that do hand it over restore the same values twice).
  sendJsonMessage(*this, message_id::kComponentState, *bytes);
  return kResultOk;
}

}  // namespace lirex
