#include "json/number_parse.h"

#include <clocale>
#include <cstdlib>
#if defined(__APPLE__)
#include <xlocale.h>
#else
#include <locale.h>
#endif

namespace lirex {

double strtodC(const char* text, char** end) {
  // Created once and never freed: it serves every caller for the life of the
  // process. Without it we fall back to the global locale.
  static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  if (cLocale) return strtod_l(text, end, cLocale);
  return std::strtod(text, end);
}

}  // namespace lirex
