// ParameterDirectory: the parameters an edit controller publishes, found by
// the names a user knows them by: the stable path of a Pendula parameter
// ("osc1.wave"), the title a host shows ("Osc 1 Wave", matched without
// regard to case when nothing matches exactly) or the numeric ID.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <string>
#include <vector>

namespace pendula::render {

class ParameterDirectory {
 public:
  explicit ParameterDirectory(Steinberg::Vst::IEditController& controller);

  const std::vector<Steinberg::Vst::ParameterInfo>& all() const { return infos; }
  const Steinberg::Vst::ParameterInfo* byId(Steinberg::Vst::ParamID id) const;
  // The Pendula path of a parameter, or empty when the controller's
  // parameter is not the catalogue's parameter of that ID.
  std::string pathOf(const Steinberg::Vst::ParameterInfo& info) const;

  // On failure returns null with the reason in error.
  const Steinberg::Vst::ParameterInfo* find(const std::string& name, std::string& error) const;

  // The plug-in's own reading of a value text ("saw", "0.5", "-7").
  bool valueFromText(const Steinberg::Vst::ParameterInfo& info, const std::string& text,
                     Steinberg::Vst::ParamValue& normalized, std::string& error) const;
  // The plug-in's display text of a value, with its units.
  std::string displayText(const Steinberg::Vst::ParameterInfo& info, Steinberg::Vst::ParamValue normalized) const;

 private:
  Steinberg::Vst::IEditController& controller;
  std::vector<Steinberg::Vst::ParameterInfo> infos;
};

}  // namespace pendula::render
