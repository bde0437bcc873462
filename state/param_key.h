// Parameter paths as document keys: documents name parameters by their
// catalogue path ("osc1.wave"), compared as exact byte strings so a key with
// an embedded NUL byte never matches a shorter path.
#pragma once

#include <cstdint>
#include <string_view>

namespace lirex {

// Catalogue index of the parameter with exactly this path, or -1.
int32_t paramIndexOfPath(std::string_view path);

}  // namespace lirex
