// What the rendered sound must show: a note at its pitch, its level falling
// to silence after the note-off and the file ending there, and presets,
// parameters and component states reaching the processor.
#include "tests/integration/bundle_environment.h"
#include "tests/integration/render_tool/tool_run.h"
#include "tests/integration/render_tool/wav_file.h"

#include <gtest/gtest.h>

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

using namespace pendula::testing;

namespace {

constexpr int kRate = 48000;
constexpr int kSpectrumFrames = 32768;  // 1.46 Hz bins at 48000 Hz

WavContent render(const std::string& name, const std::vector<std::string>& arguments) {
  const std::string out = freshFolder(name) + "/out.wav";
  std::vector<std::string> all = {bundlePath(), "-q", "-o", out};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const ToolRun run = runRenderTool(all);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  WavContent wav;
  EXPECT_TRUE(readWav(out, wav)) << out;
  return wav;
}

// The frequency of the strongest bin of a Hann-windowed spectrum.
double strongestFrequency(const std::vector<float>& signal) {
  const int n = static_cast<int>(signal.size());
  std::vector<float> windowed(signal.size());
  for (int i = 0; i < n; ++i)
    windowed[static_cast<size_t>(i)] = signal[static_cast<size_t>(i)] * 0.5f * (1.0f - std::cos(2.0f * float(M_PI) * i / n));
  // FFTW's complex type is an array, which standard containers may refuse;
  // std::complex<float> has the same layout, as FFTW's manual states.
  std::vector<std::complex<float>> spectrum(static_cast<size_t>(n / 2 + 1));
  fftwf_plan plan =
      fftwf_plan_dft_r2c_1d(n, windowed.data(), reinterpret_cast<fftwf_complex*>(spectrum.data()), FFTW_ESTIMATE);
  fftwf_execute(plan);
  fftwf_destroy_plan(plan);
  int best = 1;
  float bestPower = 0.0f;
  for (int k = 1; k <= n / 2; ++k) {
    const std::complex<float> bin = spectrum[static_cast<size_t>(k)];
    const float power = bin.real() * bin.real() + bin.imag() * bin.imag();
    if (power > bestPower) {
      bestPower = power;
      best = k;
    }
  }
  return static_cast<double>(best) * kRate / n;
}

double rms(const std::vector<float>& signal) {
  double sum = 0.0;
  for (float s : signal) sum += double(s) * s;
  return signal.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(signal.size()));
}

double equalTemperedHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Presets with sine, saw, square and triangle oscillators, in just
// intonation on C (within 1 % of equal temperament for every note) and in
// equal temperament.
TEST(RenderSoundTest, ASingleNoteSoundsAtItsPitch) {
  const struct {
    const char* preset;
    const char* note;
    int midiNote;
  } rows[] = {{"Pure Fifth", "A4", 69},
              {"Golden Third", "C3", 48},
              {"Tritone Web", "G4", 67},
              {"Unison Drift", "E4", 64},
              {"Cathedral Fourth", "D5", 74}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.preset);
    const WavContent wav = render("pitch", {"-p", row.preset, "--notes", std::string(row.note) + ":0:2", "-l", "2"});
    // From 1 s on every preset's attack is over.
    const std::vector<float> sustain = wav.mono(kRate, kSpectrumFrames);
    ASSERT_EQ(sustain.size(), size_t(kSpectrumFrames));
    ASSERT_GT(rms(sustain), 0.01);
    const double expected = equalTemperedHz(row.midiNote);
    EXPECT_NEAR(strongestFrequency(sustain), expected, expected * 0.01);
  }
}

TEST(RenderSoundTest, TheLevelDecaysToSilenceAfterTheNoteOffAndTheFileEndsThere) {
  const WavContent wav = render("decay", {"--notes", "A4:0:0.5"});
  constexpr long kWindow = kRate / 50;  // 20 ms
  const double sustain = rms(wav.mono(kRate / 4, kWindow));
  ASSERT_GT(sustain, 0.01);

  // Release 0.4 s: the voice ends about 0.92 s after the note-off
  // (ln(1000) / 3 x 0.4 s); the file ends with it, not with the note.
  const double seconds = static_cast<double>(wav.frames()) / kRate;
  EXPECT_GT(seconds, 0.5 + 0.8);
  EXPECT_LT(seconds, 0.5 + 1.0);
  double previous = sustain;
  for (long start = kRate / 2 + kWindow; start + kWindow <= wav.frames(); start += kWindow) {
    const double level = rms(wav.mono(start, kWindow));
    EXPECT_LT(level, previous) << "window at " << start;
    previous = level;
  }
  EXPECT_LT(previous, sustain / 100.0);
}

TEST(RenderSoundTest, PresetsParametersAndStatesReachTheProcessor) {
  const std::string notes = "A3:0:0.6,E4:0.2:0.6";
  const WavContent preset = render("preset", {"-p", "Deep Siren", "--notes", notes});
  // The preset's changes from the defaults, given one by one, by path and by title.
  const WavContent parameters = render("parameters", {"--notes", notes, "-P", "osc1.octave=-1", "-P", "LFO Rate=5.5",
                                                      "-P", "lfo1.depth=1", "-P", "release=0.8"});
  EXPECT_EQ(preset.samples, parameters.samples);
  const WavContent plain = render("plain", {"--notes", notes});
  EXPECT_NE(preset.samples, plain.samples);

  const WavContent silent = render("silent", {"-p", "Deep Siren", "-P", "master.level=0", "--notes", notes});
  EXPECT_EQ(silent.frames(), long(0.8 * kRate));  // the notes, no tail
  EXPECT_EQ(rms(silent.mono(0, silent.frames())), 0.0);

  const std::string state = freshFolder("state") + "/siren.state";
  render("save", {"-p", "Deep Siren", "--notes", "C4:0:0.1", "--save-state", state});
  const WavContent restored = render("restored", {"-s", state, "--notes", notes});
  EXPECT_EQ(restored.samples, preset.samples);
}

}  // namespace
