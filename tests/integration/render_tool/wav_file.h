// Reads a rendered WAV file back (through libsndfile) for the tests.
#pragma once

#include <string>
#include <vector>

namespace pendula::testing {

struct WavContent {
  int sampleRate = 0;
  int channels = 0;
  int format = 0;  // libsndfile's SF_FORMAT_* bits
  std::vector<float> samples;  // interleaved

  long frames() const { return channels ? static_cast<long>(samples.size()) / channels : 0; }
  // Mono mix of frames [first, first + count).
  std::vector<float> mono(long first, long count) const;
};

bool readWav(const std::string& path, WavContent& wav);

}  // namespace pendula::testing
