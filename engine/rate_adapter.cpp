/*
 * Converts audio between the host's rate and the kernel's 48000 Hz in both directions, by weighted
 * taps over two FIFOs. Positions are absolute frame counts since the last reset, and each FIFO's
 * base gives the absolute frame of its first sample, so trimming moves samples without changing a
 * position. Appended host input decides how many kernel frames to render; rendered output is
 * appended and read back at host rate, with silence where the taps lack data. Fractions stay
 * integer remainders, so no rounding drift builds up. configure must precede provision, which
 * works from the values it stores.
 */
#include "engine/rate_adapter.h"

#include <cmath>

#include "abi/kernel_abi.h"

#include <algorithm>
#include <cstring>

namespace lirex {

namespace {
using u128 = unsigned __int128;
using i128 = __int128;

constexpr uint64_t kKernelRate = kKernelFallbackRateHz;
// The input side interpolates 16 host frames behind the newest input, so the
// taps after the centre (up to +16) always exist; the same margin of history
// is kept in front of both FIFOs.
constexpr uint64_t kLookahead = kInterpolationTaps - kInterpolationCentreTap - 1;
// Host output frame n shows kernel time (n - 16) * 48000 / rate - 20.
constexpr i128 kOutputDelayHostFrames = 16;
constexpr i128 kOutputDelayKernelFrames = 20;
// Slightly below 1, so a delay that comes out whole is not rounded up a frame.
constexpr double kLatencyRoundUp = 0.999999;
constexpr uint64_t kStereo = 2;
// FIFO room beyond a block at kernel rate (interpolation history on both
// sides), and the floor of three blocks plus a little.
constexpr uint64_t kCapacityHistoryFrames = 64;
constexpr uint64_t kCapacityMinimumBlocks = 3;
constexpr uint64_t kCapacityMinimumSlack = 8;

// Floor division for a possibly negative numerator and a positive divisor.
i128 floorDivide(i128 numerator, i128 divisor) {
  // C++ division truncates toward zero, so a negative inexact quotient is one too high: -7 / 2
  // gives -3, while the floor is -4.
  i128 quotient = numerator / divisor;
  if (numerator % divisor != 0 && numerator < 0) --quotient;
  return quotient;
}

// Rounds the fraction remainder / divisor to the nearest table row; half is half the divisor. A
// remainder just below the divisor can round up to kInterpolationPhases, one past the last row,
// hence the clamp.
uint32_t phaseFor(u128 remainder, u128 divisor, u128 half) {
  const u128 phase = (remainder * kInterpolationPhases + half) / divisor;
  return static_cast<uint32_t>(std::min<u128>(phase, kInterpolationPhases - 1));
}

// One interpolated frame of both channels of a FIFO (channel 1 a capacity
// after channel 0) around absolute frame centre, normalised by the weights;
// the FIFO's first frame is at base and it holds fill (> 0) frames, and tap
// positions outside it read its first or last frame.
void interpolate(const InterpolationTable& table, uint32_t phase, const float* fifo, uint64_t capacity, uint64_t base,
                 uint64_t fill, uint64_t centre, float& left, float& right) noexcept {
  const float* channels[kStereo] = {fifo, fifo + capacity};
  float* results[kStereo] = {&left, &right};
  // FIFO index of tap 0. It is signed because it goes negative near the start of a stream, where
  // fewer frames than the taps need lie before the centre.
  const i128 first = static_cast<i128>(centre) - kInterpolationCentreTap - static_cast<i128>(base);
  const i128 last = static_cast<i128>(fill) - 1;
  const float weights = table.weightSum(phase);
  // A zero weight sum cannot be divided by, so the centre frame is copied instead.
  if (weights == 0.0f) {
    const uint64_t at = static_cast<uint64_t>(std::clamp<i128>(first + kInterpolationCentreTap, 0, last));
    for (uint64_t c = 0; c < kStereo; ++c) *results[c] = channels[c][at];
    return;
  }
  // With all taps inside the FIFO the dot product reads it in place; otherwise the taps are first
  // gathered with clamped positions.
  if (first >= 0 && first + kInterpolationTaps - 1 <= last) {
    for (uint64_t c = 0; c < kStereo; ++c)
      *results[c] = interpolationDot(table.row(phase), channels[c] + static_cast<uint64_t>(first)) / weights;
    return;
  }
  float clamped[kInterpolationTaps];
  for (uint64_t c = 0; c < kStereo; ++c) {
    for (uint32_t j = 0; j < kInterpolationTaps; ++j)
      clamped[j] = channels[c][static_cast<uint64_t>(std::clamp<i128>(first + j, 0, last))];
    *results[c] = interpolationDot(table.row(phase), clamped) / weights;
  }
}

// frames must not exceed fill, or the unsigned subtraction wraps; both trims limit it with
// std::min. The ranges may overlap, so memmove is required.
void discardFront(std::vector<float>& fifo, uint64_t capacity, uint64_t fill, uint64_t frames) {
  for (uint64_t c = 0; c < kStereo; ++c) {
    float* channel = fifo.data() + c * capacity;
    std::memmove(channel, channel + frames, (fill - frames) * sizeof(float));
  }
}
}  // namespace

// For 512 frames at 44100 Hz the block needs 558 kernel frames, 622 with history, but the
// three-block floor of 1544 wins. At 8000 Hz it is 3072 + 64 = 3136. An oversized result becomes
// kMaxCapacity + 1, which a caller can tell from a usable capacity.
uint64_t RateAdapter::capacityFor(int32_t maxBlockFrames, const HostRate& rate) {
  const u128 scaled = u128(static_cast<uint64_t>(maxBlockFrames)) * kKernelRate * rate.denominator;
  const u128 kernelFrames = (scaled + rate.numerator - 1) / rate.numerator;  // ceiling
  const u128 atKernelRate = kernelFrames + kCapacityHistoryFrames;
  const u128 threeBlocks = u128(kCapacityMinimumBlocks) * static_cast<uint64_t>(maxBlockFrames) + kCapacityMinimumSlack;
  const u128 capacity = std::max(atKernelRate, threeBlocks);
  return capacity > kMaxCapacity ? kMaxCapacity + 1 : static_cast<uint64_t>(capacity);
}

// At 44100 Hz the delay is 18.375 + 16 = 34.375, reported as 35; at 96000 Hz it is exactly 56 and
// stays 56.
uint32_t RateAdapter::latencySamples(double hostRate) {
  return static_cast<uint32_t>(std::floor(hostRate * static_cast<double>(kOutputDelayKernelFrames) /
                                              static_cast<double>(kKernelRate) +
                                          static_cast<double>(kOutputDelayHostFrames) + kLatencyRoundUp));
}

void RateAdapter::configure(uint64_t capacity, const HostRate& rate) {
  configuredCapacity_ = capacity;
  // Zero until provision, so appendHostInput refuses any block that has frames.
  capacity_ = 0;
  numerator_ = rate.numerator;
  denominator_ = rate.denominator;
  hertz_ = rate.hertz;
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  for (std::vector<float>* fifo : {&inputFifo_, &outputFifo_, &kernelInput_}) std::vector<float>().swap(*fifo);
  upTable_.release();
  downTable_.release();
  reset();
}

void RateAdapter::provision() {
  capacity_ = configuredCapacity_;
  for (std::vector<float>* fifo : {&inputFifo_, &outputFifo_, &kernelInput_}) fifo->assign(kStereo * capacity_, 0.0f);
  const double kernelRate = static_cast<double>(kKernelRate);
  // Each table gets its target rate over its source rate, capped at 1: at 96000 Hz that is 0.5
  // here and 1 for downTable_.
  upTable_.build(std::min(kernelRate / hertz_, 1.0));
  downTable_.build(std::min(hertz_ / kernelRate, 1.0));
  reset();
}

uint64_t RateAdapter::allocatedBytes() const noexcept {
  uint64_t bytes = upTable_.allocatedBytes() + downTable_.allocatedBytes();
  for (const std::vector<float>* fifo : {&inputFifo_, &outputFifo_, &kernelInput_})
    bytes += fifo->capacity() * sizeof(float);
  return bytes;
}

// Old samples stay in the buffers but are out of reach with both fills at 0. Bases and positions
// must restart together, as they are compared with each other.
void RateAdapter::reset() noexcept {
  inputFill_ = outputFill_ = 0;
  inputBase_ = outputBase_ = 0;
  kernelInputPosition_ = hostOutputFrames_ = hostInputFrames_ = kernelFrames_ = 0;
}

void RateAdapter::trim() noexcept {
  trimInput();
  trimOutput();
}

void RateAdapter::trimInput() noexcept {
  // The host frame under the next kernel input frame, less the taps before it.
  const uint64_t underNext =
      static_cast<uint64_t>(u128(kernelInputPosition_) * numerator_ / (u128(kKernelRate) * denominator_));
  const uint64_t keepFrom = underNext < kLookahead ? 0 : underNext - kLookahead;
  if (keepFrom <= inputBase_) return;
  // The base advances only by what was really dropped, so it still names the first frame held.
  const uint64_t discard = std::min(keepFrom - inputBase_, inputFill_);
  discardFront(inputFifo_, capacity_, inputFill_, discard);
  inputFill_ -= discard;
  inputBase_ += discard;
}

i128 RateAdapter::kernelTimeOfHostOutput(uint64_t frame) const noexcept {
  // Staying multiplied by the numerator keeps this exact. At 44100/1, frame 34 gives 18 * 48000 -
  // 20 * 44100 = -18000, still before the stream, and frame 35 gives 30000, about 0.68 of a kernel
  // frame, which agrees with latencySamples.
  return (static_cast<i128>(frame) * kKernelRate - kOutputDelayHostFrames * kKernelRate) *
             static_cast<i128>(denominator_) -
         kOutputDelayKernelFrames * static_cast<i128>(numerator_);
}

void RateAdapter::trimOutput() noexcept {
  // The kernel frame the next host output frame starts from, less the taps before it.
  const i128 start = std::max<i128>(floorDivide(kernelTimeOfHostOutput(hostOutputFrames_), numerator_), 0);
  // Also keeps the unsigned subtraction below from wrapping.
  if (start <= static_cast<i128>(kLookahead)) return;
  const uint64_t keepFrom = static_cast<uint64_t>(start) - kLookahead;
  if (keepFrom <= outputBase_) return;
  const uint64_t discard = std::min(keepFrom - outputBase_, outputFill_);
  discardFront(outputFifo_, capacity_, outputFill_, discard);
  outputFill_ -= discard;
  outputBase_ += discard;
}

bool RateAdapter::appendHostInput(const float* const* inputs, int32_t inputChannels, int32_t frames) noexcept {
  const uint64_t count = static_cast<uint64_t>(frames);
  // Checked before anything is written, so a refused block leaves the FIFO unchanged.
  if (inputFill_ + count > capacity_) return false;
  for (uint64_t c = 0; c < kStereo; ++c) {
    float* destination = inputFifo_.data() + c * capacity_ + inputFill_;
    const float* source =
        inputs && static_cast<uint64_t>(inputChannels) > c ? inputs[c] : nullptr;
    if (source)
      std::memcpy(destination, source, count * sizeof(float));
    else
      std::fill_n(destination, count, 0.0f);
  }
  inputFill_ += count;
  return true;
}

// Each call fills kernelInput_ from its start, while kernelInputPosition_ carries on across
// blocks. A first block of 512 frames at 44100 Hz yields 540 kernel frames: frame 539 falls on
// host frame 495, whose last tap is 511, and frame 540 would need host frame 512.
uint64_t RateAdapter::produceKernelInput() noexcept {
  const u128 kernelDivisor = u128(kKernelRate) * denominator_;
  const u128 half = u128(denominator_) * (kKernelRate / 2);
  const uint64_t end = inputBase_ + inputFill_;
  uint64_t produced = 0;
  while (produced < capacity_) {
    const u128 scaled = u128(kernelInputPosition_) * numerator_;
    const uint64_t hostFrame = static_cast<uint64_t>(scaled / kernelDivisor);
    if (hostFrame + kLookahead >= end) break;
    const u128 remainder = scaled - u128(hostFrame) * kernelDivisor;
    interpolate(upTable_, phaseFor(remainder, kernelDivisor, half), inputFifo_.data(), capacity_, inputBase_,
                inputFill_, hostFrame, kernelInput_[produced], kernelInput_[capacity_ + produced]);
    ++kernelInputPosition_;
    ++produced;
  }
  return produced;
}

uint64_t RateAdapter::kernelFrameFor(uint64_t hostFrame) const noexcept {
  return static_cast<uint64_t>((u128(hostFrame) * kKernelRate * denominator_ + numerator_ / 2) / numerator_);
}

// The view's channels lie PENDULA_KERNEL_QUANTUM apart even when frames is smaller. On refusal
// neither the fill nor kernelFrames_ moves.
bool RateAdapter::appendKernelOutput(const float* view, uint32_t frames) noexcept {
  if (outputFill_ + frames > capacity_) return false;
  for (uint64_t c = 0; c < kStereo; ++c)
    std::memcpy(outputFifo_.data() + c * capacity_ + outputFill_, view + c * PENDULA_KERNEL_QUANTUM,
                frames * sizeof(float));
  outputFill_ += frames;
  kernelFrames_ += frames;
  return true;
}

void RateAdapter::hostOutputFrame(uint64_t frame, float& left, float& right) const noexcept {
  left = right = 0.0f;
  const i128 scaled = kernelTimeOfHostOutput(frame);
  if (scaled < 0) return;  // before the stream's first kernel frame
  // Truncation equals the floor here because negative times have already returned.
  const uint64_t position = static_cast<uint64_t>(scaled / numerator_);
  const u128 remainder = static_cast<u128>(scaled) - u128(position) * numerator_;
  // Discarded already, or not rendered yet.
  if (position < outputBase_ || position + kLookahead >= outputBase_ + outputFill_) return;
  // The check above also rules out an empty FIFO, which interpolate could not clamp into.
  interpolate(downTable_, phaseFor(remainder, numerator_, numerator_ / 2), outputFifo_.data(), capacity_, outputBase_,
              outputFill_, position, left, right);
}

void RateAdapter::finishBlock(float* const* outputs, int32_t outputChannels, int32_t frames) noexcept {
  hostInputFrames_ += static_cast<uint64_t>(frames);
  for (int32_t i = 0; i < frames; ++i) {
    float left = 0.0f;
    float right = 0.0f;
    hostOutputFrame(hostOutputFrames_ + static_cast<uint64_t>(i), left, right);
    // Channel 1 gets the right signal and every other channel the left, so a mono host hears left
    // only; null channels are skipped.
    for (int32_t c = 0; c < outputChannels; ++c)
      if (float* channel = outputs[c]) channel[i] = c == 1 ? right : left;
  }
  // Advanced only after the loop, which counts from the old value, and before trimOutput, which
  // keeps what the next block's first frame needs.
  hostOutputFrames_ += static_cast<uint64_t>(frames);
  trimOutput();
}

}  // namespace lirex
