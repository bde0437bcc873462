// The command line of pendula-render.
#pragma once

#include "tools/render/offline_renderer.h"
#include "tools/render/wav_writer.h"

#include <string>
#include <utility>
#include <vector>

namespace pendula::render {

struct RenderOptions {
  std::string bundlePath;
  std::string outputPath;
  std::string midiPath;
  std::string noteList;
  bool hasNoteList = false;
  std::string preset;
  std::vector<std::pair<std::string, std::string>> parameters;  // name, value text, in command-line order
  std::string statePath;
  std::string saveStatePath;
  RenderSettings render;
  SampleFormat format = SampleFormat::Float32;
  bool list = false;
  bool quiet = false;
  bool help = false;
};

extern const char* const kRenderUsage;

// false with the reason when the command line is not a valid one.
bool parseRenderOptions(int argc, char** argv, RenderOptions& options, std::string& error);

}  // namespace pendula::render
