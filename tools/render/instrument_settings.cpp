/*
 * Applies state files, presets and single parameters to a hosted plug-in and gathers the changes
 * for the first rendered block. A state goes straight to the component and empties the gathered
 * map, so it has to be loaded before any preset or parameter. Presets and parameters share one
 * path: their text is resolved to an ID and a normalized value, which is set on the controller and
 * noted in the map.
 */
#include "tools/render/instrument_settings.h"

#include "tools/render/replacing_file.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pendula::render {

using harness::RecordingComponentHandler;

bool InstrumentSettings::loadComponentState(const std::string& path, std::string& error) {
  std::string bytes;
  if (!readWholeFile(path, bytes, error)) return false;
  if (plugin.setComponentState(std::vector<char>(bytes.begin(), bytes.end())) != kResultOk) {
    error = "the instrument refused the component state in " + path;
    return false;
  }
  // The values now come from the state; earlier changes would undo it.
  changes.clear();
  // By now the processor has the new state and the map is empty; a refusal here undoes neither.
  // Without a controller there is nothing to sync.
  if (plugin.controller() && plugin.syncControllerFromComponent() != kResultOk) {
    error = "the instrument's controller refused the component state in " + path;
    return false;
  }
  return true;
}

void InstrumentSettings::setOnController(ParamID id, ParamValue normalized) {
  RecordingComponentHandler& handler = plugin.componentHandler();
  handler.clear();
  plugin.controller()->setParamNormalized(id, normalized);
  changes[id] = normalized;
  // A controller that reacts with edits of its own (a preset loading its
  // values) tells the host through performEdit; the host passes them on.
  for (const RecordingComponentHandler::Call& call : handler.calls())
    if (call.kind == RecordingComponentHandler::Kind::PerformEdit) changes[call.id] = call.value;
  handler.clear();
}

bool InstrumentSettings::selectPreset(const ProgramDirectory& programs, const std::string& nameOrIndex,
                                      ProgramChoice& choice, std::string& error) {
  if (!programs.find(nameOrIndex, choice, error)) return false;
  setOnController(choice.parameter, choice.normalized);
  return true;
}

bool InstrumentSettings::setParameter(const ParameterDirectory& parameters, const std::string& name,
                                      const std::string& value, std::string& error) {
  const ParameterInfo* info = parameters.find(name, error);
  if (!info) return false;
  if (info->flags & ParameterInfo::kIsReadOnly) {
    error = "the parameter \"" + name + "\" is read-only";
    return false;
  }
  ParamValue normalized = 0.0;
  if (!parameters.valueFromText(*info, value, normalized, error)) return false;
  setOnController(info->id, normalized);
  return true;
}

// Reads the state from the plug-in first, so a plug-in that cannot give one leaves the file at
// path untouched.
bool saveComponentState(harness::HostedPlugin& plugin, const std::string& path, std::string& error) {
  std::vector<char> bytes;
  if (!plugin.componentState(bytes)) {
    error = "the instrument cannot save its component state";
    return false;
  }
  return writeWholeFile(path, std::string(bytes.begin(), bytes.end()), error);
}

}  // namespace pendula::render
