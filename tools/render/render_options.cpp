/*
 * Turns the command line into a RenderOptions in three stages: getopt_long walks the options while
 * applyOption stores each one, the remaining argument becomes the bundle path, and
 * checkCombination judges the whole. Checks on a single value sit in applyOption; those that
 * depend on several options wait until everything has been read, so the order of options does not
 * affect them. The first failure ends the parse and leaves what was stored so far in options,
 * which is then not fit for use.
 */
#include "tools/render/render_options.h"

#include "tools/render/whole_text_number.h"

#include <cmath>
#include <getopt.h>

namespace pendula::render {

const char* const kRenderUsage =
    "usage: pendula-render BUNDLE.vst3 -o OUT.wav (--midi FILE.mid | --notes LIST) [options]\n"
    "       pendula-render BUNDLE.vst3 --list\n"
    "\n"
    "Renders notes through a VST 3 instrument offline into a WAV file.\n"
    "\n"
    "  -o, --output FILE       the WAV file to write\n"
    "  -m, --midi FILE         a standard MIDI file (format 0 or 1) to play\n"
    "  -n, --notes LIST        notes to play, PITCH:START:LENGTH[:VELOCITY] separated by\n"
    "                          commas, e.g. \"C4:0:1,E4:0:1,G4:0.5:1.5:90\" (seconds; velocity 1-127)\n"
    "  -p, --preset NAME|N     a factory preset by name or by index from 0\n"
    "  -P, --param NAME=VALUE  a parameter by path, title or ID, with a value as the instrument\n"
    "                          reads it (\"saw\", \"0.5\", \"-7\"); may be repeated\n"
    "  -s, --state FILE        a component state file to load before the preset and parameters\n"
    "      --save-state FILE   write the component state after the render\n"
    "  -r, --rate HZ           sample rate (default 48000)\n"
    "  -b, --block FRAMES      block size (default 512)\n"
    "  -l, --length SECONDS    render exactly this long (default: until the tail falls silent)\n"
    "      --max-tail SECONDS  the longest tail after the music (default 30)\n"
    "  -f, --format FORMAT     float (32-bit float, default) or pcm24 (24-bit PCM)\n"
    "      --list              show the instrument's parameters and presets, render nothing\n"
    "  -q, --quiet             print no summary and no progress\n"
    "  -h, --help              show this help\n";

namespace {

// Equals 1048576, which the --block message spells out as text; change both together.
constexpr int kMaxBlockSize = 1 << 20;
constexpr int kMaxWavRate = 1 << 30;

// Options without a short letter get codes from 256 up, above any character value, so they cannot
// collide with the letters in applyOption's switch.
enum LongOnly { kSaveState = 256, kMaxTail, kList };

// Keeps out NaN as well as infinities. NaN makes every range comparison in seconds false, so
// without this test it would pass as a valid length.
bool finiteNumber(const std::string& text, double& value) {
  return parseWholeTextNumber(text, value) && std::isfinite(value);
}

// The number is stored before it is judged, so value holds the rejected one after a failure. A
// plain 0 passes for --max-tail, meaning no tail, but not for --length.
bool seconds(const char* option, const std::string& text, bool zeroAllowed, double& value, std::string& error) {
  if (!finiteNumber(text, value) || value < 0.0 || (!zeroAllowed && value == 0.0) || value > kMaxRenderSeconds) {
    error = std::string(option) + " takes a number of seconds " + (zeroAllowed ? "from 0" : "above 0") +
            " up to 86400, not \"" + text + "\"";
    return false;
  }
  return true;
}

// A repeated option overwrites its earlier value, except --param, which adds to the list. The code
// is either a short letter or a LongOnly value.
bool applyOption(int code, const std::string& value, RenderOptions& options, std::string& error) {
  switch (code) {
    case 'o': options.outputPath = value; return true;
    case 'm': options.midiPath = value; return true;
    case 'n':
      options.noteList = value;
      // Recorded separately from the text, so that an empty list given with --notes still counts
      // as a chosen note source in checkCombination.
      options.hasNoteList = true;
      return true;
    case 'p': options.preset = value; return true;
    case 'P': {
      // Splits at the first equals sign: "a=b=c" becomes the name "a" and the value "b=c". An
      // empty name is refused here, but an empty value passes and is left to whoever applies it.
      const size_t equals = value.find('=');
      if (equals == std::string::npos || equals == 0) {
        error = "--param takes NAME=VALUE, not \"" + value + "\"";
        return false;
      }
      options.parameters.emplace_back(value.substr(0, equals), value.substr(equals + 1));
      return true;
    }
    case 's': options.statePath = value; return true;
    case kSaveState: options.saveStatePath = value; return true;
    case 'r': {
      int rate = 0;
      if (!parseWholeTextNumber(value, rate) || rate < 1 || rate > kMaxWavRate) {
        error = "--rate takes a whole number of hertz above 0, not \"" + value + "\"";
        return false;
      }
      options.render.sampleRate = rate;
      return true;
    }
    case 'b':
      // Parsed straight into the settings, since a rejected size ends the parse anyway.
      if (!parseWholeTextNumber(value, options.render.blockSize) || options.render.blockSize < 1 ||
          options.render.blockSize > kMaxBlockSize) {
        error = "--block takes a whole number of frames from 1 to 1048576, not \"" + value + "\"";
        return false;
      }
      return true;
    case 'l': return seconds("--length", value, false, options.render.lengthSeconds, error);
    case kMaxTail: return seconds("--max-tail", value, true, options.render.maxTailSeconds, error);
    case 'f':
      if (value == "float") {
        options.format = SampleFormat::Float32;
      } else if (value == "pcm24") {
        options.format = SampleFormat::Pcm24;
      } else {
        error = "--format takes float or pcm24, not \"" + value + "\"";
        return false;
      }
      return true;
    case kList: options.list = true; return true;
    case 'q': options.quiet = true; return true;
    case 'h': options.help = true; return true;
    default: return false;
  }
}

bool checkCombination(const RenderOptions& options, std::string& error) {
  // The order decides what each mode needs: help passes with nothing else given, and a listing
  // needs a bundle but no output file or notes.
  if (options.help) return true;
  if (options.bundlePath.empty()) {
    error = "no bundle given";
    return false;
  }
  if (options.list) return true;
  if (options.outputPath.empty()) {
    error = "no output file given (-o OUT.wav)";
    return false;
  }
  // True when both sources or neither are given. With neither, both sides are true; with both,
  // both sides are false; exactly one source makes them differ.
  if (options.midiPath.empty() == !options.hasNoteList) {
    error = "give either --midi or --notes";
    return false;
  }
  return true;
}

}  // namespace

bool parseRenderOptions(int argc, char** argv, RenderOptions& options, std::string& error) {
  // With a null flag pointer, getopt_long returns the last field as the code, so a long option and
  // its letter reach the same case. A letter must also appear in the short option string below,
  // with a colon if it takes a value.
  static const option kOptions[] = {
      {"output", required_argument, nullptr, 'o'},   {"midi", required_argument, nullptr, 'm'},
      {"notes", required_argument, nullptr, 'n'},    {"preset", required_argument, nullptr, 'p'},
      {"param", required_argument, nullptr, 'P'},    {"state", required_argument, nullptr, 's'},
      {"save-state", required_argument, nullptr, kSaveState},
      {"rate", required_argument, nullptr, 'r'},     {"block", required_argument, nullptr, 'b'},
      {"length", required_argument, nullptr, 'l'},   {"max-tail", required_argument, nullptr, kMaxTail},
      {"format", required_argument, nullptr, 'f'},   {"list", no_argument, nullptr, kList},
      {"quiet", no_argument, nullptr, 'q'},          {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0}};
  opterr = 0;  // the messages below name the option themselves
  optind = 0;  // parse from the start, also when called again
  int code = 0;
  // The leading colon makes a missing value come back as ':' rather than '?', which lets the two
  // messages differ.
  while ((code = getopt_long(argc, argv, ":o:m:n:p:P:s:r:b:l:f:qh", kOptions, nullptr)) != -1) {
    if (code == '?' || code == ':') {
      const std::string name = argv[optind - 1];
      error = code == '?' ? "unknown option " + name : name + " needs a value";
      return false;
    }
    // optarg is null for options without a value, and a std::string must not be built from null.
    if (!applyOption(code, optarg ? optarg : "", options, error)) return false;
  }
  // getopt_long has moved the plain arguments behind the options, so the bundle may stand before
  // or after them. Exactly one is accepted.
  for (int i = optind; i < argc; ++i) {
    if (!options.bundlePath.empty()) {
      error = std::string("unexpected argument \"") + argv[i] + "\"";
      return false;
    }
    options.bundlePath = argv[i];
  }
  return checkCombination(options, error);
}

}  // namespace pendula::render
