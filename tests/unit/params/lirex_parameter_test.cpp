/*
 * Checks that a LirexParameter built from a catalogue entry shows the VST 3 side that entry's
 * identity, step count, default and texts. Text passes through UTF-16 and is turned back to UTF-8
 * for comparison.
 */
#include "params/lirex_parameter.h"

#include "params/param_ids.h"
#include "tools/harness/vst_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {
namespace {

TEST(LirexParameter, InfoFromDescriptor) {
  // A list or switch reports one step fewer than its choices, so the twelve keys give 11.
  // Continuous and merely quantised parameters report 0.
  const struct {
    uint32 id;
    int32 stepCount;
    const char* title;
    const char* units;
  } cases[] = {
      {0, 3, "Osc 1 Wave", ""},   {1, 0, "Osc 1 Octave", ""},  // quantised but continuous
      {4, 1, "Osc 2 On", ""},     {6, 0, "Interval", "st"},
      {12, 2, "LFO Target", ""},  {15, 11, "Key", ""},
      {16, 1, "System", ""},      {10, 0, "LFO Rate", "Hz"},
  };
  for (const auto& c : cases) {
    // Indexing by id relies on ids being catalogue positions.
    LirexParameter parameter(LIREX_PARAMS[c.id]);
    const ParameterInfo& info = parameter.getInfo();
    EXPECT_EQ(info.id, c.id);
    EXPECT_EQ(info.stepCount, c.stepCount) << c.title;
    EXPECT_EQ(pendula::harness::utf8FromVst(info.title), c.title);
    EXPECT_EQ(pendula::harness::utf8FromVst(info.shortTitle), c.title);
    EXPECT_EQ(pendula::harness::utf8FromVst(info.units), c.units);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);
    EXPECT_EQ(info.unitId, kRootUnitId);
    EXPECT_EQ(info.defaultNormalizedValue, LIREX_PARAMS[c.id].default_normalized);
    EXPECT_EQ(parameter.getNormalized(), LIREX_PARAMS[c.id].default_normalized);
  }
}

TEST(LirexParameter, TextsThroughUtf16) {
  LirexParameter wave(LIREX_PARAMS[kParamOsc1Wave]);
  String128 text{};
  // 0.4 * 3 = 1.2 rounds to index 1, the triangle.
  wave.toString(0.4, text);
  EXPECT_EQ(pendula::harness::utf8FromVst(text), "triangle");

  ParamValue value = -1;
  EXPECT_TRUE(wave.fromString(STR16("square"), value));
  EXPECT_EQ(value, 1.0);
  // Reset so that the refused text, wrong only in case, can be seen to leave the output untouched.
  value = -1;
  EXPECT_FALSE(wave.fromString(STR16("Saw"), value));
  EXPECT_EQ(value, -1);

  LirexParameter rate(LIREX_PARAMS[kParamLfoRate]);
  EXPECT_TRUE(rate.fromString(STR16("20 Hz"), value));
  EXPECT_EQ(value, 1.0);
  EXPECT_EQ(rate.toPlain(1.0), 20.0);
  EXPECT_EQ(rate.toNormalized(20.0), 1.0);
}

}  // namespace
}  // namespace lirex
