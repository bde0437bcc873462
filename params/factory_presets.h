// The seven factory presets. Each stores one normalized value per parameter,
// in catalogue order; every value is exactly the normalisation of the plain
// value the sound designer chose (a test checks this bit for bit).
#pragma once

#include "params/param_catalogue.h"

namespace lirex {

struct lirex_factory_preset {
  const char* id;
  const char* name;
  const double* normalized_values;  // LIREX_PARAM_COUNT values
};

constexpr int LIREX_FACTORY_PRESET_COUNT = 7;

extern const double lirex_factory_preset_0_normalized_values[LIREX_PARAM_COUNT];
extern const double lirex_factory_preset_1_normalized_values[LIREX_PARAM_COUNT];
extern const double lirex_factory_preset_2_normalized_values[LIREX_PARAM_COUNT];
extern const double lirex_factory_preset_3_normalized_values[LIREX_PARAM_COUNT];
extern const double lirex_factory_preset_4_normalized_values[LIREX_PARAM_COUNT];
extern const double lirex_factory_preset_5_normalized_values[LIREX_PARAM_COUNT];
extern const double lirex_factory_preset_6_normalized_values[LIREX_PARAM_COUNT];

extern const lirex_factory_preset LIREX_FACTORY_PRESETS[LIREX_FACTORY_PRESET_COUNT];

}  // namespace lirex
