// A VST 3 module whose only class is an audio effect (sub-category "Fx",
// stereo in and out, no event input): a bundle with no instrument in it, for
// the render tool to refuse.
#include "sdk/audio_effect.h"
#include "sdk/plugin_factory.h"

#include "pluginterfaces/vst/vstspeaker.h"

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

const PFactoryInfo kFactoryInfo("Pendula Test Fixtures", "", "", PFactoryInfo::kUnicode);

}  // namespace

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory() {
  if (!gPluginFactory) {
    static const PClassInfo2 info(FUID(0x5A1E0001, 0x5A1E0002, 0x5A1E0003, 0x5A1E0004).toTUID(),
                                  PClassInfo::kManyInstances, kVstAudioEffectClass, "Fixture Effect", 0, "Fx", "",
                                  "1.0.0", kVstVersionString);
    auto* factory = new CPluginFactory(kFactoryInfo);
    factory->registerClass(&info, FixtureEffect::create);
    gPluginFactory = factory;
  } else {
    gPluginFactory->addRef();
  }
  return gPluginFactory;
}
