// The component state the host keeps in its projects: the JSON state document
// of the parameter targets, the variation, the CC map and the pad overrides.
// Main thread; the targets reach the audio thread through the engine's
// republishing at its next quantum.
#include "processor/processor.h"

#include "state/state_stream.h"
#include "state/state_reader.h"
#include "state/state_writer.h"

#include <array>

using namespace Steinberg;

namespace lirex {

tresult PLUGIN_API LirexProcessor::getState(IBStream* state) {
  if (!state) return kResultFalse;
  if (engine.realtimeDiagnosticsPending()) reportRuntimeDiagnostics(false);

  std::array<double, LIREX_PARAM_COUNT> targets{};
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) targets[i] = engine.paramValue(i);
  // This engine never holds a runtime bank, so no bank reference is written.
  const std::shared_ptr<const SamplerPadOverrides> pads = engine.samplerPadOverrides();
  const std::string document =
      writeStateJson(targets, engine.variation(), ccMapPresent ? &ccMap : nullptr, SamplerAssetDiagnostic::None,
                     SamplerZoneProgram::LegacySingleZone, nullptr, pads.get(), nullptr);
  return writeStateStream(*state, document);
}

tresult PLUGIN_API LirexProcessor::setState(IBStream* state) {
  if (!state) return kResultFalse;
  const std::optional<std::string> bytes = readStateStream(*state);
  StateChunk chunk;
  if (!bytes || !parseStateJson(bytes->data(), bytes->size(), chunk)) return kResultFalse;

  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i)
    if (chunk.paramPresent[i]) engine.setParamValue(i, chunk.paramValues[i]);
  if (chunk.variation >= 0) engine.setVariation(chunk.variation);
  if (chunk.ccMapPresent) {
    ccMap = chunk.ccMap;
    ccMapPresent = true;
  }
  restoreSoundPackState(chunk);
  return kResultOk;
}

}  // namespace lirex
