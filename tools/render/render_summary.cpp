/*
 * Formats the results of a render and an instrument's contents as aligned text on a given stream.
 * Both printers only read what they are passed: the summary derives its duration, RMS and speed
 * from the stored counts, and the listing asks the two directories for paths, display texts and
 * preset names.
 */
#include "tools/render/render_summary.h"

#include "tools/harness/vst_text.h"

#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pendula::render {

namespace {
constexpr double kDecibelsPerDecade = 20.0;
}

std::string decibelText(double level) {
  // Written as a negated comparison so that NaN lands here too, along with zero, for which the
  // logarithm has no finite value.
  if (!(level > 0.0)) return "-inf dBFS";
  char text[32];
  // An amplitude of 1.0 gives 0.00 dBFS and 0.5 gives -6.02 dBFS.
  std::snprintf(text, sizeof text, "%.2f dBFS", kDecibelsPerDecade * std::log10(level));
  return text;
}

void printRenderSummary(std::FILE* stream, const RenderSummary& summary) {
  const OutputLevels& levels = summary.levels;
  // Needs a sample rate other than zero. 96000 frames at 48000 Hz make 2.000 s, and with 0.5 s of
  // wall time the speed below reads 4.0x.
  const double seconds = static_cast<double>(levels.frames) / summary.sampleRate;
  std::fprintf(stream, "instrument  \"%s\" by %s\n", summary.instrument.c_str(), summary.vendor.c_str());
  if (!summary.preset.empty()) std::fprintf(stream, "preset      %s\n", summary.preset.c_str());
  std::fprintf(stream, "notes       %s\n", summary.notesSource.c_str());
  std::fprintf(stream, "output      %s (%d Hz, %d channels, %s)\n", summary.outputPath.c_str(), summary.sampleRate,
               summary.channels, sampleFormatName(summary.format));
  std::fprintf(stream, "length      %.3f s (%lld frames)\n", seconds, static_cast<long long>(levels.frames));
  std::fprintf(stream, "peak        %s (%.6f)\n", decibelText(levels.peak).c_str(), levels.peak);
  std::fprintf(stream, "RMS         %s\n", decibelText(levels.rms(summary.channels)).c_str());
  std::fprintf(stream, "latency     %u samples%s\n", summary.latency, summary.latency ? " (compensated)" : "");
  if (summary.wallSeconds > 0.0)
    std::fprintf(stream, "speed       %.1fx realtime\n", seconds / summary.wallSeconds);
}

void printInstrumentListing(std::FILE* stream, const std::string& instrument, const ParameterDirectory& parameters,
                            const ProgramDirectory& programs) {
  std::fprintf(stream, "parameters of \"%s\" (ID, path, title, default):\n", instrument.c_str());
  for (const ParameterInfo& info : parameters.all()) {
    const std::string path = parameters.pathOf(info);
    // The strings made inside this call live until it ends, so their c_str pointers stay valid
    // while fprintf reads them. The ID in the first column is one that ParameterDirectory::find
    // accepts.
    std::fprintf(stream, "  %10u  %-14s  %-18s  %s%s\n", info.id, path.empty() ? "-" : path.c_str(),
                 harness::utf8FromVst(info.title).c_str(), parameters.displayText(info, info.defaultNormalizedValue).c_str(),
                 info.flags & ParameterInfo::kIsProgramChange ? "  (selects the preset)" : "");
  }
  if (!programs.available()) {
    std::fprintf(stream, "no presets\n");
    return;
  }
  std::fprintf(stream, "presets (\"%s\"):\n", programs.listName().c_str());
  // The printed index counts from 0 and is the number ProgramDirectory::find takes.
  for (size_t i = 0; i < programs.names().size(); ++i)
    std::fprintf(stream, "  %2zu  %s\n", i, programs.names()[i].c_str());
}

}  // namespace pendula::render
