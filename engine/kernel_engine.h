// KernelEngine: the host-side driver of the product kernel, embedded in each
// processor. It validates the host's processing configuration, owns the event
// queue the processor fills during process, and renders blocks.
//
// This first form only queues and renders silence; the kernel is bound in a
// later step without changing this interface.
#pragma once

#include <cstdint>

namespace lirex {

class KernelEngine {
 public:
  // [main-thread, inactive] Configures for a host rate and maximum block size.
  bool setup(double sampleRate, int32_t maxBlockFrames);

  // [audio-thread] Queue events for the coming block; false when refused.
  bool pushParamNormalized(uint32_t index, double normalized, int32_t sampleOffset);
  bool pushNoteOn(int32_t note, double velocity, int32_t sampleOffset, uint32_t route, uint32_t channel);
  bool pushNoteOff(int32_t note, int32_t sampleOffset, uint32_t route, uint32_t channel);

  // [audio-thread] Renders one host block into the output channels.
  void processBlock(const float* const* inputs, int32_t inputChannels, float* const* outputs, int32_t outputChannels,
                    int32_t frames);

  bool blockFailed() const { return blockFailed_; }
  bool useRateAdapter() const { return useRateAdapter_; }
  double sampleRate() const { return sampleRate_; }
  int32_t maxBlockFrames() const { return maxBlockFrames_; }

  uint32_t eventInputCount() const { return 1; }
  uint32_t eventOutputCount() const { return 0; }
  uint32_t eventRouteForInput(int32_t /*busIndex*/) const { return 0; }

 private:
  static constexpr int32_t kMaxEvents = 2048;

  double sampleRate_ = 48000.0;
  int32_t maxBlockFrames_ = 0;
  bool kernelReady_ = false;
  bool blockFailed_ = false;
  bool useRateAdapter_ = false;
  int32_t queuedEvents_ = 0;
};

}  // namespace lirex
