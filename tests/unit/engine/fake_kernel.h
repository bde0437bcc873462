// A fake kernel behind the kernel ABI, for driving KernelEngine in tests.
//
// The ABI is a table of plain functions without a context, so the table of
// FakeKernel::api() forwards to the fake created last (one at a time). The
// fake records every call with its frame, renders a signal chosen by the test
// (by default left = 1 + frame and right = -(1 + frame), counted over every
// frame it has rendered, so copies can be checked to the sample), and can
// refuse rates, parameter values or notes, fail chosen process calls and
// report short or missing views. Recording uses reserved storage, so the
// audio path still allocates nothing.
#pragma once

#include "abi/kernel_abi.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lirex::testing {

struct KernelCall {
  enum Kind { Create, Destroy, InputView, OutputView, PushEvent, Process } kind;
  uint32_t handle = 0;
  double rate = 0.0;         // Create
  uint32_t eventKind = 0;    // PushEvent
  uint32_t frame = 0;        // PushEvent
  uint32_t a = 0;            // PushEvent
  double value = 0.0;        // PushEvent
  uint32_t frames = 0;       // Process
  uint64_t firstFrame = 0;   // Process: frames rendered before this call
  bool accepted = true;      // PushEvent, Process
};

class FakeKernel {
 public:
  FakeKernel();
  ~FakeKernel();
  FakeKernel(const FakeKernel&) = delete;
  FakeKernel& operator=(const FakeKernel&) = delete;

  // The table every engine under test is given.
  static const PendulaKernelApi& api();

  // Process-wide, like the runtime the engine initialises once.
  static int runtimeInitCalls();
  static int createsBeforeRuntimeInit();  // -1 until runtime_init ran
  static pendula_kernel_panic_sink installedSink();

  // Behaviour, set by the test before use.
  std::function<bool(double rate)> acceptsRate = [](double) { return true; };
  uint64_t outputViewLength = PENDULA_KERNEL_OUTPUT_VIEW_FLOATS;
  bool inputViewMissing = false;
  std::vector<uint64_t> failingProcessCalls;  // 0-based indices of process calls that fail
  bool refuseNotes = false;
  // True to refuse a parameter value (index, value, how many times this
  // index was offered before).
  std::function<bool(uint32_t index, double value, int offered)> refusesParameter;
  // Sample of channel 0 or 1 at a rendered frame; events pushed so far are in calls.
  std::function<float(uint64_t frame, uint32_t channel)> signal;

  // What happened.
  std::vector<KernelCall> calls;
  uint64_t renderedFrames = 0;
  int liveInstances = 0;
  int orderViolations = 0;  // events outside their quantum or out of order
  // Kernel frame at which the latest accepted note-on took effect; none yet: all ones.
  uint64_t noteOnFrame = ~uint64_t{0};

  std::vector<KernelCall> callsOf(KernelCall::Kind kind) const;
  // Parameter pushes (kind 1) and note pushes (kinds 2 and 3).
  std::vector<KernelCall> parameterPushes() const;
  std::vector<KernelCall> notePushes() const;
  void clearCalls() { calls.clear(); }

  // Forwarded from the table.
  double create(uint32_t maxFrames, uint32_t inputs, uint32_t outputs, double rate);
  double destroy(uint32_t handle);
  void inputView(uint32_t handle, float** data, uint64_t* count);
  void outputView(uint32_t handle, float** data, uint64_t* count);
  double pushEvent(uint32_t handle, uint32_t kind, uint32_t frame, uint32_t a, double value);
  double process(uint32_t handle, uint32_t frames);

 private:
  uint32_t nextHandle_ = 1;
  uint64_t processCalls_ = 0;
  std::vector<int> parameterOffers_;
  std::vector<uint32_t> pendingFrames_;  // frames pushed since the last process call
  int64_t pendingNoteOn_ = -1;           // frame of the latest note-on pushed since then
  float input_[1] = {};
  std::vector<float> output_;
};

// The kernel's output, as the default signal renders it.
inline float fakeLeft(uint64_t frame) { return static_cast<float>(frame + 1); }
inline float fakeRight(uint64_t frame) { return -static_cast<float>(frame + 1); }

}  // namespace lirex::testing
