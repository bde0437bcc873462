/*
 * Renders an eight-voice, two-oscillator synth frame by frame in double arithmetic, rounding to
 * single precision where f32 is applied. renderScenario applies the events due at a frame and then
 * calls renderFrame, which refreshes voice frequencies every 128 frames, steps the shared LFO,
 * moves the smoothed gains toward their targets and sums the active voices. The grouping of
 * operations and the placing of f32 are part of the result, so rearranging an expression can
 * change output bits.
 */
#include "tests/unit/kernel/oracle/oracle_synth.h"

#include <cmath>

namespace pendula::oracle {

namespace {

const double PI = 3.14159265358979323846;

double f32(double x) { return static_cast<double>(static_cast<float>(x)); }

// Halves go toward positive infinity, unlike std::round: 2.5 gives 3 and -2.5 gives -2. A negative
// input that rounds to zero keeps its sign, so -0.3 gives -0.0.
double R(double x) {
  if (std::isnan(x) || std::isinf(x)) return x;
  double result = std::floor(x);
  // Compares the fraction instead of taking floor(x + 0.5), because that addition can itself round
  // up: 0.49999999999999994 + 0.5 is 1.
  if (x - std::floor(x) >= 0.5) result = std::floor(x) + 1;
  if (result == 0 && x < 0) result = -0.0;
  return result;
}

// Snaps to five decimals, which undoes the error of a value that travelled as a float: 0.1f is
// about 0.1000000015 and comes back as 0.1.
double quantise(double value) { return R(value * 100000) / 100000; }

double clamp(double x, double low, double high) {
  if (x < low) return low;
  if (x > high) return high;
  return x;
}

// The degree must lie in 0 to 11, as nothing checks it here; callers fold theirs with a double
// fmod.
double ratio(int degree) {
  const double ratios[12] = {1,         16.0 / 15, 9.0 / 8, 6.0 / 5, 5.0 / 4, 4.0 / 3,
                             45.0 / 32, 3.0 / 2,   8.0 / 5, 5.0 / 3, 9.0 / 5, 15.0 / 8};
  return ratios[degree];
}

// Smooths a jump over one step on either side of the wrap. Just after it the result climbs from -1
// to 0, just before it from 0 to 1. With dt 0.1 and t 0.05, x is 0.5 and the result -0.25.
double blep(double t, double dt) {
  if (dt <= 0) return 0;
  if (t < dt) {
    double x = t / dt;
    return ((x + x) - x * x) - 1;
  }
  if (t > 1 - dt) {
    double x = (t - 1) / dt;
    return (x + (x + x * x)) + 1;
  }
  return 0;
}

double oscSquareSample(double t, double dt) {
  double naive = -1;
  if (t < 0.5) naive = 1;
  if (dt <= 0) return naive;
  // The rising edge at phase 0 is corrected directly. The falling edge at 0.5 is moved to 0 by the
  // half-cycle shift and corrected with the opposite sign.
  return (naive + blep(t, dt)) - blep(std::fmod(t + 0.5, 1.0), dt);
}

// Holds no state. The triangle, wave 1, needs an integrator kept between frames, so
// oscillatorSample and lfoStep send it to triangleUpdate instead.
double waveSample(double wave, double t, double dt) {
  if (wave == 0 || wave == 1) return f32(std::sin(2 * PI * t));
  if (wave == 2) return ((t + t) - 1) - blep(t, dt);
  return oscSquareSample(t, dt);
}

// From half a cycle per frame up, the triangle is silent and its
// integrator empties.
double triangleUpdate(double T, double phase, double dt) {
  if (dt >= 0.5) return 0;
  // Integrates the square wave: half a cycle at +1 adds about 4 * 0.5 = 2, the full swing from -1
  // to 1. The 0.999 leak lets any offset die away.
  return f32(f32(T + (4 * dt) * oscSquareSample(phase, dt)) * 0.999);
}

// One frame's phase advance; a step of a whole cycle or more wraps by whole
// cycles.
double advance(double P, double dt) {
  P = f32(P + dt);
  if (P >= 1) P = f32(P - std::floor(P));
  return P;
}

}  // namespace

OracleSynth::OracleSynth(double rate) {
  sampleRate = f32(rate);
  smoothedOsc1Level = f32(0.8);
  smoothedOsc2Level = f32(0.6);
  for (int v = 0; v < kVoices; ++v) voiceNote[v] = -1;
  const double defaults[21] = {0, 0, 0, 0.8, 1, 0, 7, 0, 0.6, 0, 2.5, 0.12, 0, 0.01, 0.4, 0, 0, 0.8, 0.69, 450, 1};
  // Defaults take the same path as later changes, so they are quantised and clamped alike.
  for (int i = 0; i < 21; ++i) setParameter(i, defaults[i]);
}

// Out-of-range values are clamped, not refused; false means a bad index or a non-finite value.
// Whole-number parameters are rounded after quantising, so 1.499996 becomes 1.5 and then 2.
bool OracleSynth::setParameter(int index, double value) {
  if (index < 0 || index >= 21 || !std::isfinite(value)) return false;
  double q = quantise(value);
  switch (index) {
    case 0: osc1Wave = clamp(R(q), 0, 3); break;
    case 1: osc1Octave = clamp(R(q), -2, 2); break;
    case 2: osc1Detune = clamp(q, -100, 100); break;
    case 3: osc1Level = clamp(q, 0, 1); break;
    case 4: osc2On = clamp(R(q), 0, 1); break;
    case 5: osc2Wave = clamp(R(q), 0, 3); break;
    case 6: osc2Interval = clamp(R(q), -12, 12); break;
    case 7: osc2Detune = clamp(q, -100, 100); break;
    case 8: osc2Level = clamp(q, 0, 1); break;
    case 9: lfoWave = clamp(R(q), 0, 3); break;
    case 10: lfoRate = clamp(q, 0.05, 20); break;
    case 11: lfoDepth = clamp(q, 0, 1); break;
    case 12: lfoTarget = clamp(R(q), 0, 2); break;
    // Read at noteOn alone, so a change leaves notes already rising as they are, while release is
    // read on every release frame. The lower limit keeps the division in noteOn away from zero.
    case 13: attack = clamp(q, 0.001, 2); break;
    case 14: release = clamp(q, 0.02, 5); break;
    case 15: tuningKey = clamp(R(q), 0, 11); break;
    case 16: tuningSystem = clamp(R(q), 0, 1); break;
    case 17: masterLevel = clamp(q, 0, 1); break;
    default: break;  // the scope's parameters
  }
  return true;
}

// Picks a voice in three steps: one already sounding this note, even in release, then the first
// free one, then the oldest. Velocity 0 is no note off: it holds a silent voice until noteOff.
bool OracleSynth::noteOn(double a, double value) {
  if (!std::isfinite(a) || !std::isfinite(value) || a < 0 || a > 127) return false;
  double velocity = clamp(quantise(value), 0, 1);
  double n = clamp(R(a), 0, 127);
  int chosen = -1;
  for (int v = 0; v < kVoices && chosen < 0; ++v)
    if (voiceActive[v] == 1 && voiceNote[v] == n) chosen = v;
  for (int v = 0; v < kVoices && chosen < 0; ++v)
    if (voiceActive[v] == 0) {
      chosen = v;
      voiceActive[v] = 1;
      voiceNote[v] = n;
    }
  if (chosen < 0) {
    chosen = 0;
    for (int v = 1; v < kVoices; ++v)
      if (voiceAge[v] < voiceAge[chosen]) chosen = v;
    voiceNote[chosen] = n;
  }
  int v = chosen;
  voiceAge[v] = f32(noteCounter);
  noteCounter += 1;
  phases1[v] = 0;
  phases2[v] = 0;
  triangles1[v] = 0;
  triangles2[v] = 0;
  envelopePeaks[v] = f32(velocity * 0.5);
  envelopeLevels[v] = 0;
  envelopeStages[v] = 1;
  // The attack is linear: at 48000 Hz, 0.01 s and velocity 1 the peak 0.5 is reached in about 480
  // steps.
  attackSteps[v] = f32(envelopePeaks[v] / (attack * sampleRate));
  // Without this, a note starting inside a 128-frame quantum would sound at the voice's old
  // frequency until the next one.
  updateVoiceQuantum(v);
  return true;
}

// Starts the release; the voice stays active until envelopeStep has faded it. Returns true for a
// valid note even if no voice holds it.
bool OracleSynth::noteOff(double a) {
  if (!std::isfinite(a) || a < 0 || a > 127) return false;
  double n = R(a);
  for (int v = 0; v < kVoices; ++v)
    if (voiceActive[v] == 1 && voiceNote[v] == n) {
      if (envelopeStages[v] != 0) envelopeStages[v] = 3;
      break;
    }
  return true;
}

void OracleSynth::updateVoiceQuantum(int v) {
  if (voiceActive[v] == 0) {
    frequencies1[v] = 0;
    frequencies2[v] = 0;
    return;
  }
  double n = voiceNote[v];
  double base;
  if (tuningSystem != 0) {
    base = std::pow(2.0, (n - 69) / 12) * 440;
  } else {
    double key = R(tuningKey);
    if (key < 0) key = 0;
    if (key > 11) key = 11;
    double tonic = 60 + key;
    double rel = n - tonic;
    // Folds negative distances into 0 to 11. Note 57 with key 0 has rel -3, so degree 9 (5/3) one
    // octave down: 261.63 * 5/3 / 2 is about 218.02 Hz.
    int degree = static_cast<int>(std::fmod(std::fmod(rel, 12) + 12, 12));
    base = ((std::pow(2.0, (tonic - 69) / 12) * 440) * ratio(degree)) * std::pow(2.0, std::floor(rel / 12));
  }
  double o = std::pow(2.0, osc1Octave);
  // Pitch modulation in cents, 60 at full depth. At a quantum start lfoValue is still the previous
  // frame's, since renderFrame calls this before lfoStep.
  double pm = 0;
  if (lfoTarget == 0) pm = lfoDepth * 60;
  frequencies1[v] = f32((base * o) * std::pow(2.0, (pm * lfoValue + osc1Detune) / 1200));
  double I = osc2Interval;
  double H;
  if (tuningSystem != 0) {
    H = std::pow(2.0, I / 12);
  } else {
    // An interval of -5 becomes degree 7 (3/2) one octave down, a factor of 3/4.
    H = ratio(static_cast<int>(std::fmod(std::fmod(I, 12) + 12, 12))) * std::pow(2.0, std::floor(I / 12));
  }
  frequencies2[v] = f32(((base * o) * H) * std::pow(2.0, (pm * lfoValue + osc2Detune) / 1200));
}

double OracleSynth::oscillatorSample(double wave, double& phase, double& triangle, double dt) {
  double sample;
  if (wave == 1) {
    triangle = triangleUpdate(triangle, phase, dt);
    sample = triangle;
  } else {
    sample = f32(waveSample(wave, phase, dt));
  }
  // Advancing after the read makes a new note's first sample fall on phase 0.
  phase = advance(phase, dt);
  return sample;
}

// All voices share this LFO, and noteOn does not restart it.
void OracleSynth::lfoStep() {
  double dt = lfoRate / sampleRate;
  double value;
  if (lfoWave == 1) {
    lfoTriangle = triangleUpdate(lfoTriangle, lfoPhase, dt);
    value = lfoTriangle;
  } else {
    value = waveSample(lfoWave, lfoPhase, dt);
  }
  lfoPhase = advance(lfoPhase, dt);
  lfoValue = f32(value);
}

void OracleSynth::envelopeStep(int v) {
  if (envelopeStages[v] == 1) {
    envelopeLevels[v] = f32(envelopeLevels[v] + attackSteps[v]);
    if (!(envelopeLevels[v] < envelopePeaks[v])) {
      envelopeLevels[v] = envelopePeaks[v];
      envelopeStages[v] = 2;
    }
  } else if (envelopeStages[v] == 2) {
    envelopeLevels[v] = envelopePeaks[v];
  } else if (envelopeStages[v] == 3) {
    // A third of the release time is the time constant, so the level is down to about 5% after the
    // full release time.
    double c = std::exp(-1 / ((release / 3) * sampleRate));
    envelopeLevels[v] = f32(envelopeLevels[v] - f32(1 - c) * envelopeLevels[v]);
    // The fade never reaches zero by itself in reasonable time, so this threshold ends it and
    // frees the voice for noteOn.
    if (envelopeLevels[v] <= 0.0005) {
      envelopeLevels[v] = 0;
      envelopeStages[v] = 0;
      voiceActive[v] = 0;
      voiceNote[v] = -1;
    }
  } else {
    envelopeLevels[v] = 0;
  }
}

double OracleSynth::voiceStep(int v, double g1, double g2) {
  double dt1 = frequencies1[v] / sampleRate;
  double s1 = oscillatorSample(osc1Wave, phases1[v], triangles1[v], dt1);
  double dt2 = frequencies2[v] / sampleRate;
  double s2 = oscillatorSample(osc2Wave, phases2[v], triangles2[v], dt2);
  // Stepped before the level is used, so the first frame of a note already carries one attack
  // step.
  envelopeStep(v);
  double m = f32(g1 * s1 + g2 * s2);
  return f32(envelopeLevels[v] * m);
}

void OracleSynth::renderFrame(float& left, float& right) {
  if (quantumPosition == 0)
    for (int v = 0; v < kVoices; ++v) updateVoiceQuantum(v);
  lfoStep();
  // A 10 ms time constant shared by the four smoothed values; at 48000 Hz k is about 0.0021.
  double k = f32(1 - std::exp(-1 / (0.01 * sampleRate)));
  smoothedOsc1Level = f32(smoothedOsc1Level + (osc1Level - smoothedOsc1Level) * k);
  double t = 0;
  if (osc2On >= 1) t = osc2Level;
  smoothedOsc2Level = f32(smoothedOsc2Level + (t - smoothedOsc2Level) * k);
  double d = 0;
  if (lfoTarget == 1) d = lfoDepth * 0.5;
  // At full depth d is 0.5, so an LFO swing from -1 to 1 moves the target volume from 0 to 1.
  smoothedVolume = f32(smoothedVolume + ((1 - d) + lfoValue * d - smoothedVolume) * k);
  double e = 0;
  if (lfoTarget == 2) e = lfoDepth;
  double p = clamp(lfoValue * e * 0.5 + 0.5, 0, 1);
  smoothedPan = f32(smoothedPan + (p - smoothedPan) * k);

  double sum = 0;
  for (int v = 0; v < kVoices; ++v)
    if (voiceActive[v] == 1) sum = f32(sum + voiceStep(v, smoothedOsc1Level, smoothedOsc2Level));

  double out = f32(sum * smoothedVolume * masterLevel);
  // Equal-power panning: the centre, 0.5, gives both sides about 0.707.
  left = static_cast<float>(out * f32(std::cos(smoothedPan * PI / 2)));
  right = static_cast<float>(out * f32(std::sin(smoothedPan * PI / 2)));

  quantumPosition += 1;
  if (quantumPosition == 128) quantumPosition = 0;
}

// Events must be sorted by frame. The scan stops at the first event of another frame, so one whose
// frame has already passed would block those after it.
std::vector<float> renderScenario(double sampleRate, const std::vector<ScenarioEvent>& events, uint32_t frames) {
  OracleSynth synth(sampleRate);
  std::vector<float> out(2 * static_cast<std::size_t>(frames));
  std::size_t next = 0;
  for (uint32_t frame = 0; frame < frames; ++frame) {
    std::size_t groupEnd = next;
    while (groupEnd < events.size() && events[groupEnd].frame == frame) ++groupEnd;
    for (std::size_t i = next; i < groupEnd; ++i)
      if (events[i].kind == 1) synth.setParameter(static_cast<int>(events[i].a), f32(events[i].value));
    for (std::size_t i = next; i < groupEnd; ++i) {
      if (events[i].kind == 2) synth.noteOn(events[i].a, f32(events[i].value));
      if (events[i].kind == 3) synth.noteOff(events[i].a);
    }
    next = groupEnd;
    synth.renderFrame(out[frame], out[frames + frame]);
  }
  return out;
}

}  // namespace pendula::oracle
