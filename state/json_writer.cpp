#include "state/json_writer.h"

#include "params/number_text.h"

#include <cmath>

namespace lirex {

void jsonAppendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  appendShortestNumber(out, value);
}

void jsonAppendQuoted(std::string& out, const char* text) {
  out += '"';
  for (const char* p = text; p && *p; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  out += '"';
}

}  // namespace lirex
