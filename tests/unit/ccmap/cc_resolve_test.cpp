/*
 * Checks how a controller message becomes normalized parameter values. ccApplyNormalized maps a
 * position of 0..127 through a binding's curve and range; ccResolve picks the matching bindings
 * and adds value modes and takeover, which may need a router state and a way to read the
 * parameter. The sequence tests go through sendAll, which keeps one router state for a run of
 * messages, and compare the results with expectSequence, where NaN stands for a message that
 * produced nothing.
 */
#include "ccmap/cc_resolve.h"

#include "params/param_ids.h"
#include "tests/rt/allocation_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lirex {
namespace {

constexpr int32_t kWave = kParamOsc1Wave;            // list of 4 options
constexpr int32_t kOsc2On = kParamOsc2On;            // toggle
constexpr int32_t kMasterLevel = kParamMasterLevel;  // continuous 0..1
constexpr int32_t kTrail = kParamScopeTrail;         // continuous 120..1200

CcMap mapWith(CcBinding binding) {
  CcMap map;
  map.count = 1;
  map.bindings[0] = binding;
  return map;
}

// Leaves the other members at their defaults: enabled, any channel, absolute, no takeover and no
// range of its own.
CcBinding binding(int32_t param, uint8_t cc = 1) {
  CcBinding b;
  b.param = param;
  b.cc = cc;
  return b;
}

// The context is a plain array indexed by parameter, so it needs room for each index a binding can
// name.
double readValue(void* context, uint32_t param) { return static_cast<double*>(context)[param]; }

// Sends values in turn through one router state and returns what each
// produced (NaN for nothing), reading parameters from `params` when given and
// feeding each result back into it, as a host would.
std::vector<double> sendAll(const CcMap& map, std::initializer_list<int> values, double* params = nullptr) {
  // The state is new on each call, so edges, pickups and remembered values do not carry over
  // between calls. The caller's params do.
  CcRouterState state;
  std::vector<double> produced;
  for (int value : values) {
    CcResolution out[4];
    // Messages go out as controller 1 on channel 1, which matches the default cc of binding().
    // Only the first result is looked at, so the map should hold a single binding.
    const uint32_t n = ccResolve(map, 1, 1, value, &state, params ? readValue : nullptr, params, out, 4);
    produced.push_back(n ? out[0].value : NAN);
    if (n && params) params[out[0].param] = out[0].value;
  }
  return produced;
}

void expectSequence(const std::vector<double>& actual, const std::vector<double>& expected) {
  // A fatal failure leaves only this helper, not the calling test; here it keeps the loop from
  // indexing past the shorter vector.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    // NaN is unequal even to itself, so it needs a test of its own.
    if (std::isnan(expected[i])) {
      EXPECT_TRUE(std::isnan(actual[i])) << "message " << i << " produced " << actual[i];
    } else {
      EXPECT_DOUBLE_EQ(actual[i], expected[i]) << "message " << i;
    }
  }
}

TEST(CcApplyNormalized, CurvesRangesAndKinds) {
  CcBinding exp = binding(kMasterLevel);
  exp.curve = CcCurve::Exp;
  CcBinding log = binding(kMasterLevel);
  log.curve = CcCurve::Log;
  CcBinding s = binding(kMasterLevel);
  s.curve = CcCurve::SCurve;
  CcBinding inverted = binding(kMasterLevel);
  // A min above max is allowed and reverses the control: position 0 gives 0.8 and 127 gives 0.2.
  inverted.hasMin = inverted.hasMax = true;
  inverted.min = 0.8;
  inverted.max = 0.2;
  CcBinding narrowTrail = binding(kTrail);
  narrowTrail.hasMin = true;
  // Limits are in the parameter's plain units, not normalized: (660 - 120) / (1200 - 120) = 0.5,
  // so position 0 already yields 0.5.
  narrowTrail.min = 660;
  // t is about 0.504, where the curves give clearly different results: exp about 0.254, log about
  // 0.710 and s-curve about 0.506. As a toggle, position 64 is the first one that counts as on.
  const double t = 64.0 / 127;
  const struct {
    const char* name;
    CcBinding binding;
    int position;
    double expected;
  } cases[] = {
      {"exp", exp, 64, t * t},
      {"log", log, 64, std::sqrt(t)},
      {"s-curve", s, 64, t * t * (3 - 2 * t)},
      {"inverted range low end", inverted, 0, 0.8},
      {"inverted range high end", inverted, 127, 0.2},
      {"positions limited", binding(kMasterLevel), 300, 1},
      {"negative positions limited", binding(kMasterLevel), -5, 0},
      {"list not snapped", binding(kWave), 64, 64.0 / 127},
      {"toggle below half", binding(kOsc2On), 63, 0},
      {"toggle from half", binding(kOsc2On), 64, 1},
      {"binding min in plain units", narrowTrail, 0, 0.5},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ccApplyNormalized(c.binding, LIREX_PARAMS[c.binding.param], c.position), c.expected) << c.name;

  CcBinding nanRange = binding(kMasterLevel);
  nanRange.hasMin = true;
  nanRange.min = NAN;
  EXPECT_EQ(ccApplyNormalized(nanRange, LIREX_PARAMS[kMasterLevel], 64), 0) << "NaN never leaves the router";
}

TEST(CcResolve, MatchingChannelsCapacityAndOutput) {
  CcMap map;
  map.count = 5;
  map.bindings[0] = binding(kMasterLevel, 7);
  map.bindings[0].channel = 5;
  map.bindings[1] = binding(kWave, 7);  // any channel
  map.bindings[2] = binding(kTrail, 7);
  map.bindings[2].channel = 6;
  map.bindings[3] = binding(kOsc2On, 7);
  map.bindings[3].enabled = false;
  map.bindings[4] = binding(kTrail, 8);
  CcResolution out[8];
  // Of the four bindings on controller 7, the first matches channel 5 and the second takes any
  // channel; the third wants channel 6 and the fourth is disabled. Results keep the order of the
  // bindings, and absolute bindings need neither a state nor a reader.
  ASSERT_EQ(ccResolve(map, 7, 5, 127, nullptr, nullptr, nullptr, out, 8), 2u);
  EXPECT_EQ(out[0].param, 17u);
  EXPECT_EQ(out[0].value, 1);
  EXPECT_EQ(out[1].param, 0u);
  ASSERT_EQ(ccResolve(map, 7, 5, 127, nullptr, nullptr, nullptr, out, 1), 1u);
  EXPECT_EQ(out[0].param, 17u) << "capacity 1 keeps the first binding's entry";
  EXPECT_EQ(ccResolve(map, 7, 5, 127, nullptr, nullptr, nullptr, out, 0), 0u);
  EXPECT_EQ(ccResolve(map, 7, 5, 127, nullptr, nullptr, nullptr, nullptr, 8), 0u);
}

TEST(CcResolve, RelativeModes) {
  CcBinding offset = binding(kMasterLevel);
  offset.valueMode = CcValueMode::RelativeBinaryOffset;
  double params[LIREX_PARAM_COUNT] = {};
  params[kMasterLevel] = 10.0 / 127;
  // 64 is no change; 65 moves one position up from the nearest position.
  expectSequence(sendAll(mapWith(offset), {64, 65, 60}, params), {NAN, 11.0 / 127, 7.0 / 127});

  CcBinding signedBit = binding(kMasterLevel);
  signedBit.valueMode = CcValueMode::RelativeSignedBit;
  params[kMasterLevel] = 10.0 / 127;
  // Here 64 is the direction bit and the lower six bits are the size. 66 moves up 2 to 12, 3 moves
  // down 3 to 9, and 127 moves up 63 to 72. A size of 0 produces nothing, with or without the bit.
  expectSequence(sendAll(mapWith(signedBit), {0, 64, 66, 3, 127}, params), {NAN, NAN, 12.0 / 127, 9.0 / 127, 72.0 / 127});

  CcBinding twos = binding(kMasterLevel);
  twos.valueMode = CcValueMode::RelativeTwosComplement;
  params[kMasterLevel] = 10.0 / 127;
  // Values above 64 stand for themselves minus 128: 2 goes up to 12 and 126 goes down 2 to 10. The
  // 200 is limited to 127, which is -1, and ends at 9. Both 0 and 64 produce nothing.
  expectSequence(sendAll(mapWith(twos), {64, 0, 2, 126, 200}, params), {NAN, NAN, 12.0 / 127, 10.0 / 127, 9.0 / 127});

  // Without a way to read the parameter, relative steps start from 0 and
  // then from what the router last produced.
  expectSequence(sendAll(mapWith(offset), {70, 70}), {6.0 / 127, 12.0 / 127});
}

TEST(CcResolve, ToggleFlipsOnRisingEdges) {
  CcBinding toggle = binding(kMasterLevel);
  toggle.valueMode = CcValueMode::Toggle;
  // The second 127 is no new press, because the control has not dropped below 64 in between.
  expectSequence(sendAll(mapWith(toggle), {127, 127}), {1, NAN});
  // Without a callback the router remembers what it produced.
  expectSequence(sendAll(mapWith(toggle), {127, 0, 127}), {1, NAN, 0});
  // A first message of 0 only sets the starting level, and 64 is enough to count as pressed.
  expectSequence(sendAll(mapWith(toggle), {0, 64}), {NAN, 1});

  double params[LIREX_PARAM_COUNT] = {};
  params[kMasterLevel] = 0.9;
  toggle.hasMin = toggle.hasMax = true;
  toggle.min = 0.25;
  toggle.max = 0.75;
  // The toggle switches between the range's ends. 0.9 counts as on, so the first press gives 0.25;
  // that is written back, and the next press gives 0.75.
  expectSequence(sendAll(mapWith(toggle), {100, 0, 100}, params), {0.25, NAN, 0.75});
}

TEST(CcResolve, PickupWaitsForTheControlToMeetTheParameter) {
  CcBinding pickup = binding(kMasterLevel);
  pickup.takeover = CcTakeover::Pickup;
  double params[LIREX_PARAM_COUNT] = {};
  params[kMasterLevel] = 0.5;
  // The parameter sits at position 63.5. 10 and 40 both lie below it and are held back; the move
  // to 100 crosses it, and from then on values pass through, even a jump down to 20.
  expectSequence(sendAll(mapWith(pickup), {10, 40, 100, 20, 127}, params), {NAN, NAN, 100.0 / 127, 20.0 / 127, 1});

  // Landing exactly on the parameter's position picks it up too.
  params[kMasterLevel] = 30.0 / 127;
  // The router state is new here, so the control has to catch the parameter again before 31 can
  // follow.
  expectSequence(sendAll(mapWith(pickup), {80, 30, 31}, params), {NAN, 30.0 / 127, 31.0 / 127});

  // Without a router state there is nothing to wait with: values go through.
  CcResolution out[1];
  params[kMasterLevel] = 0.5;
  const CcMap map = mapWith(pickup);
  ASSERT_EQ(ccResolve(map, 1, 1, 10, nullptr, readValue, params, out, 1), 1u);
  EXPECT_DOUBLE_EQ(out[0].value, 10.0 / 127);
}

TEST(CcResolve, ScaledMovesInProportion) {
  CcBinding scaled = binding(kMasterLevel);
  scaled.takeover = CcTakeover::Scaled;
  // The parameter starts at 0, and the first message only sets the control's reference position,
  // so it produces nothing. The repeated 96 is no movement. The last step uses up the 31 positions
  // the control has left, so the parameter covers its remaining 62 and ends at 1.
  double params[LIREX_PARAM_COUNT] = {};
  // 64 -> 96: d = 32, range 63, prange 127, p = 64.51 -> 65.
  expectSequence(sendAll(mapWith(scaled), {64, 96, 96, 127}, params), {NAN, 65.0 / 127, NAN, 1});

  // Moving down from the top takes the parameter to 0 with the control.
  params[kMasterLevel] = 0.5;
  expectSequence(sendAll(mapWith(scaled), {127, 0}, params), {NAN, 0});
}

TEST(CcResolve, RouterStateFollowsItsMap) {
  CcBinding pickup = binding(kMasterLevel);
  pickup.takeover = CcTakeover::Pickup;
  // The two maps have equal content on purpose: the state tells maps apart by address, so both
  // must be alive at once.
  const CcMap first = mapWith(pickup);
  const CcMap second = mapWith(pickup);
  double params[LIREX_PARAM_COUNT] = {};
  params[kMasterLevel] = 64.0 / 127;
  CcRouterState state;
  CcResolution out[1];
  // The control lands on the parameter's own position, 64, so the first message already picks it
  // up.
  ASSERT_EQ(ccResolve(first, 1, 1, 64, &state, readValue, params, out, 1), 1u);
  EXPECT_TRUE(state.pickedUp[0]);
  EXPECT_EQ(state.map, &first);
  // A different map starts over: the pickup must be caught again.
  EXPECT_EQ(ccResolve(second, 1, 1, 10, &state, readValue, params, out, 1), 0u);
  EXPECT_EQ(state.map, &second);
  EXPECT_FALSE(state.pickedUp[0]);
}

TEST(CcResolve, AllocatesNothing) {
  CcMap map;
  map.count = CcMap::kMaxBindings;
  const CcValueMode modes[] = {CcValueMode::Absolute, CcValueMode::RelativeSignedBit,
                               CcValueMode::RelativeBinaryOffset, CcValueMode::RelativeTwosComplement,
                               CcValueMode::Toggle};
  for (uint32_t i = 0; i < map.count; ++i) {
    map.bindings[i] = binding(static_cast<int32_t>(i % LIREX_PARAM_COUNT));
    // The cycles of 5 modes, 3 takeovers and 4 curves repeat together only after 60 bindings, so a
    // full map of 64 covers each combination.
    map.bindings[i].valueMode = modes[i % 5];
    map.bindings[i].takeover = static_cast<CcTakeover>(i % 3);
    map.bindings[i].curve = static_cast<CcCurve>(i % 4);
  }
  double params[LIREX_PARAM_COUNT] = {};
  CcRouterState state;
  CcResolution out[CcMap::kMaxBindings];
  const uint64_t before = pendula::rt::allocationsInAudioScope();
  {
    pendula::rt::AudioThreadScope audio;
    // The values run from 0 to 126 in steps of 9, on both sides of 64, so toggles see a rising
    // edge and relative modes move both ways.
    for (int value = 0; value < 128; value += 9) ccResolve(map, 1, 1, value, &state, readValue, params, out, 64);
    state.reset(&map);
  }
  // Compared after the scope has closed, so that the test framework's own allocations are not
  // counted.
  EXPECT_EQ(pendula::rt::allocationsInAudioScope(), before);
}

}  // namespace
}  // namespace lirex
