#include "kernel/oscillator_bank.h"

#include "kernel/batch_sine.h"
#include "kernel/waveforms.h"

#include <algorithm>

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

#if defined(__SSE2__)
// blep(t, dt) for two lanes, the same operations in the same order: the
// residual below dt, else above 1 - dt, else 0.
__m128d blepPair(__m128d t, __m128d dt) {
  const __m128d one = _mm_set1_pd(1);
  const __m128d below = _mm_cmplt_pd(t, dt);
  const __m128d above = _mm_andnot_pd(below, _mm_cmpgt_pd(t, _mm_sub_pd(one, dt)));
  const __m128d xBelow = _mm_div_pd(t, dt);
  const __m128d xAbove = _mm_div_pd(_mm_sub_pd(t, one), dt);
  const __m128d residualBelow = _mm_sub_pd(_mm_sub_pd(_mm_add_pd(xBelow, xBelow), _mm_mul_pd(xBelow, xBelow)), one);
  const __m128d residualAbove = _mm_add_pd(_mm_add_pd(xAbove, _mm_add_pd(xAbove, _mm_mul_pd(xAbove, xAbove))), one);
  return _mm_or_pd(_mm_and_pd(below, residualBelow), _mm_and_pd(above, residualAbove));
}

// The phases one frame later, for increments below half a cycle: the
// rounded sum stays below 1.5, so wrapping is subtracting one cycle.
__m128d advancePair(__m128d t, __m128d dt) {
  const __m128d one = _mm_set1_pd(1);
  const __m128d next = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_add_pd(t, dt)));
  return _mm_sub_pd(next, _mm_and_pd(_mm_cmpge_pd(next, one), one));
}

// True in a lane whose phase lies inside a band-limited step's window.
__m128d inWindow(__m128d t, __m128d dt) {
  return _mm_or_pd(_mm_cmplt_pd(t, dt), _mm_cmpgt_pd(t, _mm_sub_pd(_mm_set1_pd(1), dt)));
}

// One frame of oscillators j and j + 1 in one pair of lanes. Away from its
// band-limited steps the saw is (t + t) - 1 and the square its naive value
// (their residuals are 0 there, and subtracting 0 changes nothing), so the
// residuals are worked out only when a lane is inside a window. The phase
// advance needs increments below half a cycle, the only ones that come
// here. Increments are positive: sounding voices have a frequency.
template <int Wave>
void stepPair(OscillatorBank& bank, int j, int i) {
  const __m128d one = _mm_set1_pd(1);
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d dt = _mm_loadu_pd(bank.increments + j);
  const __m128d t = _mm_loadu_pd(bank.phases + j);
  __m128d sample;
  if constexpr (Wave == WAVE_SAW) {
    sample = _mm_sub_pd(_mm_add_pd(t, t), one);
    if (_mm_movemask_pd(inWindow(t, dt)) != 0) sample = _mm_sub_pd(sample, blepPair(t, dt));
  } else {
    __m128d later = _mm_add_pd(t, half);  // (t + 0.5) mod 1
    later = _mm_sub_pd(later, _mm_and_pd(_mm_cmpge_pd(later, one), one));
    // naive: 1 below half a cycle, else -1
    sample = _mm_sub_pd(_mm_and_pd(_mm_cmplt_pd(t, half), _mm_add_pd(one, one)), one);
    if (_mm_movemask_pd(_mm_or_pd(inWindow(t, dt), inWindow(later, dt))) != 0)
      sample = _mm_sub_pd(_mm_add_pd(sample, blepPair(t, dt)), blepPair(later, dt));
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
  _mm_storeu_pd(bank.phases + j, advancePair(t, dt));
}

void stepPairAs(int wave, OscillatorBank& bank, int j, int i) {
  switch (wave) {
    case WAVE_TRIANGLE: return stepPair<WAVE_TRIANGLE>(bank, j, i);
    case WAVE_SAW: return stepPair<WAVE_SAW>(bank, j, i);
    default: return stepPair<WAVE_SQUARE>(bank, j, i);
  }
}

// Whether lanes may take the paired routes, whose phase advance needs
// increments below half a cycle. Only those routes ask.
bool belowHalfCycle(const OscillatorBank& bank, int first, int end) {
  for (int j = first; j < end; ++j)
    if (!(bank.increments[j] < 0.5)) return false;
  return true;
}

bool belowHalfCycle(const OscillatorBank& bank, const LaneGroup& group) {
  return belowHalfCycle(bank, group.first, group.first + group.count);
}
#endif

void stepOscillatorAs(int wave, OscillatorBank& bank, int j, int i) {
  switch (wave) {
    case WAVE_TRIANGLE: return stepOscillator<WAVE_TRIANGLE>(bank, j, i);
    case WAVE_SAW: return stepOscillator<WAVE_SAW>(bank, j, i);
    default: return stepOscillator<WAVE_SQUARE>(bank, j, i);
  }
}

// The sine lanes first..end-1 (both groups' when both are sines): first
// every frame's argument, advancing the phases frame by frame across all
// the lanes, so that their chains overlap; then each lane's sines of the
// whole run as one batch.
void renderSines(OscillatorBank& bank, int first, int end, int frames) {
  int pairedEnd = first;
#if defined(__SSE2__)
  if (belowHalfCycle(bank, first, end)) pairedEnd = first + ((end - first) & ~1);
  const __m128d twoPi = _mm_set1_pd(kTwoPi);
#endif
  for (int i = 0; i < frames; ++i) {
#if defined(__SSE2__)
    for (int j = first; j < pairedEnd; j += 2) {
      const __m128d t = _mm_loadu_pd(bank.phases + j);
      const __m128d argument = _mm_mul_pd(twoPi, t);
      _mm_storel_pd(&bank.sineArguments[j][i], argument);
      _mm_storeh_pd(&bank.sineArguments[j + 1][i], argument);
      _mm_storeu_pd(bank.phases + j, advancePair(t, _mm_loadu_pd(bank.increments + j)));
    }
#endif
    for (int j = pairedEnd; j < end; ++j) {
      bank.sineArguments[j][i] = kTwoPi * bank.phases[j];
      bank.phases[j] = advancePhase(static_cast<float>(bank.phases[j]), bank.increments[j]);
    }
  }
  for (int j = first; j < end; ++j) batchSineSingle(bank.sineArguments[j], bank.samples[j], frames);
}

// Every lane of the triangle, saw and square groups, frame by frame across
// all of them so that their chains overlap.
void renderStepped(OscillatorBank& bank, const LaneGroup* groups, int groupCount, int frames) {
#if defined(__SSE2__)
  bool paired = true;
  for (int g = 0; g < groupCount; ++g) paired = paired && belowHalfCycle(bank, groups[g]);
  if (paired) {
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
  // The groups are adjacent, so their sine lanes are one range.
  int sineFirst = OscillatorBank::kLanes;
  int sineEnd = 0;
  for (const LaneGroup& group : bank.groups) {
    if (group.count == 0) continue;
    if (group.wave == WAVE_TRIANGLE || group.wave == WAVE_SAW || group.wave == WAVE_SQUARE) {
      stepped[steppedCount++] = group;
    } else {
      sineFirst = std::min(sineFirst, group.first);
      sineEnd = std::max(sineEnd, group.first + group.count);
    }
  }
  if (sineFirst < sineEnd) renderSines(bank, sineFirst, sineEnd, frames);
  renderStepped(bank, stepped, steppedCount, frames);
}

}  // namespace pendula::kernel
