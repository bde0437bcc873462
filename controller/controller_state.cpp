// State: the processor's component state handed over by the host, and the
// controller's own document (CC map and pad overrides).
#include "controller/lirex_controller.h"

#include "state/state_reader.h"
#include "state/state_writer.h"

#include "pluginterfaces/base/ibstream.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

namespace {

constexpr int32 kStreamPiece = 4096;

// The stream from its position on: pieces of 4096 bytes until a read fails,
// reads nothing or reads less than a whole piece.
std::string readStream(IBStream& stream) {
  std::string bytes;
  char piece[kStreamPiece];
  for (;;) {
    int32 got = 0;
    if (stream.read(piece, kStreamPiece, &got) != kResultOk || got <= 0) break;
    bytes.append(piece, static_cast<size_t>(got > kStreamPiece ? kStreamPiece : got));
    if (got < kStreamPiece) break;
  }
  return bytes;
}

}  // namespace

tresult PLUGIN_API LirexController::setComponentState(IBStream* stream) {
  if (!stream) return kResultFalse;
  const std::string document = readStream(*stream);
  StateChunk chunk;
  if (!parseStateJson(document.data(), document.size(), chunk)) return kResultFalse;

  presetState.lastStateBytes = static_cast<int64>(document.size());
  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i)
    if (chunk.paramPresent[i]) restoreParameter(i, chunk.paramValues[i]);
  if (chunk.ccMapPresent) adoptCcMap(chunk.ccMap, true);
  bankControl.adoptRestoredPadOverrides(chunk.padOverrides);
  bankControl.sendBankState("restore");

  recordLifecycle(DiagnosticLifecycleKind::StateRestored, -1)
      .addNumber("stateBytes", static_cast<double>(document.size()))
      .addString("source", "component");
  publishLastLifecycle();
  return kResultOk;
}

tresult PLUGIN_API LirexController::getState(IBStream* stream) {
  if (!stream) return kResultFalse;
  const std::string document = writeControllerStateJson(ccMapSet ? &ccMap : nullptr, &bankControl.padOverrides());
  int32 written = 0;
  return stream->write(const_cast<char*>(document.data()), static_cast<int32>(document.size()), &written);
}

tresult PLUGIN_API LirexController::setState(IBStream* stream) {
  if (!stream) return kResultFalse;
  const std::string document = readStream(*stream);
  if (document.empty()) return kResultOk;
  StateChunk chunk;
  if (!parseStateJson(document.data(), document.size(), chunk)) return kResultFalse;
  if (chunk.ccMapPresent) adoptCcMap(chunk.ccMap, true);
  bankControl.adoptRestoredPadOverrides(chunk.padOverrides);
  bankControl.sendBankState("restore");
  return kResultOk;
}

}  // namespace lirex
