// Translation of the host's per-block input into the engine's event queue.
// [audio-thread] Both functions only read the host's lists and push into the
// engine's fixed-size queue: no allocation, no lock.
#pragma once

#include "engine/kernel_engine.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace lirex {

// Every point of the queues for IDs 0 to 20, in point order; other IDs and
// empty queues are skipped.
void queueParameterChanges(KernelEngine& engine, Steinberg::Vst::IParameterChanges* changes) noexcept;

// Note-ons (velocity 0 counts as a note-off) and note-offs, in list order;
// every other event type is ignored.
void queueNoteEvents(KernelEngine& engine, Steinberg::Vst::IEventList* events) noexcept;

}  // namespace lirex
