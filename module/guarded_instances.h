// The classes the factory instantiates: the processor and the controller,
// each with every host-facing call passed through guardHostCall
// (host_call_guard.h). They add no behaviour; only the factory names them.
#pragma once

#include "controller/lirex_controller.h"
#include "processor/processor.h"

namespace lirex {

// [factory] A new instance, or null when it could not be made.
Steinberg::FUnknown* createGuardedProcessor(void* context) noexcept;
Steinberg::FUnknown* createGuardedController(void* context) noexcept;

}  // namespace lirex
