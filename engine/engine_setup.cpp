// KernelEngine::setup: validation of the host's configuration, sizing of the
// sample-rate adapter and creation of the kernel instance. Main thread only,
// never while a block renders.
#include "engine/kernel_engine.h"

#include "engine/kernel_runtime.h"
#include "engine/kernel_trace.h"

#include <cstdio>

namespace lirex {

// Returns false in every case, so setup can hand the result straight back. The previous rate_ and
// maxBlockFrames_ are still in place at this point.
bool KernelEngine::rejectHostFormat(double sampleRate, int32_t maxBlockFrames) {
  recordDiagnostic(kDiagnosticInvalidConfiguration, kSeverityError, kPhaseConfigure,
                   "host processing configuration is invalid", nullptr);
  std::fprintf(stderr, "lirex-plugin-shell: rejected host format (sampleRate=%.9g, maxBlockFrames=%d)\n", sampleRate,
               maxBlockFrames);
  if (maxBlockFrames > kMaxHostBlockFrames)
    std::fprintf(stderr,
                 "lirex-plugin-shell: maxBlockFrames exceeds the %d-frame ceiling; render long fixtures as a LOOP of "
                 "<=%d-frame blocks rather than declaring the whole fixture as one block\n",
                 kMaxHostBlockFrames, kMaxHostBlockFrames);
  return false;
}

// The adapter is used only if create fell back, produced an instance and the host's rate differs
// from the fallback. With a 48000 Hz fallback, a 44100 Hz host then gets the adapter, while a
// 48000 Hz host renders directly.
void KernelEngine::createKernelInstance() {
  initialiseKernelRuntimeOnce(kernel_.api());
  const double fallback = static_cast<double>(kKernelFallbackRateHz);
  const bool usedFallback = kernel_.create(rate_.hertz, fallback);
  useRateAdapter_ = usedFallback && kernel_.handle() != 0 && rate_.hertz != fallback;
}

bool KernelEngine::setup(double sampleRate, int32_t maxBlockFrames) {
  // Cleared before any check, so that after each early return processBlock answers with silence
  // and a fatal diagnostic until a later setup succeeds.
  kernelReady_ = false;
  blockFailed_ = false;

  const std::optional<HostRate> rate = hostRateFor(sampleRate);
  if (!rate || !hostBlockSizeAccepted(maxBlockFrames)) return rejectHostFormat(sampleRate, maxBlockFrames);
  rate_ = *rate;
  maxBlockFrames_ = maxBlockFrames;

  const uint64_t capacity = RateAdapter::capacityFor(maxBlockFrames, rate_);
  if (capacity > RateAdapter::kMaxCapacity) {
    recordDiagnostic(kDiagnosticInvalidConfiguration, kSeverityError, kPhaseConfigure,
                     "host rate requires unsupported SRC FIFO capacity", nullptr);
    return false;
  }
  adapter_.configure(capacity, rate_);
  adapterFailed_ = false;
  useRateAdapter_ = false;
  // Events still waiting carry times from the previous configuration, so none may reach the new
  // instance.
  events_.clear();
  targets_.raiseDirty();
  restartVelocityVariation();

  createKernelInstance();
  // Has to follow createKernelInstance, which decides whether the adapter is needed.
  if (useRateAdapter_) adapter_.provision();
  trace::setup(this, rate_.hertz, kernel_.handle());

  // Without an instance, control falls through to the shared failure below, so two diagnostics are
  // recorded; unreadable views record only the second.
  if (kernel_.handle() == 0) {
    recordDiagnostic(kDiagnosticKernelCreateFailed, kSeverityFatal, kPhaseConfigure,
                     "product kernel instance creation failed", nullptr);
  } else {
    // A new instance holds the defaults; the targets stay, so every target
    // that differs is pushed again at the next quantum.
    targets_.resetShadowToDefaults();
    if (kernel_.readViews()) {
      kernelReady_ = true;
      return true;
    }
  }
  recordDiagnostic(kDiagnosticEngineUnavailable, kSeverityFatal, kPhaseConfigure,
                   "kernel runtime is unavailable after setup", nullptr);
  std::fprintf(stderr, "lirex-plugin-shell: kernel setup failed at %.9g Hz\n", rate_.hertz);
  return false;
}

}  // namespace lirex
