/*
 * Finds the first instrument among a bundle's audio module classes and hands it over loaded, with
 * its main buses switched on. The bundle is loaded once with default options to read its factory,
 * and a second time only when the instrument is not the class those options select. The class
 * list, in factory order, links the two steps: a position in it is the componentIndex of the
 * second load. The result is filled in after the last check, so a failure leaves the caller's
 * struct as it was.
 */
#include "tools/render/instrument_loader.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <cstring>
#include <sys/stat.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pendula::render {

namespace {

constexpr const char* kInstrumentSubCategory = "Instrument";

struct AudioClass {
  std::string name;
  std::string subCategories;
};

// Positions count audio module classes only. With a controller class at factory index 0 and an
// audio class at index 1, the audio class gets position 0. The names are copied into strings, so
// the list outlives the factory it came from.
std::vector<AudioClass> audioClasses(IPluginFactory* factory) {
  std::vector<AudioClass> classes;
  IPluginFactory2* factory2 = nullptr;
  factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2));
  for (int32 i = 0; i < factory->countClasses(); ++i) {
    PClassInfo2 info{};
    if (factory2 && factory2->getClassInfo2(i, &info) == kResultOk) {
      if (std::strcmp(info.category, kVstAudioEffectClass) == 0) classes.push_back({info.name, info.subCategories});
      // The extended record settles this class, listed or not; going on to the basic record would
      // list an audio class twice.
      continue;
    }
    // A factory of the first generation tells no sub-categories.
    PClassInfo basic{};
    if (factory->getClassInfo(i, &basic) == kResultOk && std::strcmp(basic.category, kVstAudioEffectClass) == 0)
      classes.push_back({basic.name, ""});
  }
  if (factory2) factory2->release();
  return classes;
}

// A substring test, as sub-categories are joined in one string: "Instrument|Synth" matches and
// "Fx|Delay" does not. Classes known only from the basic record have an empty string and never
// match.
bool isInstrument(const AudioClass& audioClass) {
  return audioClass.subCategories.find(kInstrumentSubCategory) != std::string::npos;
}

// Completes the error message, for example: its audio module classes are "A" (Fx), "B" (no
// category).
std::string describeClasses(const std::vector<AudioClass>& classes) {
  if (classes.empty()) return "it has no audio module class";
  std::string text = "its audio module classes are";
  for (size_t i = 0; i < classes.size(); ++i)
    text += (i ? ", \"" : " \"") + classes[i].name + "\" (" +
            (classes[i].subCategories.empty() ? "no category" : classes[i].subCategories) + ")";
  return text;
}

std::string factoryVendor(IPluginFactory* factory) {
  PFactoryInfo info{};
  return factory->getFactoryInfo(&info) == kResultOk ? info.vendor : "";
}

}  // namespace

bool loadInstrument(const std::string& bundlePath, LoadedInstrument& out, std::string& error) {
  struct stat info {};
  // Tests only that the path exists, which sets a mistyped path apart from a bundle that fails to
  // load.
  if (::stat(bundlePath.c_str(), &info) != 0) {
    error = "no VST 3 bundle at " + bundlePath;
    return false;
  }
  std::string reason;
  harness::HostOptions options;
  auto plugin = harness::HostedPlugin::load(bundlePath, reason, options);
  if (!plugin) {
    error = "cannot load " + bundlePath + ": " + reason;
    return false;
  }

  const std::vector<AudioClass> classes = audioClasses(plugin->factory());
  int instrumentIndex = -1;
  for (size_t i = 0; i < classes.size() && instrumentIndex < 0; ++i)
    if (isInstrument(classes[i])) instrumentIndex = static_cast<int>(i);
  if (instrumentIndex < 0) {
    error = bundlePath + " holds no instrument: " + describeClasses(classes);
    return false;
  }
  if (instrumentIndex != options.componentIndex) {
    options.componentIndex = instrumentIndex;
    // The new plug-in is loaded before the assignment destroys the old one, so both exist for a
    // moment.
    plugin = harness::HostedPlugin::load(bundlePath, reason, options);
    if (!plugin) {
      error = "cannot load " + bundlePath + ": " + reason;
      return false;
    }
  }

  IComponent* component = plugin->component();
  BusInfo output{};
  if (component->getBusCount(kAudio, kOutput) < 1 || component->getBusInfo(kAudio, kOutput, 0, output) != kResultOk ||
      output.channelCount < 1) {
    error = "the instrument \"" + plugin->className() + "\" in " + bundlePath + " has no audio output";
    return false;
  }
  if (component->getBusCount(kEvent, kInput) < 1) {
    error = "the instrument \"" + plugin->className() + "\" in " + bundlePath + " has no event input for notes";
    return false;
  }
  // Hosts switch on the main buses they use; most plug-ins have them on by
  // default already.
  component->activateBus(kAudio, kOutput, 0, true);
  component->activateBus(kEvent, kInput, 0, true);

  // The vendor has to be read before the move below, which leaves the local pointer empty.
  out.className = plugin->className();
  out.vendor = factoryVendor(plugin->factory());
  out.outputChannels = output.channelCount;
  out.plugin = std::move(plugin);
  return true;
}

}  // namespace pendula::render
