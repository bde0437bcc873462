// KernelEngine::processHandleV2RateConverted: one host block through the
// sample-rate adapter, for a kernel that runs at 48000 Hz while the host
// does not. Events are stamped with their absolute host frame, re-timed to
// the nearest kernel frame and wait in the queue until the kernel renders
// that frame. Audio thread only.
#include "engine/kernel_engine.h"

#include <algorithm>

namespace lirex {

bool KernelEngine::processHandleV2RateConverted(const float* const* inputs, int32_t inputChannels,
                                                float* const* outputs, int32_t outputChannels,
                                                int32_t frames) noexcept {
  if (frames < 1 || outputChannels < 1 || !outputs || frames > maxBlockFrames_ || kernel_.handle() == 0 ||
      !kernel_.hasInputView() || !kernel_.hasOutputView())
    return false;

  for (uint32_t i = 0; i < events_.size(); ++i) {
    EngineEvent& event = events_[i];
    if (event.stamped) continue;
    event.absoluteFrame = adapter_.hostInputFrames() + static_cast<uint64_t>(std::max(event.sampleOffset, 0));
    event.stamped = true;
  }
  if (events_.size() > 1) events_.sortByAbsoluteFrame();

  adapter_.trim();
  if (!adapter_.appendHostInput(inputs, inputChannels, frames)) return false;
  const uint64_t kernelFramesDue = adapter_.produceKernelInput();

  ParamMask masked = 0;
  for (uint32_t i = 0; i < events_.size(); ++i) {
    eventTimes_[i] = adapter_.kernelFrameFor(events_[i].absoluteFrame);
    if (events_[i].kind == kEngineEventParameter && eventTimes_[i] == 0) masked |= 1u << events_[i].index;
  }

  // Sorted by time: the events due in a quantum are the next ones in the
  // queue, and those delivered are always its front.
  uint32_t next = 0;
  bool quantumFailed = false;
  for (uint64_t remaining = kernelFramesDue; remaining > 0;) {
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(PENDULA_KERNEL_QUANTUM, remaining));
    const uint64_t start = adapter_.kernelFrames();
    republish(masked);
    for (uint32_t piece = 0; piece < length;) {
      const uint32_t end = deliverDueEvents(next, start, piece, length, kNotesUnchecked);
      if (kernelAccepted(kernel_.process(end - piece))) {
        if (!adapter_.appendKernelOutput(kernel_.output(), end - piece)) return false;
      } else {
        adapter_.skipKernelFrames(end - piece);
        quantumFailed = true;
      }
      piece = end;
    }
    remaining -= length;
  }
  if (quantumFailed) return false;

  adapter_.finishBlock(outputs, outputChannels, frames);
  events_.dropFront(next);
  return true;
}

}  // namespace lirex
