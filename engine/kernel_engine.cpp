#include "engine/kernel_engine.h"

#include "engine/kernel_runtime.h"
#include "engine/kernel_trace.h"

#include <algorithm>
#include <cmath>

namespace lirex {

namespace {
constexpr uint32_t kMidiChannelMask = 15;
}  // namespace

KernelEngine::KernelEngine(const PendulaKernelApi& kernel) : SoundPackHooks(diagnostics_, targets_), kernel_(kernel) {}

// The kernel instance goes with the engine (KernelInstance's destructor).
KernelEngine::~KernelEngine() = default;

bool KernelEngine::kernelTrapped() noexcept { return kernelTrappedInProcess(); }

bool KernelEngine::pushParamNormalized(uint32_t index, double normalized, int32_t sampleOffset) noexcept {
  // A value that is not a number has no plain value: the kernel would refuse
  // it at every quantum, so the target it replaced stays.
  if (!ParamTargets::valid(index) || !std::isfinite(normalized)) return false;
  EngineEvent event;
  event.kind = kEngineEventParameter;
  event.sampleOffset = sampleOffset;
  event.index = index;
  event.value = lirex_param_denormalize(LIREX_PARAMS[index], normalized);
  return events_.push(event);
}

bool KernelEngine::pushNoteOn(int32_t note, double velocity, int32_t sampleOffset, uint32_t route,
                              uint32_t channel) noexcept {
  if (events_.size() >= EventQueue::kCapacity) return false;
  EngineEvent event;
  event.kind = kEngineEventNoteOn;
  event.sampleOffset = sampleOffset;
  event.value = resolveSamplerVelocity(note, velocity);
  event.note = note;
  event.route = route;
  event.channel = static_cast<uint8_t>(channel & kMidiChannelMask);
  return events_.push(event);
}

bool KernelEngine::pushNoteOff(int32_t note, int32_t sampleOffset, uint32_t route, uint32_t channel) noexcept {
  EngineEvent event;
  event.kind = kEngineEventNoteOff;
  event.sampleOffset = sampleOffset;
  event.note = note;
  event.route = route;
  event.channel = static_cast<uint8_t>(channel & kMidiChannelMask);
  return events_.push(event);
}

void KernelEngine::setParamValue(uint32_t index, double plain) noexcept {
  if (!ParamTargets::valid(index)) return;
  targets_.setTarget(index, plain);
  targets_.raiseDirty();
}

double KernelEngine::paramValue(uint32_t index) const noexcept {
  return ParamTargets::valid(index) ? targets_.target(index) : 0.0;
}

void KernelEngine::setVariation(int32_t index) noexcept { variation_ = std::clamp(index, 0, kVariationCount - 1); }

bool KernelEngine::pushProductParameter(uint32_t index, uint32_t frame, double plain, const char* source) noexcept {
  const double status = kernel_.pushEvent(PENDULA_KERNEL_EVENT_PARAMETER, frame, index, plain);
  const bool accepted = kernelAccepted(status);
  if (accepted)
    targets_.setShadow(index, plain);
  else
    targets_.raiseDirty();
  trace::parameterPush(this, frame, index, plain, source, status);
  return accepted;
}

void KernelEngine::republish(ParamMask masked) noexcept {
  if (!targets_.takeDirty()) return;
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i)
    if (!(masked >> i & 1u) && targets_.differsFromShadow(i))
      pushProductParameter(i, 0, targets_.target(i), "republish");
}

void KernelEngine::deliverEvent(const EngineEvent& event, uint32_t frame, NoteCheck check) noexcept {
  if (event.kind == kEngineEventParameter) {
    targets_.setTarget(event.index, event.value);
    pushProductParameter(event.index, frame, event.value, "queue");
    return;
  }
  const bool on = event.kind == kEngineEventNoteOn;
  const uint32_t kind = kernelEventKind(event.kind);
  const double value = on ? event.value : 0.0;
  const double status = kernel_.pushEvent(kind, frame, static_cast<uint32_t>(event.note), value);
  if (check == kNotesUnchecked) return;
  trace::notePush(this, frame, kind, event.note, value, status);
  if (!kernelAccepted(status)) recordRealtimeDiagnostic(kDiagnosticEventRejected, kSeverityError, kPhaseProcess);
}

uint32_t KernelEngine::dueFrame(uint32_t index, uint64_t quantumStart, uint32_t pieceStart) const noexcept {
  // An event whose time has passed (held back by a full kernel queue, or
  // waiting from an earlier block) is due at the call's first frame.
  return static_cast<uint32_t>(std::max(eventTimes_[index], quantumStart + pieceStart) - quantumStart);
}

uint32_t KernelEngine::deliverDueEvents(uint32_t& next, uint64_t quantumStart, uint32_t pieceStart, uint32_t length,
                                        NoteCheck check) noexcept {
  while (next < events_.size()) {
    const uint32_t frame = dueFrame(next, quantumStart, pieceStart);
    if (frame >= length) break;
    uint32_t groupEnd = next + 1;
    while (groupEnd < events_.size() && dueFrame(groupEnd, quantumStart, pieceStart) == frame) ++groupEnd;
    // The events of one frame stay together, so that the kernel applies its
    // parameter changes before its notes: a group that does not fit ends the
    // call before its frame, unless it is the call's first frame.
    if (groupEnd - next > kernel_.eventRoom() && frame > pieceStart) return frame;
    for (; next < groupEnd && kernel_.eventRoom() > 0; ++next) deliverEvent(events_[next], frame - pieceStart, check);
    // More than the kernel holds at one frame: the rest one frame later.
    if (next < groupEnd) return frame + 1;
  }
  return length;
}

}  // namespace lirex
