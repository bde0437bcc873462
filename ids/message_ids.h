// The names of the messages the audio processor and the edit controller
// exchange through their connection points, and of the attributes they
// carry: the one place both ends take them from. The payload of each message
// and what the receiver does with it are the receiver's (processor_messages.cpp,
// controller_notify.cpp). Header only: both ends include it, neither links
// the other.
#pragma once

namespace lirex::message_id {

// The byte-array attribute every message's payload travels in (a JSON text,
// a line-oriented text or a raw record, whatever the message says).
inline constexpr char kPayloadAttribute[] = "json";

// ---- edit controller to processor
// The cadence's transport request; its integer attribute kResetAttribute is
// 1 when the transport is asked for afresh.
inline constexpr char kTransportPoll[] = "lirex.diag.transportPoll";
inline constexpr char kResetAttribute[] = "reset";
inline constexpr char kFeedDrain[] = "lirex.diag.feedDrain";
inline constexpr char kResetCounters[] = "lirex.diag.resetCounters";
inline constexpr char kPresetLoaded[] = "lirex.diag.presetLoaded";
inline constexpr char kLoadRuntimeBank[] = "lirex.loadRuntimeBank";
inline constexpr char kPadOverrides[] = "lirex.padOverrides";
inline constexpr char kStageResourceSlot[] = "lirex.stageResourceSlot";
inline constexpr char kCcMap[] = "lirex.ccMap";

// ---- processor to edit controller
inline constexpr char kRuntimeBankResult[] = "lirex.runtimeBankResult";
inline constexpr char kLifecycle[] = "lirex.diag.lifecycle";
inline constexpr char kTransport[] = "lirex.diag.transport";
inline constexpr char kSignal[] = "lirex.diag.signal";
inline constexpr char kHostFacts[] = "lirex.diag.hostFacts";
inline constexpr char kRuntimeDiagnostics[] = "lirex.runtimeDiagnostics";
// The component state document the host has just restored with setState,
// so that the controller learns it from hosts that never hand it over.
inline constexpr char kComponentState[] = "lirex.componentState";

}  // namespace lirex::message_id
