/*
 * Loads a whole WAV file into interleaved floats, from which frame ranges can be mixed down to
 * mono.
 */
#include "tests/integration/render_tool/wav_file.h"

#include <sndfile.h>

#include <algorithm>

namespace pendula::testing {

std::vector<float> WavContent::mono(long first, long count) const {
  std::vector<float> mix;
  // The range is clipped to the file: with 100 frames, mono(90, 20) returns 10 values. first must
  // not be negative.
  const long end = std::min(frames(), first + count);
  for (long f = first; f < end; ++f) {
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c) sum += samples[static_cast<size_t>(f * channels + c)];
    mix.push_back(sum / static_cast<float>(channels));
  }
  return mix;
}

bool readWav(const std::string& path, WavContent& wav) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return false;
  wav.sampleRate = info.samplerate;
  wav.channels = info.channels;
  wav.format = info.format;
  wav.samples.assign(static_cast<size_t>(info.frames * info.channels), 0.0f);
  const sf_count_t read = sf_readf_float(file, wav.samples.data(), info.frames);
  sf_close(file);
  // A short read fails, although wav already holds the header fields by then.
  return read == info.frames;
}

}  // namespace pendula::testing
