#include "terminal/automation/object/application.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>

#include "base/path.h"
#include "base/text.h"
#include "base/win/module.h"
#include "base/win/unicode.h"
#include "terminal/automation/object/ole_startup.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/connection/connect_commands.h"
#include "terminal/input/executor.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/automation_ids.h"
#include "terminal/resources/common_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"

namespace terminal::automation {
namespace {

ApplicationObject* outsideApplication = nullptr;
ApplicationObject* engineApplication = nullptr;
std::array<MemberBinding, kMemberCount> bindings{};

bool IsLeftOutVariant(const VARIANT& value) {
  return V_VT(&value) == VT_ERROR && V_ERROR(&value) == DISP_E_PARAMNOTFOUND;
}

com::Variant LeftOut() {
  com::Variant missing;
  V_VT(&missing) = VT_ERROR;
  V_ERROR(&missing) = DISP_E_PARAMNOTFOUND;
  return missing;
}

VARTYPE VariantTypeOf(ValueType type) {
  switch (type) {
    case ValueType::String:
      return VT_BSTR;
    case ValueType::Integer:
      return VT_I2;
    case ValueType::Long:
      return VT_I4;
    case ValueType::Date:
      return VT_DATE;
    default:
      return VT_EMPTY;
  }
}

// The caller's argument as the member wants it; nothing when it cannot be converted.
std::optional<com::Variant> ConvertArgument(ValueType type, VARIANT* given) {
  if (type == ValueType::VariantRef || type == ValueType::StringArray) {
    com::Variant reference;
    V_VT(&reference) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&reference) = given;
    return reference;
  }
  com::Variant value;
  if (FAILED(VariantCopyInd(&value, given))) return std::nullopt;
  if (type == ValueType::Variant || type == ValueType::OptionalVariant) return value;
  com::Variant converted;
  if (FAILED(VariantChangeType(&converted, &value, 0, VariantTypeOf(type)))) return std::nullopt;
  return converted;
}

const MemberBinding kUnbound{};

// An error's description is at most this many characters; a double-byte character is not cut in two.
constexpr size_t kMostDescriptionChars = 100;

std::string_view LimitedDescription(std::string_view text) {
  if (text.size() <= kMostDescriptionChars) return text;
  size_t end = 0;
  while (end < kMostDescriptionChars) {
    const size_t next = end + (IsDBCSLeadByte(static_cast<BYTE>(text[end])) ? 2 : 1);
    if (next > kMostDescriptionChars) break;
    end = next;
  }
  return text.substr(0, end);
}

void NotAvailable(Call& call) { call.Raise(AutomationError::NotImplemented); }

}  // namespace

Call::Call(ApplicationObject& object, const MemberRow& row, std::vector<com::Variant> arguments, VARIANT* result)
    : object_(object), row_(row), arguments_(std::move(arguments)), result_(result) {}

bool Call::IsEngineInstance() const { return object_.IsEngineInstance(); }

bool Call::IsLeftOut(int index) const { return IsLeftOutVariant(arguments_[index]); }

std::string Call::Text(int index) const {
  const BSTR text = V_BSTR(&arguments_[index]);
  std::string ansi = com::BstrText(text);
  if (ansi.empty() && SysStringLen(text) != 0) throw std::bad_alloc();  // Invoke raises it as out of memory
  return ansi;
}

VARIANT* Call::Reference(int index) const {
  if (IsLeftOut(index)) return nullptr;
  VARIANT* given = V_VARIANTREF(&arguments_[index]);
  if (!given || IsLeftOutVariant(*given)) return nullptr;
  return given;
}

VARIANT* Call::ReferredValue(int index) const {
  VARIANT* given = Reference(index);
  return given && V_VT(given) == (VT_BYREF | VT_VARIANT) ? V_VARIANTREF(given) : given;
}

SAFEARRAY* Call::StringArray(int index) const {
  VARIANT* given = ReferredValue(index);
  if (!given || !(V_VT(given) & VT_ARRAY)) return nullptr;
  return V_VT(given) & VT_BYREF ? *V_ARRAYREF(given) : V_ARRAY(given);
}

void Call::Raise(AutomationError error) { Raise(static_cast<int>(error)); }

void Call::Raise(int number) {
  if (error_ != 0) return;
  error_ = number;
  object_.RaiseError(number);
}

void Call::ReturnInteger(int value) {
  if (!result_) return;
  VariantClear(result_);
  V_VT(result_) = VT_I2;
  V_I2(result_) = static_cast<SHORT>(value);
}

void Call::ReturnLong(long value) {
  if (!result_) return;
  VariantClear(result_);
  V_VT(result_) = VT_I4;
  V_I4(result_) = value;
}

void Call::ReturnText(std::string_view text) {
  if (!result_) return;
  VariantClear(result_);
  V_VT(result_) = VT_BSTR;
  V_BSTR(result_) = com::MakeBstr(text).Release();
  if (!text.empty() && SysStringLen(V_BSTR(result_)) == 0) Raise(AutomationError::OutOfMemory);
}

void Call::ReturnVariant(VARIANT value) {
  if (!result_) {
    VariantClear(&value);
    return;
  }
  VariantClear(result_);
  *result_ = value;
}

ApplicationObject::ApplicationObject(bool engineInstance, const EngineContext* engine)
    : engineInstance_(engineInstance), engine_(engine) {}

ApplicationObject::~ApplicationObject() {
  SysFreeString(exception_.bstrSource);
  SysFreeString(exception_.bstrDescription);
  SysFreeString(exception_.bstrHelpFile);
}

STDMETHODIMP ApplicationObject::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kApplicationDispatch || iid == kApplicationInterface)
    *out = static_cast<IDispatch*>(this);
  else if (!engineInstance_)
    return QueryDocumentInterface(iid, out);
  if (!*out) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) ApplicationObject::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) ApplicationObject::Release() {
  const LONG left = --references_;
  if (left > 0 || engineInstance_) return left;
  // The last outside client is gone: the program that it started, or that it kept, ends with it.
  typeInfo_.Reset();
  if (MainWindow() && !App().closeRequested) {
    App().closeRequested = true;
    PostMessageA(MainWindow(), WM_CLOSE, 0, 0);
  }
  if (outsideApplication == this) {
    outsideApplication = nullptr;
    // The document object is aggregated in this object; a later request makes a new one in the next.
    ReleaseDocumentObject();
  }
  delete this;
  return 0;
}

STDMETHODIMP ApplicationObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

STDMETHODIMP ApplicationObject::GetTypeInfo(UINT index, LCID, ITypeInfo** out) {
  if (index != 0) return DISP_E_BADINDEX;
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!typeInfo_) {
    com::Ptr<ITypeLib> library;
    HRESULT loaded =
        LoadRegTypeLib(kTypeLibrary, kTypeLibraryMajor, kTypeLibraryMinor, kTypeLibraryLocale, library.Put());
    if (FAILED(loaded)) {
      const std::string file = base::JoinPath(base::FolderOf(win::ModulePath()), kTypeLibraryFile);
      loaded = LoadTypeLib(win::ToWide(file).c_str(), library.Put());
      if (FAILED(loaded)) return loaded;
      if (!EnsureOleRegistration(true)) ShowMessage(IDS_AUTOMATION_REGISTRATION_FAILED, kError);
    }
    const HRESULT found = library->GetTypeInfoOfGuid(kApplicationDispatch, typeInfo_.Put());
    if (FAILED(found)) return found;
  }
  return typeInfo_.CopyTo(out);
}

// Names, and the names of parameters, are those of the type library, which gives each member its number.
STDMETHODIMP ApplicationObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  com::Ptr<ITypeInfo> info;
  if (const HRESULT got = GetTypeInfo(0, locale, info.Put()); FAILED(got)) return got;
  return DispGetIDsOfNames(info.Get(), names, count, ids);
}

STDMETHODIMP ApplicationObject::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                       VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  exceptionPending_ = false;
  stopRequested_ = false;
  const auto member = MemberOfDispatchId(id);
  if (!member) return DISP_E_MEMBERNOTFOUND;
  const MemberRow& row = RowOf(*member);
  const bool write = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  if (row.kind == MemberKind::Method ? !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) || write
                                     : !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) && !write)
    return DISP_E_MEMBERNOTFOUND;
  if (result) VariantInit(result);

  HRESULT answer = S_OK;
  com::Ptr<ITypeInfo> info;
  if (!IsSettingOn(SettingId::EnableOleAutomation) || App().closePending) {
    RaiseError(static_cast<int>(AutomationError::AutomationDisabled));
  } else if (FAILED(GetTypeInfo(0, locale, info.Put()))) {
    // The members are those that the type library describes; without it none runs.
    RaiseError(static_cast<int>(AutomationError::NoTypeInformation));
  } else {
    static const DISPPARAMS kNone{};
    const ScopedFlags<AppState> running(App().state, AppState::AutomationCall);
    // A text that cannot be had in the ANSI form, or any other block that cannot be had, fails the call with the
    // out-of-memory error; no exception may leave the method.
    try {
      answer = Dispatch(row, write, parameters ? *parameters : kNone, result, argumentError);
    } catch (const std::bad_alloc&) {
      RaiseError(static_cast<int>(AutomationError::OutOfMemory));
    }
  }
  if (!exceptionPending_) return answer;
  exceptionPending_ = false;
  if (exception) {
    *exception = exception_;
    exception_ = {};
  }
  if (result) VariantClear(result);
  return DISP_E_EXCEPTION;
}

HRESULT ApplicationObject::Dispatch(const MemberRow& row, bool write, const DISPPARAMS& parameters, VARIANT* result,
                                    UINT* argumentError) {
  const std::vector<Parameter> written{{row.type, {}}};
  const std::span<const Parameter> declared = write ? std::span<const Parameter>(written) : row.parameters;
  const UINT count = parameters.cArgs;
  const UINT named = parameters.cNamedArgs;
  if (count > declared.size() || named > count) return DISP_E_BADPARAMCOUNT;

  // Positional arguments come last in the array, in reverse order; named ones give their position.
  std::vector<VARIANT*> given(declared.size(), nullptr);
  for (UINT i = named; i < count; ++i) given[count - 1 - i] = &parameters.rgvarg[i];
  for (UINT i = 0; i < named; ++i) {
    const DISPID position = parameters.rgdispidNamedArgs[i];
    if (write && position == DISPID_PROPERTYPUT) {
      given[0] = &parameters.rgvarg[i];
      continue;
    }
    if (position < 0 || static_cast<size_t>(position) >= declared.size()) return DISP_E_PARAMNOTFOUND;
    given[position] = &parameters.rgvarg[i];
  }

  std::vector<com::Variant> arguments;
  const int required = write ? 1 : row.RequiredCount();
  for (size_t i = 0; i < declared.size(); ++i) {
    if (!given[i] || IsLeftOutVariant(*given[i])) {
      // A Variant that must be given may still be given as left out: the member decides what that means.
      const bool passedOn = given[i] && declared[i].type == ValueType::Variant;
      if (static_cast<int>(i) < required && !passedOn) return DISP_E_PARAMNOTFOUND;
      arguments.push_back(LeftOut());
      continue;
    }
    auto converted = ConvertArgument(declared[i].type, given[i]);
    if (!converted) {
      if (argumentError) *argumentError = count - 1 - static_cast<UINT>(i);
      return DISP_E_TYPEMISMATCH;
    }
    arguments.push_back(std::move(*converted));
  }

  Call call(*this, row, std::move(arguments), write ? nullptr : result);
  const MemberBinding* binding = FindBinding(row.member);
  MemberHandler handler = binding ? (write ? binding->write : binding->read) : nullptr;
  if (!handler && write && binding) handler = [](Call& readOnly) { readOnly.Raise(AutomationError::ReadOnlyProperty); };
  (handler ? handler : NotAvailable)(call);
  return S_OK;
}

void ApplicationObject::RaiseError(int number) {
  // The engine's instance tells the engine, which keeps the error of the script; nothing is recorded here.
  if (engineInstance_ && engine_ && engine_->raiseError) return engine_->raiseError(static_cast<std::int16_t>(number));
  if (exceptionPending_) return;
  const ErrorDescription description = DescribeError(number);
  SysFreeString(exception_.bstrSource);
  SysFreeString(exception_.bstrDescription);
  SysFreeString(exception_.bstrHelpFile);
  exception_ = {};
  exception_.wCode = static_cast<WORD>(number);
  exception_.bstrSource = com::MakeBstr(LoadLangString(IDS_PROGRAM_NAME)).Release();
  exception_.bstrDescription = com::MakeBstr(LimitedDescription(description.text)).Release();
  exception_.bstrHelpFile = com::MakeBstr(GetHelpFilePath(HelpFile::Automation)).Release();
  exception_.dwHelpContext = description.helpContext;
  exceptionPending_ = true;
}

ApplicationObject* OutsideApplication() { return outsideApplication; }

HRESULT CreateOutsideApplication() {
  if (outsideApplication) return S_OK;
  outsideApplication = new (std::nothrow) ApplicationObject(false);
  return outsideApplication ? S_OK : E_OUTOFMEMORY;
}

void ReleaseOutsideApplication() {
  ApplicationObject* object = outsideApplication;
  if (!object) return;
  // Held while the clients' stubs let go, which may take the count to zero; the last Release then frees it.
  object->AddRef();
  CoDisconnectObject(object, 0);
  object->Release();
  outsideApplication = nullptr;
}

IDispatch* EngineApplication(const EngineContext* context) {
  if (!engineApplication) engineApplication = new (std::nothrow) ApplicationObject(true, context);
  return engineApplication;
}

ApplicationObject* MadeEngineApplication() { return engineApplication; }

void FreeEngineApplication() {
  ApplicationObject* object = std::exchange(engineApplication, nullptr);
  if (!object) return;
  object->typeInfo_.Reset();
  delete object;
}

void BindMembers(std::span<const MemberBinding> rows) {
  for (const MemberBinding& binding : rows) bindings[static_cast<size_t>(binding.member)] = binding;
}

const MemberBinding* FindBinding(Member member) {
  const MemberBinding& binding = bindings[static_cast<size_t>(member)];
  return binding.read ? &binding : nullptr;
}

namespace {

// Whether a command that the user chose during a wait runs now, by its kind; true in `endsWait` for StopScript.
bool CommandRunsInWait(CommandId command, int mode, bool& endsWait) {
  const DuringScript rule = FindCommandDescriptor(command).traits.duringScript;
  bool runs = rule == DuringScript::Always || (rule == DuringScript::InWaits && mode != 0);
  const bool interruptible = !IsSettingOn(SettingId::DisableInterrupt);
  switch (command) {
    case CommandId::VtHoldScreenClear:
    case CommandId::VtHoldScreenSet:
    case CommandId::VtHoldScreen:
      runs = runs && interruptible;
      break;
    case CommandId::ExitAtOnce:
    case CommandId::ExitConfirmed:
    case CommandId::FileExit:
      runs = runs && RequestDisconnect(false);
      break;
    case CommandId::ConnectionConnect:
      runs = std::exchange(App().documentConnectDeferred, false) && runs && App().mode.Has(AppMode::Embedded);
      break;
    case CommandId::StopScript:
      endsWait = runs = runs && interruptible;
      break;
    default:
      break;
  }
  return runs;
}

// What the user typed or chose during a wait waits as the pending key. A command runs now when its kind may run
// during scripts, a typed key when the wait lets keys through; otherwise the terminal beeps. An exit runs only once
// the connection has ended without asking, and a connect only when the document server left it while the session is
// embedded in a container. True when it was StopScript, which ends the wait.
bool RunDeferredCommand(int mode) {
  std::optional<Keystroke>& pending = PendingKey();
  if (!pending) return false;
  const Keystroke key = *std::exchange(pending, std::nullopt);
  bool endsWait = false;
  const bool runs = key.IsCommand() ? CommandRunsInWait(key.command, mode, endsWait) : mode != 0;
  if (runs)
    ExecuteKeystroke(key);
  else
    Shell().TerminalBeep();
  return endsWait;
}

}  // namespace

bool PollDuringWait(ApplicationObject& object, int mode) {
  if (object.ShouldStop()) return false;
  // Commands of the kind that may run during waits run while the caller lets them.
  const base::ScopedValue waiting(Availability().waiting, mode != 0);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    if (object.ShouldStop() || App().closePending) return false;
    Shell().IdlePoll(IdleMode::Message);
    if (RunDeferredCommand(mode)) return false;
  }
  Shell().IdlePoll(IdleMode::Block);
  return !object.ShouldStop() && !App().closePending;
}

}  // namespace terminal::automation
