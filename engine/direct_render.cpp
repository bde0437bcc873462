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
// targets at once (the processor queues them again for the next block), and
// the call's own notes go with it. Events waiting from an earlier block stay
// queued: they were played into a block already, and a lost note-off would
// leave its note hanging.
void KernelEngine::recordParameterChangesOnly() noexcept {
  events_.sortBySampleOffset();
  uint32_t kept = 0;
  for (uint32_t i = 0; i < events_.size(); ++i) {
    if (events_[i].stamped)
      events_[kept++] = events_[i];
    else if (events_[i].kind == kEngineEventParameter)
      targets_.setTarget(events_[i].index, events_[i].value);
  }
  events_.keepFront(kept);
}

void KernelEngine::renderDirect(float* const* outputs, int32_t outputChannels, int32_t frames) noexcept {
  events_.sortBySampleOffset();
  ParamMask masked = 0;
  for (uint32_t i = 0; i < events_.size(); ++i) {
    eventTimes_[i] = static_cast<uint64_t>(std::max(events_[i].sampleOffset, 0));
    if (events_[i].kind == kEngineEventParameter && events_[i].sampleOffset == 0) masked |= 1u << events_[i].index;
  }

  // Sorted by offset: events before the block come first and are never delivered.
  uint32_t next = 0;
  while (next < events_.size() && events_[next].sampleOffset < 0) ++next;

  for (int32_t offset = 0; offset < frames; offset += kQuantum) {
    const auto length = static_cast<uint32_t>(std::min(kQuantum, frames - offset));
    trace::quantum(this, offset, static_cast<int32_t>(length), frames, events_.size());
    republish(masked);
    for (uint32_t piece = 0; piece < length;) {
      const uint32_t end = deliverDueEvents(next, static_cast<uint64_t>(offset), piece, length, kNotesChecked);
      const auto at = offset + static_cast<int32_t>(piece);
      const auto count = static_cast<int32_t>(end - piece);
      trace::flush();
      if (kernelAccepted(kernel_.process(end - piece))) {
        copyQuantum(kernel_.output(), outputs, outputChannels, at, count);
      } else {
        blockFailed_ = true;
        recordRealtimeDiagnostic(kDiagnosticProcessFailed, kSeverityError, kPhaseProcess);
        writeSilence(outputs, outputChannels, at, count);
      }
      piece = end;
    }
  }
  keepUndeliveredEvents(next, frames);
}

void KernelEngine::keepUndeliveredEvents(uint32_t next, int32_t frames) noexcept {
  events_.dropFront(next);
  uint32_t kept = 0;
  for (; kept < events_.size() && events_[kept].sampleOffset < frames; ++kept) {
    events_[kept].sampleOffset = 0;
    events_[kept].stamped = true;
  }
  events_.keepFront(kept);
}

}  // namespace lirex
