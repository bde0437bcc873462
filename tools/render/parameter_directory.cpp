/*
 * Copies the controller's parameter descriptions once, at construction, and answers lookups from
 * that copy, while value texts are converted by the controller at each call. The pointers handed
 * out lead into the copy, so they hold only as long as the directory does, and the controller must
 * outlive the directory.
 */
#include "tools/render/parameter_directory.h"

#include "params/param_catalogue.h"
#include "tools/harness/vst_text.h"
#include "tools/render/whole_text_number.h"

#include <strings.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pendula::render {

ParameterDirectory::ParameterDirectory(IEditController& controller) : controller(controller) {
  for (int32 i = 0; i < controller.getParameterCount(); ++i) {
    ParameterInfo info{};
    // A parameter whose description cannot be had is left out, so a position in infos can differ
    // from the controller's index.
    if (controller.getParameterInfo(i, info) == kResultOk) infos.push_back(info);
  }
}

const ParameterInfo* ParameterDirectory::byId(ParamID id) const {
  for (const ParameterInfo& info : infos)
    if (info.id == id) return &info;
  return nullptr;
}

std::string ParameterDirectory::pathOf(const ParameterInfo& info) const {
  // The ID serves as an index into the catalogue table, so its bound has to be checked first.
  if (info.id >= lirex::LIREX_PARAM_COUNT) return "";
  const lirex::lirex_param_desc& desc = lirex::LIREX_PARAMS[info.id];
  return harness::utf8FromVst(info.title) == desc.title ? desc.path : "";
}

const ParameterInfo* ParameterDirectory::find(const std::string& name, std::string& error) const {
  // A catalogue path counts only where this controller's parameter of that
  // ID is the catalogue's; any other instrument is searched by title.
  if (const lirex::lirex_param_desc* desc = lirex::lirex_param_by_path(name.c_str()))
    if (const ParameterInfo* info = byId(desc->id); info && pathOf(*info) == desc->path) return info;

  // Exact titles come first: with "Gain" and "GAIN" both present, "Gain" finds one, while "gain"
  // reaches the second pass, matches both and is refused as ambiguous.
  for (bool exact : {true, false}) {
    std::vector<const ParameterInfo*> matches;
    for (const ParameterInfo& info : infos) {
      const std::string title = harness::utf8FromVst(info.title);
      if (exact ? title == name : ::strcasecmp(title.c_str(), name.c_str()) == 0) matches.push_back(&info);
    }
    if (matches.size() == 1) return matches.front();
    if (matches.size() > 1) {
      error = "the parameter name \"" + name + "\" is ambiguous: it is the title of the parameters with IDs";
      // Appended piece by piece: GCC 12 at -O3 reads `" " + std::to_string(...)`
      // as an overlapping copy and fails the build under -Werror=restrict.
      for (const ParameterInfo* match : matches) error.append(" ").append(std::to_string(match->id));
      return nullptr;
    }
  }

  // IDs come last, so a parameter titled "2" is found before the one whose ID is 2.
  ParamID id = 0;
  if (parseWholeTextNumber(name, id))
    if (const ParameterInfo* info = byId(id)) return info;
  error = "unknown parameter \"" + name + "\" (give a parameter's path, title or ID; --list shows them)";
  return nullptr;
}

bool ParameterDirectory::valueFromText(const ParameterInfo& info, const std::string& text, ParamValue& normalized,
                                       std::string& error) const {
  String128 entry{};
  harness::vstFromUtf8(text, entry);
  ParamValue value = 0.0;
  // Empty text is refused without asking the controller. The result lands in a local first, so
  // normalized stays untouched on failure.
  if (text.empty() || controller.getParamValueByString(info.id, entry, value) != kResultOk) {
    error = "the parameter \"" + harness::utf8FromVst(info.title) + "\" does not accept the value \"" + text + "\"";
    return false;
  }
  normalized = value;
  return true;
}

// Units are joined with a space only when there are any: "0.5" with "ms" gives "0.5 ms". A value
// the controller cannot show gives a bare "?".
std::string ParameterDirectory::displayText(const ParameterInfo& info, ParamValue normalized) const {
  String128 text{};
  if (controller.getParamStringByValue(info.id, normalized, text) != kResultOk) return "?";
  const std::string units = harness::utf8FromVst(info.units);
  return harness::utf8FromVst(text) + (units.empty() ? "" : " " + units);
}

}  // namespace pendula::render
