#include "hostsession/shell/ole/ole_state.h"

#include <new>

#include "base/com/variant.h"
#include "base/text.h"
#include "base/win/module.h"
#include "base/win/unicode.h"
#include "hostsession/shell/ole/class_factory.h"
#include "hostsession/shell/ole/message_filter.h"

namespace hostsession::ole {
namespace {

using shell::CoreError;
using shell::Setting;

// The core's text for a session name that cannot be read.
constexpr int kNamesGroup = 17;
constexpr int kUnnamedSession = 38;
constexpr size_t kNameSize = 260;

}  // namespace

OleState::OleState(shell::Core& core, Identity identity) : core_(core), identity_(identity) {}

OleState::~OleState() { Stop(); }

void OleState::ReportError(CoreError error) { core_.ShowError(identity_.mainWindow, static_cast<int>(error)); }

bool OleState::Start(bool automation) {
  automation_ = automation;
  const HRESULT started = OleInitialize(nullptr);
  if (started != S_OK && started != S_FALSE) {
    ReportError(started == OLE_E_WRONGCOMPOBJ ? CoreError::WrongComponentObject
                : started == E_OUTOFMEMORY    ? CoreError::OutOfMemory
                                              : CoreError::OleStart);
    return false;
  }
  oleInitialised_ = true;
  auto filter = com::Make<ShellMessageFilter>(core_);
  if (SUCCEEDED(CoRegisterMessageFilter(filter.Get(), nullptr))) filter_ = filter;

  document_ = CreateDocumentObject(automation);
  if (!document_) return false;
  // The session keeps its own document alive unless clients made it.
  document_->AddRef();
  if (!automation_) {
    CoLockObjectExternal(document_->Dispatch(), TRUE, FALSE);
    locked_ = true;
  }
  if (FAILED(CoGetMalloc(1, allocator_.Put()))) return false;

  for (const Slot slot : {kNameSlotA, kFileSlot, kLetterSlot}) {
    core_.WatchSetting(kSlotSetting[slot], &OleState::OnNameSettingChanged, this);
  }
  core_.WatchSetting(static_cast<int>(Setting::WindowVisible), &OleState::OnVisibleChanged, this);
  watching_ = true;

  const std::string module = win::ModulePath(nullptr);
  core_.SetString(static_cast<int>(Setting::ModuleFileName), module.c_str());
  core_.SetString(static_cast<int>(Setting::ModuleFolder), core_.DirectoryPart(module).c_str());
  return true;
}

// The type information of the session's dual interface, from the registered type library or, for a program that
// was never registered, from the one that it carries, which it registers then.
com::Ptr<ITypeInfo> OleState::SessionTypeInfo() {
  com::Ptr<ITypeLib> library;
  // No set-up program registers the library, so a first start registers the one that the program carries.
  HRESULT loaded = LoadRegTypeLib(automation::kTypeLibraryId, automation::kTypeLibraryMajor,
                                  automation::kTypeLibraryMinor, automation::kTypeLibraryLocale, library.Put());
  if (FAILED(loaded)) {
    const std::wstring path = win::ToWide(win::ModulePath(nullptr));
    loaded = LoadTypeLibEx(path.c_str(), REGKIND_REGISTER, library.Put());
  }
  if (FAILED(loaded)) {
    ReportError(CoreError::TypeLibrary);
    return {};
  }
  com::Ptr<ITypeInfo> info;
  if (FAILED(library->GetTypeInfoOfGuid(automation::kSessionInterfaceId, info.Put()))) {
    ReportError(CoreError::TypeInformation);
    return {};
  }
  return info;
}

SessionDocument* OleState::CreateDocumentObject(bool) {
  const com::Ptr<ITypeInfo> info = SessionTypeInfo();
  if (!info) return nullptr;
  auto* document = new SessionDocument(core_, {identity_.instance, identity_.mainWindow, false}, engine_, this);
  if (!document->SetTypeInfo(info.Get())) {
    ReportError(CoreError::TypeInformation);
    delete document;
    return nullptr;
  }
  return document;
}

bool OleState::RegisterServer() {
  if (registered_) return true;
  if (!document_) return false;
  if (automation_) {
    // Made without throwing, so that a lack of memory is reported as such.
    auto factory = com::Ptr<ShellClassFactory>::Adopt(new (std::nothrow) ShellClassFactory(*this));
    const HRESULT made = factory ? CoRegisterClassObject(kSessionClassId, factory->Unknown(), CLSCTX_LOCAL_SERVER,
                                                         REGCLS_SINGLEUSE, &classCookie_)
                                 : E_OUTOFMEMORY;
    if (FAILED(made)) {
      ReportError(made == E_OUTOFMEMORY ? CoreError::OutOfMemory : CoreError::ClassObject);
      classCookie_ = 0;
      return false;
    }
  }
  RegisterActiveObject(document_->Dispatch(), kSessionClassId, ACTIVEOBJECT_WEAK, &activeCookie_);
  RegisterName(kWindowSlot, WindowName());
  for (const Slot slot : {kNameSlotA, kFileSlot, kLetterSlot}) RegisterName(slot, SettingName(slot));
  registered_ = true;
  return true;
}

std::string OleState::WindowName() const {
  return base::Format("%s%d", kWindowNamePrefix, static_cast<int>(reinterpret_cast<INT_PTR>(identity_.mainWindow)));
}

void OleState::RegisterName(Slot slot, const std::string& name) {
  if (name.empty() || !document_) return;
  const com::Bstr text = com::MakeBstr(name);
  com::Ptr<IMoniker> moniker;
  if (FAILED(CreateFileMoniker(text, moniker.Put()))) return;
  com::Ptr<IRunningObjectTable> table;
  if (FAILED(GetRunningObjectTable(0, table.Put()))) return;
  DWORD cookie = 0;
  if (SUCCEEDED(table->Register(0, document_->Dispatch(), moniker.Get(), &cookie))) names_[slot] = cookie;
}

void OleState::RevokeSlot(Slot slot) {
  if (!names_[slot]) return;
  com::Ptr<IRunningObjectTable> table;
  if (SUCCEEDED(GetRunningObjectTable(0, table.Put()))) table->Revoke(names_[slot]);
  names_[slot] = 0;
}

std::string OleState::SettingName(Slot slot) {
  if (slot == kLetterSlot) {
    char letter[2] = {};
    if (!core_.GetString(kSlotSetting[slot], letter)) return {};
    return std::string{kLetterNamePrefix} + letter;
  }
  char name[kNameSize] = {};
  if (core_.GetString(kSlotSetting[slot], name)) return name;
  return core_.CoreString(kNamesGroup, kUnnamedSession);
}

void OleState::RenameSlot(Slot slot) {
  RevokeSlot(slot);
  RegisterName(slot, SettingName(slot));
}

void OleState::OnNameSettingChanged(void* context, int setting, int) {
  auto* state = static_cast<OleState*>(context);
  if (!state->registered_) return;
  for (const Slot slot : {kNameSlotA, kFileSlot, kLetterSlot}) {
    if (kSlotSetting[slot] == setting) state->RenameSlot(slot);
  }
}

void OleState::OnVisibleChanged(void* context, int, int value) {
  static_cast<OleState*>(context)->SetDocumentLock(value);
}

void OleState::SetDocumentLock(int value) {
  if (!document_ || !automation_) return;
  if (value == 1 && !locked_) {
    CoLockObjectExternal(document_->Dispatch(), TRUE, FALSE);
    locked_ = true;
  } else if (value != 1 && locked_) {
    locked_ = false;
    CoLockObjectExternal(document_->Dispatch(), FALSE, TRUE);
  }
}

void OleState::RevokeRegistrations() {
  if (!registered_) return;
  if (classCookie_) CoRevokeClassObject(std::exchange(classCookie_, 0));
  if (activeCookie_) RevokeActiveObject(std::exchange(activeCookie_, 0), nullptr);
  for (int slot = 0; slot < kSlots; ++slot) RevokeSlot(Slot(slot));
  registered_ = false;
}

IDispatch* OleState::GetInternalDocument(shell::BasicEngine* engine) {
  engine_ = engine;
  if (document_) document_->SetBasicEngine(engine);
  if (!internal_) {
    const com::Ptr<ITypeInfo> info = SessionTypeInfo();
    if (!info) return nullptr;
    internal_ = new SessionDocument(core_, {identity_.instance, identity_.mainWindow, true}, engine, nullptr);
    internal_->AddRef();
    internal_->SetTypeInfo(info.Get());
  }
  return internal_->Dispatch();
}

bool OleState::CanCloseDocument() { return !document_ || document_->EndDocumentMode(); }

void OleState::NotifyDocument(LPARAM value) {
  if (document_) document_->ForwardBrowserQuit(reinterpret_cast<HWND>(value));
}

void OleState::ForgetDocument(SessionDocument* document) {
  if (document_ == document) document_ = nullptr;
}

void OleState::Stop() {
  if (watching_) {
    for (const Slot slot : {kNameSlotA, kFileSlot, kLetterSlot}) {
      core_.UnwatchSetting(kSlotSetting[slot], &OleState::OnNameSettingChanged, this);
    }
    core_.UnwatchSetting(static_cast<int>(Setting::WindowVisible), &OleState::OnVisibleChanged, this);
    watching_ = false;
  }
  RevokeRegistrations();
  if (SessionDocument* document = std::exchange(document_, nullptr)) {
    if (std::exchange(locked_, false)) CoLockObjectExternal(document->Dispatch(), FALSE, TRUE);
    CoDisconnectObject(document->Dispatch(), 0);
    document->Release();
  }
  if (SessionDocument* internal = std::exchange(internal_, nullptr)) internal->Release();
  allocator_.Reset();
  if (filter_) {
    CoRegisterMessageFilter(nullptr, nullptr);
    filter_.Reset();
  }
  if (std::exchange(oleInitialised_, false)) OleUninitialize();
}

}  // namespace hostsession::ole
