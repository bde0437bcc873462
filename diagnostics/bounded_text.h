// Texts inside fixed records (HostFacts, TransportFact, lifecycle details)
// are NUL-terminated in buffers of fixed capacity, but a record that arrives
// raw from another party may lack the terminator: these helpers never read
// past the field.
#pragma once

#include "json/json_writer.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace lirex {

template <size_t N>
std::string fieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

template <size_t N>
bool fieldEmpty(const char (&field)[N]) {
  return field[0] == '\0';
}

template <size_t N>
bool fieldsEqual(const char (&a)[N], const char (&b)[N]) {
  return std::strncmp(a, b, N) == 0;
}

// The field as a quoted JSON string (jsonAppendQuoted's rules).
template <size_t N>
void appendQuotedField(std::string& out, const char (&field)[N]) {
  jsonAppendQuoted(out, fieldText(field).c_str());
}

// Copies a text into a field, cut to capacity - 1 bytes, NUL-filled.
template <size_t N>
void setFieldText(char (&field)[N], const char* text) {
  const size_t length = text ? strnlen(text, N - 1) : 0;
  if (length) std::memcpy(field, text, length);
  std::memset(field + length, 0, N - length);
}

}  // namespace lirex
