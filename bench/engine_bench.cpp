// The kernel engine's cost over the product kernel: processBlock with eight
// voices sounding, for host blocks of 64, 512 and 4096 frames, against the
// kernel called directly for the same frames (quanta of at most 128 frames,
// each copied out of the output view) in the same run. BM_EngineOverhead
// alternates the two block by block, so that both see the same machine load,
// and reports the engine's overhead in percent. The sample-rate adapter's
// path is measured at 44100 Hz with the product kernel made to refuse that
// rate, next to the direct path at 44100 Hz.
#include "engine/kernel_engine.h"
#include "engine/linked_kernel_api.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int32_t kMaxBlock = 4096;
constexpr int kVoices = 8;
constexpr int32_t kFirstNote = 48;
constexpr double kVelocity = 0.8;
constexpr uint32_t kQuantum = PENDULA_KERNEL_QUANTUM;

struct Stereo {
  std::vector<float> left = std::vector<float>(kMaxBlock);
  std::vector<float> right = std::vector<float>(kMaxBlock);
  float* channels[2] = {left.data(), right.data()};
};

// The product kernel, refusing every rate but 48000 Hz so that the engine
// converts rates itself.
double createAt48000Only(uint32_t maxFrames, uint32_t inputs, uint32_t outputs, double rate) {
  return rate == 48000.0 ? lirex::linkedKernelApi().create(maxFrames, inputs, outputs, rate) : 0.0;
}

PendulaKernelApi kernelAt48000Only() {
  PendulaKernelApi api = lirex::linkedKernelApi();
  api.create = &createAt48000Only;
  return api;
}

// A kernel that renders nothing at 48000 Hz only, so that the adapter's own
// cost per host frame shows.
float silentView[PENDULA_KERNEL_OUTPUT_VIEW_FLOATS];
void silentSink(pendula_kernel_panic_sink, void*) {}
double silentInit() { return 0.0; }
double silentCreate(uint32_t, uint32_t, uint32_t, double rate) { return rate == 48000.0 ? 1.0 : 0.0; }
double silentHandleCall(uint32_t) { return 0.0; }
void silentView_(uint32_t, float** data, uint64_t* count) {
  *data = silentView;
  *count = PENDULA_KERNEL_OUTPUT_VIEW_FLOATS;
}
double silentPush(uint32_t, uint32_t, uint32_t, uint32_t, double) { return 0.0; }
double silentProcess(uint32_t, uint32_t) { return 0.0; }
const PendulaKernelApi kSilentKernel = {&silentSink,       &silentInit,       nullptr,     nullptr,
                                        &silentCreate,     &silentHandleCall, &silentView_, &silentView_,
                                        &silentPush,       &silentProcess,    &silentHandleCall};


// The product kernel at 48000 Hz without the engine, with the same voices.
class DirectKernel {
 public:
  DirectKernel() {
    initialiser_.setup(48000, kQuantum);  // the first engine setup initialises the kernel's runtime
    handle_ = static_cast<uint32_t>(kernel_.create(kQuantum, 0, 2, 48000));
    uint64_t length = 0;
    kernel_.output_view(handle_, &view_, &length);
    for (int v = 0; v < kVoices; ++v)
      kernel_.push_event(handle_, PENDULA_KERNEL_EVENT_NOTE_ON, 0, static_cast<uint32_t>(kFirstNote + 3 * v),
                         kVelocity);
    render(kMaxBlock);  // past the attack
  }
  ~DirectKernel() { kernel_.destroy(handle_); }

  void render(uint32_t frames) {
    for (uint32_t done = 0; done < frames; done += kQuantum) {
      const uint32_t count = std::min(kQuantum, frames - done);
      kernel_.process(handle_, count);
      std::copy_n(view_, count, out_.left.data() + done);
      std::copy_n(view_ + kQuantum, count, out_.right.data() + done);
    }
    benchmark::DoNotOptimize(out_.left.data());
  }

 private:
  const PendulaKernelApi& kernel_ = lirex::linkedKernelApi();
  lirex::KernelEngine initialiser_;
  uint32_t handle_ = 0;
  float* view_ = nullptr;
  Stereo out_;
};

// An engine on the given kernel with the same voices sounding.
class SoundingEngine {
 public:
  SoundingEngine(const PendulaKernelApi& kernel, double rate) : engine_(kernel) {
    ok_ = engine_.setup(rate, kMaxBlock);
    for (int v = 0; v < kVoices; ++v) engine_.pushNoteOn(kFirstNote + 3 * v, kVelocity, 0, 0, 0);
    render(kMaxBlock);  // past the attack
  }
  bool ok() const { return ok_; }
  void render(int32_t frames) {
    engine_.processBlock(nullptr, 0, out_.channels, 2, frames);
    benchmark::DoNotOptimize(out_.left.data());
  }

 private:
  lirex::KernelEngine engine_;
  Stereo out_;
  bool ok_ = false;
};

void BM_KernelCalledDirectly(benchmark::State& state) {
  const auto frames = static_cast<uint32_t>(state.range(0));
  DirectKernel direct;
  for (auto _ : state) direct.render(frames);
  state.SetItemsProcessed(state.iterations() * frames);
}

void BM_EngineOverhead(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto frames = static_cast<int32_t>(state.range(0));
  SoundingEngine engine(lirex::linkedKernelApi(), 48000);
  DirectKernel direct;
  Clock::duration inEngine{}, inKernel{};
  auto timed = [](Clock::duration& total, auto&& work) {
    const Clock::time_point start = Clock::now();
    work();
    total += Clock::now() - start;
  };
  bool engineFirst = true;
  for (auto _ : state) {
    // Alternating which goes first cancels what the first leaves in the caches for the second.
    if (engineFirst) timed(inEngine, [&] { engine.render(frames); });
    timed(inKernel, [&] { direct.render(static_cast<uint32_t>(frames)); });
    if (!engineFirst) timed(inEngine, [&] { engine.render(frames); });
    engineFirst = !engineFirst;
  }
  const double engineNs = std::chrono::duration<double, std::nano>(inEngine).count();
  const double kernelNs = std::chrono::duration<double, std::nano>(inKernel).count();
  const double hostFrames = static_cast<double>(state.iterations()) * frames;
  state.counters["engine_ns_per_frame"] = engineNs / hostFrames;
  state.counters["kernel_ns_per_frame"] = kernelNs / hostFrames;
  state.counters["overhead_pct"] = 100.0 * (engineNs - kernelNs) / kernelNs;
}

void engineBlocks(benchmark::State& state, const PendulaKernelApi& kernel, double rate) {
  const auto frames = static_cast<int32_t>(state.range(0));
  SoundingEngine engine(kernel, rate);
  if (!engine.ok()) {
    state.SkipWithError("engine setup failed");
    return;
  }
  for (auto _ : state) engine.render(frames);
  state.SetItemsProcessed(state.iterations() * frames);
}

void BM_EngineProcessBlock(benchmark::State& state) { engineBlocks(state, lirex::linkedKernelApi(), 48000); }

void BM_EngineDirectAt44100(benchmark::State& state) { engineBlocks(state, lirex::linkedKernelApi(), 44100); }

void BM_EngineAdapterAt44100(benchmark::State& state) {
  static const PendulaKernelApi kernel = kernelAt48000Only();
  engineBlocks(state, kernel, 44100);
}

BENCHMARK(BM_EngineProcessBlock)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_KernelCalledDirectly)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_EngineOverhead)->Arg(64)->Arg(512)->Arg(4096);
void BM_AdapterAloneAt44100(benchmark::State& state) { engineBlocks(state, kSilentKernel, 44100); }

BENCHMARK(BM_EngineDirectAt44100)->Arg(512);
BENCHMARK(BM_EngineAdapterAt44100)->Arg(512);
BENCHMARK(BM_AdapterAloneAt44100)->Arg(64)->Arg(512)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
