// Loads the first instrument of a VST 3 bundle through the host harness: the
// first audio module class whose sub-categories name it an instrument, with
// an event input for the notes and an audio output to render.
#pragma once

#include "tools/harness/hosted_plugin.h"

#include <memory>
#include <string>

namespace pendula::render {

struct LoadedInstrument {
  std::unique_ptr<harness::HostedPlugin> plugin;
  std::string className;
  std::string vendor;
  int outputChannels = 0;
};

// On failure returns false with a message that names the bundle.
bool loadInstrument(const std::string& bundlePath, LoadedInstrument& out, std::string& error);

}  // namespace pendula::render
