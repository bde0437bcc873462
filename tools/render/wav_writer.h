// WavWriter: writes the render to a WAV file through libsndfile, in 32-bit
// float or 24-bit PCM.
//
// The file is written under a temporary name and takes its own only when
// the render has succeeded (ReplacingFile). It carries no time stamp
// (libsndfile's PEAK chunk would), so equal renders give equal bytes.
#pragma once

#include "tools/render/replacing_file.h"

#include <cstdint>
#include <string>

typedef struct sf_private_tag SNDFILE;

namespace pendula::render {

enum class SampleFormat { Float32, Pcm24 };

// "32-bit float" or "24-bit PCM".
const char* sampleFormatName(SampleFormat format);

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();  // discards an uncommitted file
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool open(const std::string& path, int sampleRate, int channels, SampleFormat format, std::string& error);
  // Interleaved frames of the opened channel count. PCM output clips
  // samples outside -1 to 1.
  bool write(const float* interleaved, int64_t frames, std::string& error);
  // Completes the file and gives it its name.
  bool commit(std::string& error);

 private:
  void close();

  SNDFILE* sound = nullptr;
  ReplacingFile file;
};

}  // namespace pendula::render
