// Shared pieces of the processor tests: the harness's recording connection
// point (standing in for the edit controller) and state streams, and
// rendering a phrase.
#pragma once

#include "sdk/hosting/process_data.h"
#include "tools/harness/recording_peer.h"
#include "tools/harness/state_streams.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <optional>
#include <string>
#include <vector>

namespace pendula::testing {

// Both channels of a phrase rendered in blocks: a note-on at the start of
// the first block (with the given parameter changes) and a note-off in the
// middle of the phrase, channel 0's samples first.
std::vector<float> renderPhrase(Steinberg::Vst::IAudioProcessor& processor, Steinberg::int32 blockFrames,
                                int blocks, Steinberg::Vst::IParameterChanges* firstBlockChanges = nullptr);

}  // namespace pendula::testing
