/*
 * Interleaves rendered channel buffers, sorts their frames into those ready to write and those
 * held back as silence, and measures what goes to the writer. Call add for each block and finish
 * once at the end; held silence reaches neither the file nor the levels unless sound follows it.
 */
#include "tools/render/render_output.h"

#include <cmath>

namespace pendula::render {

double OutputLevels::rms(int channels) const {
  // Two stereo frames with every sample at 0.5 give a sum of 1.0 over 4 samples, hence 0.5. No
  // frames give 0 instead of a division by zero.
  const double samples = static_cast<double>(frames) * channels;
  return samples > 0.0 ? std::sqrt(sumOfSquares / samples) : 0.0;
}

RenderOutput::RenderOutput(WavWriter& writer, int channels) : writer(writer), channels(channels) {}

bool RenderOutput::add(const float* const* buffers, int32_t first, int32_t frames, bool holdSilence,
                       std::string& error) {
  for (int32_t i = first; i < first + frames; ++i) {
    bool silent = true;
    // A NaN sample fails this comparison, so its frame counts as sound and is not held back.
    for (int c = 0; c < channels; ++c) silent = silent && std::fabs(buffers[c][i]) < kSilenceLevel;
    if (!silent || !holdSilence) {
      // Sound after held silence: the silence was a pause, not the end.
      pending.insert(pending.end(), held.begin(), held.end());
      held.clear();
    }
    std::vector<float>& destination = silent && holdSilence ? held : pending;
    for (int c = 0; c < channels; ++c) destination.push_back(buffers[c][i]);
  }
  return flushPending(error);
}

bool RenderOutput::flushPending(std::string& error) {
  const int64_t count = static_cast<int64_t>(pending.size()) / channels;
  for (float sample : pending) {
    if (!std::isfinite(sample)) {
      ++levels_.nonFinite;
      continue;
    }
    levels_.peak = std::fmax(levels_.peak, std::fabs(sample));
    levels_.sumOfSquares += static_cast<double>(sample) * sample;
  }
  // Non-finite samples still count here, so they enter the RMS as if they were zero.
  levels_.frames += count;
  const bool written = writer.write(pending.data(), count, error);
  pending.clear();
  return written;
}

bool RenderOutput::finish(std::string& error) {
  held.clear();
  return flushPending(error);
}

}  // namespace pendula::render
