/*
 * Converts between UTF-8 and the 16-bit texts of VST 3 by way of the SDK's string classes, within
 * the fixed size of String128.
 */
#include "tools/harness/vst_text.h"

#include "base/source/fstring.h"
#include "pluginterfaces/base/ustring.h"

namespace pendula::harness {

using Steinberg::Vst::String128;
using Steinberg::Vst::TChar;

namespace {
constexpr Steinberg::int32 kUnits = sizeof(String128) / sizeof(TChar);
}

std::string utf8FromVst(const TChar* text) {
  String128 bounded{};
  // At most 127 units are copied into a zeroed buffer of 128, so the last stays NUL even when the
  // source is longer.
  Steinberg::UString(bounded, kUnits).assign(text, kUnits - 1);
  Steinberg::String converted(reinterpret_cast<const Steinberg::char16*>(bounded));
  converted.toMultiByte(Steinberg::kCP_Utf8);
  return converted.text8();
}

void vstFromUtf8(const std::string& text, String128 out) {
  Steinberg::String converted;
  converted.fromUTF8(text.c_str());
  converted.toWideString(Steinberg::kCP_Utf8);
  Steinberg::UString(out, kUnits).assign(reinterpret_cast<const TChar*>(converted.text16()), kUnits - 1);
}

}  // namespace pendula::harness
