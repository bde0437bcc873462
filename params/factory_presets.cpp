#include "params/factory_presets.h"

#include "params/param_ids.h"

#include <array>
#include <initializer_list>

namespace lirex {

namespace {

// A parameter the preset sets, in the parameter's plain units.
struct PlainChange {
  ParamId param;
  double plain;
};

using PresetValues = std::array<double, LIREX_PARAM_COUNT>;

// The catalogue's default normalized values with the changes normalised over
// them. The catalogue is constant data, ready before this runs.
PresetValues defaultsWith(std::initializer_list<PlainChange> changes) {
  PresetValues values{};
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) values[i] = LIREX_PARAMS[i].default_normalized;
  for (const PlainChange& change : changes)
    values[change.param] = lirex_param_normalize(LIREX_PARAMS[change.param], change.plain);
  return values;
}

// List parameters take the option's index: waves 0 sine, 1 triangle, 2 saw,
// 3 square; LFO targets 0 pitch, 1 level, 2 pan; systems 0 just, 1 equal.
const PresetValues kPureFifth = defaultsWith({{kParamLfoDepth, 0.1}});

const PresetValues kGoldenThird = defaultsWith({
    {kParamOsc1Wave, 2},
    {kParamOsc2Interval, 4},
    {kParamOsc2Level, 0.5},
    {kParamLfoDepth, 0.08},
});

const PresetValues kOctaveBloom = defaultsWith({
    {kParamOsc2Interval, 12},
    {kParamLfoRate, 0.7},
    {kParamLfoDepth, 0.3},
    {kParamLfoTarget, 1},
    {kParamAmpAttack, 0.6},
    {kParamAmpRelease, 1.6},
});

const PresetValues kTritoneWeb = defaultsWith({
    {kParamOsc1Wave, 3},
    {kParamOsc1Level, 0.6},
    {kParamOsc2Wave, 3},
    {kParamOsc2Interval, 6},
    {kParamOsc2Level, 0.45},
    {kParamLfoRate, 1.1},
    {kParamLfoDepth, 0.6},
    {kParamLfoTarget, 2},
});

const PresetValues kUnisonDrift = defaultsWith({
    {kParamOsc2Interval, 0},
    {kParamOsc2Detune, 7},
    {kParamLfoDepth, 0},
    {kParamAmpRelease, 0.9},
});

const PresetValues kDeepSiren = defaultsWith({
    {kParamOsc1Octave, -1},
    {kParamLfoRate, 5.5},
    {kParamLfoDepth, 1},
    {kParamAmpRelease, 0.8},
});

const PresetValues kCathedralFourth = defaultsWith({
    {kParamOsc1Wave, 1},
    {kParamOsc2Wave, 1},
    {kParamOsc2Interval, 5},
    {kParamLfoRate, 0.4},
    {kParamLfoDepth, 0.25},
    {kParamLfoTarget, 2},
    {kParamAmpAttack, 0.35},
    {kParamAmpRelease, 2.2},
    {kParamTuningSystem, 1},
});

}  // namespace

const lirex_factory_preset LIREX_FACTORY_PRESETS[LIREX_FACTORY_PRESET_COUNT] = {
    {"factory-1", "Pure Fifth", kPureFifth.data()},
    {"factory-2", "Golden Third", kGoldenThird.data()},
    {"factory-3", "Octave Bloom", kOctaveBloom.data()},
    {"factory-4", "Tritone Web", kTritoneWeb.data()},
    {"factory-5", "Unison Drift", kUnisonDrift.data()},
    {"factory-6", "Deep Siren", kDeepSiren.data()},
    {"factory-7", "Cathedral Fourth", kCathedralFourth.data()},
};

}  // namespace lirex
