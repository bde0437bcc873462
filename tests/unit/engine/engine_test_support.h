// Shared pieces of the engine tests: an engine on a fake kernel, output
// buffers, and a look at the diagnostic ring after draining it.
#pragma once

#include "engine/kernel_engine.h"
#include "tests/unit/engine/fake_kernel.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace lirex::testing {

// The fake is declared first, so the engine (and its kernel instance) goes first.
struct FakeEngine {
  FakeKernel kernel;
  std::unique_ptr<KernelEngine> engine = std::make_unique<KernelEngine>(FakeKernel::api());
};

// Output channels of a fixed size, pre-filled with a marker so that unwritten
// samples show.
class OutputBuffers {
 public:
  static constexpr float kUnwritten = 99.0f;

  OutputBuffers(int32_t channels, int32_t frames)
      : data_(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames), kUnwritten)) {
    for (std::vector<float>& channel : data_) pointers_.push_back(channel.data());
  }
  float* const* channels() { return pointers_.data(); }
  int32_t count() const { return static_cast<int32_t>(pointers_.size()); }
  const std::vector<float>& operator[](size_t channel) const { return data_[channel]; }
  void fill(float value) {
    for (std::vector<float>& channel : data_) std::fill(channel.begin(), channel.end(), value);
  }
  void removeChannel(size_t channel) { pointers_[channel] = nullptr; }

 private:
  std::vector<std::vector<float>> data_;
  std::vector<float*> pointers_;
};

inline void render(KernelEngine& engine, OutputBuffers& out, int32_t frames) {
  engine.processBlock(nullptr, 0, out.channels(), out.count(), frames);
}

// The ring's records after moving the real-time entries into it.
inline std::vector<lirex_runtime_diagnostic> drainedRecords(KernelEngine& engine) {
  engine.drainRuntimeDiagnostics();
  const lirex_runtime_diagnostic_ring& ring = engine.diagnostics();
  return {ring.records, ring.records + ring.count};
}

}  // namespace lirex::testing
