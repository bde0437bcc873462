// The scan description of a module (Contents/Resources/moduleinfo.json):
// factory info and class records in the JSON5 form VST 3 hosts read to
// list a module's classes without loading it.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <string>

namespace pendula::harness {

// Describes what the factory reports; moduleName and moduleVersion head
// the document.
std::string describeModuleInfo(Steinberg::IPluginFactory* factory, const std::string& moduleName,
                               const std::string& moduleVersion);

// Class identifier as 32 upper-case hexadecimal digits, byte order as stored.
std::string classIdHex(const Steinberg::TUID cid);

}  // namespace pendula::harness
