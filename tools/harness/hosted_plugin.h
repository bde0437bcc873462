// HostedPlugin: plays VST 3 host for one plug-in instance, the way a Linux
// host does it: loads the bundle from disk, creates the audio component and
// its edit controller through the factory, initializes both with a host
// application, connects them through their connection points, hands the
// controller a component handler and the component's state, and drives
// setup, activation and processing.
//
// Integration tests and the offline renderer use it; everything the
// plug-in is asked happens through its public VST 3 interfaces.
#pragma once

#include "sdk/hosting/host_objects.h"
#include "sdk/hosting/module_loader.h"
#include "sdk/hosting/process_data.h"
#include "tools/harness/component_handler.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <memory>
#include <string>
#include <vector>

namespace pendula::harness {

struct HostOptions {
  std::u16string hostName = u"Pendula Host Harness";
  // Index of the audio-module class to instantiate among the factory's
  // classes of category "Audio Module Class".
  int componentIndex = 0;
  // Create and connect the edit controller too.
  bool withController = true;
};

class HostedPlugin {
 public:
  // Loads the bundle and instantiates its first audio component (and its
  // controller). Returns null and sets error on any failure.
  static std::unique_ptr<HostedPlugin> load(const std::string& bundlePath, std::string& error,
                                            const HostOptions& options = {});
  ~HostedPlugin();
  HostedPlugin(const HostedPlugin&) = delete;
  HostedPlugin& operator=(const HostedPlugin&) = delete;

  Steinberg::IPluginFactory* factory() const { return module->factory(); }
  hosting::LoadedModule& loadedModule() const { return *module; }
  Steinberg::Vst::IComponent* component() const { return component_; }
  Steinberg::Vst::IAudioProcessor* processor() const { return processor_; }
  Steinberg::Vst::IEditController* controller() const { return controller_; }
  RecordingComponentHandler& componentHandler() const { return *handler; }
  hosting::HostApplication& hostApplication() const { return *host; }
  // The name of the class that was instantiated.
  const std::string& className() const { return className_; }

  // setupProcessing with 32-bit samples unless told otherwise.
  Steinberg::tresult setupProcessing(double sampleRate, Steinberg::int32 maxBlockFrames,
                                     Steinberg::int32 sampleSize = Steinberg::Vst::kSample32,
                                     Steinberg::int32 processMode = Steinberg::Vst::kRealtime);
  // setActive on the component, then setProcessing, as hosts do.
  Steinberg::tresult activate();
  Steinberg::tresult deactivate();
  // setupProcessing followed by activate.
  bool start(double sampleRate, Steinberg::int32 maxBlockFrames);

  // Processes one block into buffers (sized for at least frames).
  Steinberg::tresult process(hosting::ProcessBuffers& buffers, Steinberg::int32 frames,
                             Steinberg::Vst::IParameterChanges* changes = nullptr,
                             Steinberg::Vst::IEventList* events = nullptr);

  // The component's state as bytes (getState into a memory stream).
  bool componentState(std::vector<char>& bytes) const;
  Steinberg::tresult setComponentState(const std::vector<char>& bytes);
  // Hands the component state to the controller, as hosts do after loading.
  Steinberg::tresult syncControllerFromComponent();

  // One tick of the controller's cadence through the module's diagnostic
  // export, as the host's run loop would give it; false when the module or
  // the controller refuses.
  bool tickControllerCadence() const;

  // Sends a message from the host to the component or the controller.
  Steinberg::tresult notifyComponent(const char* messageId, const void* json = nullptr, Steinberg::uint32 size = 0);

 private:
  HostedPlugin() = default;
  void shutDown();

  std::unique_ptr<hosting::LoadedModule> module;
  hosting::HostApplication* host = nullptr;
  RecordingComponentHandler* handler = nullptr;
  Steinberg::Vst::IComponent* component_ = nullptr;
  Steinberg::Vst::IAudioProcessor* processor_ = nullptr;
  Steinberg::Vst::IEditController* controller_ = nullptr;
  Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
  Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;
  bool active = false;
  bool processing = false;
  std::string className_;
};

}  // namespace pendula::harness
