#include "processor/processor.h"

#include "ids/class_ids.h"
#include "processor/host_event_queueing.h"
#include "processor/silence_flags.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

const FUID kControllerUid(kControllerUidWords[0], kControllerUidWords[1], kControllerUidWords[2],
                          kControllerUidWords[3]);

LirexProcessor::LirexProcessor() { setControllerClass(kControllerUid); }

LirexProcessor::LirexProcessor(const PendulaKernelApi& kernel) : engine(kernel) { setControllerClass(kControllerUid); }

LirexProcessor::~LirexProcessor() = default;

tresult PLUGIN_API LirexProcessor::initialize(FUnknown* context) {
  const tresult result = AudioEffect::initialize(context);
  if (result != kResultOk) return result;

  addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo);
  // One event input carries all 16 MIDI channels in its events.
  for (uint32 i = 0; i < engine.eventInputCount(); ++i) addEventInput(STR16("Event In"), 1);
  for (uint32 i = 0; i < engine.eventOutputCount(); ++i) addEventOutput(STR16("Event Out"), 1);
  return kResultOk;
}

tresult PLUGIN_API LirexProcessor::setupProcessing(ProcessSetup& setup) {
  const tresult result = AudioEffect::setupProcessing(setup);
  if (result != kResultOk) return result;
  if (!engine.setup(setup.sampleRate, setup.maxSamplesPerBlock)) {
    reportRuntimeDiagnostics(true);
    return kResultFalse;
  }
  reportHostFacts();
  return kResultOk;
}

tresult PLUGIN_API LirexProcessor::setActive(TBool state) {
  if (state && !engine.setup(processSetup.sampleRate, processSetup.maxSamplesPerBlock)) {
    reportRuntimeDiagnostics(true);
    return kResultFalse;
  }
  // Deactivation keeps the kernel instance: the next activation replaces it.
  const tresult result = AudioEffect::setActive(state);
  if (result != kResultOk) return result;
  reportHostFacts();
  return kResultOk;
}

tresult PLUGIN_API LirexProcessor::setProcessing(TBool /*state*/) { return kResultOk; }

tresult PLUGIN_API LirexProcessor::canProcessSampleSize(int32 symbolicSampleSize) {
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API LirexProcessor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                      SpeakerArrangement* outputs, int32 numOuts) {
  // The instrument has no audio input and exactly one stereo output.
  if (numIns != 0 || numOuts != 1 || !outputs || outputs[0] != SpeakerArr::kStereo) return kResultFalse;
  const tresult result = AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
  if (result != kResultOk) return result;
  reportHostFacts();
  return kResultOk;
}

uint32 PLUGIN_API LirexProcessor::getLatencySamples() { return engine.latencySamples(); }

tresult PLUGIN_API LirexProcessor::process(ProcessData& data) {
  if (data.symbolicSampleSize != kSample32) return kResultFalse;

  // Notes first: when a block brings more events than the engine's queue
  // holds, automation points are dropped rather than notes, whose loss
  // would leave a note hanging. The order costs nothing else: the kernel
  // applies the parameter changes of a frame before its notes whenever
  // they reach it in one call.
  queueNoteEvents(engine, data.inputEvents);
  queueParameterChanges(engine, data.inputParameterChanges);

  if (data.numSamples <= 0) {
    // A parameter-only call: the engine records the values as its targets
    // and drops the call's events (events waiting from earlier blocks stay);
    // the changes are queued once more so they also reach the kernel at the
    // start of the next real block.
    engine.processBlock(nullptr, 0, nullptr, 0, 0);
    queueParameterChanges(engine, data.inputParameterChanges);
    return kResultOk;
  }

  if (data.numOutputs < 1 || !data.outputs) return kResultFalse;
  const float* const* inputs = nullptr;
  int32 inputChannels = 0;
  if (data.numInputs >= 1 && data.inputs) {
    inputs = data.inputs[0].channelBuffers32;
    inputChannels = data.inputs[0].numChannels;
  }
  AudioBusBuffers& output = data.outputs[0];
  if (!output.channelBuffers32 || output.numChannels < 1) return kResultFalse;

  engine.processBlock(inputs, inputChannels, output.channelBuffers32, output.numChannels, data.numSamples);
  output.silenceFlags = silenceFlagsFor(output, data.numSamples);
  return engine.blockFailed() ? kResultFalse : kResultOk;
}

}  // namespace lirex
