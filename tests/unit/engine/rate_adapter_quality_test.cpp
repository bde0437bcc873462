// What the sample-rate adapter does to a clean tone: a 1 kHz sine rendered by
// a fake kernel at 48000 Hz, heard by hosts at 44100 Hz and 96000 Hz. One
// second of steady output is analysed with a DFT whose bins fall on whole
// hertz, so the tone and every product of the conversion (images, aliases,
// phase-table steps, all at whole-hertz frequencies) sit exactly on bins.
// The test prints the level error and the largest spurious component.
#include "tests/unit/engine/engine_test_support.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

namespace lirex::testing {
namespace {

constexpr double kToneHz = 1000.0;
constexpr double kToneAmplitude = 0.5;
constexpr int32_t kBlock = 512;

struct Quality {
  double levelErrorDb;
  double spuriousDbc;
  double spuriousHz;
};

Quality measure(double hostRate) {
  FakeEngine f;
  f.kernel.acceptsRate = [](double rate) { return rate == 48000.0; };
  f.kernel.signal = [](uint64_t frame, uint32_t) {
    return static_cast<float>(kToneAmplitude *
                              std::sin(2.0 * std::numbers::pi * kToneHz * static_cast<double>(frame) / 48000.0));
  };
  EXPECT_TRUE(f.engine->setup(hostRate, kBlock));
  EXPECT_TRUE(f.engine->useRateAdapter());

  const size_t settle = static_cast<size_t>(hostRate / 10);
  const size_t length = static_cast<size_t>(hostRate);  // one second: 1 Hz bins
  std::vector<double> left;
  OutputBuffers out(2, kBlock);
  while (left.size() < settle + length) {
    render(*f.engine, out, kBlock);
    for (float sample : out[0]) left.push_back(sample);
  }
  left.erase(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(settle));
  left.resize(length);

  // FFTW's complex type is an array, which standard containers may refuse;
  // std::complex<double> has the same layout, as FFTW's manual states.
  std::vector<std::complex<double>> spectrum(length / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(length), left.data(),
                                        reinterpret_cast<fftw_complex*>(spectrum.data()), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  auto amplitude = [&](size_t bin) {
    return 2.0 * std::hypot(spectrum[bin].real(), spectrum[bin].imag()) / static_cast<double>(length);
  };

  const size_t toneBin = static_cast<size_t>(kToneHz);
  const double tone = amplitude(toneBin);
  size_t worst = 0;
  for (size_t bin = 0; bin < spectrum.size(); ++bin)
    if (bin != toneBin && amplitude(bin) > amplitude(worst)) worst = bin;
  return {20.0 * std::log10(tone / kToneAmplitude), 20.0 * std::log10(amplitude(worst) / tone),
          static_cast<double>(worst)};
}

TEST(RateAdapterQuality, OneKilohertzToneThroughTheAdapter) {
  for (double rate : {44100.0, 96000.0}) {
    const Quality q = measure(rate);
    std::printf("adapter quality at %.0f Hz: level error %+.4f dB, largest spurious component %.1f dBc at %.0f Hz\n",
                rate, q.levelErrorDb, q.spuriousDbc, q.spuriousHz);
    EXPECT_LT(std::fabs(q.levelErrorDb), 0.01) << rate;
    EXPECT_LT(q.spuriousDbc, -85.0) << rate;
  }
}

}  // namespace
}  // namespace lirex::testing
