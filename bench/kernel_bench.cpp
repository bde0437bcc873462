// The product kernel against the oracle on eight-voice patches at 48000 Hz
// in 128-frame quanta: both oscillators on one waveform, the LFO on pitch
// (and for the sine also on the level and on the pan).
// "kernel/" runs the widest vector route the CPU has (vector_route.h);
// "kernel-sse2/" and "kernel-scalar/" force the narrower ones available.
// Reported per benchmark: realtime_x (seconds of audio rendered per second
// of CPU time) and voice_frame (CPU time per voice and frame).
#include "abi/kernel_abi.h"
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

void renderKernel(benchmark::State& state, int wave, uint32_t lfoTarget, pendula::kernel::VectorRoute route) {
  if (!pendula::kernel::useVectorRoute(route)) {
    state.SkipWithError("route not available");
    return;
  }
  PENDULA_KERNEL_SYMBOL(runtime_init)();
  const auto handle = static_cast<uint32_t>(PENDULA_KERNEL_SYMBOL(create)(kQuantum, 0, 2, kSampleRate));
  if (handle == 0) {
    state.SkipWithError("create refused");
    return;
  }
  PENDULA_KERNEL_SYMBOL(push_event)(handle, PENDULA_KERNEL_EVENT_PARAMETER, 0, lirex::kParamOsc1Wave, wave);
  PENDULA_KERNEL_SYMBOL(push_event)(handle, PENDULA_KERNEL_EVENT_PARAMETER, 0, lirex::kParamOsc2Wave, wave);
  PENDULA_KERNEL_SYMBOL(push_event)(handle, PENDULA_KERNEL_EVENT_PARAMETER, 0, lirex::kParamLfoTarget, lfoTarget);
  for (const uint32_t note : kNotes)
    PENDULA_KERNEL_SYMBOL(push_event)(handle, PENDULA_KERNEL_EVENT_NOTE_ON, 0, note, kVelocity);
  for (int i = 0; i < kSettleQuanta; ++i) PENDULA_KERNEL_SYMBOL(process)(handle, kQuantum);
  float* output = nullptr;
  uint64_t count = 0;
  PENDULA_KERNEL_SYMBOL(output_view)(handle, &output, &count);
  for (auto _ : state) {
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
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
