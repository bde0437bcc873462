/*
 * Provides the audio-processor base when the full SDK is not in use; otherwise the guard below
 * leaves this unit empty. A subclass first adds its buses, and the arrangement calls then work on
 * those same lists. The host's processing setup is stored for the subclass to read. Rendering is
 * left to the subclass, since process and setProcessing only report kNotImplemented here.
 */
#include "sdk/audio_effect.h"

#if !PENDULA_FULL_SDK

namespace Steinberg {
namespace Vst {

namespace {

template <typename BusType>
BusType* busAt(BusList& list, int32 index) {
  // The size is cast to signed so that a negative index is compared as such. FCast also gives null
  // when the bus is of another type.
  if (index < 0 || index >= static_cast<int32>(list.size())) return nullptr;
  return FCast<BusType>(list.at(static_cast<size_t>(index)).get());
}

}  // namespace

// These values hold until the first accepted setupProcessing call replaces them.
AudioEffect::AudioEffect() {
  processSetup.processMode = kRealtime;
  processSetup.symbolicSampleSize = kSample32;
  processSetup.maxSamplesPerBlock = 1024;
  processSetup.sampleRate = 44100.0;
}

AudioBus* AudioEffect::addAudioInput(const TChar* name, SpeakerArrangement arrangement, BusType type, int32 flags) {
  auto* bus = new AudioBus(name, type, flags, arrangement);
  // Passing false makes the IPtr take over the reference that new created; adding another would
  // keep the bus alive after its list is gone. The returned pointer is borrowed.
  audioInputs.push_back(IPtr<Vst::Bus>(bus, false));
  return bus;
}

AudioBus* AudioEffect::addAudioOutput(const TChar* name, SpeakerArrangement arrangement, BusType type, int32 flags) {
  auto* bus = new AudioBus(name, type, flags, arrangement);
  audioOutputs.push_back(IPtr<Vst::Bus>(bus, false));
  return bus;
}

EventBus* AudioEffect::addEventInput(const TChar* name, int32 channels, BusType type, int32 flags) {
  // The constructor takes flags before channels, the reverse of this helper's parameters. Both are
  // int32, so a swap would still compile.
  auto* bus = new EventBus(name, type, flags, channels);
  eventInputs.push_back(IPtr<Vst::Bus>(bus, false));
  return bus;
}

EventBus* AudioEffect::addEventOutput(const TChar* name, int32 channels, BusType type, int32 flags) {
  auto* bus = new EventBus(name, type, flags, channels);
  eventOutputs.push_back(IPtr<Vst::Bus>(bus, false));
  return bus;
}

AudioBus* AudioEffect::getAudioInput(int32 index) { return busAt<AudioBus>(audioInputs, index); }
AudioBus* AudioEffect::getAudioOutput(int32 index) { return busAt<AudioBus>(audioOutputs, index); }

tresult PLUGIN_API AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts) {
  if (numIns < 0 || numOuts < 0) return kInvalidArgument;
  // All checks come before the first change, so a refused call alters no bus. Fewer arrangements
  // than buses is accepted: with one output, numOuts 0 leaves it as it was and numOuts 2 is
  // refused.
  if (numIns > static_cast<int32>(audioInputs.size()) || numOuts > static_cast<int32>(audioOutputs.size()))
    return kResultFalse;
  if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs)) return kInvalidArgument;
  for (int32 i = 0; i < numIns; ++i) getAudioInput(i)->setArrangement(inputs[i]);
  for (int32 i = 0; i < numOuts; ++i) getAudioOutput(i)->setArrangement(outputs[i]);
  return kResultTrue;
}

tresult PLUGIN_API AudioEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arrangement) {
  // Any direction other than kInput is looked up among the outputs.
  AudioBus* bus = dir == kInput ? getAudioInput(index) : getAudioOutput(index);
  if (!bus) return kInvalidArgument;
  arrangement = bus->getArrangement();
  return kResultTrue;
}

tresult PLUGIN_API AudioEffect::canProcessSampleSize(int32 symbolicSampleSize) {
  // setupProcessing asks this virtual method too, so an override also changes which setups are
  // accepted.
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API AudioEffect::getLatencySamples() { return 0; }

tresult PLUGIN_API AudioEffect::setupProcessing(ProcessSetup& setup) {
  // Setup arrives only while inactive; the sample size must be one we can render.
  if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
  // A refused setup never gets here, so the previous one stays in force.
  processSetup = setup;
  return kResultOk;
}

tresult PLUGIN_API AudioEffect::setProcessing(TBool /*state*/) { return kNotImplemented; }

tresult PLUGIN_API AudioEffect::process(ProcessData& /*data*/) { return kNotImplemented; }

// A subclass whose sound rings on after its input ends has to override this.
uint32 PLUGIN_API AudioEffect::getTailSamples() { return kNoTail; }

uint32 PLUGIN_API AudioEffect::getProcessContextRequirements() { return 0; }

}  // namespace Vst
}  // namespace Steinberg

#endif
