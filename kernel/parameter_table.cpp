/*
 * Checks a parameter index before the processor sees it; defaults take the same path as single
 * changes.
 */
#include "kernel/parameter_table.h"

namespace pendula::kernel {

const std::array<double, PARAMETER_COUNT> kParameterDefaults = {
    0, 0, 0, 0.8, 1, 0, 7, 0, 0.6, 0, 2.5, 0.12, 0, 0.01, 0.4, 0, 0, 0.8, 0.69, 450, 1};

bool applyParameter(const Processor& processor, ProcessorState& state, double index, double value) noexcept {
  // The negated range test also refuses NaN and must precede the cast, which is undefined for
  // out-of-range doubles; 3.5 casts to 3, differs and is refused.
  if (!(index >= 0 && index < PARAMETER_COUNT) || index != static_cast<int>(index)) return false;
  return processor.setParameter(state, static_cast<int>(index), value);
}

bool applyParameterDefaults(const Processor& processor, ProcessorState& state) noexcept {
  // A refusal leaves the defaults already applied in place.
  for (int i = 0; i < PARAMETER_COUNT; ++i)
    if (!applyParameter(processor, state, i, kParameterDefaults[i])) return false;
  return true;
}

}  // namespace pendula::kernel
