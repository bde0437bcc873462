/*
 * Resolves a path by a linear scan of the catalogue; the first equal entry wins.
 */
#include "state/param_key.h"

#include "params/param_catalogue.h"

namespace lirex {

int32_t paramIndexOfPath(std::string_view path) {
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i)
    if (path == LIREX_PARAMS[i].path) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace lirex
