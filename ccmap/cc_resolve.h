// Resolution of one incoming MIDI control change through a CcMap: finds the
// matching bindings, reads the value in each binding's mode (absolute, three
// relative encodings, toggle), applies range and curve, and handles soft
// takeover (pickup, scaled) with a per-map memory, CcRouterState.
//
// Allocation-free, lock-free and without I/O, so it may run wherever
// controller events arrive, the audio thread included. A router state
// belongs to one consumer; it is not shared between threads without the
// caller's own exclusion.
#pragma once

#include "ccmap/cc_map.h"
#include "params/param_catalogue.h"

#include <cstdint>

namespace lirex {

// The memory of one router for one map, indexed by binding slot. Passing a
// different map to ccResolve resets it.
struct CcRouterState {
  const CcMap* map = nullptr;  // identity of the map the arrays belong to
  uint8_t lastValue[CcMap::kMaxBindings] = {};  // last 7-bit position seen
  bool hasLast[CcMap::kMaxBindings] = {};
  bool pickedUp[CcMap::kMaxBindings] = {};  // pickup has caught the parameter
  double lastOutput[CcMap::kMaxBindings] = {};  // last normalized value produced
  bool hasOutput[CcMap::kMaxBindings] = {};

  // [any thread, no allocation] Follows `newMap` with every array cleared.
  void reset(const CcMap* newMap) noexcept;
};

// One new normalized parameter value.
struct CcResolution {
  uint32_t param;  // catalogue index 0..20
  double value;    // 0..1
};

// Reads a parameter's current normalized value; the result is limited to 0..1.
using CcParamValueReader = double (*)(void* context, uint32_t param);

// [any thread, no allocation] The normalized value a binding gives its
// parameter at a controller position (limited to 0..127): shaped by the curve
// across the binding's range (or the parameter's), then normalized by the
// parameter's kind. List indices are not rounded here.
double ccApplyNormalized(const CcBinding& binding, const lirex_param_desc& param, int position) noexcept;

// [any thread, no allocation] Resolves one control change (controller number,
// channel 1..16, value normally 0..127) into at most `capacity` entries in
// `out`, in binding order, and returns how many were written. The router
// state and the value reader are optional; pickup and scaled takeover need
// both, and relative modes and toggles use the current value when known.
uint32_t ccResolve(const CcMap& map, int controller, int channel, int value, CcRouterState* state,
                   CcParamValueReader readValue, void* context, CcResolution* out, uint32_t capacity) noexcept;

}  // namespace lirex
