// Persistent class identifiers of the processor and the controller. Hosts
// store these in their projects to find the plug-in again: never change them.
#pragma once

#include <cstdint>

namespace lirex {

constexpr uint32_t kProcessorUidWords[4] = {0x791653E4, 0x7A165577, 0x7B16570A, 0x7C16589D};
constexpr uint32_t kControllerUidWords[4] = {0x98891D40, 0x99891ED3, 0x9A892066, 0x9B8921F9};

// Class record texts.
constexpr const char* kProductName = "Pendula";
constexpr const char* kControllerName = "Pendula Controller";
constexpr const char* kVendorName = "Lirex Music";
constexpr const char* kProductVersion = "0.0.0";
constexpr const char* kProductSubCategories = "Instrument|Synth";
// The SDK version the class records report.
constexpr const char* kClassSdkVersion = "VST 3.8.1";

}  // namespace lirex
