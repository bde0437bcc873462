// pendula-render as a user runs it: refusals with their messages and exit
// codes, byte-identical output for equal inputs, the WAV formats, lengths,
// and the listing of parameters and presets.
#include "tests/integration/bundle_environment.h"
#include "tests/integration/render_tool/tool_run.h"
#include "tests/integration/render_tool/wav_file.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <string>
#include <vector>

using namespace pendula::testing;

namespace {

// The rows below draw the line between the two codes: 2 is for a command line that is wrong in
// itself, 1 for a well-formed request that cannot be carried out. An unknown preset is therefore a
// failure, since it takes the loaded instrument to tell which presets exist.
constexpr int kFailure = 1;
constexpr int kUsage = 2;

std::string fixtureBundle(const std::string& name) { return std::string(PENDULA_FIXTURE_BUNDLES) + "/" + name + ".vst3"; }

TEST(RenderToolTest, RefusesWithAClearMessageAndLeavesNoFile) {
  const std::string bundle = bundlePath();
  const std::string phrase = midiFixture("phrase_format1.mid");
  const std::string folder = freshFolder("refusals");
  const std::string out = folder + "/out.wav";
  // Each message is a fragment looked for in the error stream, so the tool may print more around
  // it. The rows share one folder that has to stay empty throughout; a file left by one row would
  // make the later ones fail too.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  } rows[] = {
      {"no arguments", {}, kUsage, "error: no bundle given"},
      {"unknown option", {bundle, "-o", out, "--midi", phrase, "--bogus"}, kUsage, "unknown option --bogus"},
      {"option without its value", {bundle, "--midi", phrase, "-o"}, kUsage, "-o needs a value"},
      {"no output", {bundle, "--midi", phrase}, kUsage, "no output file given"},
      {"both notes and MIDI", {bundle, "-o", out, "--midi", phrase, "--notes", "C4:0:1"}, kUsage,
       "give either --midi or --notes"},
      {"rate not a number", {bundle, "-o", out, "--notes", "C4:0:1", "--rate", "fast"}, kUsage,
       "--rate takes a whole number of hertz above 0, not \"fast\""},
      {"unknown format", {bundle, "-o", out, "--notes", "C4:0:1", "-f", "mp3"}, kUsage, "--format takes float or pcm24"},
      {"parameter without value", {bundle, "-o", out, "--notes", "C4:0:1", "-P", "osc1.wave"}, kUsage,
       "--param takes NAME=VALUE"},
      {"bad note list", {bundle, "-o", out, "--notes", "C4:0:1,C4:x:1"}, kUsage,
       "bad note list: note 2 (\"C4:x:1\"): the start must be"},
      {"missing bundle", {folder + "/Nothing.vst3", "-o", out, "--notes", "C4:0:1"}, kFailure,
       "error: no VST 3 bundle at " + folder + "/Nothing.vst3"},
      {"bundle without an instrument", {fixtureBundle("EffectOnly"), "-o", out, "--notes", "C4:0:1"}, kFailure,
       "holds no instrument: its audio module classes are \"Fixture Effect\" (Fx)"},
      {"a folder that is no bundle", {folder, "-o", out, "--notes", "C4:0:1"}, kFailure, "cannot load " + folder},
      {"unreadable MIDI file", {bundle, "-o", out, "--midi", folder + "/missing.mid"}, kFailure,
       "cannot read the MIDI file: cannot read " + folder + "/missing.mid: No such file or directory"},
      {"malformed MIDI file", {bundle, "-o", out, "--midi", midiFixture("truncated.mid")}, kFailure,
       "malformed MIDI file " + midiFixture("truncated.mid") + ": byte 63: a chunk of 76 bytes with only 67 left"},
      {"unknown preset", {bundle, "-o", out, "--notes", "C4:0:1", "-p", "Nope"}, kFailure,
       "unknown preset \"Nope\"; the presets are: 0 \"Pure Fifth\", 1 \"Golden Third\""},
      {"preset index out of range", {bundle, "-o", out, "--notes", "C4:0:1", "-p", "7"}, kFailure,
       "unknown preset \"7\""},
      {"unknown parameter", {bundle, "-o", out, "--notes", "C4:0:1", "-P", "osc9.wave=saw"}, kFailure,
       "unknown parameter \"osc9.wave\""},
      {"value the parameter refuses", {bundle, "-o", out, "--notes", "C4:0:1", "-P", "osc1.wave=Saw"}, kFailure,
       "the parameter \"Osc 1 Wave\" does not accept the value \"Saw\""},
      {"unreadable state file", {bundle, "-o", out, "--notes", "C4:0:1", "-s", folder + "/none.state"}, kFailure,
       "cannot read " + folder + "/none.state"},
      {"sample rate the instrument refuses", {bundle, "-o", out, "--notes", "C4:0:1", "-r", "5000000"}, kFailure,
       "the instrument refused setupProcessing at 5e+06 Hz with blocks of up to 512 frames"},
      {"block size the instrument refuses", {bundle, "-o", out, "--notes", "C4:0:1", "-b", "20000"}, kFailure,
       "refused setupProcessing at 48000 Hz with blocks of up to 20000 frames"},
      {"output folder missing", {bundle, "-o", folder + "/no/out.wav", "--notes", "C4:0:1"}, kFailure,
       "cannot write " + folder + "/no/out.wav: No such file or directory"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const ToolRun run = runRenderTool(row.arguments);
    EXPECT_EQ(run.exitCode, row.exitCode);
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    // A refusal speaks through the error stream alone, so a script reading standard output gets
    // nothing it could take for a summary.
    EXPECT_TRUE(run.out.empty()) << run.out;
    // front() on an empty list would be undefined, but the streamed part of a gtest assertion is
    // evaluated only when the assertion fails, and then there is at least one entry.
    EXPECT_TRUE(folderEntries(folder).empty()) << folderEntries(folder).front();
  }
}

TEST(RenderToolTest, AFailedRenderKeepsTheEarlierFile) {
  const std::string folder = freshFolder("keeps");
  const std::string out = folder + "/out.wav";
  ASSERT_EQ(runRenderTool({bundlePath(), "-q", "-o", out, "--notes", "C4:0:0.5"}).exitCode, 0);
  const std::string before = fileBytes(out);
  EXPECT_EQ(runRenderTool({bundlePath(), "-o", out, "--notes", "C4:0:0.5", "-p", "Nope"}).exitCode, kFailure);
  EXPECT_EQ(fileBytes(out), before);
  // Asking for the exact folder content also rules out a temporary file left beside the kept one.
  EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"out.wav"});
}

TEST(RenderToolTest, EqualInputsGiveEqualBytesInBothFormats) {
  const std::string folder = freshFolder("determinism");
  const struct {
    const char* format;
    int subtype;
  } formats[] = {{"float", SF_FORMAT_FLOAT}, {"pcm24", SF_FORMAT_PCM_24}};
  for (const auto& format : formats) {
    SCOPED_TRACE(format.format);
    std::string renders[2];
    for (int i = 0; i < 2; ++i) {
      // Each render gets a file name of its own. Since whole files are compared, headers included,
      // neither the name nor the time of writing may find its way into the bytes.
      const std::string out = folder + "/" + format.format + std::to_string(i) + ".wav";
      const ToolRun run = runRenderTool({bundlePath(), "-o", out, "--midi", midiFixture("phrase_format1.mid"), "-p",
                                         "Golden Third", "-f", format.format});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      renders[i] = fileBytes(out);
    }
    // Two empty results would compare equal, so the comparison below means something only after
    // this check.
    EXPECT_FALSE(renders[0].empty());
    EXPECT_EQ(renders[0], renders[1]);

    WavContent wav;
    ASSERT_TRUE(readWav(folder + "/" + format.format + "0.wav", wav));
    // libsndfile joins the container and the sample encoding in one format number, so this checks
    // both at once.
    EXPECT_EQ(wav.format, SF_FORMAT_WAV | format.subtype);
    EXPECT_EQ(wav.sampleRate, 48000);
    EXPECT_EQ(wav.channels, 2);
  }
}

TEST(RenderToolTest, LengthIsTheMusicsOrTheOneAsked) {
  const std::string folder = freshFolder("lengths");
  const std::string out = folder + "/out.wav";
  // The frame counts are seconds times rate: 4.666668 x 48000 = 224000.064, which gives 224000 and
  // is not rounded up; 1.25 x 48000 = 60000; 2 x 44100 = 88200. 60000 is no multiple of the
  // 512-frame block, so the length must not be rounded to whole blocks. The last row asks for more
  // than its one-second note.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    long frames;
  } rows[] = {
      // The tempo track ends at 4.666668 s, well after the last note's tail.
      {"the MIDI file's end", {"--midi", midiFixture("phrase_format1.mid")}, 224000},
      {"a fixed length, shorter than the music", {"--midi", midiFixture("phrase_format1.mid"), "-l", "1.25"}, 60000},
      {"a fixed length at another rate and block size", {"--notes", "C4:0:1", "-l", "2", "-r", "44100", "-b", "100"},
       88200},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> arguments = {bundlePath(), "-o", out};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const ToolRun run = runRenderTool(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    WavContent wav;
    ASSERT_TRUE(readWav(out, wav));
    EXPECT_EQ(wav.frames(), row.frames);
    // The summary has to agree with the file itself, whose length was read back just above.
    EXPECT_NE(run.out.find("(" + std::to_string(row.frames) + " frames)"), std::string::npos) << run.out;
  }
}

TEST(RenderToolTest, SummaryNamesWhatWasRendered) {
  const std::string out = freshFolder("summary") + "/out.wav";
  // The preset is chosen by index here, and the summary has to answer with both index and name.
  // Indices count from 0, so 3 is the fourth preset.
  const ToolRun run = runRenderTool(
      {bundlePath(), "-o", out, "--midi", midiFixture("phrase_format1.mid"), "-p", "3", "-f", "pcm24"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The fragments include the column padding and, at their end, the line break, so a changed label
  // width or anything added to the end of a line fails here. The length is 224000 / 48000 = 4.6667
  // s, shown with three decimals.
  for (const std::string& line : std::vector<std::string>{"instrument  \"Pendula\" by Lirex Music\n", "preset      3 \"Tritone Web\"\n",
        "notes       7 notes from " + midiFixture("phrase_format1.mid") + " (format 1, 2 tracks)\n",
        "output      " + out + " (48000 Hz, 2 channels, 24-bit PCM)\n", "length      4.667 s (224000 frames)\n",
        "latency     0 samples\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << "missing " << line << " in\n" << run.out;
  // The levels and the speed are measured values, so the labels and the unit are checked but not
  // the numbers. The leading line break ties each label to the start of a line.
  EXPECT_NE(run.out.find("\npeak        "), std::string::npos);
  EXPECT_NE(run.out.find("\nRMS         "), std::string::npos);
  EXPECT_NE(run.out.find("x realtime\n"), std::string::npos);
  // No progress line when the error stream is no terminal.
  EXPECT_EQ(run.err.find("rendering"), std::string::npos) << run.err;
}

TEST(RenderToolTest, ListShowsParametersWithPathsAndThePresets) {
  // Listing needs the bundle alone: no output file and no notes, both of which a render asks for.
  const ToolRun run = runRenderTool({bundlePath(), "--list"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Index 6 is tied to the refusal test above, which expects preset 7 to be out of range; an
  // eighth preset would make that row fail.
  for (const char* text : {"osc1.wave       Osc 1 Wave          sine", "amp.release     Release             0.4 s",
                           "Factory Presets     Pure Fifth  (selects the preset)", "presets (\"Factory Presets\"):",
                           "   6  Cathedral Fourth\n"})
    EXPECT_NE(run.out.find(text), std::string::npos) << text << " in\n" << run.out;
}

// The click instrument is the second class of its bundle, after an effect,
// and reports 100 samples of latency: the click it plays for a note lands on
// the note's own frame once the latency is made up for.
TEST(RenderToolTest, FindsTheInstrumentAmongTheClassesAndMakesUpForItsLatency) {
  const std::string out = freshFolder("latency") + "/out.wav";
  // The note starts at 0.5 s, frame 24000, which is the first frame of block 375 at 64 frames a
  // block. The instrument puts its click 100 frames later, at 24100, so in block 376 at offset 36.
  // With a latency longer than a block, the tool has to carry the shift across blocks.
  const ToolRun run = runRenderTool({fixtureBundle("ClickInstrument"), "-o", out, "--notes", "60:0.5:0.1", "-b", "64"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("instrument  \"Click Instrument\" by Pendula Test Fixtures\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("latency     100 samples (compensated)\n"), std::string::npos) << run.out;
  WavContent wav;
  ASSERT_TRUE(readWav(out, wav));
  EXPECT_EQ(wav.frames(), 28800);  // to the note's end at 0.6 s; the silent tail is dropped
  // Gathers the frames whose left sample is not zero; samples are interleaved, so frame f has its
  // left at 2f and its right at 2f + 1. Equality with a single entry shows both the click's place
  // and silence everywhere else on the left.
  std::vector<long> clicks;
  for (long frame = 0; frame < wav.frames(); ++frame)
    if (wav.samples[static_cast<size_t>(frame * 2)] != 0.0f) clicks.push_back(frame);
  EXPECT_EQ(clicks, std::vector<long>{24000});
  EXPECT_EQ(wav.samples[24000 * 2 + 1], 0.5f);
}

TEST(RenderToolTest, RefusesWhatAnInstrumentWithoutControllerCannotDoOrFails) {
  const std::string folder = freshFolder("click_refusals");
  const std::string out = folder + "/out.wav";
  // In the last row the note of pitch 0 makes the fixture's process call fail. It starts at 0.5 s,
  // frame 24000, inside the 512-frame block that begins at frame 23552, and 23552 / 48000 = 0.491
  // s: the message names the start of the failing block, not the note.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string message;
  } rows[] = {
      {"a preset", {"-p", "0"}, "the instrument has no edit controller, so no preset or parameter can be set"},
      {"a parameter", {"-P", "Gain=1"}, "the instrument has no edit controller"},
      {"a process call that fails", {"--notes", "60:0:0.1,0:0.5:0.1"}, "the instrument's process call failed at 0.491 s"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> arguments = {fixtureBundle("ClickInstrument"), "-o", out};
    // The preset and parameter rows need some music, or the tool could refuse them for having
    // nothing to play. The last row brings its own notes.
    if (row.arguments.front() != "--notes") arguments.insert(arguments.end(), {"--notes", "60:0:0.1"});
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const ToolRun run = runRenderTool(arguments);
    EXPECT_EQ(run.exitCode, kFailure);
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    // The failing process call comes after 46 blocks were rendered, and even then no partial file
    // may remain.
    EXPECT_TRUE(folderEntries(folder).empty());
  }
}

}  // namespace
