/*
 * Converts between normalized values and text in both directions, leaving scaling and rounding to
 * the catalogue and number syntax to the json helpers.
 */
#include "params/param_text.h"

#include "json/number_parse.h"
#include "json/number_text.h"

#include <cstring>

namespace lirex {

std::string lirex_param_display_text(const lirex_param_desc& desc, double normalized) {
  switch (desc.kind) {
    case LIREX_PARAM_LIST: {
      const double index = lirex_param_denormalize(desc, normalized);
      // A list without option texts shows its index as a number.
      if (!desc.options) return shortestNumberText(index);
      // The negated test also catches NaN, which must not reach the integer cast. With 4 options,
      // index 3 passes and 4 gives an empty text.
      if (!(index >= 0.0) || index >= static_cast<double>(desc.option_count)) return std::string();
      return desc.options[static_cast<int32_t>(index)];
    }
    case LIREX_PARAM_TOGGLE:
      return normalized >= 0.5 ? "on" : "off";
    default:
      return shortestNumberText(lirex_param_denormalize(desc, normalized));
  }
}

bool lirex_param_parse_text(const lirex_param_desc& desc, const char* text, double& normalized) {
  if (!text) return false;
  if (desc.kind == LIREX_PARAM_TOGGLE) {
    if (std::strcmp(text, "on") == 0 || std::strcmp(text, "true") == 0) {
      normalized = 1.0;
      return true;
    }
    if (std::strcmp(text, "off") == 0 || std::strcmp(text, "false") == 0) {
      normalized = 0.0;
      return true;
    }
  }
  // Option texts are tried before numbers, so one that starts with a digit matches whole instead
  // of being read as an index.
  if (desc.kind == LIREX_PARAM_LIST && desc.options) {
    for (int32_t i = 0; i < desc.option_count; ++i) {
      if (std::strcmp(text, desc.options[i]) == 0) {
        normalized = lirex_param_normalize(desc, static_cast<double>(i));
        return true;
      }
    }
  }

  // Toggles and lists also arrive here when no keyword or option matched, so "1" works for them
  // too.
  char* end = nullptr;
  const double number = strtodC(text, &end);
  if (end == text) return false;

  // The number is a plain value (a list index is not rounded).
  normalized = lirex_param_normalize(desc, number);
  return true;
}

}  // namespace lirex
