// The rounding every incoming parameter value and note-on velocity goes
// through. Values arrive rounded to single precision; quantising to five
// decimals brings them back to the value the user chose (the float nearest
// 0.8 becomes exactly 0.8), so the sound does not depend on float noise.
#pragma once

#include "kernel/synth_constants.h"

#include <cmath>

namespace pendula::kernel {

// Rounds half toward +infinity. A negative value rounding to zero gives -0;
// NaN and infinities pass unchanged.
inline double roundHalfUp(double x) noexcept {
  if (!std::isfinite(x)) return x;
  const double below = std::floor(x);
  const double rounded = (x - below >= 0.5) ? below + 1 : below;
  return (rounded == 0 && x < 0) ? -0.0 : rounded;
}

inline double quantiseValue(double value) noexcept {
  return roundHalfUp(value * PENDULA_VALUE_SCALE) / PENDULA_VALUE_SCALE;
}

}  // namespace pendula::kernel
