// The parameter catalogue: one constant descriptor per parameter.
//
// The table drives the host-visible parameters, the conversion between the
// host's normalized values and the plain values the kernel consumes, the keys
// of the state document and the factory presets. A parameter's VST 3 ID is
// its index here and its path is its stable name in every document; neither
// may ever change between builds.
//
// Plain C++ with no SDK dependency, so the engine and tools can use it too.
#pragma once

#include <cstdint>
#include <string_view>

namespace lirex {

enum lirex_param_kind : uint32_t {
  LIREX_PARAM_CONTINUOUS = 0,
  LIREX_PARAM_LIST = 1,
  LIREX_PARAM_TOGGLE = 2,
};

struct lirex_param_desc {
  uint32_t id;
  const char* path;
  const char* title;
  const char* group;
  uint32_t kind;
  double min;
  double max;
  double step;  // plain-value quantum of continuous parameters; 0 = none
  double default_plain;
  double default_normalized;
  const char* unit;  // empty when none
  int32_t option_count;
  const char* const* options;  // option_count texts; null for non-list kinds
};

constexpr uint32_t LIREX_PARAM_COUNT = 21;

extern const char* const lirex_param_0_options[4];
extern const char* const lirex_param_5_options[4];
extern const char* const lirex_param_9_options[4];
extern const char* const lirex_param_12_options[3];
extern const char* const lirex_param_15_options[12];
extern const char* const lirex_param_16_options[2];

extern const lirex_param_desc LIREX_PARAMS[LIREX_PARAM_COUNT];

// Plain value to normalized (0..1) by the catalogue's rules, in 64-bit
// arithmetic: list indices are not rounded, toggles are 0 or 1, continuous
// values are clamped.
double lirex_param_normalize(const lirex_param_desc& desc, double plain);

// Normalized value to plain: list indices rounded to the nearest option,
// toggles at 0.5, continuous values quantised by step.
double lirex_param_denormalize(const lirex_param_desc& desc, double normalized);

// Descriptor with exactly this path (compared as bytes, so a key with an
// embedded NUL never matches a shorter path), or null.
const lirex_param_desc* lirex_param_by_path(std::string_view path);

}  // namespace lirex
