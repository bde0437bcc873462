// The reference synth: the per-frame rules of the product's sound written
// out as plainly as possible, one frame at a time, with every rounding to
// single precision spelled out and nothing cached. It shares no code with
// the kernel, so a comparison against it checks the kernel's rules and its
// optimisations alike.
#pragma once

#include <cstdint>
#include <vector>

namespace pendula::oracle {

// One timed event of a scenario: kind 1 parameter (a = index), 2 note on,
// 3 note off; frame counted from the start of the scenario.
struct ScenarioEvent {
  uint32_t frame;
  uint32_t kind;
  uint32_t a;
  double value;
};

class OracleSynth {
 public:
  // A freshly created instance at `sampleRate` with the catalogue defaults.
  explicit OracleSynth(double sampleRate);

  bool setParameter(int index, double value);
  bool noteOn(double note, double velocity);
  bool noteOff(double note);
  void renderFrame(float& left, float& right);

 private:
  static constexpr int kVoices = 8;

  double oscillatorSample(double wave, double& phase, double& triangle, double dt);
  void lfoStep();
  double voiceStep(int v, double g1, double g2);
  void envelopeStep(int v);
  void updateVoiceQuantum(int v);

  // The sound state, every field a double as the rules state it.
  double attack = 0.01;
  double attackSteps[kVoices] = {};
  double envelopeLevels[kVoices] = {};
  double envelopePeaks[kVoices] = {};
  double envelopeStages[kVoices] = {};
  double frequencies1[kVoices] = {};
  double frequencies2[kVoices] = {};
  double lfoDepth = 0.12;
  double lfoPhase = 0;
  double lfoRate = 2.5;
  double lfoTarget = 0;
  double lfoTriangle = 0;
  double lfoValue = 0;
  double lfoWave = 0;
  double masterLevel = 0.8;
  double noteCounter = 1;
  double osc1Detune = 0;
  double osc1Level = 0.8;
  double osc1Octave = 0;
  double osc1Wave = 0;
  double osc2Detune = 0;
  double osc2Interval = 7;
  double osc2Level = 0.6;
  double osc2On = 1;
  double osc2Wave = 0;
  double phases1[kVoices] = {};
  double phases2[kVoices] = {};
  double release = 0.4;
  double sampleRate;
  double smoothedOsc1Level;
  double smoothedOsc2Level;
  double smoothedPan = 0.5;
  double smoothedVolume = 1;
  double triangles1[kVoices] = {};
  double triangles2[kVoices] = {};
  double tuningKey = 0;
  double tuningSystem = 0;
  double voiceActive[kVoices] = {};
  double voiceAge[kVoices] = {};
  double voiceNote[kVoices];
  double quantumPosition = 0;
};

// Renders a scenario frame by frame: at each frame, the parameter events of
// that frame in order, then its note events in order, then the frame. Event
// values are rounded to single precision first, as the kernel's queue holds
// them. Returns planar output: left frames, then right frames.
std::vector<float> renderScenario(double sampleRate, const std::vector<ScenarioEvent>& events, uint32_t frames);

}  // namespace pendula::oracle
