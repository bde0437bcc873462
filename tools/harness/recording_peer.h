// A connection point that stands in for the other half of a plug-in (the
// controller for a processor, or the processor for a controller) and records
// every message it is sent, with its "json" payload and "reset" attribute.
#pragma once

#include "pluginterfaces/vst/ivstmessage.h"

#include <optional>
#include <string>
#include <vector>

namespace pendula::harness {

class RecordingPeer : public Steinberg::Vst::IConnectionPoint {
 public:
  struct Received {
    std::string id;
    std::optional<std::string> json;
    std::optional<Steinberg::int64> reset;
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

// Sends a message to a connection point: the "json" payload when given, the
// integer "reset" when given.
Steinberg::tresult sendToConnection(Steinberg::Vst::IConnectionPoint& to, const char* id,
                                    const std::optional<std::string>& json = std::nullopt,
                                    std::optional<Steinberg::int64> reset = std::nullopt);

}  // namespace pendula::harness
