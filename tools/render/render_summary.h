// What pendula-render prints: the summary after a render and the listing of
// an instrument's parameters and presets.
#pragma once

#include "tools/render/parameter_directory.h"
#include "tools/render/program_directory.h"
#include "tools/render/render_output.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace pendula::render {

struct RenderSummary {
  std::string instrument;  // class name
  std::string vendor;
  std::string preset;      // empty when none was chosen
  std::string notesSource; // "12 notes from phrase.mid (format 1, 3 tracks)"
  std::string outputPath;
  int sampleRate = 0;
  int channels = 0;
  SampleFormat format = SampleFormat::Float32;
  OutputLevels levels;
  uint32_t latency = 0;
  double wallSeconds = 0.0;
};

void printRenderSummary(std::FILE* stream, const RenderSummary& summary);

// A level as dBFS text with two decimals, "-inf" for silence.
std::string decibelText(double level);

void printInstrumentListing(std::FILE* stream, const std::string& instrument, const ParameterDirectory& parameters,
                            const ProgramDirectory& programs);

}  // namespace pendula::render
