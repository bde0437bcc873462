// The product kernel's entry points, as linked into the module, in the table
// the engine calls through. Only the product (and tests of the real kernel)
// link this; the engine itself works with any table.
#pragma once

#include "abi/kernel_abi.h"

namespace lirex {

const PendulaKernelApi& linkedKernelApi();

}  // namespace lirex
