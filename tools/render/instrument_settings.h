// InstrumentSettings: what a render starts from, applied the way a host
// applies it: a component state file goes to the processor and then to the
// controller; a preset and parameter values are set on the controller, and
// every value that the controller reports back through performEdit, with
// the values set, reaches the processor as parameter changes at the start
// of the first block. Later settings override earlier ones.
#pragma once

#include "tools/harness/hosted_plugin.h"
#include "tools/render/parameter_directory.h"
#include "tools/render/program_directory.h"

#include <map>
#include <string>

namespace pendula::render {

class InstrumentSettings {
 public:
  explicit InstrumentSettings(harness::HostedPlugin& plugin) : plugin(plugin) {}

  bool loadComponentState(const std::string& path, std::string& error);
  bool selectPreset(const ProgramDirectory& programs, const std::string& nameOrIndex, ProgramChoice& choice,
                    std::string& error);
  bool setParameter(const ParameterDirectory& parameters, const std::string& name, const std::string& value,
                    std::string& error);

  // Normalized values by parameter ID, in ID order.
  const std::map<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue>& firstBlockChanges() const { return changes; }

 private:
  void setOnController(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized);

  harness::HostedPlugin& plugin;
  std::map<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue> changes;
};

// Writes the processor's component state (after a render) to a file.
bool saveComponentState(harness::HostedPlugin& plugin, const std::string& path, std::string& error);

}  // namespace pendula::render
