// A copy of a text in a heap block of exactly its length, with no NUL after
// it: a reader that looks past the end trips AddressSanitizer instead of
// quietly reading a terminator.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>

namespace lirex::testing {

class ExactText {
 public:
  explicit ExactText(std::string_view text) : length(text.size()), bytes(new char[text.size() ? text.size() : 1]) {
    std::memcpy(bytes.get(), text.data(), text.size());
  }
  const char* data() const { return bytes.get(); }
  const char* end() const { return bytes.get() + length; }
  size_t size() const { return length; }

 private:
  size_t length;
  std::unique_ptr<char[]> bytes;
};

}  // namespace lirex::testing
