// Adds one voice's output for a run into the running voice sum:
//   sum[i] = sum[i] + level[i] x f32(g1[i] x osc1[i] + g2[i] x osc2[i])
// with the oscillator mix in double, rounded once, and the product and the
// addition in single precision. Called voice by voice in voice order, so
// every frame's sum is added up in the order the rules fix.
#pragma once

namespace pendula::kernel {

struct VoiceMixInputs {
  const float* levels;
  const float* osc1;
  const float* osc2;
  const float* osc1Gains;
  const float* osc2Gains;
};

void accumulateVoiceMix(const VoiceMixInputs& in, float* sum, int frames) noexcept;

}  // namespace pendula::kernel
