/*
 * Checks incoming blocks, events and parameter values, applies them to one SynthState and renders
 * stereo frames from it. Parameter values and notes land in the state's voice record; process cuts
 * each block into runs that stop at control-rate boundaries and hands them to the renderer. The
 * processor keeps nothing itself, so process renders only after prepare has succeeded on the same
 * state object.
 */
#include "kernel/synth_processor.h"

#include "kernel/parameter_table.h"
#include "kernel/runtime_services.h"
#include "kernel/tuning.h"
#include "kernel/value_quantise.h"
#include "kernel/voice_allocation.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace pendula::kernel {

namespace {

constexpr double kHighestNote = 127;
constexpr double kOutputChannels = 2;

// How a parameter's plain value is limited and where it is stored, by
// parameter index; the scope parameters belong to the editor's display and
// have no field.
struct ParameterRule {
  double PendulaVoice::*field;
  bool discrete;  // rounded to a whole number before clamping
  double low;
  double high;
};

// Rows must stand in parameter-index order, because setParameter indexes the table directly. A row
// missing at the end would be zero-filled, and its parameter accepted without effect.
constexpr ParameterRule kParameterRules[PARAMETER_COUNT] = {
    {&PendulaVoice::osc1Wave, true, 0, 3},
    {&PendulaVoice::osc1Octave, true, -2, 2},
    {&PendulaVoice::osc1Detune, false, -100, 100},
    {&PendulaVoice::osc1Level, false, 0, 1},
    {&PendulaVoice::osc2On, true, 0, 1},
    {&PendulaVoice::osc2Wave, true, 0, 3},
    {&PendulaVoice::osc2Interval, true, -12, 12},
    {&PendulaVoice::osc2Detune, false, -100, 100},
    {&PendulaVoice::osc2Level, false, 0, 1},
    {&PendulaVoice::lfoWave, true, 0, 3},
    {&PendulaVoice::lfoRate, false, 0.05, 20},
    {&PendulaVoice::lfoDepth, false, 0, 1},
    {&PendulaVoice::lfoTarget, true, 0, 2},
    {&PendulaVoice::attack, false, 0.001, 2},
    {&PendulaVoice::release, false, 0.02, 5},
    {&PendulaVoice::tuningKey, true, 0, 11},
    {&PendulaVoice::tuningSystem, true, 0, 1},
    {&PendulaVoice::masterLevel, false, 0, 1},
    {nullptr, false, 0, 0},  // scope.phase
    {nullptr, false, 0, 0},  // scope.trail
    {nullptr, false, 0, 0},  // scope.glow
};

// The cast is unchecked, so the argument must be a state that createState made.
SynthState& synthState(ProcessorState& state) { return static_cast<SynthState&>(state); }

bool isWhole(double x) { return std::isfinite(x) && x == std::floor(x); }

bool blockIsConsistent(const ProcessBlock& block) {
  // With maxFrames 128, offset 100 and count 28 end at 128 and fit, while count 29 is refused. The
  // two channels then need 256 samples; a count of 0 is valid and renders nothing.
  const double end = block.frameOffset + block.frameCount;
  return block.inputChannelCount == 0 && block.outputChannelCount == kOutputChannels && block.maxFrames >= 1 &&
         isWhole(block.maxFrames) && block.frameOffset >= 0 && isWhole(block.frameOffset) &&
         block.frameCount >= 0 && isWhole(block.frameCount) && block.frameCount <= PENDULA_MAX_FRAMES &&
         end <= PENDULA_MAX_FRAMES && end <= block.maxFrames &&
         static_cast<double>(block.outputs.size()) >= 2 * block.maxFrames;
}

}  // namespace

std::unique_ptr<ProcessorState> SynthProcessor::createState() const {
  std::unique_ptr<ProcessorState> state(new (std::nothrow) SynthState);
  if (!state) runtime::trapOutOfMemory();
  return state;
}

bool SynthProcessor::prepare(ProcessorState& base, const ProcessorConfig& config) const noexcept {
  SynthState& state = synthState(base);
  // Cleared first, so a refused configuration also stops process from rendering with an earlier
  // one.
  state.prepared = false;
  if (!(std::isfinite(config.sampleRate) && config.sampleRate > 0) || config.maxFrames != PENDULA_MAX_FRAMES ||
      config.inputChannelCount != 0 || config.outputChannelCount != kOutputChannels)
    return false;
  state.sampleRate = config.sampleRate;
  state.voice = initPendulaVoice(state.sampleRate);
  state.quantumPosition = 0;
  state.prepared = true;
  return true;
}

void SynthProcessor::reset(ProcessorState& base) const noexcept {
  SynthState& state = synthState(base);
  // Parameter values return to their initial ones along with the notes; the sample rate and
  // prepared flag stay.
  state.voice = initPendulaVoice(state.sampleRate);
  state.quantumPosition = 0;
}

bool SynthProcessor::setParameter(ProcessorState& base, int index, double value) const noexcept {
  if (index < 0 || index >= PARAMETER_COUNT || !std::isfinite(value)) return false;
  const ParameterRule& rule = kParameterRules[index];
  if (!rule.field) return true;
  // Quantising comes before whole-number rounding: 1.4999999 becomes 1.5 and then 2, where
  // rounding it directly would give 1. Clamping comes last, so an octave of 2.5 rounds to 3 and is
  // stored as 2.
  double q = quantiseValue(value);
  if (rule.discrete) q = roundHalfUp(q);
  synthState(base).voice.*rule.field = std::clamp(q, rule.low, rule.high);
  return true;
}

bool SynthProcessor::handleEvent(ProcessorState& base, double kind, double a, double value) const noexcept {
  if (!std::isfinite(a) || !std::isfinite(value)) return false;
  if (kind != PROCESSOR_EVENT_NOTE_ON && kind != PROCESSOR_EVENT_NOTE_OFF) return false;
  // Tested before rounding, so 127.2 is refused although it would round to 127.
  if (a < 0 || a > kHighestNote) return false;
  PendulaVoice& voice = synthState(base).voice;
  if (kind == PROCESSOR_EVENT_NOTE_ON) {
    startNote(voice, std::clamp(roundHalfUp(a), 0.0, kHighestNote), std::clamp(quantiseValue(value), 0.0, 1.0));
  } else {
    // Rounded as at note-on, so an off at 60.4 finds the note an on at 60.4 started.
    releaseNote(voice, roundHalfUp(a));
  }
  return true;
}

bool SynthProcessor::process(ProcessorState& base, const ProcessBlock& block) const noexcept {
  SynthState& state = synthState(base);
  if (!state.prepared || !blockIsConsistent(block)) return false;
  const auto stride = static_cast<std::size_t>(block.maxFrames);
  auto frame = static_cast<std::size_t>(block.frameOffset);
  const std::size_t end = frame + static_cast<std::size_t>(block.frameCount);
  while (frame < end) {
    if (state.quantumPosition == 0) updateAllVoiceFrequencies(state.voice);
    // A run stops at the end of the block or of the quantum, whichever is nearer. From position
    // 100, a 60-frame block renders 28 frames, updates the frequencies, renders 32 more and leaves
    // the position at 32.
    const auto run = std::min<std::size_t>(end - frame, PENDULA_RENDER_QUANTUM - static_cast<int>(state.quantumPosition));
    renderRun(state.voice, state.scratch, &block.outputs[frame], &block.outputs[stride + frame], static_cast<int>(run));
    state.quantumPosition += static_cast<double>(run);
    if (state.quantumPosition == PENDULA_RENDER_QUANTUM) state.quantumPosition = 0;
    frame += run;
  }
  return true;
}

}  // namespace pendula::kernel
