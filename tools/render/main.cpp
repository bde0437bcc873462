// pendula-render: the offline render host. Loads a VST 3 instrument bundle,
// applies a component state, a factory preset and parameter values, plays a
// standard MIDI file or an inline note list through it offline and writes a
// WAV file, then prints a summary. Equal inputs give equal output bytes.
//
// Exit codes: 0 success, 1 the render failed (bundle, instrument, input
// files, host calls, output), 2 the command line is not a valid one.
#include "tools/render/instrument_loader.h"
#include "tools/render/instrument_settings.h"
#include "tools/render/note_input.h"
#include "tools/render/offline_renderer.h"
#include "tools/render/progress_display.h"
#include "tools/render/render_options.h"
#include "tools/render/render_summary.h"

#include <chrono>
#include <cstdio>
#include <optional>

using namespace pendula::render;

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Returns the exit code it is given, so that a caller can report and leave in one statement.
// Messages go to stderr, which keeps stdout for the usage, the listing and the summary.
int fail(const std::string& message, int code = kExitFailure) {
  std::fprintf(stderr, "pendula-render: error: %s\n", message.c_str());
  if (code == kExitUsage) std::fprintf(stderr, "(pendula-render --help shows the usage)\n");
  return code;
}

void warn(const std::string& message) { std::fprintf(stderr, "pendula-render: warning: %s\n", message.c_str()); }

// The preset and parameters, applied in that order after any state file.
bool applySettings(const RenderOptions& options, LoadedInstrument& instrument, InstrumentSettings& settings,
                   std::string& presetText, std::string& error) {
  // The state has to come first: loading it clears the gathered changes and would drop a preset
  // set before it.
  if (!options.statePath.empty() && !settings.loadComponentState(options.statePath, error)) return false;
  // Leaves before the controller check, so an instrument without a controller can still be
  // rendered with a state file or with no settings.
  if (options.preset.empty() && options.parameters.empty()) return true;
  if (!instrument.plugin->controller()) {
    error = "the instrument has no edit controller, so no preset or parameter can be set";
    return false;
  }
  const ParameterDirectory parameters(*instrument.plugin->controller());
  if (!options.preset.empty()) {
    const ProgramDirectory programs(*instrument.plugin->controller(), parameters);
    ProgramChoice choice;
    if (!settings.selectPreset(programs, options.preset, choice, error)) return false;
    presetText = std::to_string(choice.index) + " \"" + choice.name + "\"";
  }
  for (const auto& [name, value] : options.parameters)
    if (!settings.setParameter(parameters, name, value, error)) return false;
  return true;
}

int listInstrument(LoadedInstrument& instrument) {
  if (!instrument.plugin->controller()) return fail("the instrument has no edit controller to list");
  const ParameterDirectory parameters(*instrument.plugin->controller());
  const ProgramDirectory programs(*instrument.plugin->controller(), parameters);
  printInstrumentListing(stdout, instrument.className, parameters, programs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  RenderOptions options;
  std::string error;
  if (!parseRenderOptions(argc, argv, options, error)) return fail(error, kExitUsage);
  if (options.help) {
    std::fputs(kRenderUsage, stdout);
    return 0;
  }

  NoteSequence notes;
  std::string notesSource;
  // Notes are read before the bundle is loaded, so bad input fails early. A listing plays nothing
  // and skips them.
  if (!options.list) {
    // Each reader returns true on success, so the negated choice is true on failure. An inline
    // list is part of the command line and exits with 2 when it is wrong; a MIDI file that cannot
    // be read exits with 1.
    if (options.hasNoteList ? !readNoteList(options.noteList, notes, notesSource, error)
                            : !readMidiNotes(options.midiPath, notes, notesSource, error))
      return fail(error, options.hasNoteList ? kExitUsage : kExitFailure);
  }

  LoadedInstrument instrument;
  if (!loadInstrument(options.bundlePath, instrument, error)) return fail(error);
  if (options.list) return listInstrument(instrument);

  // Holds a reference to the plug-in, so the instrument has to outlive the settings.
  InstrumentSettings settings(*instrument.plugin);
  RenderSummary summary;
  // The preset's index and name are written straight into the summary, and stay empty when no
  // preset is asked for.
  if (!applySettings(options, instrument, settings, summary.preset, error)) return fail(error);

  WavWriter writer;
  const int sampleRate = static_cast<int>(options.render.sampleRate);
  // Opened only once the settings have been accepted, so a mistyped preset or parameter ends the
  // run before the output path is touched. The channel count is that of the instrument's first
  // audio output bus.
  if (!writer.open(options.outputPath, sampleRate, instrument.outputChannels, options.format, error))
    return fail(error);
  RenderOutput output(writer, instrument.outputChannels);
  RenderReport report;
  const auto started = std::chrono::steady_clock::now();
  {
    // The length that progress is measured against: a requested length above 0, otherwise the end
    // of the notes. With no length and notes ending at 12.5 s it is 12.5, without the tail. The
    // block around it ends the display's life before any warning goes to the same stderr.
    const double planned = options.render.lengthSeconds > 0.0 ? options.render.lengthSeconds : notes.endSeconds;
    ProgressDisplay display(stderr, planned, !options.quiet);
    if (!renderOffline(*instrument.plugin, instrument.outputChannels, notes, settings.firstBlockChanges(),
                       options.render, output, [&display](double seconds) { display.update(seconds); }, report,
                       error))
      return fail(error);
  }
  // Taken before the commit, so the time covers the render and not the finishing of the file.
  summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Reached only after a complete render; each failure above returns without committing. The
  // component state is saved after it, so a failed save exits with 1 although the audio has been
  // committed.
  if (!writer.commit(error)) return fail(error);
  if (!options.saveStatePath.empty() && !saveComponentState(*instrument.plugin, options.saveStatePath, error))
    return fail(error);

  // The warnings from here on leave the exit code at 0 and are printed even with the quiet option,
  // which silences only the progress and the summary.
  if (report.tailCut)
    warn("the output was still sounding when the longest tail (--max-tail) had passed; the file ends there");
  // Full scale is 1.0, and a peak of exactly 1.0 gives no warning. A peak of 2.0, about 6 dB above
  // it, does, but only for 24-bit PCM.
  if (options.format == SampleFormat::Pcm24 && output.levels().peak > 1.0f)
    warn("the output peaks above 0 dBFS (" + decibelText(output.levels().peak) +
         "); the 24-bit PCM file is clipped there");
  if (output.levels().nonFinite > 0)
    warn("the instrument produced " + std::to_string(output.levels().nonFinite) + " samples that are not numbers");
  if (options.quiet) return 0;
  summary.instrument = instrument.className;
  summary.vendor = instrument.vendor;
  summary.notesSource = notesSource;
  summary.outputPath = options.outputPath;
  summary.sampleRate = sampleRate;
  summary.channels = instrument.outputChannels;
  summary.format = options.format;
  summary.levels = output.levels();
  summary.latency = report.latency;
  printRenderSummary(stdout, summary);
  return 0;
}
