// The just-intonation ratios by scale degree above the tonic, kept as
// fractions: the kernel tunes notes and oscillator 2's just intervals with
// them, and the editor page's scope draws and names the same figures (the
// page's table is generated from this one at build time).
#pragma once

#include <array>

namespace pendula::kernel {

struct JustRatio {
  int numerator;
  int denominator;

  // The ratio as the sound uses it: one correctly rounded division, the
  // same double as the constant 16.0 / 15.0.
  constexpr double value() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }
};

inline constexpr std::array<JustRatio, 12> kJustRatios = {{
    {1, 1}, {16, 15}, {9, 8}, {6, 5}, {5, 4}, {4, 3}, {45, 32}, {3, 2}, {8, 5}, {5, 3}, {9, 5}, {15, 8}}};

}  // namespace pendula::kernel
