// Messages from the processor, and the facts they carry: transport, host
// configuration, runtime diagnostics, lifecycle events and bank replies.
#include "controller/lirex_controller.h"

#include "controller/bridge_texts.h"
#include "diagnostics/bounded_text.h"
#include "diagnostics/diagnostic_feeds.h"
#include "diagnostics/host_facts_json.h"
#include "diagnostics/transport_json.h"
#include "messages/message_ids.h"

#include "pluginterfaces/vst/ivstmessage.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

namespace {

constexpr uint32 kLongestLifecycleName = 63;
constexpr uint32 kLargestRuntimeReport = 65536;
constexpr double kMillisecondsPerSecond = 1000;

struct Payload {
  const void* bytes = nullptr;
  uint32 size = 0;
  bool present = false;
};

// The binary attribute "json" of a message, when it has one.
Payload jsonPayload(IMessage& message) {
  Payload payload;
  IAttributeList* attributes = message.getAttributes();
  if (attributes && attributes->getBinary(message_id::kPayloadAttribute, payload.bytes, payload.size) == kResultOk &&
      payload.bytes)
    payload.present = true;
  return payload;
}

// A TransportFact from its raw bytes. The flag bytes are read as bytes and
// turned into proper bools: a raw byte other than 0 or 1 in a bool would be
// undefined behaviour.
TransportFact transportFactFromBytes(const void* bytes) {
  unsigned char raw[sizeof(TransportFact)];
  std::memcpy(raw, bytes, sizeof raw);
  for (size_t flag = offsetof(TransportFact, playing); flag <= offsetof(TransportFact, canSetTempo); ++flag)
    raw[flag] = raw[flag] != 0;
  TransportFact fact;
  std::memcpy(&fact, raw, sizeof fact);
  return fact;
}

}  // namespace

tresult PLUGIN_API LirexController::notify(IMessage* message) {
  const char* id = message ? message->getMessageID() : nullptr;
  if (!id) return EditControllerEx1::notify(message);
  const auto is = [id](const char* name) { return std::strcmp(id, name) == 0; };

  if (is(message_id::kRuntimeBankResult)) {
    const Payload payload = jsonPayload(*message);
    if (payload.present)
      bankControl.adoptRuntimeBankReply(std::string(static_cast<const char*>(payload.bytes), payload.size));
  } else if (is(message_id::kLifecycle)) {
    const Payload payload = jsonPayload(*message);
    DiagnosticLifecycleKind kind{};
    // The name is compared whole: a NUL inside it would otherwise cut it.
    if (payload.present && payload.size >= 1 && payload.size <= kLongestLifecycleName &&
        !std::memchr(payload.bytes, '\0', payload.size) &&
        diagnosticLifecycleKindFromName(std::string(static_cast<const char*>(payload.bytes), payload.size).c_str(),
                                        kind))
      emitLifecycle(kind, -1);
  } else if (is(message_id::kTransport)) {
    const Payload payload = jsonPayload(*message);
    if (payload.present && payload.size == sizeof(TransportFact)) adoptTransportFact(transportFactFromBytes(payload.bytes));
  } else if (is(message_id::kSignal)) {
    // Signal taps are not shown by this product.
  } else if (is(message_id::kHostFacts)) {
    const Payload payload = jsonPayload(*message);
    if (payload.present && payload.size == sizeof(HostFacts)) {
      HostFacts facts;
      std::memcpy(&facts, payload.bytes, sizeof facts);
      adoptHostFacts(facts);
    }
  } else if (is(message_id::kRuntimeDiagnostics)) {
    const Payload payload = jsonPayload(*message);
    if (payload.present && payload.size >= 1 && payload.size <= kLargestRuntimeReport)
      adoptRuntimeReport(payload.bytes, payload.size);
  } else {
    return EditControllerEx1::notify(message);
  }
  return kResultOk;
}

void LirexController::adoptRuntimeReport(const void* bytes, uint32 size) {
  runtimeReport.assign(static_cast<const char*>(bytes), size);
  recordLifecycle(DiagnosticLifecycleKind::RuntimeDiagnostic, -1).addNumber("reportBytes", size);
  publishLastLifecycle();
  if (!bridgeSink) return;
  std::string out;
  writeRuntimeDiagnosticsJson(out, runtimeReport);
  sendToUi(out);
}

void LirexController::noteTempoAndTimeSignature(const TransportFact& fact) {
  const auto frame = static_cast<int64_t>(fact.atFrame);
  if (fact.hasTempo) {
    if (!hasTransport || !lastTransport.hasTempo || fact.tempo == lastTempo) {
      lastTempo = fact.tempo;
    } else {
      recordLifecycle(DiagnosticLifecycleKind::TempoChanged, frame)
          .addNumber("tempo", fact.tempo)
          .addNumber("previous", lastTempo);
      publishLastLifecycle();
      lastTempo = fact.tempo;
    }
  }
  if (fact.hasTimeSignature) {
    const bool same = fact.numerator == lastNumerator && fact.denominator == lastDenominator;
    if (hasTransport && lastTransport.hasTimeSignature && !same) {
      recordLifecycle(DiagnosticLifecycleKind::TimeSignatureChanged, frame)
          .addNumber("numerator", fact.numerator)
          .addNumber("denominator", fact.denominator)
          .addNumber("previousNumerator", lastNumerator)
          .addNumber("previousDenominator", lastDenominator);
      publishLastLifecycle();
    }
    lastNumerator = fact.numerator;
    lastDenominator = fact.denominator;
  }
}

void LirexController::adoptTransportFact(const TransportFact& fact) {
  noteTempoAndTimeSignature(fact);
  const bool changed = !hasTransport || differsFrom(fact, lastTransport);
  lastTransport = fact;
  hasTransport = true;

  if (!bridgeSink || !feedSubscribed(kFeedTransport)) return;
  const double now = lifecycleLog.nowMs();
  if (!changed) {
    // An unchanged transport is refreshed at the feed rate while playing.
    const double rate = feedHz > 0 ? feedHz : kCadenceHz;
    const bool due = lastTransportSentMs < 0 || now - lastTransportSentMs >= kMillisecondsPerSecond / rate;
    if (!fact.playing || !due) return;
  }
  sendTransport(fact, now);
}

void LirexController::adoptHostFacts(const HostFacts& facts) {
  // The processor does not know who hosts us: keep what initialize found.
  HostFacts merged = facts;
  std::memcpy(merged.hostName, hostFacts.hostName, sizeof merged.hostName);
  std::memcpy(merged.hostVersion, hostFacts.hostVersion, sizeof merged.hostVersion);
  std::memcpy(merged.hostPath, hostFacts.hostPath, sizeof merged.hostPath);
  merged.validatorHost = hostFacts.validatorHost;

  const HostFacts previous = hostFacts;
  hostFacts = merged;
  if (const char* kindName = diagnosticHostChangeKind(previous, hostFacts)) recordHostChange(kindName, previous);

  if (!helloSent || !bridgeSink) return;
  std::string out;
  if (writeDiagnosticHostChangedJson(out, previous, hostFacts, hostChangeSeq + 1, lifecycleLog.nowMs())) {
    ++hostChangeSeq;
    sendToUi(out);
  }
}

void LirexController::recordHostChange(const char* kindName, const HostFacts& previous) {
  DiagnosticLifecycleKind kind{};
  if (!diagnosticLifecycleKindFromName(kindName, kind)) return;
  DiagnosticLifecycleEvent& event = recordLifecycle(kind, -1);
  const HostFacts& current = hostFacts;
  switch (kind) {
    case DiagnosticLifecycleKind::LatencyChanged:
      event.addNumber("latencySamples", current.latencySamples)
          .addNumber("previous", previous.latencySamples)
          .addBool("reported", true);
      break;
    case DiagnosticLifecycleKind::SampleRateChanged:
      event.addNumber("sampleRate", current.sampleRate).addNumber("previous", previous.sampleRate);
      break;
    case DiagnosticLifecycleKind::BlockSizeChanged:
      event.addNumber("maxBlockFrames", current.maxBlockFrames).addNumber("previous", previous.maxBlockFrames);
      break;
    case DiagnosticLifecycleKind::BusLayoutChanged: {
      const uint32_t buses = std::min(current.busCount, HostFacts::kMaxBuses);
      event.addNumber("buses", buses)
          .addString("layout", buses ? fieldText(current.buses[0].layout).c_str() : "");
      break;
    }
    case DiagnosticLifecycleKind::ProcessModeChanged:
      event.addNumber("processMode", current.processMode);
      break;
    case DiagnosticLifecycleKind::BypassChanged:
      event.addBool("bypassed", current.bypassed != 0);
      break;
    default:
      break;
  }
  publishLastLifecycle();
}

}  // namespace lirex
