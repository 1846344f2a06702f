// One call of a member of the Application object: its arguments, already converted to the types that the member
// table declares, its result and the first error that it raised.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <optional>
#include <string>
#include <vector>

#include "base/com/variant.h"
#include "terminal/automation/object/errors.h"
#include "terminal/automation/object/member_table.h"

namespace terminal::automation {

class ApplicationObject;

class Call {
 public:
  Call(ApplicationObject& object, const MemberRow& row, std::vector<com::Variant> arguments, VARIANT* result);

  ApplicationObject& Object() const { return object_; }
  const MemberRow& Row() const { return row_; }
  bool IsEngineInstance() const;

  // By the parameter's position. A left-out argument is a VT_ERROR with DISP_E_PARAMNOTFOUND.
  const VARIANT& Argument(int index) const { return arguments_[index]; }
  bool IsLeftOut(int index) const;
  short Integer(int index) const { return V_I2(&arguments_[index]); }
  long Long(int index) const { return V_I4(&arguments_[index]); }
  DATE Date(int index) const { return V_DATE(&arguments_[index]); }
  // Converted to the ANSI code page. A text of which the conversion gives nothing fails the call as out of memory.
  std::string Text(int index) const;
  // The caller's own Variant, for an out-parameter, as the caller passed it: a by-reference Variant is not
  // looked through, so that it can be cleared and given a new type. Null when left out.
  VARIANT* Reference(int index) const;
  // The Variant that the caller's argument holds, looking through a by-reference Variant.
  VARIANT* ReferredValue(int index) const;
  SAFEARRAY* StringArray(int index) const;

  // The new value of a property write.
  short NewInteger() const { return Integer(0); }
  long NewLong() const { return Long(0); }
  std::string NewText() const { return Text(0); }
  const VARIANT& NewValue() const { return Argument(0); }

  // The first error of a call is the one that the caller sees.
  void Raise(AutomationError error);
  void Raise(int number);
  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }

  void ReturnInteger(int value);
  void ReturnBool(bool value) { ReturnInteger(value ? -1 : 0); }
  void ReturnLong(long value);
  void ReturnText(std::string_view text);
  void ReturnVariant(VARIANT value);

 private:
  ApplicationObject& object_;
  const MemberRow& row_;
  std::vector<com::Variant> arguments_;
  VARIANT* result_;
  int error_ = 0;
};

using MemberHandler = void (*)(Call&);

// How one member is carried out. A method has only `read`; a property's write may be missing when it is read-only.
struct MemberBinding {
  Member member;
  MemberHandler read;
  MemberHandler write = nullptr;
};

}  // namespace terminal::automation
