// Shared pieces of the processor tests: a connection point that stands in
// for the edit controller and records what the processor sends it, messages
// from the controller's side, memory streams, and rendering a phrase.
#pragma once

#include "sdk/hosting/process_data.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <optional>
#include <string>
#include <vector>

namespace pendula::testing {

class RecordingPeer : public Steinberg::Vst::IConnectionPoint {
 public:
  struct Received {
    std::string id;
    std::optional<std::string> json;
  };

  RecordingPeer();
  virtual ~RecordingPeer();
  DECLARE_FUNKNOWN_METHODS

  Steinberg::tresult PLUGIN_API connect(IConnectionPoint*) SMTG_OVERRIDE { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API disconnect(IConnectionPoint*) SMTG_OVERRIDE { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;

  // The messages with this id, in order.
  std::vector<Received> withId(const std::string& id) const;

  std::vector<Received> received;
};

// Sends a message to a connection point as the controller would: the "json"
// payload when given, the integer "reset" when given.
Steinberg::tresult sendToConnection(Steinberg::Vst::IConnectionPoint& to, const char* id,
                                    const std::optional<std::string>& json = std::nullopt,
                                    std::optional<Steinberg::int64> reset = std::nullopt);

// The component's state, or nothing when getState fails.
std::optional<std::string> stateOf(Steinberg::Vst::IComponent& component);
Steinberg::tresult restoreState(Steinberg::Vst::IComponent& component, const std::string& bytes);

// Both channels of a phrase rendered in blocks: a note-on at the start of
// the first block (with the given parameter changes) and a note-off in the
// middle of the phrase, channel 0's samples first.
std::vector<float> renderPhrase(Steinberg::Vst::IAudioProcessor& processor, Steinberg::int32 blockFrames,
                                int blocks, Steinberg::Vst::IParameterChanges* firstBlockChanges = nullptr);

}  // namespace pendula::testing
