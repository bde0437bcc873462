// The sample-rate adapter's buffers and arithmetic, for a kernel that runs
// at 48000 Hz while the host runs at another rate: host-rate input is
// interpolated to kernel rate (setting the kernel's pace, 16 host frames
// behind the input), the kernel's output is collected in a FIFO, and the host
// output is interpolated back from it 20 kernel frames later still.
//
// Every conversion between host and kernel frames is exact integer
// arithmetic on the host rate's fraction, in 128 bits. The engine drives one
// block through the steps below in order (adapter_render.cpp).
//
// configure and provision run on the main thread, and only provision
// allocates; everything else runs on the audio thread and touches only the
// buffers provision sized. An engine provisions the adapter only when its
// kernel runs at another rate than the host, so at the host's own rate
// nothing of the adapter takes memory (its tables alone are 264 KiB); an
// adapter that is not provisioned refuses every block.
#pragma once

#include "engine/host_format.h"
#include "engine/interpolation_table.h"

#include <cstdint>
#include <vector>

namespace lirex {

class RateAdapter {
 public:
  static constexpr uint64_t kMaxCapacity = 1048576;

  // Frames per channel of each FIFO: room for the largest block at kernel
  // rate plus interpolation history, and never less than three blocks.
  static uint64_t capacityFor(int32_t maxBlockFrames, const HostRate& rate);

  // Host frames between an event and its sound at the host rate: the input
  // delay plus the output interpolation delay, rounded up.
  static uint32_t latencySamples(double hostRate);

  // [main-thread] Takes the FIFO capacity and the host rate for the coming
  // stream, frees the buffers and tables of the previous one and resets.
  void configure(uint64_t capacity, const HostRate& rate);
  // [main-thread, allocates] Sizes the FIFOs and builds both interpolation
  // tables for the configured capacity and rate.
  void provision();
  // Heap bytes the FIFOs and tables hold: 0 until provisioned.
  uint64_t allocatedBytes() const noexcept;
  // Positions and fills back to the start of a stream.
  void reset() noexcept;

  // The configured capacity, provisioned or not.
  uint64_t capacity() const noexcept { return configuredCapacity_; }
  uint64_t hostInputFrames() const noexcept { return hostInputFrames_; }
  uint64_t kernelFrames() const noexcept { return kernelFrames_; }

  // 1. Discards input no longer needed and output already played.
  void trim() noexcept;
  // 2. Appends the block's input (zeros for missing channels); false if it does not fit.
  bool appendHostInput(const float* const* inputs, int32_t inputChannels, int32_t frames) noexcept;
  // 3. Produces kernel-rate input as far as the host input allows; returns
  //    how many kernel frames to render for this block.
  uint64_t produceKernelInput() noexcept;
  // The kernel frame nearest to a host frame.
  uint64_t kernelFrameFor(uint64_t hostFrame) const noexcept;
  // 4. Per rendered quantum: its output (planar view), or a failed quantum
  //    that produced none. appendKernelOutput is false if it does not fit.
  bool appendKernelOutput(const float* view, uint32_t frames) noexcept;
  void skipKernelFrames(uint32_t frames) noexcept { kernelFrames_ += frames; }
  // 5. Accounts the block's input, writes the block's host output and trims.
  void finishBlock(float* const* outputs, int32_t outputChannels, int32_t frames) noexcept;

 private:
  // The kernel time a host output frame shows, times the rate's numerator.
  __int128 kernelTimeOfHostOutput(uint64_t frame) const noexcept;
  void trimInput() noexcept;
  void trimOutput() noexcept;
  void hostOutputFrame(uint64_t frame, float& left, float& right) const noexcept;

  uint64_t configuredCapacity_ = 0;
  uint64_t capacity_ = 0;  // frames per channel the FIFOs hold: 0 until provisioned
  uint64_t numerator_ = kKernelFallbackRateHz;
  uint64_t denominator_ = 1;
  double hertz_ = static_cast<double>(kKernelFallbackRateHz);

  std::vector<float> inputFifo_;    // channel 0, then channel 1, capacity_ each
  std::vector<float> outputFifo_;   // kernel rate
  std::vector<float> kernelInput_;  // kernel rate; sets the pace, not handed to the kernel
  InterpolationTable upTable_;      // host rate to kernel rate
  InterpolationTable downTable_;    // kernel rate to host rate

  uint64_t inputFill_ = 0;
  uint64_t outputFill_ = 0;
  uint64_t inputBase_ = 0;   // absolute host frame of inputFifo_'s first frame
  uint64_t outputBase_ = 0;  // absolute kernel frame of outputFifo_'s first frame
  uint64_t kernelInputPosition_ = 0;
  uint64_t hostOutputFrames_ = 0;
  uint64_t hostInputFrames_ = 0;
  uint64_t kernelFrames_ = 0;
};

}  // namespace lirex
