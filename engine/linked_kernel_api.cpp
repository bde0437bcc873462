/*
 * Fills one table with the addresses of the linked kernel functions and makes it the default for a
 * KernelEngine built without arguments. The entries are positional, so their order must match the
 * member order of PendulaKernelApi.
 */
#include "engine/linked_kernel_api.h"

#include "engine/kernel_engine.h"

namespace lirex {

const PendulaKernelApi& linkedKernelApi() {
  static const PendulaKernelApi api = {
      &PENDULA_KERNEL_SYMBOL(set_panic_sink), &PENDULA_KERNEL_SYMBOL(runtime_init), &PENDULA_KERNEL_SYMBOL(abi_version),
      &PENDULA_KERNEL_SYMBOL(collect),        &PENDULA_KERNEL_SYMBOL(create),       &PENDULA_KERNEL_SYMBOL(destroy),
      &PENDULA_KERNEL_SYMBOL(input_view),     &PENDULA_KERNEL_SYMBOL(output_view),  &PENDULA_KERNEL_SYMBOL(push_event),
      &PENDULA_KERNEL_SYMBOL(process),        &PENDULA_KERNEL_SYMBOL(reset),
  };
  return api;
}

// The processor's engine drives the product kernel.
KernelEngine::KernelEngine() : KernelEngine(linkedKernelApi()) {}

}  // namespace lirex
