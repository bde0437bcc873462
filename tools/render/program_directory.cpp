/*
 * Finds the instrument's preset list at construction and later turns a preset name or index into
 * the parameter value that selects it. The constructor walks the published parameters to the first
 * program-change parameter whose unit has a program list, and copies the list's names. From then
 * on find works on those names and asks the controller only for the final conversion. The chosen
 * parameter is a pointer into the ParameterDirectory, which must therefore outlive this object, as
 * must the controller.
 */
#include "tools/render/program_directory.h"

#include "tools/harness/vst_text.h"
#include "tools/render/whole_text_number.h"

#include "pluginterfaces/vst/ivstunits.h"

#include <strings.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pendula::render {

namespace {

// The program list of the unit a program-change parameter belongs to.
bool programListOfUnit(IUnitInfo& units, UnitID unit, ProgramListInfo& list) {
  // Unit and list IDs are not positions, so both are searched for by comparing IDs. The list
  // argument may have been overwritten even when the result is false.
  for (int32 u = 0; u < units.getUnitCount(); ++u) {
    UnitInfo info{};
    if (units.getUnitInfo(u, info) != kResultOk || info.id != unit) continue;
    if (info.programListId == kNoProgramListId) return false;
    for (int32 l = 0; l < units.getProgramListCount(); ++l)
      if (units.getProgramListInfo(l, list) == kResultOk && list.id == info.programListId) return true;
    return false;
  }
  return false;
}

}  // namespace

ProgramDirectory::ProgramDirectory(IEditController& controller, const ParameterDirectory& parameters)
    : controller(controller) {
  IUnitInfo* units = nullptr;
  // Success hands over a reference that the release at the end gives back; an early return added
  // in between would leak it.
  if (controller.queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&units)) != kResultOk || !units) return;
  for (const ParameterInfo& info : parameters.all()) {
    ProgramListInfo list{};
    if (!(info.flags & ParameterInfo::kIsProgramChange) || !programListOfUnit(*units, info.unitId, list)) continue;
    parameter = &info;
    listName_ = harness::utf8FromVst(list.name);
    for (int32 p = 0; p < list.programCount; ++p) {
      String128 name{};
      // A program whose name cannot be read still gets an empty entry, so that a position in
      // names_ stays equal to the program index.
      names_.push_back(units->getProgramName(list.id, p, name) == kResultOk ? harness::utf8FromVst(name) : "");
    }
    break;
  }
  units->release();
}

bool ProgramDirectory::find(const std::string& nameOrIndex, ProgramChoice& choice, std::string& error) const {
  if (!available() || names_.empty()) {
    error = "the instrument offers no presets (no program list with a program-change parameter)";
    return false;
  }
  int found = -1;
  // Each pass stops at its first hit, so of several presets with the same name the lowest index
  // wins. Names go before numbers: a preset called "3" is chosen over the one at index 3.
  for (size_t i = 0; i < names_.size() && found < 0; ++i)
    if (names_[i] == nameOrIndex) found = static_cast<int>(i);
  for (size_t i = 0; i < names_.size() && found < 0; ++i)
    if (::strcasecmp(names_[i].c_str(), nameOrIndex.c_str()) == 0) found = static_cast<int>(i);
  if (found < 0) {
    int index = -1;
    if (parseWholeTextNumber(nameOrIndex, index) && index >= 0 && index < static_cast<int>(names_.size()))
      found = index;
  }
  if (found < 0) {
    error = "unknown preset \"" + nameOrIndex + "\"; the presets are:";
    for (size_t i = 0; i < names_.size(); ++i) error += (i ? ", " : " ") + std::to_string(i) + " \"" + names_[i] + "\"";
    return false;
  }
  choice.parameter = parameter->id;
  // The program index is the parameter's plain value; the controller maps it to the normalized
  // one.
  choice.normalized = controller.plainParamToNormalized(parameter->id, found);
  choice.index = found;
  choice.name = names_[static_cast<size_t>(found)];
  return true;
}

}  // namespace pendula::render
