#include "params/factory_presets.h"

namespace lirex {

// Order of the values: osc1 wave, octave, detune, level; osc2 on, wave,
// interval, detune, level; lfo wave, rate, depth, target; attack, release;
// key, system; master; scope phase, trail, glow.

// "Pure Fifth": lfo1.depth 0.1.
const double lirex_factory_preset_0_normalized_values[LIREX_PARAM_COUNT] = {
    0.0, 0.5, 0.5, 0.8, 1.0, 0.0, 0.7916666666666666, 0.5, 0.6, 0.0, 0.12280701754385966,
    0.1, 0.0, 0.004502251125562782, 0.07630522088353413, 0.0, 0.0, 0.8, 0.69, 0.3055555555555556, 1.0};

// "Golden Third": saw, osc2.interval 4, osc2.level 0.5, lfo1.depth 0.08.
const double lirex_factory_preset_1_normalized_values[LIREX_PARAM_COUNT] = {
    0.6666666666666666, 0.5, 0.5, 0.8, 1.0, 0.0, 0.6666666666666666, 0.5, 0.5, 0.0, 0.12280701754385966,
    0.08, 0.0, 0.004502251125562782, 0.07630522088353413, 0.0, 0.0, 0.8, 0.69, 0.3055555555555556, 1.0};

// "Octave Bloom": osc2.interval 12, lfo1.rate 0.7, depth 0.3, target level,
// attack 0.6, release 1.6.
const double lirex_factory_preset_2_normalized_values[LIREX_PARAM_COUNT] = {
    0.0, 0.5, 0.5, 0.8, 1.0, 0.0, 1.0, 0.5, 0.6, 0.0, 0.03258145363408521,
    0.3, 0.5, 0.2996498249124562, 0.3172690763052209, 0.0, 0.0, 0.8, 0.69, 0.3055555555555556, 1.0};

// "Tritone Web": square oscillators, osc1.level 0.6, interval 6, osc2.level
// 0.45, lfo1.rate 1.1, depth 0.6, target pan.
const double lirex_factory_preset_3_normalized_values[LIREX_PARAM_COUNT] = {
    1.0, 0.5, 0.5, 0.6, 1.0, 1.0, 0.75, 0.5, 0.45, 0.0, 0.052631578947368425,
    0.6, 1.0, 0.004502251125562782, 0.07630522088353413, 0.0, 0.0, 0.8, 0.69, 0.3055555555555556, 1.0};

// "Unison Drift": interval 0, osc2.detune 7, lfo1.depth 0, release 0.9.
const double lirex_factory_preset_4_normalized_values[LIREX_PARAM_COUNT] = {
    0.0, 0.5, 0.5, 0.8, 1.0, 0.0, 0.5, 0.535, 0.6, 0.0, 0.12280701754385966,
    0.0, 0.0, 0.004502251125562782, 0.17670682730923692, 0.0, 0.0, 0.8, 0.69, 0.3055555555555556, 1.0};

// "Deep Siren": osc1.octave -1, lfo1.rate 5.5, depth 1, release 0.8.
const double lirex_factory_preset_5_normalized_values[LIREX_PARAM_COUNT] = {
    0.0, 0.25, 0.5, 0.8, 1.0, 0.0, 0.7916666666666666, 0.5, 0.6, 0.0, 0.27318295739348375,
    1.0, 0.0, 0.004502251125562782, 0.1566265060240964, 0.0, 0.0, 0.8, 0.69, 0.3055555555555556, 1.0};

// "Cathedral Fourth": triangles, interval 5, lfo1.rate 0.4, depth 0.25,
// target pan, attack 0.35, release 2.2, equal temperament.
const double lirex_factory_preset_6_normalized_values[LIREX_PARAM_COUNT] = {
    0.3333333333333333, 0.5, 0.5, 0.8, 1.0, 0.3333333333333333, 0.7083333333333334, 0.5, 0.6, 0.0,
    0.01754385964912281, 0.25, 1.0, 0.17458729364682338, 0.43775100401606426, 0.0, 1.0, 0.8, 0.69,
    0.3055555555555556, 1.0};

const lirex_factory_preset LIREX_FACTORY_PRESETS[LIREX_FACTORY_PRESET_COUNT] = {
    {"factory-1", "Pure Fifth", lirex_factory_preset_0_normalized_values},
    {"factory-2", "Golden Third", lirex_factory_preset_1_normalized_values},
    {"factory-3", "Octave Bloom", lirex_factory_preset_2_normalized_values},
    {"factory-4", "Tritone Web", lirex_factory_preset_3_normalized_values},
    {"factory-5", "Unison Drift", lirex_factory_preset_4_normalized_values},
    {"factory-6", "Deep Siren", lirex_factory_preset_5_normalized_values},
    {"factory-7", "Cathedral Fourth", lirex_factory_preset_6_normalized_values},
};

}  // namespace lirex
