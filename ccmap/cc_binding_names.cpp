#include "ccmap/cc_binding_names.h"

namespace lirex {

namespace {

template <class Value>
struct NamedValue {
  Value value;
  const char* name;
};

constexpr NamedValue<CcCurve> kCurveNames[] = {
    {CcCurve::Exp, "exp"},
    {CcCurve::Log, "log"},
    {CcCurve::SCurve, "s-curve"},
};

constexpr NamedValue<CcValueMode> kValueModeNames[] = {
    {CcValueMode::RelativeSignedBit, "relative-signed-bit"},
    {CcValueMode::RelativeBinaryOffset, "relative-binary-offset"},
    {CcValueMode::RelativeTwosComplement, "relative-twos-complement"},
    {CcValueMode::Toggle, "toggle"},
};

constexpr NamedValue<CcTakeover> kTakeoverNames[] = {
    {CcTakeover::Pickup, "pickup"},
    {CcTakeover::Scaled, "scaled"},
};

template <class Value, size_t N>
const char* nameOf(const NamedValue<Value> (&table)[N], Value value) {
  for (const auto& entry : table)
    if (entry.value == value) return entry.name;
  return nullptr;
}

template <class Value, size_t N>
Value valueOf(const NamedValue<Value> (&table)[N], std::string_view name) {
  for (const auto& entry : table)
    if (name == entry.name) return entry.value;
  return Value{};
}

}  // namespace

const char* ccCurveName(CcCurve curve) { return nameOf(kCurveNames, curve); }
const char* ccValueModeName(CcValueMode mode) { return nameOf(kValueModeNames, mode); }
const char* ccTakeoverName(CcTakeover takeover) { return nameOf(kTakeoverNames, takeover); }

CcCurve ccCurveFromName(std::string_view name) { return valueOf(kCurveNames, name); }
CcValueMode ccValueModeFromName(std::string_view name) { return valueOf(kValueModeNames, name); }
CcTakeover ccTakeoverFromName(std::string_view name) { return valueOf(kTakeoverNames, name); }

}  // namespace lirex
