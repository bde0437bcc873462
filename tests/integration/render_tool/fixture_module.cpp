// Small VST 3 modules for the render tool's tests, built from this one file:
//
// - EffectOnly.vst3 holds only an audio effect (sub-category "Fx", stereo
//   in and out, no event input): a bundle with no instrument in it.
// - ClickInstrument.vst3 holds that effect first and then an instrument
//   without an edit controller that reports 100 samples of latency and
//   answers each note-on with a click exactly that late (1 on the left, 0.5
//   on the right), so a host that makes up for the latency puts the click
//   on the note's own frame. A note-on of pitch 0 makes its process call
//   fail.
#include "sdk/audio_effect.h"
#include "sdk/plugin_factory.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

class FixtureEffect : public AudioEffect {
 public:
  static FUnknown* create(void*) { return static_cast<IAudioProcessor*>(new FixtureEffect()); }

  tresult PLUGIN_API initialize(FUnknown* context) SMTG_OVERRIDE {
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk) return result;
    addAudioInput(STR16("Stereo In"), SpeakerArr::kStereo);
    addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo);
    return kResultOk;
  }
};

class ClickInstrument : public AudioEffect {
 public:
  static constexpr uint32 kLatency = 100;
  static constexpr int16 kFailingPitch = 0;
  static constexpr size_t kMaxPendingClicks = 1024;

  static FUnknown* create(void*) { return static_cast<IAudioProcessor*>(new ClickInstrument()); }

  tresult PLUGIN_API initialize(FUnknown* context) SMTG_OVERRIDE {
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk) return result;
    addEventInput(STR16("Event In"), 16);
    addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo);
    return kResultOk;
  }
  uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE { return kLatency; }
  tresult PLUGIN_API setActive(TBool state) SMTG_OVERRIDE {
    position = 0;
    clicks.clear();
    clicks.reserve(kMaxPendingClicks);
    return AudioEffect::setActive(state);
  }

  tresult PLUGIN_API process(ProcessData& data) SMTG_OVERRIDE {
    if (data.inputEvents) {
      Event event{};
      for (int32 i = 0; i < data.inputEvents->getEventCount(); ++i) {
        if (data.inputEvents->getEvent(i, event) != kResultOk || event.type != Event::kNoteOnEvent) continue;
        if (event.noteOn.pitch == kFailingPitch) return kResultFalse;
        if (clicks.size() < kMaxPendingClicks) clicks.push_back(position + event.sampleOffset + kLatency);
      }
    }
    if (data.numSamples <= 0 || data.numOutputs < 1) return kResultOk;
    float* const* out = data.outputs[0].channelBuffers32;
    std::fill(out[0], out[0] + data.numSamples, 0.0f);
    std::fill(out[1], out[1] + data.numSamples, 0.0f);
    for (int64 click : clicks) {
      if (click < position || click >= position + data.numSamples) continue;
      out[0][click - position] = 1.0f;
      out[1][click - position] = 0.5f;
    }
    position += data.numSamples;
    clicks.erase(std::remove_if(clicks.begin(), clicks.end(), [this](int64 click) { return click < position; }),
                 clicks.end());
    return kResultOk;
  }

 private:
  int64 position = 0;
  std::vector<int64> clicks;
};

const PFactoryInfo kFactoryInfo("Pendula Test Fixtures", "", "", PFactoryInfo::kUnicode);

}  // namespace

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory() {
  if (!gPluginFactory) {
    static const PClassInfo2 effect(FUID(0x5A1E0001, 0x5A1E0002, 0x5A1E0003, 0x5A1E0004).toTUID(),
                                    PClassInfo::kManyInstances, kVstAudioEffectClass, "Fixture Effect", 0, "Fx", "",
                                    "1.0.0", kVstVersionString);
    auto* factory = new CPluginFactory(kFactoryInfo);
    factory->registerClass(&effect, FixtureEffect::create);
#if PENDULA_FIXTURE_WITH_INSTRUMENT
    static const PClassInfo2 instrument(FUID(0x5A1E0011, 0x5A1E0012, 0x5A1E0013, 0x5A1E0014).toTUID(),
                                        PClassInfo::kManyInstances, kVstAudioEffectClass, "Click Instrument", 0,
                                        "Instrument|Synth", "", "1.0.0", kVstVersionString);
    factory->registerClass(&instrument, ClickInstrument::create);
#endif
    gPluginFactory = factory;
  } else {
    gPluginFactory->addRef();
  }
  return gPluginFactory;
}
