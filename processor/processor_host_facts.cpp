// The host facts the processor reports after every configuration the host
// made: the raw HostFacts record, byte for byte, as the payload of
// "lirex.diag.hostFacts". Main thread.
#include "processor/processor.h"

#include "ids/message_ids.h"
#include "processor/host_facts_capture.h"
#include "processor/message_payload.h"

namespace lirex {

void LirexProcessor::reportHostFacts() {
  captureHostFacts(hostFacts, {processSetup, getLatencySamples(), audioInputs, audioOutputs});
  sendJsonMessage(*this, message_id::kHostFacts, &hostFacts, sizeof hostFacts);
}

}  // namespace lirex
