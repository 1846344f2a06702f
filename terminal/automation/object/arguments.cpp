#include "terminal/automation/object/arguments.h"

#include <cmath>
#include <limits>

#include "terminal/automation/object/argument_text.h"

namespace terminal::automation {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;

std::optional<com::Variant> Converted(const Call& call, int index, VARTYPE type) {
  return com::Coerce(call.Argument(index), type);
}

// Times are held in 32-bit milliseconds; a longer one is no time that a wait can take.
std::optional<std::int64_t> WithinRange(double milliseconds) {
  const double whole = std::trunc(milliseconds);
  if (!(whole >= std::numeric_limits<std::int32_t>::min() && whole <= std::numeric_limits<std::int32_t>::max()))
    return std::nullopt;  // NaN too
  return static_cast<std::int64_t>(whole);
}

std::optional<std::int64_t> Milliseconds(const VARIANT& value) {
  switch (V_VT(&value)) {
    case VT_I2:
      return V_I2(&value) * kMsPerSecond;
    case VT_I4:
      return WithinRange(double{static_cast<double>(V_I4(&value))} * kMsPerSecond);
    case VT_R4:
      return WithinRange(double{V_R4(&value)} * kMsPerSecond);
    case VT_R8:
      return WithinRange(V_R8(&value) * kMsPerSecond);
    case VT_CY: {
      const auto real = com::Coerce(value, VT_R8);
      if (!real) return std::nullopt;
      return Milliseconds(*real);
    }
    case VT_BSTR:
      return ParseTimeText(com::BstrText(V_BSTR(&value)));
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<int> OptionalInteger(const Call& call, int index, int fallback) {
  if (call.IsLeftOut(index)) return fallback;
  const auto value = Converted(call, index, VT_I2);
  if (!value) return std::nullopt;
  return V_I2(&*value);
}

std::optional<long> OptionalLong(const Call& call, int index, long fallback) {
  if (call.IsLeftOut(index)) return fallback;
  const auto value = Converted(call, index, VT_I4);
  if (!value) return std::nullopt;
  return V_I4(&*value);
}

std::optional<bool> OptionalBool(const Call& call, int index, bool fallback) {
  if (call.IsLeftOut(index)) return fallback;
  const auto value = Converted(call, index, VT_BOOL);
  if (!value) return std::nullopt;
  return V_BOOL(&*value) != VARIANT_FALSE;
}

std::optional<std::string> OptionalText(const Call& call, int index, const std::string& fallback) {
  if (call.IsLeftOut(index)) return fallback;
  const auto value = Converted(call, index, VT_BSTR);
  if (!value) return std::nullopt;
  return com::BstrText(V_BSTR(&*value));
}

std::optional<std::int64_t> OptionalMilliseconds(const Call& call, int index, std::int64_t fallback) {
  if (call.IsLeftOut(index)) return fallback;
  const com::Variant value{call.Argument(index)};  // follows a reference
  return Milliseconds(value);
}

void SetByRefBool(VARIANT* target, bool value) {
  if (!target) return;
  const short number = value ? -1 : 0;
  switch (V_VT(target)) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
      V_VT(target) = VT_I2;
      V_I2(target) = number;
      break;
    case VT_I4:
      V_I4(target) = number;
      break;
    case VT_R4:
      V_R4(target) = number;
      break;
    case VT_R8:
      V_R8(target) = number;
      break;
    case VT_BSTR:
      SysFreeString(V_BSTR(target));
      V_BSTR(target) = com::MakeBstr(value ? "-1" : "0").Release();
      break;
    case VT_BYREF | VT_I2:
      *V_I2REF(target) = number;
      break;
    case VT_BYREF | VT_I4:
      *V_I4REF(target) = number;
      break;
    case VT_BYREF | VT_R4:
      *V_R4REF(target) = number;
      break;
    case VT_BYREF | VT_R8:
      *V_R8REF(target) = number;
      break;
    case VT_BYREF | VT_BSTR:
      SysFreeString(*V_BSTRREF(target));
      *V_BSTRREF(target) = com::MakeBstr(value ? "-1" : "0").Release();
      break;
    case VT_BYREF | VT_VARIANT:
      VariantClear(V_VARIANTREF(target));
      V_VT(V_VARIANTREF(target)) = VT_I2;
      V_I2(V_VARIANTREF(target)) = number;
      break;
    default:
      break;
  }
}

void SetByRefText(VARIANT* target, std::string_view text) {
  if (!target) return;
  switch (V_VT(target)) {
    case VT_EMPTY:
    case VT_NULL:
      V_VT(target) = VT_BSTR;
      V_BSTR(target) = com::MakeBstr(text).Release();
      break;
    case VT_BSTR:
      SysFreeString(V_BSTR(target));
      V_BSTR(target) = com::MakeBstr(text).Release();
      break;
    case VT_BYREF | VT_BSTR:
      SysFreeString(*V_BSTRREF(target));
      *V_BSTRREF(target) = com::MakeBstr(text).Release();
      break;
    case VT_BYREF | VT_VARIANT:
      VariantClear(V_VARIANTREF(target));
      V_VT(V_VARIANTREF(target)) = VT_BSTR;
      V_BSTR(V_VARIANTREF(target)) = com::MakeBstr(text).Release();
      break;
    default:
      break;
  }
}

}  // namespace terminal::automation
