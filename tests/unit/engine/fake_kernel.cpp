/*
 * Imitates the kernel behind its C function table. The free functions forward to the one current
 * FakeKernel, which logs the calls, accepts or refuses them by the fields a test has set, and
 * fills the output from the running stream position. Pushed events are held until the next process
 * call, which checks their frames and then forgets them. Initialisation counts and the panic sink
 * belong to the process and outlast each fake.
 */
#include "tests/unit/engine/fake_kernel.h"

#include "params/param_catalogue.h"

#include <algorithm>
#include <cstdlib>

namespace lirex::testing {

namespace {
// Enough for every test's calls: push_back never allocates on the audio path.
constexpr size_t kReservedCalls = 1 << 18;
constexpr uint32_t kParameterCount = lirex::LIREX_PARAM_COUNT;
constexpr uint32_t kNotes = 128;

FakeKernel* current = nullptr;
int runtimeInits = 0;
// Stays at -1 until the runtime is initialised, so a missing initialisation cannot be mistaken for
// zero early creates.
int createsBeforeInit = -1;
int createsSoFar = 0;
pendula_kernel_panic_sink sink = nullptr;

FakeKernel& fake() {
  if (!current) std::abort();  // an engine outlived its fake
  return *current;
}

void setPanicSink(pendula_kernel_panic_sink s, void*) { sink = s; }
double runtimeInit() {
  if (runtimeInits++ == 0) createsBeforeInit = createsSoFar;
  return 0.0;
}
double abiVersion() { return PENDULA_KERNEL_ABI_VERSION; }
void collect() {}
double create(uint32_t maxFrames, uint32_t inputs, uint32_t outputs, double rate) {
  // Counted before forwarding, so a create that the fake refuses counts as well.
  ++createsSoFar;
  return fake().create(maxFrames, inputs, outputs, rate);
}
double destroy(uint32_t handle) { return fake().destroy(handle); }
void inputView(uint32_t handle, float** data, uint64_t* count) { fake().inputView(handle, data, count); }
void outputView(uint32_t handle, float** data, uint64_t* count) { fake().outputView(handle, data, count); }
double pushEvent(uint32_t handle, uint32_t kind, uint32_t frame, uint32_t a, double value) {
  return fake().pushEvent(handle, kind, frame, a, value);
}
double process(uint32_t handle, uint32_t frames) { return fake().process(handle, frames); }
double reset(uint32_t) { return 0.0; }

// The entries are matched by position, so they must keep the order of the fields in
// PendulaKernelApi.
const PendulaKernelApi kApi = {&setPanicSink, &runtimeInit, &abiVersion, &collect,   &create, &destroy,
                               &inputView,    &outputView,  &pushEvent,  &process, &reset};
}  // namespace

FakeKernel::FakeKernel() : parameterOffers_(kParameterCount, 0), output_(PENDULA_KERNEL_OUTPUT_VIEW_FLOATS) {
  calls.reserve(kReservedCalls);
  pendingFrames_.reserve(kReservedCalls);
  // The newest fake takes over the table. The destructor clears the pointer only if it still
  // refers to itself, so an older fake cannot disconnect a newer one.
  current = this;
}

FakeKernel::~FakeKernel() {
  if (current == this) current = nullptr;
}

const PendulaKernelApi& FakeKernel::api() { return kApi; }
int FakeKernel::runtimeInitCalls() { return runtimeInits; }
int FakeKernel::createsBeforeRuntimeInit() { return createsBeforeInit; }
pendula_kernel_panic_sink FakeKernel::installedSink() { return sink; }

// Returns copies in call order. It allocates, so it is meant for use after rendering, not inside
// an audio scope.
std::vector<KernelCall> FakeKernel::callsOf(KernelCall::Kind kind) const {
  std::vector<KernelCall> found;
  for (const KernelCall& call : calls)
    if (call.kind == kind) found.push_back(call);
  return found;
}

std::vector<KernelCall> FakeKernel::parameterPushes() const {
  std::vector<KernelCall> found;
  for (const KernelCall& call : callsOf(KernelCall::PushEvent))
    if (call.eventKind == PENDULA_KERNEL_EVENT_PARAMETER) found.push_back(call);
  return found;
}

std::vector<KernelCall> FakeKernel::notePushes() const {
  std::vector<KernelCall> found;
  for (const KernelCall& call : callsOf(KernelCall::PushEvent))
    if (call.eventKind != PENDULA_KERNEL_EVENT_PARAMETER) found.push_back(call);
  return found;
}

double FakeKernel::create(uint32_t maxFrames, uint32_t inputs, uint32_t outputs, double rate) {
  KernelCall call{KernelCall::Create};
  call.rate = rate;
  // The rate callback comes last in the chain, so it is asked only when the block size and channel
  // counts are right. A refusal returns handle 0 and leaves the live count alone.
  const bool accepted = maxFrames == PENDULA_KERNEL_QUANTUM && inputs == 0 && outputs == 2 && acceptsRate(rate);
  call.handle = accepted ? nextHandle_++ : 0;
  calls.push_back(call);
  if (accepted) ++liveInstances;
  return call.handle;
}

double FakeKernel::destroy(uint32_t handle) {
  KernelCall call{KernelCall::Destroy};
  call.handle = handle;
  calls.push_back(call);
  --liveInstances;
  return 0.0;
}

void FakeKernel::inputView(uint32_t handle, float** data, uint64_t* count) {
  KernelCall call{KernelCall::InputView};
  call.handle = handle;
  calls.push_back(call);
  *data = inputViewMissing ? nullptr : input_;
  *count = 0;
}

// Only the reported length follows the test's setting; the buffer behind it keeps its full size.
void FakeKernel::outputView(uint32_t handle, float** data, uint64_t* count) {
  KernelCall call{KernelCall::OutputView};
  call.handle = handle;
  calls.push_back(call);
  *data = output_.data();
  *count = outputViewLength;
}

double FakeKernel::pushEvent(uint32_t handle, uint32_t kind, uint32_t frame, uint32_t a, double value) {
  KernelCall call{KernelCall::PushEvent};
  call.handle = handle;
  call.eventKind = kind;
  call.frame = frame;
  call.a = a;
  call.value = value;
  if (kind == PENDULA_KERNEL_EVENT_PARAMETER) {
    // The callback gets the number of earlier offers of this parameter, refused ones included. A
    // rule such as offered % 3 == 0 therefore refuses the first, fourth and seventh offers.
    const int offered = a < kParameterCount ? parameterOffers_[a]++ : 0;
    call.accepted = a < kParameterCount && !(refusesParameter && refusesParameter(a, value, offered));
  } else {
    const bool onValid = kind == PENDULA_KERNEL_EVENT_NOTE_ON && value > 0.0 && value <= 1.0;
    const bool offValid = kind == PENDULA_KERNEL_EVENT_NOTE_OFF && value == 0.0;
    call.accepted = !refuseNotes && a < kNotes && (onValid || offValid);
    if (call.accepted && onValid) pendingNoteOn_ = frame;
  }
  // Frames may repeat but not go back within one quantum: pushes at 5, 5 and 3 count one
  // violation. Refused events are checked too.
  if (!pendingFrames_.empty() && frame < pendingFrames_.back()) ++orderViolations;
  pendingFrames_.push_back(frame);
  calls.push_back(call);
  return call.accepted ? 0.0 : 2.0;
}

double FakeKernel::process(uint32_t handle, uint32_t frames) {
  KernelCall call{KernelCall::Process};
  call.handle = handle;
  call.frames = frames;
  call.firstFrame = renderedFrames;
  call.accepted = frames >= 1 && frames <= PENDULA_KERNEL_QUANTUM &&
                  std::find(failingProcessCalls.begin(), failingProcessCalls.end(), processCalls_) ==
                      failingProcessCalls.end();
  ++processCalls_;
  // An event must fall inside the quantum that consumes it: with 64 frames, 63 is accepted and 64
  // is a violation.
  for (uint32_t frame : pendingFrames_)
    if (frame >= frames) ++orderViolations;
  pendingFrames_.clear();
  // Turns the offset into a stream position, so it must run before renderedFrames advances: offset
  // 10 after 128 rendered frames gives 138. If several note-ons were accepted, the last one pushed
  // counts.
  if (pendingNoteOn_ >= 0) noteOnFrame = renderedFrames + static_cast<uint64_t>(pendingNoteOn_);
  pendingNoteOn_ = -1;
  calls.push_back(call);
  // A failed call leaves the previous quantum's samples in the output buffer.
  if (call.accepted) {
    for (uint32_t i = 0; i < frames; ++i) {
      const uint64_t at = renderedFrames + i;
      output_[i] = signal ? signal(at, 0) : fakeLeft(at);
      // The right channel starts at a full quantum's offset even when fewer frames are rendered.
      output_[PENDULA_KERNEL_QUANTUM + i] = signal ? signal(at, 1) : fakeRight(at);
    }
  }
  // The position advances after a failure too, so the next quantum's signal stays aligned with
  // stream time.
  renderedFrames += frames;
  return call.accepted ? 0.0 : 1.0;
}

}  // namespace lirex::testing
