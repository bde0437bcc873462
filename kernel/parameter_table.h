// The 21 parameters as the kernel knows them: by index (the engine's
// parameter index, the catalogue's order), with the catalogue's default plain
// values, applied to every instance at create and reset.
#pragma once

#include "kernel/processor.h"

#include <array>

namespace pendula::kernel {

inline constexpr int PARAMETER_COUNT = 21;

extern const std::array<double, PARAMETER_COUNT> kParameterDefaults;

// Sets parameter `index` through the processor's setParameter; false for an
// index outside 0..20 or a value the processor refuses.
bool applyParameter(const Processor& processor, ProcessorState& state, double index, double value) noexcept;

// Applies the 21 defaults in index order; false at the first refusal.
bool applyParameterDefaults(const Processor& processor, ProcessorState& state) noexcept;

}  // namespace pendula::kernel
