// Owners for the automation types BSTR and VARIANT.
#pragma once

#include <windows.h>

#include <ole2.h>

#include <optional>
#include <string>

#include "base/win/handles.h"

namespace com {

using Bstr = win::Owner<BSTR, SysFreeString>;

Bstr MakeBstr(std::string_view text);
// A null BSTR is the empty text.
std::string BstrText(BSTR text);

// It adds no field, so an array of them serves as an argument list.
class Variant : public VARIANT {
 public:
  Variant() : VARIANT{} {}
  explicit Variant(bool value);
  explicit Variant(int value);
  explicit Variant(double value);
  explicit Variant(std::string_view text);
  explicit Variant(const char* text) : Variant(std::string_view{text}) {}
  explicit Variant(IDispatch* object);
  // Copies the value, following a reference.
  explicit Variant(const VARIANT& other);
  Variant(const Variant& other) : Variant(static_cast<const VARIANT&>(other)) {}
  Variant(Variant&& other) noexcept : VARIANT{other.Detach()} {}
  Variant& operator=(Variant other) noexcept;
  ~Variant() { VariantClear(this); }

  VARIANT Detach();
  VARIANT* Put();
};

// The value converted by automation's rules, if they allow it.
std::optional<Variant> Coerce(const VARIANT& value, VARTYPE type);
std::optional<bool> ToBool(const VARIANT& value);
std::optional<int> ToInt(const VARIANT& value);
std::optional<std::string> ToText(const VARIANT& value);

}  // namespace com
