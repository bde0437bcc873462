/*
 * Copies the host's parameter points and note events for one block into the engine's queue,
 * keeping each sample offset. A null list means there is nothing to push, and an entry the host
 * fails to deliver is skipped without stopping the rest.
 */
#include "processor/host_event_queueing.h"

#include "params/param_catalogue.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

// Points are pushed one parameter at a time, so offsets can step back between queues: 0 and 64 for
// one parameter, then 32 for the next.
void queueParameterChanges(KernelEngine& engine, IParameterChanges* changes) noexcept {
  if (!changes) return;
  const int32 queueCount = changes->getParameterCount();
  for (int32 q = 0; q < queueCount; ++q) {
    IParamValueQueue* queue = changes->getParameterData(q);
    if (!queue) continue;
    const ParamID id = queue->getParameterId();
    const int32 points = queue->getPointCount();
    if (points <= 0 || id >= LIREX_PARAM_COUNT) continue;
    for (int32 p = 0; p < points; ++p) {
      int32 offset = 0;
      ParamValue value = 0.0;
      // After a failed read the zeros set above are not real data and must not reach the engine as
      // a change.
      if (queue->getPoint(p, offset, value) != kResultTrue) continue;
      engine.pushParamNormalized(id, value, offset);
    }
  }
}

void queueNoteEvents(KernelEngine& engine, IEventList* events) noexcept {
  if (!events) return;
  const int32 count = events->getEventCount();
  for (int32 i = 0; i < count; ++i) {
    Event e{};
    if (events->getEvent(i, e) != kResultTrue) continue;
    // A negative bus index is treated as the first input.
    const uint32 route = engine.eventRouteForInput(e.busIndex < 0 ? 0 : e.busIndex);
    switch (e.type) {
      case Event::kNoteOffEvent:
        engine.pushNoteOff(e.noteOff.pitch, e.sampleOffset, route, static_cast<uint32>(e.noteOff.channel));
        break;
      case Event::kNoteOnEvent:
        if (e.noteOn.velocity > 0.0f)
          engine.pushNoteOn(e.noteOn.pitch, static_cast<double>(e.noteOn.velocity), e.sampleOffset, route,
                            static_cast<uint32>(e.noteOn.channel));
        else
          engine.pushNoteOff(e.noteOn.pitch, e.sampleOffset, route, static_cast<uint32>(e.noteOn.channel));
        break;
      default:
        break;
    }
  }
}

}  // namespace lirex
