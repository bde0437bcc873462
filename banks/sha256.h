// SHA-256 of a byte range as 64 lower-case hexadecimal characters, the form
// in which sound packs and hosted banks pin their files.
#pragma once

#include <cstddef>
#include <string>

namespace lirex {

std::string sha256Hex(const void* data, size_t size);

}  // namespace lirex
