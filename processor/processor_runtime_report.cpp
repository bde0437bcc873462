// The runtime health report the processor sends as
// "lirex.runtimeDiagnostics": after a failed setup, and whenever the host
// saves the state while audio-thread diagnostics wait. Main thread.
#include "processor/processor.h"

#include "diagnostics/runtime_health_json.h"
#include "ids/message_ids.h"
#include "processor/message_payload.h"

#include "pendula/build_settings.h"

namespace lirex {

void LirexProcessor::reportRuntimeDiagnostics(bool failed) {
  // The report always carries the whole ring, real-time entries included.
  engine.drainRuntimeDiagnostics();
  const std::string report = writeRuntimeHealthJson(engine.diagnostics(), PENDULA_MODULE_ID, PENDULA_VERSION_STRING,
                                                    engine.sampleRate(), engine.maxBlockFrames(), failed);
  sendJsonMessage(*this, message_id::kRuntimeDiagnostics, report);
}

}  // namespace lirex
