// Who is hosting us: the host application's name, and whether it is one of
// the plug-in validators (their runs call for different diagnostics).
#pragma once

#include "diagnostics/host_facts.h"

#include "pluginterfaces/base/funknown.h"

#include <cstdint>

namespace lirex {

// The validator a host name belongs to, by the first matching substring:
// 1 pluginval, 3 auval, 2 clap-validator, 4 any other validator, 5 our own
// probe; 0 for any other host or null.
uint8_t validatorHostForName(const char* name);

// Stores the host's name (ASCII, at most 127 characters) and its validator
// class in facts when the context answers IHostApplication and names itself;
// otherwise leaves them as they are.
void captureHostIdentity(Steinberg::FUnknown* context, HostFacts& facts);

}  // namespace lirex
