/*
 * Runs one VST 3 plug-in instance from bundle to teardown. load fills a HostedPlugin step by step,
 * and on an early return the destructor's shutDown frees whatever was reached, which is why the
 * pointers start null and shutDown tests them. The interface pointers are raw, and each holds one
 * counted reference that shutDown gives back. After loading, the order is setupProcessing,
 * activate, process, deactivate; state travels from the component to the controller as bytes
 * through memory streams.
 */
#include "tools/harness/hosted_plugin.h"

#include "tools/harness/recording_peer.h"
#include "tools/harness/state_streams.h"

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pendula::harness {

namespace {

// A hit carries a reference that queryInterface added, so the caller must release it; null stands
// for both a null object and an interface the object lacks.
template <typename Interface>
Interface* queryOf(FUnknown* object) {
  if (!object) return nullptr;
  void* result = nullptr;
  if (object->queryInterface(Interface::iid, &result) != kResultOk) return nullptr;
  return static_cast<Interface*>(result);
}

}  // namespace

std::unique_ptr<HostedPlugin> HostedPlugin::load(const std::string& bundlePath, std::string& error,
                                                 const HostOptions& options) {
  std::unique_ptr<HostedPlugin> plugin(new HostedPlugin());
  plugin->module = hosting::LoadedModule::load(bundlePath, error);
  if (!plugin->module) return nullptr;
  plugin->host = new hosting::HostApplication(options.hostName);
  plugin->handler = new RecordingComponentHandler();

  IPluginFactory* factory = plugin->module->factory();
  int seen = 0;
  // Declared outside the loop because the name and cid of the chosen class are read after the
  // break.
  PClassInfo info{};
  bool found = false;
  for (int32 i = 0; i < factory->countClasses(); ++i) {
    if (factory->getClassInfo(i, &info) != kResultOk) continue;
    if (std::strcmp(info.category, kVstAudioEffectClass) != 0) continue;
    // Only classes of the audio category advance seen, so the index skips the others: with audio,
    // controller, audio classes and componentIndex 1, the loop stops at i = 2.
    if (seen++ == options.componentIndex) {
      found = true;
      break;
    }
  }
  if (!found) {
    error = "the module holds no audio module class";
    return nullptr;
  }
  plugin->className_ = info.name;

  void* object = nullptr;
  if (factory->createInstance(info.cid, IComponent::iid, &object) != kResultOk || !object) {
    error = "the factory cannot create the audio component";
    return nullptr;
  }
  plugin->component_ = static_cast<IComponent*>(object);
  if (plugin->component_->initialize(plugin->host) != kResultOk) {
    // Released and nulled here so that shutDown does not call terminate on a component whose
    // initialize failed.
    plugin->component_->release();
    plugin->component_ = nullptr;
    error = "the audio component's initialize failed";
    return nullptr;
  }
  plugin->processor_ = queryOf<IAudioProcessor>(plugin->component_);
  if (!plugin->processor_) {
    error = "the audio component is no IAudioProcessor";
    return nullptr;
  }

  if (!options.withController) return plugin;

  TUID controllerId{};
  // A component that names no controller class still counts as loaded; controller() is then null
  // and no connection points are held.
  if (plugin->component_->getControllerClassId(controllerId) != kResultOk) return plugin;
  object = nullptr;
  if (factory->createInstance(controllerId, IEditController::iid, &object) != kResultOk || !object) {
    error = "the factory cannot create the edit controller";
    return nullptr;
  }
  plugin->controller_ = static_cast<IEditController*>(object);
  if (plugin->controller_->initialize(plugin->host) != kResultOk) {
    plugin->controller_->release();
    plugin->controller_ = nullptr;
    error = "the edit controller's initialize failed";
    return nullptr;
  }
  plugin->controller_->setComponentHandler(plugin->handler);

  plugin->componentConnection = queryOf<IConnectionPoint>(plugin->component_);
  plugin->controllerConnection = queryOf<IConnectionPoint>(plugin->controller_);
  if (plugin->componentConnection && plugin->controllerConnection) {
    plugin->componentConnection->connect(plugin->controllerConnection);
    plugin->controllerConnection->connect(plugin->componentConnection);
  }
  plugin->syncControllerFromComponent();
  return plugin;
}

HostedPlugin::~HostedPlugin() { shutDown(); }

// Works on partly loaded instances too. Processing stops first, the halves are disconnected while
// both still exist, and each is terminated before its release. The host and handler go after the
// objects that were given them, and the module goes last because the plug-in's code, including its
// release methods, lives in it.
void HostedPlugin::shutDown() {
  deactivate();
  if (componentConnection && controllerConnection) {
    componentConnection->disconnect(controllerConnection);
    controllerConnection->disconnect(componentConnection);
  }
  if (componentConnection) componentConnection->release();
  if (controllerConnection) controllerConnection->release();
  componentConnection = controllerConnection = nullptr;
  if (controller_) {
    controller_->setComponentHandler(nullptr);
    controller_->terminate();
    controller_->release();
    controller_ = nullptr;
  }
  if (processor_) processor_->release();
  processor_ = nullptr;
  if (component_) {
    component_->terminate();
    component_->release();
    component_ = nullptr;
  }
  if (handler) handler->release();
  if (host) host->release();
  handler = nullptr;
  host = nullptr;
  module.reset();
}

tresult HostedPlugin::setupProcessing(double sampleRate, int32 maxBlockFrames, int32 sampleSize, int32 processMode) {
  ProcessSetup setup{};
  setup.processMode = processMode;
  setup.symbolicSampleSize = sampleSize;
  setup.maxSamplesPerBlock = maxBlockFrames;
  setup.sampleRate = sampleRate;
  return processor_->setupProcessing(setup);
}

tresult HostedPlugin::activate() {
  const tresult result = component_->setActive(true);
  if (result != kResultOk) return result;
  active = true;
  // setProcessing may be unimplemented; hosts carry on either way.
  processor_->setProcessing(true);
  processing = true;
  return kResultOk;
}

// Undoes activate in reverse order. Clearing the flags makes a second call, such as the one from
// shutDown, return kResultOk without touching the plug-in.
tresult HostedPlugin::deactivate() {
  if (processing && processor_) processor_->setProcessing(false);
  processing = false;
  if (!active || !component_) return kResultOk;
  active = false;
  return component_->setActive(false);
}

bool HostedPlugin::start(double sampleRate, int32 maxBlockFrames) {
  return setupProcessing(sampleRate, maxBlockFrames) == kResultOk && activate() == kResultOk;
}

tresult HostedPlugin::process(hosting::ProcessBuffers& buffers, int32 frames, IParameterChanges* changes,
                              IEventList* events) {
  return processor_->process(buffers.prepare(frames, changes, events));
}

bool HostedPlugin::componentState(std::vector<char>& bytes) const {
  const std::optional<std::string> state = componentStateOf(*component_);
  // On failure bytes keeps its former content.
  if (state) bytes.assign(state->begin(), state->end());
  return state.has_value();
}

tresult HostedPlugin::setComponentState(const std::vector<char>& bytes) {
  // Reaches the component alone; call syncControllerFromComponent afterwards to bring the
  // controller in line.
  return component_->setState(streamOf(bytes.data(), bytes.size()));
}

tresult HostedPlugin::syncControllerFromComponent() {
  if (!controller_) return kResultFalse;
  const std::optional<std::string> state = componentStateOf(*component_);
  if (!state) return kResultFalse;
  return controller_->setComponentState(streamOf(*state));
}

bool HostedPlugin::tickControllerCadence() const {
  using TickFn = int32_t (*)(FUnknown*);
  // The lookup may come back null for a module without this export, hence the test before the
  // call.
  const auto tick = reinterpret_cast<TickFn>(module->symbol("lirexTickDiagnosticCadence"));
  return tick && controller_ && tick(controller_) == 1;
}

tresult HostedPlugin::notifyComponent(const char* messageId, const void* json, uint32 size) {
  // Null when load skipped the controller, so a component hosted alone refuses messages here.
  if (!componentConnection) return kResultFalse;
  std::optional<std::string> payload;
  // A null json sends no payload at all, while a non-null one with size 0 sends an empty payload.
  if (json) payload.emplace(static_cast<const char*>(json), size);
  return sendToConnection(*componentConnection, messageId, payload);
}

}  // namespace pendula::harness
