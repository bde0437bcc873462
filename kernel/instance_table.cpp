/*
 * Hands out handles to slots, queues timed events for each slot and renders a block by alternating
 * processor segments with groups of events. initialise must come first, since create returns 0
 * until a processor exists. create fills a slot and sets its active flag last; destroy,
 * outputView, pushEvent, process and reset then find the slot through liveSlot. pushEvent keeps
 * each queue in frame order, and process and applyEventGroup rely on that order to work through
 * the block in one forward pass.
 */
#include "kernel/instance_table.h"

#include "kernel/handle.h"
#include "kernel/kernel_lock.h"
#include "kernel/parameter_table.h"
#include "kernel/reset_registry.h"
#include "kernel/runtime_services.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <span>

namespace pendula::kernel::table {

namespace {

constexpr uint32_t kQueueEntries = MAX_INSTANCES * MAX_EVENTS;
constexpr uint32_t kHighestNote = 127;
constexpr int kNoSlot = -1;

// Process-wide tables, indexed by slot. They are static storage, so view
// pointers stay where they are for the life of the process. `active` and
// `generations` are atomics: create and destroy change them under the kernel
// lock while other threads decode handles of their own slots.
struct Tables {
  std::array<std::atomic<uint8_t>, MAX_INSTANCES> active;
  // The last generation taken by each slot, kept through destroy so that the next create can move
  // on from it; 0 means none since initialise.
  std::array<std::atomic<uint32_t>, MAX_INSTANCES> generations;
  std::array<uint32_t, MAX_INSTANCES> maximumBlockSizes;
  std::array<uint32_t, MAX_INSTANCES> eventCounts;
  // destroy leaves the state here. It is freed when a later create stores a new one in the slot,
  // or by initialise.
  std::array<std::unique_ptr<ProcessorState>, MAX_INSTANCES> states;
  std::array<ProcessBlock, MAX_INSTANCES> blocks;
  alignas(64) std::array<float, MAX_INSTANCES * kSlotOutputFloats> output;
  // The event queue: the events of slot s at s * MAX_EVENTS onwards, in
  // arrival order.
  std::array<uint32_t, kQueueEntries> eventFrames;
  std::array<uint32_t, kQueueEntries> eventKinds;
  std::array<uint32_t, kQueueEntries> eventParameters;
  std::array<int32_t, kQueueEntries> eventA;
  std::array<float, kQueueEntries> eventValues;
};

Tables tables;
std::unique_ptr<Processor> processor;
// The storage behind every empty view: valid, non-null, never read.
float emptyStorage[1];

std::span<float> emptyView() { return std::span<float>(emptyStorage, 0); }

std::span<float> slotOutput(uint32_t slot) {
  return std::span<float>(tables.output).subspan(slot * kSlotOutputFloats, kSlotOutputFloats);
}

// Handle 35 decodes to slot 2, generation 2, and passes only while that slot is active at that
// generation. The acquire load pairs with the release store at the end of create, so a thread that
// sees 1 also sees the slot's generation, state and block; that is why the generation load can be
// relaxed.
int liveSlot(uint32_t handle) {
  const DecodedHandle decoded = decodeHandle(handle);
  if (!decoded.named) return kNoSlot;
  if (tables.active[decoded.slot].load(std::memory_order_acquire) != 1) return kNoSlot;
  if (tables.generations[decoded.slot].load(std::memory_order_relaxed) != decoded.generation) return kNoSlot;
  return static_cast<int>(decoded.slot);
}

// Call with the kernel lock held: the relaxed loads are enough because the flags change only under
// it.
int lowestFreeSlot() {
  for (uint32_t slot = 0; slot < MAX_INSTANCES; ++slot)
    if (tables.active[slot].load(std::memory_order_relaxed) == 0) return static_cast<int>(slot);
  return kNoSlot;
}

void clearTables() {
  for (uint32_t slot = 0; slot < MAX_INSTANCES; ++slot) {
    tables.active[slot].store(0, std::memory_order_relaxed);
    tables.generations[slot].store(0, std::memory_order_relaxed);
    tables.states[slot].reset();
    tables.blocks[slot] = ProcessBlock{};
  }
  tables.maximumBlockSizes.fill(0);
  tables.eventCounts.fill(0);
  tables.output.fill(0);
  tables.eventFrames.fill(0);
  tables.eventKinds.fill(0);
  tables.eventParameters.fill(0);
  tables.eventA.fill(0);
  tables.eventValues.fill(0);
}

// Written as two positive comparisons so that NaN gives false.
bool valueInRange(double value, double low, double high) { return value >= low && value <= high; }

// Status 2 checks of push_event: kind, index or note, and value range. NaN
// fails every range test.
bool eventShapeIsValid(uint32_t kind, uint32_t a, double value) {
  switch (kind) {
    case EVENT_PARAMETER:
      return a < PARAMETER_COUNT;
    case EVENT_NOTE_ON:
      return a <= kHighestNote && (valueInRange(value, 0, 1) || valueInRange(value, 2, 3));
    case EVENT_NOTE_OFF:
      return a <= kHighestNote && value == 0;
    case EVENT_CONTROL_CHANGE:
      return a <= kHighestNote && valueInRange(value, 0, 1);
    default:
      return false;
  }
}

// Renders frames from..to-1. The slot's one block is reused, so both fields must be set before
// each call; the other fields keep what create gave them.
bool renderSegment(ProcessorState& state, ProcessBlock& block, uint32_t from, uint32_t to) {
  block.frameOffset = from;
  block.frameCount = to - from;
  return processor->process(state, block);
}

// Applies the events first..count-1 that share frame `frame`: parameter
// changes first, then the others, each pass in queue order.
bool applyEventGroup(ProcessorState& state, uint32_t base, uint32_t first, uint32_t count, uint32_t frame) {
  // Frame order puts equal frames next to each other, so the group ends at the first different
  // frame.
  uint32_t end = first;
  while (end < count && tables.eventFrames[base + end] == frame) ++end;
  for (uint32_t i = base + first; i < base + end; ++i)
    if (tables.eventKinds[i] == EVENT_PARAMETER &&
        !applyParameter(*processor, state, tables.eventParameters[i], tables.eventValues[i]))
      return false;
  for (uint32_t i = base + first; i < base + end; ++i)
    if (tables.eventKinds[i] != EVENT_PARAMETER &&
        !processor->handleEvent(state, tables.eventKinds[i], tables.eventA[i], tables.eventValues[i]))
      return false;
  return true;
}

}  // namespace

double initialise(ProcessorFactory buildProcessor) noexcept {
  const std::lock_guard<std::mutex> guard(kernelLock());
  // The states go before the processor that made them, and the reset hooks run between the old
  // processor and the new one. The lock is held throughout, so a hook must not take it.
  clearTables();
  processor.reset();
  runtime::libraryReset();
  processor = buildProcessor();
  if (!processor) runtime::trapOutOfMemory();
  return 0;
}

double create(uint32_t maxFrames, uint32_t inputChannels, uint32_t outputChannels, double sampleRate) noexcept {
  // The negated test also refuses a NaN sample rate, which sampleRate <= 0 would let through.
  if (!(sampleRate > 0 && std::isfinite(sampleRate)) || maxFrames == 0 || maxFrames > MAX_FRAMES ||
      inputChannels != 0 || outputChannels != OUT_CHANNELS)
    return 0;
  const std::lock_guard<std::mutex> guard(kernelLock());
  if (!processor) return 0;  // runtime_init has not run
  const int found = lowestFreeSlot();
  if (found == kNoSlot) return 0;
  const auto slot = static_cast<uint32_t>(found);
  // Taken even when a later step fails, so old handles never come back.
  const uint32_t generation = nextGeneration(tables.generations[slot].load(std::memory_order_relaxed));
  tables.generations[slot].store(generation, std::memory_order_relaxed);

  std::unique_ptr<ProcessorState> state = processor->createState();
  if (!state) return 0;
  const ProcessorConfig config{0, static_cast<double>(maxFrames), OUT_CHANNELS,
                               static_cast<double>(static_cast<float>(sampleRate))};
  if (!processor->prepare(*state, config)) return 0;

  tables.states[slot] = std::move(state);
  tables.maximumBlockSizes[slot] = maxFrames;
  tables.eventCounts[slot] = 0;
  // The channel stride is MAX_FRAMES whatever maxFrames the caller asked for: with 64 frames,
  // channel 1 still starts at float 128 of the slot's 256.
  tables.blocks[slot] = ProcessBlock{MAX_FRAMES, 0, 0, emptyView(), 0, slotOutput(slot), OUT_CHANNELS};
  // The slot is still inactive here, so a refused default leaves it free for the next create.
  if (!applyParameterDefaults(*processor, *tables.states[slot])) {
    tables.maximumBlockSizes[slot] = 0;
    return 0;
  }
  const std::span<float> output = slotOutput(slot);
  std::fill(output.begin(), output.end(), 0.0f);
  // This must stay the last write: it publishes everything stored above to threads that take no
  // lock.
  tables.active[slot].store(1, std::memory_order_release);
  return encodeHandle(slot, generation);
}

// Clearing the flag is what invalidates the handle, so a second destroy returns 1. The generation
// is left alone; the next create in this slot raises it, which keeps the old handle invalid.
double destroy(uint32_t handle) noexcept {
  const std::lock_guard<std::mutex> guard(kernelLock());
  const int slot = liveSlot(handle);
  if (slot == kNoSlot) return 1;
  tables.active[slot].store(0, std::memory_order_release);
  tables.maximumBlockSizes[slot] = 0;
  tables.eventCounts[slot] = 0;
  return 0;
}

void inputView(uint32_t /*handle*/, float** data, uint64_t* count) noexcept {
  if (data) *data = emptyView().data();
  if (count) *count = 0;
}

void outputView(uint32_t handle, float** data, uint64_t* count) noexcept {
  const int slot = liveSlot(handle);
  const std::span<float> view = slot == kNoSlot ? emptyView() : slotOutput(static_cast<uint32_t>(slot));
  if (data) *data = view.data();
  if (count) *count = view.size();
}

double pushEvent(uint32_t handle, uint32_t kind, uint32_t frame, uint32_t a, double value) noexcept {
  const int slot = liveSlot(handle);
  // The limit is the maxFrames given to create, not the length of the next process call, which may
  // be shorter and drop the event.
  if (slot == kNoSlot || frame >= tables.maximumBlockSizes[slot]) return 1;
  if (!eventShapeIsValid(kind, a, value)) return 2;
  // A finite double beyond the single-precision range would be queued as an
  // infinity that the processor refuses at every process call, silencing
  // the instance until reset; refuse it here like any non-finite value.
  const auto single = static_cast<float>(value);
  // Only parameter events can fail here, as the range checks above already bound the values of the
  // other kinds.
  if (!std::isfinite(value) || !std::isfinite(single)) return 3;
  const uint32_t count = tables.eventCounts[slot];
  if (count >= MAX_EVENTS) return 3;
  const uint32_t base = static_cast<uint32_t>(slot) * MAX_EVENTS;
  // Equal frames are accepted; only a step backwards is refused, which keeps the queue sorted.
  if (count > 0 && tables.eventFrames[base + count - 1] > frame) return 4;
  const uint32_t at = base + count;
  tables.eventFrames[at] = frame;
  tables.eventKinds[at] = kind;
  tables.eventParameters[at] = kind == EVENT_PARAMETER ? a : 0;
  tables.eventA[at] = kind == EVENT_PARAMETER ? 0 : static_cast<int32_t>(a);
  tables.eventValues[at] = single;
  tables.eventCounts[slot] = count + 1;
  return 0;
}

// With events at frames 0, 32 and 32 and a call for 128 frames, the first event is applied before
// any rendering, frames 0..31 are rendered, both events at 32 are applied as one group, and frames
// 32..127 follow. A return of 2 leaves the count as it was, so the next call starts again at the
// first queued event.
double process(uint32_t handle, uint32_t frames) noexcept {
  const int slot = liveSlot(handle);
  if (slot == kNoSlot || tables.maximumBlockSizes[slot] < frames) return 1;
  ProcessorState& state = *tables.states[slot];
  ProcessBlock& block = tables.blocks[slot];
  const uint32_t base = static_cast<uint32_t>(slot) * MAX_EVENTS;
  const uint32_t count = tables.eventCounts[slot];
  uint32_t cursor = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t frame = tables.eventFrames[base + i];
    if (frame >= frames) break;  // this event and all after it are dropped
    if (cursor < frame) {
      if (!renderSegment(state, block, cursor, frame)) return 2;
      cursor = frame;
    }
    if (i > 0 && tables.eventFrames[base + i - 1] == frame) continue;  // its group is done
    if (!applyEventGroup(state, base, i, count, frame)) return 2;
  }
  if (cursor < frames && !renderSegment(state, block, cursor, frames)) return 2;
  // Also discards the events at or beyond `frames`; they are not carried into the next block.
  tables.eventCounts[slot] = 0;
  return 0;
}

// The slot stays live under the same handle. Defaults follow the processor's own reset, and the
// queue and output are cleared only once all of them were accepted.
double reset(uint32_t handle) noexcept {
  const int slot = liveSlot(handle);
  if (slot == kNoSlot) return 1;
  ProcessorState& state = *tables.states[slot];
  processor->reset(state);
  if (!applyParameterDefaults(*processor, state)) return 2;
  tables.eventCounts[slot] = 0;
  const std::span<float> output = slotOutput(static_cast<uint32_t>(slot));
  std::fill(output.begin(), output.end(), 0.0f);
  return 0;
}

}  // namespace pendula::kernel::table
