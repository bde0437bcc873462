#include "engine/kernel_instance.h"

#include <cmath>

namespace lirex {

namespace {
// create(128, 0, 2, rate): quanta of 128 frames, no audio input, stereo out.
constexpr uint32_t kCreateInputChannels = 0;
constexpr uint32_t kCreateOutputChannels = 2;
constexpr double kLargestHandle = 4294967295.0;

// The kernel returns its handle as a double; anything but a whole number in
// 1..2^32-1 is no handle at all.
uint32_t handleFrom(double value) {
  if (!(value >= 1.0 && value <= kLargestHandle) || std::floor(value) != value) return 0;
  return static_cast<uint32_t>(value);
}
}  // namespace

bool KernelInstance::create(double hostRate, double fallbackRate) {
  destroy();
  handle_ = handleFrom(
      kernel_.create(PENDULA_KERNEL_QUANTUM, kCreateInputChannels, kCreateOutputChannels, hostRate));
  if (handle_ != 0) return false;
  handle_ = handleFrom(
      kernel_.create(PENDULA_KERNEL_QUANTUM, kCreateInputChannels, kCreateOutputChannels, fallbackRate));
  return true;
}

void KernelInstance::destroy() {
  if (handle_ != 0) kernel_.destroy(handle_);
  handle_ = 0;
  queuedEvents_ = 0;
  input_ = nullptr;
  output_ = nullptr;
  outputLength_ = 0;
}

bool KernelInstance::readViews() {
  input_ = nullptr;
  output_ = nullptr;
  outputLength_ = 0;
  if (handle_ == 0) return false;
  uint64_t inputLength = 0;
  kernel_.input_view(handle_, &input_, &inputLength);
  kernel_.output_view(handle_, &output_, &outputLength_);
  return input_ && output_ && outputLength_ >= PENDULA_KERNEL_OUTPUT_VIEW_FLOATS;
}

}  // namespace lirex
