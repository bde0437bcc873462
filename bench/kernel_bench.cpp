// The product kernel against the oracle on eight-voice patches at 48000 Hz
// in 128-frame quanta: both oscillators on one waveform, the LFO on pitch
// (and for the sine also on the level and on the pan).
// "kernel/" runs the widest vector route the CPU has (vector_route.h);
// "kernel-sse2/" and "kernel-scalar/" force the narrower ones available.
// "kernel-automation-spread/N" renders the sine patch with N parameter
// changes per quantum spread evenly over its frames (so the quantum is
// rendered in N segments), "kernel-automation-at-start/N" with all N at its
// first frame; the changes cycle through every parameter, each set to its
// default, so that only the cost of the changes varies with N.
// Reported per benchmark: realtime_x (seconds of audio rendered per second
// of CPU time) and voice_frame (CPU time per voice and frame).
#include "abi/kernel_abi.h"
#include "kernel/parameter_table.h"
#include "kernel/vector_route.h"
#include "params/param_ids.h"
#include "tests/unit/kernel/oracle/oracle_synth.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr double kSampleRate = 48000;
constexpr uint32_t kQuantum = PENDULA_KERNEL_QUANTUM;
constexpr int kVoices = 8;
constexpr uint32_t kNotes[kVoices] = {48, 52, 55, 59, 60, 64, 67, 71};
constexpr double kVelocity = 0.8;
constexpr uint32_t kLfoTargetPitch = 0;
constexpr uint32_t kLfoTargetLevel = 1;
constexpr uint32_t kLfoTargetPan = 2;
// Past the attack, so every voice sustains while measured.
constexpr int kSettleQuanta = 64;

void setCounters(benchmark::State& state) {
  const double frames = static_cast<double>(state.iterations()) * kQuantum;
  state.counters["realtime_x"] = benchmark::Counter(frames / kSampleRate, benchmark::Counter::kIsRate);
  state.counters["voice_frame"] =
      benchmark::Counter(frames * kVoices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A kernel instance with all eight voices sustaining the patch, or 0 (the
// benchmark then reports why).
uint32_t startEightVoices(benchmark::State& state, int wave, uint32_t lfoTarget) {
  PENDULA_KERNEL_SYMBOL(runtime_init)();
  const auto handle = static_cast<uint32_t>(PENDULA_KERNEL_SYMBOL(create)(kQuantum, 0, 2, kSampleRate));
  if (handle == 0) {
    state.SkipWithError("create refused");
    return 0;
  }
  PENDULA_KERNEL_SYMBOL(push_event)(handle, PENDULA_KERNEL_EVENT_PARAMETER, 0, lirex::kParamOsc1Wave, wave);
  PENDULA_KERNEL_SYMBOL(push_event)(handle, PENDULA_KERNEL_EVENT_PARAMETER, 0, lirex::kParamOsc2Wave, wave);
  PENDULA_KERNEL_SYMBOL(push_event)(handle, PENDULA_KERNEL_EVENT_PARAMETER, 0, lirex::kParamLfoTarget, lfoTarget);
  for (const uint32_t note : kNotes)
    PENDULA_KERNEL_SYMBOL(push_event)(handle, PENDULA_KERNEL_EVENT_NOTE_ON, 0, note, kVelocity);
  for (int i = 0; i < kSettleQuanta; ++i) PENDULA_KERNEL_SYMBOL(process)(handle, kQuantum);
  return handle;
}

float* outputOf(uint32_t handle) {
  float* output = nullptr;
  uint64_t count = 0;
  PENDULA_KERNEL_SYMBOL(output_view)(handle, &output, &count);
  return output;
}

void renderKernel(benchmark::State& state, int wave, uint32_t lfoTarget, pendula::kernel::VectorRoute route) {
  if (!pendula::kernel::useVectorRoute(route)) {
    state.SkipWithError("route not available");
    return;
  }
  const uint32_t handle = startEightVoices(state, wave, lfoTarget);
  if (handle == 0) return;
  const float* output = outputOf(handle);
  for (auto _ : state) {
    benchmark::DoNotOptimize(PENDULA_KERNEL_SYMBOL(process)(handle, kQuantum));
    benchmark::DoNotOptimize(output[kQuantum - 1]);
  }
  PENDULA_KERNEL_SYMBOL(destroy)(handle);
  setCounters(state);
}

void automateKernel(benchmark::State& state, bool spread) {
  using pendula::kernel::kParameterDefaults;
  using pendula::kernel::PARAMETER_COUNT;
  const auto points = static_cast<uint32_t>(state.range(0));
  pendula::kernel::useVectorRoute(pendula::kernel::widestVectorRoute());
  const uint32_t handle = startEightVoices(state, 0, kLfoTargetPitch);
  if (handle == 0) return;
  const float* output = outputOf(handle);
  for (auto _ : state) {
    for (uint32_t point = 0; point < points; ++point) {
      const uint32_t index = point % PARAMETER_COUNT;
      const uint32_t frame = spread ? point * kQuantum / points : 0;
      PENDULA_KERNEL_SYMBOL(push_event)(handle, PENDULA_KERNEL_EVENT_PARAMETER, frame, index, kParameterDefaults[index]);
    }
    benchmark::DoNotOptimize(PENDULA_KERNEL_SYMBOL(process)(handle, kQuantum));
    benchmark::DoNotOptimize(output[kQuantum - 1]);
  }
  PENDULA_KERNEL_SYMBOL(destroy)(handle);
  setCounters(state);
}

void renderOracle(benchmark::State& state, int wave, uint32_t lfoTarget) {
  pendula::oracle::OracleSynth synth(kSampleRate);
  synth.setParameter(lirex::kParamOsc1Wave, wave);
  synth.setParameter(lirex::kParamOsc2Wave, wave);
  synth.setParameter(lirex::kParamLfoTarget, lfoTarget);
  for (const uint32_t note : kNotes) synth.noteOn(note, static_cast<float>(kVelocity));
  float left = 0;
  float right = 0;
  for (int i = 0; i < kSettleQuanta * static_cast<int>(kQuantum); ++i) synth.renderFrame(left, right);
  for (auto _ : state) {
    for (uint32_t frame = 0; frame < kQuantum; ++frame) synth.renderFrame(left, right);
    benchmark::DoNotOptimize(left);
    benchmark::DoNotOptimize(right);
  }
  setCounters(state);
}

const struct {
  const char* name;
  int wave;
  uint32_t lfoTarget;
} kPatches[] = {{"sine", 0, kLfoTargetPitch},
                {"triangle", 1, kLfoTargetPitch},
                {"saw", 2, kLfoTargetPitch},
                {"square", 3, kLfoTargetPitch},
                {"sine-lfo-level", 0, kLfoTargetLevel},
                {"sine-lfo-pan", 0, kLfoTargetPan}};

using pendula::kernel::VectorRoute;
const struct {
  const char* prefix;
  VectorRoute route;
} kNarrowerRoutes[] = {{"kernel-sse2/", VectorRoute::sse2}, {"kernel-scalar/", VectorRoute::scalar}};

const bool registered = [] {
  const VectorRoute widest = pendula::kernel::widestVectorRoute();
  for (const auto& patch : kPatches) {
    const int wave = patch.wave;
    const uint32_t lfo = patch.lfoTarget;
    benchmark::RegisterBenchmark((std::string("kernel/") + patch.name).c_str(),
                                 [=](benchmark::State& state) { renderKernel(state, wave, lfo, widest); });
    for (const auto& narrower : kNarrowerRoutes) {
      const VectorRoute route = narrower.route;
      if (route != widest && pendula::kernel::vectorRouteAvailable(route))
        benchmark::RegisterBenchmark((std::string(narrower.prefix) + patch.name).c_str(),
                                     [=](benchmark::State& state) { renderKernel(state, wave, lfo, route); });
    }
    benchmark::RegisterBenchmark((std::string("oracle/") + patch.name).c_str(),
                                 [=](benchmark::State& state) { renderOracle(state, wave, lfo); });
  }
  for (const bool spread : {true, false})
    benchmark::RegisterBenchmark(spread ? "kernel-automation-spread" : "kernel-automation-at-start",
                                 [=](benchmark::State& state) { automateKernel(state, spread); })
        ->Arg(0)
        ->Arg(16)
        ->Arg(PENDULA_KERNEL_EVENT_CAPACITY);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
