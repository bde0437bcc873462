// The one rule for every call a host makes into this module's objects: no
// C++ exception unwinds into the host, which would abort it. The arguments
// are checked where they are used (an index past a table, a value that is
// not finite); this guard is the boundary behind those checks, for what no
// check can rule out, such as an allocation that fails. What threw has
// returned an internal error, or the neutral answer of a query.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace lirex {

template <typename Result, typename Body>
Result guardHostCall(Result onException, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return onException;
  }
}

}  // namespace lirex
