// The seam between the product-neutral instance table and the product's
// processor: six operations and the two records they exchange. The table
// owns one state per live slot and drives it only through this interface.
//
// Threads: a state is used by one thread at a time; the processor object is
// shared and stateless after construction.
#pragma once

#include <memory>
#include <span>

namespace pendula::kernel {

// One segment of a process call: render frames frameOffset ..
// frameOffset + frameCount - 1 into the planar outputs (channel stride
// maxFrames). Reused for every segment of a slot.
struct ProcessBlock {
  double maxFrames = 0;
  double frameCount = 0;
  double frameOffset = 0;
  std::span<float> inputs;
  double inputChannelCount = 0;
  std::span<float> outputs;
  double outputChannelCount = 0;
};

// What a state is prepared for.
struct ProcessorConfig {
  double inputChannelCount = 0;
  double maxFrames = 0;
  double outputChannelCount = 0;
  double sampleRate = 0;  // single-precision value, widened
};

// A processor's per-instance state; each processor defines its own.
class ProcessorState {
 public:
  virtual ~ProcessorState() = default;
};

class Processor {
 public:
  virtual ~Processor() = default;
  // [main-thread, may allocate] A new, unprepared state, or null.
  virtual std::unique_ptr<ProcessorState> createState() const = 0;
  // [audio-thread] True when the event (note on or off) was handled.
  virtual bool handleEvent(ProcessorState& state, double kind, double a, double value) const noexcept = 0;
  // [main-thread] True when the state accepted the configuration and may render.
  virtual bool prepare(ProcessorState& state, const ProcessorConfig& config) const noexcept = 0;
  // [audio-thread] True when the block's segment was rendered.
  virtual bool process(ProcessorState& state, const ProcessBlock& block) const noexcept = 0;
  // Silences the state and returns it to its freshly prepared condition.
  virtual void reset(ProcessorState& state) const noexcept = 0;
  // [audio-thread] True when `index` names one of the processor's parameters
  // (the engine's parameter index) and the value is usable.
  virtual bool setParameter(ProcessorState& state, int index, double value) const noexcept = 0;
};

}  // namespace pendula::kernel
