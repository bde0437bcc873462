// renderOffline: plays a note sequence through a loaded instrument as an
// offline host does: processing set up in offline mode, notes delivered at
// their frames block by block, the first block carrying the initial
// parameter changes, and the output passed to a RenderOutput.
//
// The render runs for a fixed length or, without one, to the end of the
// music and then on until the output has been silent for a moment (or the
// longest tail allowed has passed). The processor's latency is made up for:
// the output is taken that many frames late, so it lines up with the notes.
#pragma once

#include "tools/harness/hosted_plugin.h"
#include "tools/render/note_sequence.h"
#include "tools/render/render_output.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace pendula::render {

// The longest music, fixed length or tail a render accepts.
constexpr double kMaxRenderSeconds = 24.0 * 60.0 * 60.0;

struct RenderSettings {
  double sampleRate = 48000.0;
  int32_t blockSize = 512;
  double lengthSeconds = 0.0;  // 0: to the end of the music and its tail
  double maxTailSeconds = 30.0;
};

struct RenderReport {
  uint32_t latency = 0;
  // The output was still sounding when the longest tail had passed.
  bool tailCut = false;
};

// Called after each block with the output seconds rendered so far.
using RenderProgress = std::function<void(double renderedSeconds)>;

bool renderOffline(harness::HostedPlugin& plugin, int channels, const NoteSequence& notes,
                   const std::map<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue>& firstBlockChanges,
                   const RenderSettings& settings, RenderOutput& output, const RenderProgress& progress,
                   RenderReport& report, std::string& error);

}  // namespace pendula::render
