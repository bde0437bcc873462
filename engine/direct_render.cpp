// KernelEngine::processBlock: the checks every block passes, the zero-frame
// call, and the direct render path that cuts a block into kernel quanta when
// the kernel runs at the host rate. Audio thread only.
#include "engine/kernel_engine.h"

#include "engine/kernel_trace.h"

#include <algorithm>

namespace lirex {

namespace {
constexpr int32_t kQuantum = PENDULA_KERNEL_QUANTUM;

void writeSilence(float* const* outputs, int32_t outputChannels, int32_t offset, int32_t frames) noexcept {
  if (!outputs || outputChannels < 1 || frames < 1) return;
  for (int32_t c = 0; c < outputChannels; ++c)
    if (float* channel = outputs[c]) std::fill_n(channel + offset, frames, 0.0f);
}

// Channel 0 from the view's left half, channel 1 from its right half, any
// further channel again from the left.
void copyQuantum(const float* view, float* const* outputs, int32_t outputChannels, int32_t offset,
                 int32_t frames) noexcept {
  for (int32_t c = 0; c < outputChannels; ++c)
    if (float* channel = outputs[c]) std::copy_n(view + (c == 1 ? kQuantum : 0), frames, channel + offset);
}
}  // namespace

void KernelEngine::failBlock(float* const* outputs, int32_t outputChannels, int32_t frames, uint32_t code,
                             uint8_t severity) noexcept {
  writeSilence(outputs, outputChannels, 0, frames);
  events_.clear();
  blockFailed_ = true;
  recordRealtimeDiagnostic(code, severity, kPhaseProcess);
}

void KernelEngine::processBlock(const float* const* inputs, int32_t inputChannels, float* const* outputs,
                                int32_t outputChannels, int32_t frames) noexcept {
  if (!kernelReady_) return failBlock(outputs, outputChannels, frames, kDiagnosticProcessFailed, kSeverityFatal);
  blockFailed_ = false;
  if (frames <= 0) return recordParameterChangesOnly();
  if (outputChannels < 1 || !outputs || frames > maxBlockFrames_ || kernel_.handle() == 0 ||
      !kernel_.hasOutputView())
    return failBlock(outputs, outputChannels, frames, kDiagnosticProcessFailed, kSeverityError);

  if (useRateAdapter_ && rate_.hertz != static_cast<double>(kKernelFallbackRateHz)) {
    if (adapterFailed_)
      return failBlock(outputs, outputChannels, frames, kDiagnosticRateAdapterFailed, kSeverityError);
    if (!processHandleV2RateConverted(inputs, inputChannels, outputs, outputChannels, frames)) {
      // The adapter's history no longer matches the kernel's: it stays off until the next setup.
      adapter_.reset();
      adapterFailed_ = true;
      failBlock(outputs, outputChannels, frames, kDiagnosticRateAdapterFailed, kSeverityError);
    }
    return;
  }
  renderDirect(outputs, outputChannels, frames);
}

// A call without frames only carries parameter changes: they become the
// targets at once (the processor queues them again for the next block).
void KernelEngine::recordParameterChangesOnly() noexcept {
  events_.sortBySampleOffset();
  for (uint32_t i = 0; i < events_.size(); ++i)
    if (events_[i].kind == kEngineEventParameter) targets_.setTarget(events_[i].index, events_[i].value);
  events_.clear();
}

void KernelEngine::renderDirect(float* const* outputs, int32_t outputChannels, int32_t frames) noexcept {
  events_.sortBySampleOffset();
  ParamMask masked = 0;
  for (uint32_t i = 0; i < events_.size(); ++i)
    if (events_[i].kind == kEngineEventParameter && events_[i].sampleOffset == 0) masked |= 1u << events_[i].index;

  // Sorted by offset: events before the block come first and are never delivered.
  uint32_t next = 0;
  while (next < events_.size() && events_[next].sampleOffset < 0) ++next;

  for (int32_t offset = 0; offset < frames; offset += kQuantum) {
    const int32_t length = std::min(kQuantum, frames - offset);
    trace::quantum(this, offset, length, frames, events_.size());
    republish(masked);
    for (; next < events_.size() && events_[next].sampleOffset < offset + length; ++next)
      deliverEvent(events_[next], static_cast<uint32_t>(events_[next].sampleOffset - offset), kNotesChecked);
    trace::flush();
    if (kernelAccepted(kernel_.process(static_cast<uint32_t>(length)))) {
      copyQuantum(kernel_.output(), outputs, outputChannels, offset, length);
    } else {
      blockFailed_ = true;
      recordRealtimeDiagnostic(kDiagnosticProcessFailed, kSeverityError, kPhaseProcess);
      writeSilence(outputs, outputChannels, offset, length);
    }
  }
  events_.clear();
}

}  // namespace lirex
