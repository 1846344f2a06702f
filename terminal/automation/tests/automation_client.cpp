/*
 * Drives an automation object through IDispatch, with members found by name at run time. Each
 * access turns its name into an id and passes it, with the kind of access and the arguments, to
 * one common invocation. A failure to obtain the object throws, whereas a failing member is
 * reported in the answer, so that a test can inspect it.
 */
#include "terminal/automation/tests/automation_client.h"

#include <algorithm>
#include <stdexcept>

#include "base/win/unicode.h"
#include "terminal/automation/object/application.h"

namespace terminal::automation {

std::string Answer::Text() const {
  const auto text = com::ToText(value);
  return text.value_or("(no text)");
}

int Answer::Number() const { return com::ToInt(value).value_or(-99999); }

AutomationClient AutomationClient::Create(const char* progId) {
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(win::ToWide(progId).c_str(), &clsid))) throw std::runtime_error("no such class");
  com::Ptr<IDispatch> object;
  // Only a server in a process of its own is accepted, so an in-process class under the same id
  // would not be used.
  const HRESULT created = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, object.PutVoid());
  if (FAILED(created)) throw std::runtime_error("the object cannot be created: " + std::to_string(created));
  return AutomationClient(object);
}

AutomationClient AutomationClient::Running() {
  com::Ptr<IUnknown> active;
  if (FAILED(GetActiveObject(kApplicationClass, nullptr, active.Put()))) throw std::runtime_error("no active object");
  return AutomationClient(com::Query<IDispatch>(active.Get()));
}

DISPID AutomationClient::IdOf(const std::string& name) const {
  std::wstring wide = win::ToWide(name);
  LPOLESTR names[] = {wide.data()};
  // The result of the lookup is not checked: a name that is not found leaves DISPID_UNKNOWN, and
  // the failure then shows in the answer of the invocation.
  DISPID id = DISPID_UNKNOWN;
  object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  return id;
}

Answer AutomationClient::Invoke(DISPID id, WORD flags, std::vector<com::Variant> arguments) const {
  // DISPPARAMS takes its arguments last first, so {a, b} is passed as {b, a}. The vector is a
  // copy, and the caller's order stays as it was.
  std::ranges::reverse(arguments);
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS parameters{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
  // A property put must name its new value with DISPID_PROPERTYPUT. Named arguments come first in
  // the array, which is where the reversal has put the last argument.
  if (flags & DISPATCH_PROPERTYPUT) {
    parameters.rgdispidNamedArgs = &putId;
    parameters.cNamedArgs = 1;
  }
  Answer answer;
  EXCEPINFO exception{};
  UINT argumentError = 0;
  answer.result = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, answer.value.Put(), &exception,
                                  &argumentError);
  answer.code = exception.wCode;
  answer.scode = exception.scode;
  // The caller owns the strings of the exception. They are null when nothing was raised, which
  // SysFreeString accepts.
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return answer;
}

Answer AutomationClient::Get(const std::string& name) const { return Invoke(IdOf(name), DISPATCH_PROPERTYGET, {}); }

Answer AutomationClient::Put(const std::string& name, const com::Variant& value) const {
  return Invoke(IdOf(name), DISPATCH_PROPERTYPUT, {value});
}

Answer AutomationClient::Call(const std::string& name, std::vector<com::Variant> arguments) const {
  // Both flags are set because a late-bound caller cannot tell a method from a property that takes
  // arguments.
  return Invoke(IdOf(name), DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(arguments));
}

com::Variant LeftOut() {
  com::Variant missing;
  // This error value is how automation marks an optional argument that was omitted; it keeps the
  // place of the argument in the list.
  V_VT(&missing) = VT_ERROR;
  V_ERROR(&missing) = DISP_E_PARAMNOTFOUND;
  return missing;
}

}  // namespace terminal::automation
