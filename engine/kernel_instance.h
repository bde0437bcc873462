// One kernel instance behind the kernel ABI: its handle and the two views it
// reports. The engine owns exactly one at a time; a new setup destroys the
// previous instance before creating the next.
//
// create, destroy and the view reads run on the main thread; pushEvent and
// process on the audio thread (never at the same time for one instance).
#pragma once

#include "abi/kernel_abi.h"

#include <cstdint>

namespace lirex {

// Kernel statuses: 0 is success, any other value (NaN included) a refusal.
constexpr bool kernelAccepted(double status) noexcept { return status == 0.0; }

class KernelInstance {
 public:
  explicit KernelInstance(const PendulaKernelApi& kernel) : kernel_(kernel) {}
  ~KernelInstance() { destroy(); }
  KernelInstance(const KernelInstance&) = delete;
  KernelInstance& operator=(const KernelInstance&) = delete;

  const PendulaKernelApi& api() const noexcept { return kernel_; }

  // [main-thread] Destroys any previous instance, then creates one at the
  // host rate or, when the kernel refuses it, at the fallback rate. Returns
  // whether the fallback rate was needed; handle() is 0 when both failed.
  bool create(double hostRate, double fallbackRate);
  void destroy();
  // [main-thread] Reads both views; true when the instance can render.
  bool readViews();

  uint32_t handle() const noexcept { return handle_; }
  bool hasInputView() const noexcept { return input_ != nullptr; }
  bool hasOutputView() const noexcept { return output_ != nullptr; }
  // Planar: channel 0 at 0..127, channel 1 at 128..255.
  const float* output() const noexcept { return output_; }

  // [audio-thread] The kernel's status (see kernelAccepted). The instance
  // counts the events the kernel accepted for its coming process call, so
  // that the engine splits a quantum before the kernel's queue overflows.
  double pushEvent(uint32_t kind, uint32_t frame, uint32_t a, double value) noexcept {
    const double status = kernel_.push_event(handle_, kind, frame, a, value);
    if (kernelAccepted(status)) ++queuedEvents_;
    return status;
  }
  double process(uint32_t frames) noexcept {
    queuedEvents_ = 0;
    return kernel_.process(handle_, frames);
  }
  // [audio-thread] How many more events the kernel takes for its coming
  // process call (it holds PENDULA_KERNEL_EVENT_CAPACITY).
  uint32_t eventRoom() const noexcept {
    return queuedEvents_ < PENDULA_KERNEL_EVENT_CAPACITY ? PENDULA_KERNEL_EVENT_CAPACITY - queuedEvents_ : 0;
  }

 private:
  PendulaKernelApi kernel_;
  uint32_t handle_ = 0;
  float* input_ = nullptr;
  float* output_ = nullptr;
  uint64_t outputLength_ = 0;
  uint32_t queuedEvents_ = 0;
};

}  // namespace lirex
