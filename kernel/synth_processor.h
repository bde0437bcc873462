// The synth processor: eight voices of two oscillators, one LFO, an
// attack/release envelope, level and pan smoothing, and a master level,
// behind the six operations the instance table calls.
//
// Threads: createState and prepare run on the main thread (inside create);
// process, handleEvent and setParameter on the audio thread, allocation-free.
#pragma once

#include "kernel/pendula_voice.h"
#include "kernel/processor.h"
#include "kernel/voice_render.h"

namespace pendula::kernel {

struct SynthState final : ProcessorState {
  bool prepared = false;
  // Frames rendered since the last control-rate update, 0..127. It carries
  // over between calls, so updates fall every 128 rendered frames however
  // blocks and event segments are cut.
  double quantumPosition = 0;
  double sampleRate = 48000;
  PendulaVoice voice = initPendulaVoice(48000);
  RenderScratch scratch;
};

class SynthProcessor final : public Processor {
 public:
  std::unique_ptr<ProcessorState> createState() const override;
  bool handleEvent(ProcessorState& state, double kind, double a, double value) const noexcept override;
  bool prepare(ProcessorState& state, const ProcessorConfig& config) const noexcept override;
  bool process(ProcessorState& state, const ProcessBlock& block) const noexcept override;
  void reset(ProcessorState& state) const noexcept override;
  bool setParameter(ProcessorState& state, int index, double value) const noexcept override;
};

}  // namespace pendula::kernel
