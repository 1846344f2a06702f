#include "base/com/variant.h"

#include "base/win/unicode.h"

namespace com {

Bstr MakeBstr(std::string_view text) {
  const std::wstring wide = win::ToWide(text);
  return Bstr{SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()))};
}

std::string BstrText(BSTR text) { return win::ToAnsi({text, SysStringLen(text)}); }

Variant::Variant(bool value) : Variant() {
  vt = VT_BOOL;
  boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

Variant::Variant(int value) : Variant() {
  vt = VT_I4;
  lVal = value;
}

Variant::Variant(double value) : Variant() {
  vt = VT_R8;
  dblVal = value;
}

Variant::Variant(std::string_view text) : Variant() {
  vt = VT_BSTR;
  bstrVal = MakeBstr(text).Release();
}

Variant::Variant(IDispatch* object) : Variant() {
  vt = VT_DISPATCH;
  pdispVal = object;
  if (object) object->AddRef();
}

Variant::Variant(const VARIANT& other) : Variant() { VariantCopyInd(this, const_cast<VARIANT*>(&other)); }

Variant& Variant::operator=(Variant other) noexcept {
  std::swap<VARIANT>(*this, other);
  return *this;
}

VARIANT Variant::Detach() { return std::exchange<VARIANT>(*this, {}); }

VARIANT* Variant::Put() {
  VariantClear(this);
  return this;
}

std::optional<Variant> Coerce(const VARIANT& value, VARTYPE type) {
  Variant converted;
  if (FAILED(VariantChangeType(converted.Put(), const_cast<VARIANT*>(&value), 0, type))) return std::nullopt;
  return converted;
}

std::optional<bool> ToBool(const VARIANT& value) {
  if (const auto converted = Coerce(value, VT_BOOL)) return converted->boolVal != VARIANT_FALSE;
  return std::nullopt;
}

std::optional<int> ToInt(const VARIANT& value) {
  if (const auto converted = Coerce(value, VT_I4)) return converted->lVal;
  return std::nullopt;
}

std::optional<std::string> ToText(const VARIANT& value) {
  if (const auto converted = Coerce(value, VT_BSTR)) return BstrText(converted->bstrVal);
  return std::nullopt;
}

}  // namespace com
