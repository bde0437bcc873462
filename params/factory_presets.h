// The seven factory presets. Each holds one normalized value per parameter,
// in catalogue order: the catalogue's defaults with the changes the sound
// designer made, each change the normalisation of the plain value chosen
// (a test holds them to the values first published, bit for bit).
#pragma once

#include "params/param_catalogue.h"

namespace lirex {

struct lirex_factory_preset {
  const char* id;
  const char* name;
  const double* normalized_values;  // LIREX_PARAM_COUNT values
};

constexpr int LIREX_FACTORY_PRESET_COUNT = 7;

extern const lirex_factory_preset LIREX_FACTORY_PRESETS[LIREX_FACTORY_PRESET_COUNT];

}  // namespace lirex
