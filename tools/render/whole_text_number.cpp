#include "tools/render/whole_text_number.h"

#include "json/number_parse.h"

#include <cerrno>
#include <cmath>
#include <string>

namespace pendula::render {

namespace {

// strtod reads more than from_chars does: leading white space, a '+' and
// hexadecimal forms. Those are refused before it sees the text.
bool startsLikeFromChars(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  const char first = text.front();
  const bool digitOrPoint = (first >= '0' && first <= '9') || first == '.';
  const bool word = first == 'i' || first == 'I' || first == 'n' || first == 'N';
  const bool hexadecimal = text.size() > 1 && first == '0' && (text[1] == 'x' || text[1] == 'X');
  return (digitOrPoint || word) && !hexadecimal;
}

}  // namespace

bool parseWholeTextNumber(std::string_view text, double& value) {
  if (!startsLikeFromChars(text)) return false;
  const std::string terminated(text);  // strtod needs the terminating NUL
  char* stop = nullptr;
  const int savedErrno = errno;
  errno = 0;
  const double parsed = lirex::strtodC(terminated.c_str(), &stop);
  const bool outOfRange = errno == ERANGE && (std::isinf(parsed) || parsed == 0.0);
  errno = savedErrno;
  if (stop != terminated.c_str() + terminated.size() || outOfRange) return false;
  value = parsed;
  return true;
}

}  // namespace pendula::render
