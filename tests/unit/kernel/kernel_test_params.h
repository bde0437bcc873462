// Parameter indices and event kinds by name, for readable test scenarios.
#pragma once

#include "abi/kernel_abi.h"
#include "params/param_ids.h"

#include <cstdint>

namespace pendula::kernel::testing {

// Parameter indices by name: the shell's IDs, which the kernel's table shares.
using Param = lirex::ParamId;
using enum lirex::ParamId;

enum Kind : uint32_t {
  kParameter = PENDULA_KERNEL_EVENT_PARAMETER,
  kNoteOn = PENDULA_KERNEL_EVENT_NOTE_ON,
  kNoteOff = PENDULA_KERNEL_EVENT_NOTE_OFF,
  kControlChange = PENDULA_KERNEL_EVENT_CONTROL_CHANGE,
};

enum Wave : int { kSine = 0, kTriangle = 1, kSaw = 2, kSquare = 3 };

}  // namespace pendula::kernel::testing
