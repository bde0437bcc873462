// RenderOutput: takes the rendered blocks, measures them and hands them to
// the WAV file. Once the music has ended it holds back silent frames: they
// are written only if sound follows, so the tail ends with the last frame
// that was not silent and does not depend on the block size.
#pragma once

#include "tools/render/wav_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pendula::render {

// Below this level (-90 dBFS) on every channel a frame counts as silent.
constexpr float kSilenceLevel = 3.1622776e-5f;

struct OutputLevels {
  int64_t frames = 0;
  float peak = 0.0f;
  double sumOfSquares = 0.0;
  int64_t nonFinite = 0;  // NaN or infinite samples, written as they came

  double rms(int channels) const;
};

class RenderOutput {
 public:
  RenderOutput(WavWriter& writer, int channels);

  // Frames [first, first + frames) of each channel buffer. With
  // holdSilence, silent frames wait until a sounding one follows.
  bool add(const float* const* buffers, int32_t first, int32_t frames, bool holdSilence, std::string& error);
  // Silent frames held back at the end; the render stops once these are
  // enough to call the output silent.
  int64_t heldSilentFrames() const { return static_cast<int64_t>(held.size()) / channels; }
  // Drops the held silence and writes what is left.
  bool finish(std::string& error);

  const OutputLevels& levels() const { return levels_; }

 private:
  bool flushPending(std::string& error);

  WavWriter& writer;
  int channels;
  std::vector<float> pending;  // interleaved frames ready to write
  std::vector<float> held;     // interleaved silent frames held back
  OutputLevels levels_;
};

}  // namespace pendula::render
