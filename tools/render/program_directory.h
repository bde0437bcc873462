// ProgramDirectory: the factory presets an instrument offers hosts: a
// program list of its unit information (IUnitInfo) and the program-change
// parameter (flag kIsProgramChange) of the unit that holds the list.
// Selecting a preset is setting that parameter, as hosts do.
#pragma once

#include "tools/render/parameter_directory.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <string>
#include <vector>

namespace pendula::render {

struct ProgramChoice {
  Steinberg::Vst::ParamID parameter = 0;
  Steinberg::Vst::ParamValue normalized = 0.0;
  int index = 0;
  std::string name;
};

class ProgramDirectory {
 public:
  ProgramDirectory(Steinberg::Vst::IEditController& controller, const ParameterDirectory& parameters);

  bool available() const { return parameter != nullptr; }
  const std::string& listName() const { return listName_; }
  const std::vector<std::string>& names() const { return names_; }

  // A preset by its name (exact, else without regard to case) or its index
  // counted from 0. On failure returns false with the reason, which lists
  // the presets there are.
  bool find(const std::string& nameOrIndex, ProgramChoice& choice, std::string& error) const;

 private:
  Steinberg::Vst::IEditController& controller;
  const Steinberg::Vst::ParameterInfo* parameter = nullptr;
  std::string listName_;
  std::vector<std::string> names_;
};

}  // namespace pendula::render
