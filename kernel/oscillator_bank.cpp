#include "kernel/oscillator_bank.h"

#include "kernel/batch_sine.h"
#include "kernel/waveforms.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pendula::kernel {

namespace {

// One frame of oscillator j, exactly as the per-frame rules say.
template <int Wave>
void stepOscillator(OscillatorBank& bank, int j, int i) {
  const double t = bank.phases[j];
  const double dt = bank.increments[j];
  if constexpr (Wave == WAVE_TRIANGLE) {
    bank.triangles[j] = triangleStep(static_cast<float>(bank.triangles[j]), t, dt);
    bank.samples[j][i] = static_cast<float>(bank.triangles[j]);
  } else {
    bank.samples[j][i] = static_cast<float>(waveSample(Wave, t, dt));
  }
  bank.phases[j] = advancePhase(static_cast<float>(t), dt);
}

// The sines of a group's frame are taken as one batch.
void renderSines(OscillatorBank& bank, const LaneGroup& group, int frames) {
  double arguments[OscillatorBank::kLanes];
  float sines[OscillatorBank::kLanes];
  const int end = group.first + group.count;
  for (int i = 0; i < frames; ++i) {
    for (int j = group.first; j < end; ++j) arguments[j - group.first] = kTwoPi * bank.phases[j];
    batchSineSingle(arguments, sines, group.count);
    for (int j = group.first; j < end; ++j) {
      bank.samples[j][i] = sines[j - group.first];
      bank.phases[j] = advancePhase(static_cast<float>(bank.phases[j]), bank.increments[j]);
    }
  }
}

#if defined(__SSE2__)
// One frame of oscillators j and j + 1 in one pair of lanes. Away from its
// band-limited steps the saw is (t + t) - 1 and the square its naive value
// (their blep residuals are 0 there, and subtracting 0 changes nothing); a
// pair with either phase inside a step's window takes the exact per-frame
// path. The phase advance wraps by subtracting one cycle, which is the
// whole rule for increments below half a cycle (the only ones that come
// here: the rounded sum stays below 1.5).
template <int Wave>
void stepPair(OscillatorBank& bank, int j, int i) {
  const __m128d one = _mm_set1_pd(1);
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d dt = _mm_loadu_pd(bank.increments + j);
  const __m128d t = _mm_loadu_pd(bank.phases + j);
  __m128d inStep = _mm_or_pd(_mm_cmplt_pd(t, dt), _mm_cmpgt_pd(t, _mm_sub_pd(one, dt)));
  __m128d sample;
  if constexpr (Wave == WAVE_SAW) {
    sample = _mm_sub_pd(_mm_add_pd(t, t), one);
  } else {
    __m128d later = _mm_add_pd(t, half);  // (t + 0.5) mod 1
    later = _mm_sub_pd(later, _mm_and_pd(_mm_cmpge_pd(later, one), one));
    inStep = _mm_or_pd(inStep, _mm_or_pd(_mm_cmplt_pd(later, dt), _mm_cmpgt_pd(later, _mm_sub_pd(one, dt))));
    // naive: 1 below half a cycle, else -1
    sample = _mm_sub_pd(_mm_and_pd(_mm_cmplt_pd(t, half), _mm_add_pd(one, one)), one);
  }
  if (_mm_movemask_pd(inStep) != 0) {
    stepOscillator<Wave>(bank, j, i);
    stepOscillator<Wave>(bank, j + 1, i);
    return;
  }
  if constexpr (Wave == WAVE_TRIANGLE) {
    const __m128d step = _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(4), dt), sample);
    const __m128d integrated = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_add_pd(_mm_loadu_pd(bank.triangles + j), step)));
    sample = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_mul_pd(integrated, _mm_set1_pd(kTriangleLeak))));
    _mm_storeu_pd(bank.triangles + j, sample);
  }
  const __m128 single = _mm_cvtpd_ps(sample);
  _mm_store_ss(&bank.samples[j][i], single);
  _mm_store_ss(&bank.samples[j + 1][i], _mm_shuffle_ps(single, single, 1));
  __m128d next = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_add_pd(t, dt)));
  next = _mm_sub_pd(next, _mm_and_pd(_mm_cmpge_pd(next, one), one));
  _mm_storeu_pd(bank.phases + j, next);
}

void stepPairAs(int wave, OscillatorBank& bank, int j, int i) {
  switch (wave) {
    case WAVE_TRIANGLE: return stepPair<WAVE_TRIANGLE>(bank, j, i);
    case WAVE_SAW: return stepPair<WAVE_SAW>(bank, j, i);
    default: return stepPair<WAVE_SQUARE>(bank, j, i);
  }
}
#endif

void stepOscillatorAs(int wave, OscillatorBank& bank, int j, int i) {
  switch (wave) {
    case WAVE_TRIANGLE: return stepOscillator<WAVE_TRIANGLE>(bank, j, i);
    case WAVE_SAW: return stepOscillator<WAVE_SAW>(bank, j, i);
    default: return stepOscillator<WAVE_SQUARE>(bank, j, i);
  }
}

// Every lane of the triangle, saw and square groups, frame by frame across
// all of them so that their chains overlap.
void renderStepped(OscillatorBank& bank, const LaneGroup* groups, int groupCount, int frames) {
#if defined(__SSE2__)
  bool belowHalfCycle = true;
  for (int g = 0; g < groupCount; ++g)
    for (int j = groups[g].first; j < groups[g].first + groups[g].count; ++j)
      belowHalfCycle = belowHalfCycle && bank.increments[j] < 0.5;
  if (belowHalfCycle) {
    for (int i = 0; i < frames; ++i) {
      for (int g = 0; g < groupCount; ++g) {
        const LaneGroup& group = groups[g];
        const int end = group.first + group.count;
        int j = group.first;
        for (; j + 1 < end; j += 2) stepPairAs(group.wave, bank, j, i);
        if (j < end) stepOscillatorAs(group.wave, bank, j, i);
      }
    }
    return;
  }
#endif
  for (int i = 0; i < frames; ++i)
    for (int g = 0; g < groupCount; ++g)
      for (int j = groups[g].first; j < groups[g].first + groups[g].count; ++j)
        stepOscillatorAs(groups[g].wave, bank, j, i);
}

}  // namespace

void renderBank(OscillatorBank& bank, int frames) noexcept {
  LaneGroup stepped[2];
  int steppedCount = 0;
  for (const LaneGroup& group : bank.groups) {
    if (group.count == 0) continue;
    if (group.wave == WAVE_TRIANGLE || group.wave == WAVE_SAW || group.wave == WAVE_SQUARE) {
      stepped[steppedCount++] = group;
    } else {
      renderSines(bank, group, frames);
    }
  }
  renderStepped(bank, stepped, steppedCount, frames);
}

}  // namespace pendula::kernel
