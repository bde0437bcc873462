// The product kernel against the oracle on eight-voice patches at 48000 Hz
// in 128-frame quanta: both oscillators on one waveform, the LFO on pitch.
// Reported per benchmark: realtime_x (seconds of audio rendered per second
// of CPU time) and voice_frame (CPU time per voice and frame).
#include "engine/kernel_abi.h"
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
// Past the attack, so every voice sustains while measured.
constexpr int kSettleQuanta = 64;

void setCounters(benchmark::State& state) {
  const double frames = static_cast<double>(state.iterations()) * kQuantum;
  state.counters["realtime_x"] = benchmark::Counter(frames / kSampleRate, benchmark::Counter::kIsRate);
  state.counters["voice_frame"] =
      benchmark::Counter(frames * kVoices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void renderKernel(benchmark::State& state, int wave) {
  PENDULA_KERNEL_SYMBOL(runtime_init)();
  const auto handle = static_cast<uint32_t>(PENDULA_KERNEL_SYMBOL(create)(kQuantum, 0, 2, kSampleRate));
  if (handle == 0) {
    state.SkipWithError("create refused");
    return;
  }
  PENDULA_KERNEL_SYMBOL(push_event)(handle, PENDULA_KERNEL_EVENT_PARAMETER, 0, lirex::kParamOsc1Wave, wave);
  PENDULA_KERNEL_SYMBOL(push_event)(handle, PENDULA_KERNEL_EVENT_PARAMETER, 0, lirex::kParamOsc2Wave, wave);
  PENDULA_KERNEL_SYMBOL(push_event)(handle, PENDULA_KERNEL_EVENT_PARAMETER, 0, lirex::kParamLfoTarget, kLfoTargetPitch);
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

void renderOracle(benchmark::State& state, int wave) {
  pendula::oracle::OracleSynth synth(kSampleRate);
  synth.setParameter(lirex::kParamOsc1Wave, wave);
  synth.setParameter(lirex::kParamOsc2Wave, wave);
  synth.setParameter(lirex::kParamLfoTarget, kLfoTargetPitch);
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
} kPatches[] = {{"sine", 0}, {"triangle", 1}, {"saw", 2}, {"square", 3}};

const bool registered = [] {
  for (const auto& patch : kPatches) {
    const int wave = patch.wave;
    benchmark::RegisterBenchmark((std::string("kernel/") + patch.name).c_str(),
                                 [wave](benchmark::State& state) { renderKernel(state, wave); });
    benchmark::RegisterBenchmark((std::string("oracle/") + patch.name).c_str(),
                                 [wave](benchmark::State& state) { renderOracle(state, wave); });
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
