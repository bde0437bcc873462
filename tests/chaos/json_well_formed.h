// A strict check that a text is exactly one JSON value (RFC 8259): written
// apart from the product's own readers, so that the tests do not judge the
// product's output with the product's own code.
#pragma once

#include <string_view>

namespace pendula::chaos {

bool isWellFormedJson(std::string_view text);

}  // namespace pendula::chaos
