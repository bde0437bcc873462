#include "engine/kernel_engine.h"

#include <cmath>

namespace lirex {

namespace {
constexpr double kMinSampleRate = 0.000001;
constexpr double kMaxSampleRate = 4000000.0;
constexpr int32_t kMaxBlockFrames = 16384;

void writeSilence(float* const* outputs, int32_t outputChannels, int32_t frames) {
  if (!outputs || outputChannels < 1 || frames < 1) return;
  for (int32_t c = 0; c < outputChannels; ++c)
    if (float* channel = outputs[c])
      for (int32_t i = 0; i < frames; ++i) channel[i] = 0.0f;
}
}  // namespace

bool KernelEngine::setup(double sampleRate, int32_t maxBlockFrames) {
  kernelReady_ = false;
  blockFailed_ = false;
  if (!std::isfinite(sampleRate) || sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) return false;
  if (maxBlockFrames < 1 || maxBlockFrames > kMaxBlockFrames) return false;
  sampleRate_ = sampleRate;
  maxBlockFrames_ = maxBlockFrames;
  queuedEvents_ = 0;
  kernelReady_ = true;
  return true;
}

bool KernelEngine::pushParamNormalized(uint32_t index, double /*normalized*/, int32_t /*sampleOffset*/) {
  if (index > 20 || queuedEvents_ >= kMaxEvents) return false;
  ++queuedEvents_;
  return true;
}

bool KernelEngine::pushNoteOn(int32_t, double, int32_t, uint32_t, uint32_t) {
  if (queuedEvents_ >= kMaxEvents) return false;
  ++queuedEvents_;
  return true;
}

bool KernelEngine::pushNoteOff(int32_t, int32_t, uint32_t, uint32_t) {
  if (queuedEvents_ >= kMaxEvents) return false;
  ++queuedEvents_;
  return true;
}

void KernelEngine::processBlock(const float* const*, int32_t, float* const* outputs, int32_t outputChannels,
                                int32_t frames) {
  queuedEvents_ = 0;
  writeSilence(outputs, outputChannels, frames);
  blockFailed_ = !kernelReady_ || (frames > 0 && (!outputs || outputChannels < 1 || frames > maxBlockFrames_));
}

}  // namespace lirex
