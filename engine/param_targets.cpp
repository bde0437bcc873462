/*
 * Loads the catalogue defaults into both the targets and the shadow, so the two start out holding
 * the same values.
 */
#include "engine/param_targets.h"

namespace lirex {

ParamTargets::ParamTargets() {
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) targets_[i].store(LIREX_PARAMS[i].default_plain);
  resetShadowToDefaults();
}

void ParamTargets::resetShadowToDefaults() noexcept {
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) shadow_[i] = LIREX_PARAMS[i].default_plain;
}

}  // namespace lirex
