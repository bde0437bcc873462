/*
 * Ties the ParamId names to the catalogue by looking up each path and comparing the id found there
 * with the enum value.
 */
#include "params/param_ids.h"

#include "params/param_catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace lirex {
namespace {

// The pairs are written by hand, so reordering the catalogue or the enum alone makes a row fail
// instead of silently pointing a name at another parameter.
TEST(ParamIds, EachNameIsTheIndexOfItsPathInTheCatalogue) {
  const struct {
    ParamId id;
    const char* path;
  } rows[] = {
      {kParamOsc1Wave, "osc1.wave"},         {kParamOsc1Octave, "osc1.octave"},
      {kParamOsc1Detune, "osc1.detune"},     {kParamOsc1Level, "osc1.level"},
      {kParamOsc2On, "osc2.on"},             {kParamOsc2Wave, "osc2.wave"},
      {kParamOsc2Interval, "osc2.interval"}, {kParamOsc2Detune, "osc2.detune"},
      {kParamOsc2Level, "osc2.level"},       {kParamLfoWave, "lfo1.wave"},
      {kParamLfoRate, "lfo1.rate"},          {kParamLfoDepth, "lfo1.depth"},
      {kParamLfoTarget, "lfo1.target"},      {kParamAmpAttack, "amp.attack"},
      {kParamAmpRelease, "amp.release"},     {kParamTuningKey, "tuning.key"},
      {kParamTuningSystem, "tuning.system"}, {kParamMasterLevel, "master.level"},
      {kParamScopePhase, "scope.phase"},     {kParamScopeTrail, "scope.trail"},
      {kParamScopeGlow, "scope.glow"},
  };
  // A new catalogue entry without a row here fails at this count, before any row is compared.
  ASSERT_EQ(std::size(rows), LIREX_PARAM_COUNT) << "every catalogue entry has a name";
  for (const auto& row : rows) {
    const lirex_param_desc* desc = lirex_param_by_path(row.path);
    // Stops the test on an unknown path, since desc is dereferenced next.
    ASSERT_NE(desc, nullptr) << row.path;
    EXPECT_EQ(desc->id, static_cast<uint32_t>(row.id)) << row.path;
  }
}

}  // namespace
}  // namespace lirex
