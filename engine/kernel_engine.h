// KernelEngine: the host-side driver of the product kernel, embedded by value
// in each processor.
//
// It validates the host's processing configuration and creates the kernel
// instance (main thread, engine_setup.cpp); owns the queue the processor
// fills with parameter changes and notes during process, the parameter
// targets and the values the kernel is known to hold (republished when they
// differ); renders blocks in 128-frame quanta, directly or through the
// sample-rate adapter when the kernel refuses the host rate (audio thread,
// direct_render.cpp, adapter_render.cpp); and keeps the diagnostic ring with
// its real-time queue (engine_diagnostics.cpp). It carries the product
// family's sound-pack and pad-override hooks, inert here (sound_pack_hooks.h).
//
// The kernel is reached through a table of its ABI functions: by default the
// product kernel linked into the module, in tests a fake.
//
// Threads: setup, the state and diagnostic operations and the sound-pack hooks
// run on the main thread, never during processBlock; the queueing functions,
// pushProductParameter, recordRealtimeDiagnostic and processBlock on the audio
// thread, which never allocates, locks or makes a system call here (kernel
// tracing aside, when switched on). They meet only at the parameter targets,
// the real-time diagnostic queue and the published pad-override set.
#pragma once

#include "abi/kernel_abi.h"
#include "engine/event_queue.h"
#include "engine/host_format.h"
#include "engine/kernel_instance.h"
#include "engine/param_targets.h"
#include "engine/rate_adapter.h"
#include "engine/realtime_diagnostic_queue.h"
#include "engine/sound_pack_hooks.h"
#include "records/runtime_diagnostic.h"

#include <array>
#include <cstdint>

namespace lirex {

class KernelEngine : public SoundPackHooks {
 public:
  // Variations are stored with the component state; the engine only keeps one.
  static constexpr int32_t kVariationCount = 20;
  static constexpr int32_t kDefaultVariation = 16;

  // The product kernel linked into the module (linked_kernel_api.cpp).
  KernelEngine();
  // Any kernel behind the same ABI; the table is copied.
  explicit KernelEngine(const PendulaKernelApi& kernel);
  ~KernelEngine();
  KernelEngine(const KernelEngine&) = delete;
  KernelEngine& operator=(const KernelEngine&) = delete;

  // [main-thread, never during processBlock] Configures for a host rate and
  // maximum block size and (re)creates the kernel instance; false, with a
  // diagnostic, when the configuration or the kernel is unusable.
  bool setup(double sampleRate, int32_t maxBlockFrames);

  // [audio-thread] Queue one event for the coming block; false, queueing
  // nothing, when refused (a parameter index above 20 or a normalized value
  // that is not finite) or when 2048 events are already queued.
  bool pushParamNormalized(uint32_t index, double normalized, int32_t sampleOffset) noexcept;
  bool pushNoteOn(int32_t note, double velocity, int32_t sampleOffset, uint32_t route, uint32_t channel) noexcept;
  bool pushNoteOff(int32_t note, int32_t sampleOffset, uint32_t route, uint32_t channel) noexcept;
  uint32_t queuedEventCount() const noexcept { return events_.size(); }

  // [main-thread] Parameter targets (plain values) for state restore and
  // capture; indices above 20 are ignored (setParamValue) or read as 0.
  void setParamValue(uint32_t index, double plain) noexcept;
  double paramValue(uint32_t index) const noexcept;
  // Stored clamped to 0..19.
  void setVariation(int32_t index) noexcept;
  int32_t variation() const noexcept { return variation_; }

  // [audio-thread] Pushes one parameter value to the kernel at a quantum
  // frame; source is "queue" or "republish" (for the trace). True when the
  // kernel accepted; a refusal is offered again at the next quantum.
  bool pushProductParameter(uint32_t index, uint32_t frame, double plain, const char* source) noexcept;

  // [audio-thread] Renders one host block into the output channels; failures
  // write silence and set blockFailed().
  void processBlock(const float* const* inputs, int32_t inputChannels, float* const* outputs,
                    int32_t outputChannels, int32_t frames) noexcept;
  // [audio-thread] The sample-rate adapter's path of processBlock; false
  // when the adapter failed (the caller then silences and blocks it).
  bool processHandleV2RateConverted(const float* const* inputs, int32_t inputChannels, float* const* outputs,
                                    int32_t outputChannels, int32_t frames) noexcept;

  bool kernelReady() const noexcept { return kernelReady_; }
  bool blockFailed() const noexcept { return blockFailed_; }
  bool adapterFailed() const noexcept { return adapterFailed_; }
  bool useRateAdapter() const noexcept { return useRateAdapter_; }
  double sampleRate() const noexcept { return rate_.hertz; }
  // Latency to report to the host: 0 on the direct path, the rate adapter's
  // delay when the kernel runs at 48000 Hz for another host rate.
  uint32_t latencySamples() const noexcept {
    return useRateAdapter_ ? RateAdapter::latencySamples(rate_.hertz) : 0;
  }
  uint64_t rateNumerator() const noexcept { return rate_.numerator; }
  uint64_t rateDenominator() const noexcept { return rate_.denominator; }
  int32_t maxBlockFrames() const noexcept { return maxBlockFrames_; }
  uint64_t rateAdapterCapacity() const noexcept { return adapter_.capacity(); }
  // Heap bytes of the adapter's buffers and tables: 0 unless useRateAdapter.
  uint64_t rateAdapterBytes() const noexcept { return adapter_.allocatedBytes(); }
  uint32_t instanceToken() const noexcept { return kernel_.handle(); }
  // Process-wide: some kernel has trapped (set for good).
  static bool kernelTrapped() noexcept;

  uint32_t eventInputCount() const noexcept { return 1; }
  uint32_t eventOutputCount() const noexcept { return 0; }
  uint32_t eventRouteForInput(int32_t /*busIndex*/) const noexcept { return 0; }

  // [main-thread] A full diagnostic record into the ring.
  void recordDiagnostic(uint32_t code, uint8_t severity, uint8_t phase, const char* message, const char* detail);
  // [audio-thread] A compact entry for the main thread; dropped and counted when 32 wait.
  void recordRealtimeDiagnostic(uint32_t code, uint8_t severity, uint8_t phase) noexcept {
    realtime_.push_rt(code, severity, phase);
  }
  // [main-thread] Turns the waiting real-time entries into records.
  void drainRuntimeDiagnostics();
  // [main-thread] Whether real-time entries wait or were dropped since the last drain.
  bool realtimeDiagnosticsPending() const noexcept { return realtime_.pending_main(); }
  const lirex_runtime_diagnostic_ring& diagnostics() const noexcept { return diagnostics_; }

 private:
  // Parameters whose queued change at the block's start makes a republish moot.
  using ParamMask = uint32_t;
  static_assert(LIREX_PARAM_COUNT <= 32);

  bool rejectHostFormat(double sampleRate, int32_t maxBlockFrames);
  void createKernelInstance();
  void republish(ParamMask masked) noexcept;
  // The direct path traces notes and reports those the kernel refuses; the
  // adapter path renders them whatever the kernel answers.
  enum NoteCheck { kNotesChecked, kNotesUnchecked };
  // A queued event at its quantum frame: parameter changes become targets
  // and are pushed, notes go to the kernel as note on or off.
  void deliverEvent(const EngineEvent& event, uint32_t frame, NoteCheck check) noexcept;
  // Delivers the queued events from `next` on that are due in the quantum
  // of `length` frames starting at `quantumStart` (eventTimes_), into the
  // kernel call that renders the quantum from `pieceStart`, and returns
  // where that call ends. Normally the call renders the rest of the quantum;
  // when the events of the next frame no longer fit the kernel's event
  // queue, it ends before that frame and the next call takes them there. No
  // event is lost, and every one plays at its own frame, except when more
  // events fall on one frame than the kernel holds for one call: those
  // beyond go one frame later, in queue order.
  uint32_t deliverDueEvents(uint32_t& next, uint64_t quantumStart, uint32_t pieceStart, uint32_t length,
                            NoteCheck check) noexcept;
  // The frame, counted from the quantum's start, at which queued event
  // `index` is due in the call that starts at `pieceStart`.
  uint32_t dueFrame(uint32_t index, uint64_t quantumStart, uint32_t pieceStart) const noexcept;
  // After a block on the direct path: the events due in it that did not fit
  // the kernel's queue wait at the next block's first frame; the others go.
  void keepUndeliveredEvents(uint32_t next, int32_t frames) noexcept;
  void renderDirect(float* const* outputs, int32_t outputChannels, int32_t frames) noexcept;
  void recordParameterChangesOnly() noexcept;
  void failBlock(float* const* outputs, int32_t outputChannels, int32_t frames, uint32_t code,
                 uint8_t severity) noexcept;

  KernelInstance kernel_;
  HostRate rate_;
  int32_t maxBlockFrames_ = 0;
  bool kernelReady_ = false;
  bool blockFailed_ = false;
  bool adapterFailed_ = false;
  bool useRateAdapter_ = false;

  lirex_runtime_diagnostic_ring diagnostics_;
  RealtimeDiagnosticQueue realtime_;

  EventQueue events_;
  ParamTargets targets_;
  int32_t variation_ = kDefaultVariation;

  RateAdapter adapter_;
  // When each queued event is due, by queue index: its kernel frame on the
  // adapter path, its frame in the block on the direct path.
  std::array<uint64_t, EventQueue::kCapacity> eventTimes_{};
};

}  // namespace lirex
