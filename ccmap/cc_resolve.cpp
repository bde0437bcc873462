/*
 * Turns one controller message into new normalized parameter values, one binding at a time.
 * ccResolve picks the bindings that match, gathers each slot's previous position and the
 * parameter's current value, and lets produce decide on a result by value mode and takeover.
 * Relative modes and takeover work in controller positions: nearestPosition maps the current value
 * back to a position, and ccApplyNormalized maps the new position forward through curve and range.
 * The optional router state carries positions, outputs and pickup flags from one message to the
 * next.
 */
#include "ccmap/cc_resolve.h"

#include <cmath>

namespace lirex {

namespace {

constexpr int kMaxPosition = 127;
constexpr int kCentre = 64;              // no change in binary-offset mode
constexpr int kTwosComplementSpan = 128;
constexpr int kRelativeMagnitudeMask = 0x3F;  // the low six bits

// Limits to lo..hi; NaN gives lo, so no NaN leaves the router.
double limit(double value, double lo, double hi) { return value > lo ? (value < hi ? value : hi) : lo; }

int limitPosition(int value) { return value < 0 ? 0 : (value > kMaxPosition ? kMaxPosition : value); }

// Every curve keeps 0 at 0 and 1 at 1, so the range ends stay reachable. At t = 0.5, Exp gives
// 0.25, Log about 0.71 and SCurve 0.5.
double shape(CcCurve curve, double t) {
  switch (curve) {
    case CcCurve::Exp: return t * t;
    case CcCurve::Log: return std::sqrt(t);
    case CcCurve::SCurve: return t * t * (3 - 2 * t);
    case CcCurve::Linear: break;
  }
  return t;
}

double rangeLow(const CcBinding& binding, const lirex_param_desc& param) {
  return binding.hasMin ? binding.min : param.min;
}

double rangeHigh(const CcBinding& binding, const lirex_param_desc& param) {
  return binding.hasMax ? binding.max : param.max;
}

// A plain value in the parameter's units to its normalized value, by kind.
double normalizePlain(const lirex_param_desc& param, double plain) {
  switch (param.kind) {
    case LIREX_PARAM_LIST: {
      // With 5 options, plain 2 becomes 2 / 4 = 0.5. Fewer than two options would make the divisor
      // zero or negative.
      const int32_t options = param.option_count;
      if (options < 2) return 0;
      const double last = options - 1;
      return limit(plain, 0, last) / last;
    }
    case LIREX_PARAM_TOGGLE: return limit(plain, param.min, param.max) >= 0.5 ? 1 : 0;
    default:
      if (param.min == param.max) return 0;
      return limit((plain - param.min) / (param.max - param.min), 0, 1);
  }
}

// The position whose value lies nearest to `target`; the lowest on ties.
int nearestPosition(const CcBinding& binding, const lirex_param_desc& param, double target) {
  // Trying all 128 positions avoids inverting the curve and also works for reversed ranges and
  // stepped kinds. For a toggle parameter with linear range 0..1, target 1 gives 64, the first
  // position at or above one half.
  int best = 0;
  double bestDistance = std::fabs(ccApplyNormalized(binding, param, 0) - target);
  for (int k = 1; k <= kMaxPosition; ++k) {
    const double distance = std::fabs(ccApplyNormalized(binding, param, k) - target);
    if (distance < bestDistance) {
      best = k;
      bestDistance = distance;
    }
  }
  return best;
}

int relativeDelta(CcValueMode mode, int value, int position) {
  switch (mode) {
    case CcValueMode::RelativeSignedBit:
      // Values 0 and 64 carry no magnitude. Otherwise values above 64 step up and those below step
      // down: 67 gives +3, 3 gives -3.
      if ((position & kRelativeMagnitudeMask) == 0) return 0;
      return value > kCentre ? position - kCentre : -position;
    case CcValueMode::RelativeBinaryOffset: return position - kCentre;
    case CcValueMode::RelativeTwosComplement:
      // Small values step up and large ones wrap to negative: 1 gives +1, 127 gives 127 - 128 =
      // -1. Values 0 and 64 give no step.
      if ((position & kRelativeMagnitudeMask) == 0) return 0;
      return value < kCentre ? position : position - kTwosComplementSpan;
    default: return 0;
  }
}

// What one taking-part binding sees of the message and the parameter.
struct BindingContext {
  const CcBinding& binding;
  const lirex_param_desc& param;
  int value;     // raw controller value
  int position;  // value limited to 0..127
  int prev;
  bool hadPrev;
  double cur;  // current normalized value, when known
  bool known;
  bool hasState;
  bool* pickedUp;  // the slot's pickup flag, with a state
};

// The binding's new normalized value, or false when it produces nothing.
bool produce(const BindingContext& c, double& result) {
  const CcBinding& binding = c.binding;
  switch (binding.valueMode) {
    case CcValueMode::RelativeSignedBit:
    case CcValueMode::RelativeBinaryOffset:
    case CcValueMode::RelativeTwosComplement: {
      const int delta = relativeDelta(binding.valueMode, c.value, c.position);
      if (delta == 0) return false;
      // The step starts from where the parameter is now, not from an earlier controller value, so
      // changes made elsewhere are followed when a reader is given. An unknown value counts as 0.
      // From position 125, a step of +5 stops at 127.
      const int start = nearestPosition(binding, c.param, c.known ? c.cur : 0);
      result = ccApplyNormalized(binding, c.param, limitPosition(start + delta));
      return true;
    }
    case CcValueMode::Toggle: {
      // Only a rising edge across the middle flips the parameter.
      if (c.value < kCentre || (c.hadPrev && c.prev >= kCentre)) return false;
      const double off = normalizePlain(c.param, rangeLow(binding, c.param));
      const double on = normalizePlain(c.param, rangeHigh(binding, c.param));
      // Flips to whichever end lies farther from the current value: with ends 0 and 1, 0.8 goes to
      // 0. An unknown value or a tie goes to the high end.
      result = c.known && std::fabs(c.cur - off) > std::fabs(c.cur - on) ? off : on;
      return true;
    }
    case CcValueMode::Absolute: break;
  }

  // Unless both a state and a current value are at hand, pickup and scaled bindings fall through
  // to the plain absolute result below.
  const bool canTakeOver = c.hasState && c.known;
  if (binding.takeover == CcTakeover::Pickup && canTakeOver && !*c.pickedUp) {
    // Wait until the control meets or crosses the parameter's position.
    const int target = nearestPosition(binding, c.param, c.cur);
    // Controls may skip positions, so passing over the target counts as well as landing on it: 60
    // then 70 catches a target of 64. Once caught, the flag stays set until the state is reset.
    const bool crossed = c.hadPrev && ((c.prev < target && target < c.position) ||
                                       (c.position < target && target < c.prev));
    if (c.position != target && !crossed) return false;
    *c.pickedUp = true;
  } else if (binding.takeover == CcTakeover::Scaled && canTakeOver) {
    // Move the parameter in proportion, so both reach their end together.
    if (!c.hadPrev) return false;
    const int target = nearestPosition(binding, c.param, c.cur);
    const int d = c.position - c.prev;
    const int range = c.position > c.prev ? kMaxPosition - c.prev : c.prev;
    // The parameter covers the same share of its remaining travel as the control does. Going from
    // 27 to 37 uses 10 of 100 steps; with the parameter at 77 and 50 steps left, it moves by 5 to
    // 82.
    const int paramRange = d > 0 ? kMaxPosition - target : target;
    if (d == 0 || range == 0) return false;
    const double scaled = limit((target + static_cast<double>(d) * paramRange / range) / kMaxPosition, 0, 1);
    result = ccApplyNormalized(binding, c.param, static_cast<int>(std::round(scaled * kMaxPosition)));
    return true;
  }
  result = ccApplyNormalized(binding, c.param, c.position);
  return true;
}

}  // namespace

void CcRouterState::reset(const CcMap* newMap) noexcept { *this = CcRouterState{newMap}; }

double ccApplyNormalized(const CcBinding& binding, const lirex_param_desc& param, int position) noexcept {
  const double t = limit(static_cast<double>(limitPosition(position)) / kMaxPosition, 0, 1);
  const double lo = rangeLow(binding, param);
  const double hi = rangeHigh(binding, param);
  // A minimum above the maximum makes the difference negative and so reverses the control. For a
  // continuous parameter of 0..200 bound to 50..150, linear position 127 gives 150, hence 0.75.
  return normalizePlain(param, lo + shape(binding.curve, t) * (hi - lo));
}

uint32_t ccResolve(const CcMap& map, int controller, int channel, int value, CcRouterState* state,
                   CcParamValueReader readValue, void* context, CcResolution* out, uint32_t capacity) noexcept {
  if (!out || capacity == 0) return 0;
  // Slots have meaning for one map only, and the map is recognised by its address. Bindings edited
  // in place therefore keep the old memory unless the caller resets it.
  if (state && state->map != &map) state->reset(&map);
  const int position = limitPosition(value);
  const uint32_t count = map.count < CcMap::kMaxBindings ? map.count : CcMap::kMaxBindings;
  uint32_t written = 0;
  // Once the output is full the loop ends, so later slots do not record this position either.
  for (uint32_t j = 0; j < count && written < capacity; ++j) {
    const CcBinding& binding = map.bindings[j];
    const bool takesPart = binding.enabled && binding.cc == controller &&
                           (binding.channel == 0 || binding.channel == channel) && binding.param >= 0 &&
                           binding.param < static_cast<int32_t>(LIREX_PARAM_COUNT);
    if (!takesPart) continue;

    const uint32_t param = static_cast<uint32_t>(binding.param);
    bool hadPrev = false;
    int prev = 0;
    // The position is stored before produce runs, so a message that yields nothing still serves as
    // the previous one for edge and crossing tests.
    if (state) {
      hadPrev = state->hasLast[j];
      prev = hadPrev ? state->lastValue[j] : 0;
      state->lastValue[j] = static_cast<uint8_t>(position);
      state->hasLast[j] = true;
    }
    double cur = 0;
    bool known = false;
    // A reader takes precedence over the slot's own last output, which misses changes made by
    // other means.
    if (readValue) {
      cur = limit(readValue(context, param), 0, 1);
      known = true;
    } else if (state) {
      cur = state->lastOutput[j];
      known = state->hasOutput[j];
    }

    bool unusedPickup = false;
    const BindingContext c{binding, LIREX_PARAMS[param], value, position, prev, hadPrev,
                           cur,     known,               state != nullptr, state ? &state->pickedUp[j] : &unusedPickup};
    double result = 0;
    if (!produce(c, result)) continue;
    out[written++] = CcResolution{param, result};
    if (state) {
      state->lastOutput[j] = result;
      state->hasOutput[j] = true;
    }
  }
  return written;
}

}  // namespace lirex
