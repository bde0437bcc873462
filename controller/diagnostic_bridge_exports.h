// The diagnostic bridge: plain exported functions through which an external
// diagnostic host talks to an edit controller exactly as the editor page
// does, without any web view. The host creates the controller through the
// factory and connects it to a processor as a VST 3 host would; then it
// installs a sink for the controller's messages, delivers the page's
// messages and drives the cadence by hand.
//
// The controller is not thread-safe: call the object functions on the
// thread that calls the controller's other operations. Every refusal is the
// result 0 with no side effect; nothing throws to the caller.
#pragma once

#include "pluginterfaces/base/funknown.h"

#include <cstddef>
#include <cstdint>

extern "C" {

typedef void (*LirexDiagnosticBridgeSink)(void* user, const char* bytes, size_t count);

// The version of this set of functions and their conventions: 2.
SMTG_EXPORT_SYMBOL int32_t lirexDiagnosticBridgeAbiVersion();

// Installs sink as the controller's message sink (replacing any other,
// a web view's included), or clears it when sink is null. Each message's
// bytes are followed by a NUL that count leaves out. 1 done, 0 refused.
SMTG_EXPORT_SYMBOL int32_t lirexInstallDiagnosticBridgeSink(Steinberg::FUnknown* object, LirexDiagnosticBridgeSink sink,
                                                            void* user);

// Hands one message text to the controller as if the page had posted it.
// 1 delivered (whatever the message did), 0 refused.
SMTG_EXPORT_SYMBOL int32_t lirexDeliverDiagnosticBridgeMessage(Steinberg::FUnknown* object, const char* bytes,
                                                               size_t count);

// One cadence tick. 1 ticked, 0 refused.
SMTG_EXPORT_SYMBOL int32_t lirexTickDiagnosticCadence(Steinberg::FUnknown* object);

// The module's UI root folder, or an empty text when it has none; kept per
// calling thread until that thread's next call. Any thread.
SMTG_EXPORT_SYMBOL const char* lirexPluginUiRootForDiagnostics();

}  // extern "C"
