// The kernel's exported entry points (abi/kernel_abi.h): each runs the
// library entry step, then the instance table. These are the only symbols
// the kernel exports.
#include "abi/kernel_abi.h"

#include "kernel/handle.h"
#include "kernel/instance_table.h"
#include "kernel/runtime_services.h"
#include "kernel/synth_constants.h"
#include "kernel/synth_processor.h"

#include <new>

namespace {

// The kernel's sources name the ABI's numbers in their own headers, so that
// they read without the ABI; here, where the kernel meets the ABI, each must
// be the ABI's.
namespace kernel = pendula::kernel;
static_assert(kernel::MAX_FRAMES == PENDULA_KERNEL_QUANTUM);
static_assert(kernel::PENDULA_MAX_FRAMES == PENDULA_KERNEL_QUANTUM);
static_assert(kernel::kSlotOutputFloats == PENDULA_KERNEL_OUTPUT_VIEW_FLOATS);
static_assert(kernel::MAX_INSTANCES == PENDULA_KERNEL_MAX_INSTANCES);
static_assert(kernel::MAX_EVENTS == PENDULA_KERNEL_EVENT_CAPACITY);
static_assert(kernel::EVENT_PARAMETER == PENDULA_KERNEL_EVENT_PARAMETER);
static_assert(kernel::EVENT_NOTE_ON == PENDULA_KERNEL_EVENT_NOTE_ON);
static_assert(kernel::EVENT_NOTE_OFF == PENDULA_KERNEL_EVENT_NOTE_OFF);
static_assert(kernel::EVENT_CONTROL_CHANGE == PENDULA_KERNEL_EVENT_CONTROL_CHANGE);
static_assert(kernel::PROCESSOR_EVENT_NOTE_ON == PENDULA_KERNEL_EVENT_NOTE_ON);
static_assert(kernel::PROCESSOR_EVENT_NOTE_OFF == PENDULA_KERNEL_EVENT_NOTE_OFF);

// The exported name of an entry point, as traps report it.
#define PENDULA_KERNEL_SYMBOL_NAME(suffix) PENDULA_KERNEL_PREFIX #suffix

using pendula::kernel::runtime::enterLibrary;
namespace table = pendula::kernel::table;

std::unique_ptr<pendula::kernel::Processor> buildSynthProcessor() {
  return std::unique_ptr<pendula::kernel::Processor>(new (std::nothrow) pendula::kernel::SynthProcessor);
}

}  // namespace

extern "C" {

void PENDULA_KERNEL_SYMBOL(set_panic_sink)(pendula_kernel_panic_sink sink, void* context) {
  pendula::kernel::runtime::setPanicSink(sink, context, PENDULA_KERNEL_SYMBOL_NAME(set_panic_sink));
}

double PENDULA_KERNEL_SYMBOL(runtime_init)(void) {
  enterLibrary(PENDULA_KERNEL_SYMBOL_NAME(runtime_init));
  return table::initialise(buildSynthProcessor);
}

double PENDULA_KERNEL_SYMBOL(abi_version)(void) {
  enterLibrary(PENDULA_KERNEL_SYMBOL_NAME(abi_version));
  return PENDULA_KERNEL_ABI_VERSION;
}

// Kernel objects here cannot form reference cycles, so there is nothing to
// collect beyond the entry step itself.
void PENDULA_KERNEL_SYMBOL(collect)(void) { enterLibrary(PENDULA_KERNEL_SYMBOL_NAME(collect)); }

double PENDULA_KERNEL_SYMBOL(create)(uint32_t max_frames, uint32_t input_channels, uint32_t output_channels,
                                     double sample_rate) {
  enterLibrary(PENDULA_KERNEL_SYMBOL_NAME(create));
  return table::create(max_frames, input_channels, output_channels, sample_rate);
}

double PENDULA_KERNEL_SYMBOL(destroy)(uint32_t handle) {
  enterLibrary(PENDULA_KERNEL_SYMBOL_NAME(destroy));
  return table::destroy(handle);
}

void PENDULA_KERNEL_SYMBOL(input_view)(uint32_t handle, float** data, uint64_t* count) {
  enterLibrary(PENDULA_KERNEL_SYMBOL_NAME(input_view));
  table::inputView(handle, data, count);
}

void PENDULA_KERNEL_SYMBOL(output_view)(uint32_t handle, float** data, uint64_t* count) {
  enterLibrary(PENDULA_KERNEL_SYMBOL_NAME(output_view));
  table::outputView(handle, data, count);
}

double PENDULA_KERNEL_SYMBOL(push_event)(uint32_t handle, uint32_t kind, uint32_t frame, uint32_t a, double value) {
  enterLibrary(PENDULA_KERNEL_SYMBOL_NAME(push_event));
  return table::pushEvent(handle, kind, frame, a, value);
}

double PENDULA_KERNEL_SYMBOL(process)(uint32_t handle, uint32_t frames) {
  enterLibrary(PENDULA_KERNEL_SYMBOL_NAME(process));
  return table::process(handle, frames);
}

double PENDULA_KERNEL_SYMBOL(reset)(uint32_t handle) {
  enterLibrary(PENDULA_KERNEL_SYMBOL_NAME(reset));
  return table::reset(handle);
}

}  // extern "C"
