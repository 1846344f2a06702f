/*
 * Starts the terminal as an OLE server and takes it down again, with the cookies and pointers of
 * both kept in one OleState. OleStartup checks the OLE version, installs the message filter, sees
 * to the registry and makes the outside object, then offers it through the class object, the
 * active object table and the running object table. OleShutdown withdraws those offers before it
 * lets go of the objects. The document object is made on the first request for one of its
 * interfaces, through the functions that SetDocumentFactory stored, so that call has to come
 * first.
 */
#include "terminal/automation/object/ole_startup.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/com/object.h"
#include "base/com/registration.h"
#include "base/path.h"
#include "base/text.h"
#include "base/win/module.h"
#include "base/win/unicode.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/registration_table.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/usek6x/product_registry.h"
#include "terminal/resources/automation_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"

namespace terminal::automation {
namespace {

// The major number has to match exactly while the minor one is a lower bound: 23.640 passes,
// 23.638 and 24.0 do not.
constexpr DWORD kOleMajorVersion = 23;
constexpr DWORD kOleLeastMinorVersion = 639;
constexpr size_t kProductNameLength = 300;
constexpr IID kShowFirstInterface = {0xBDA86CA0, 0x8649, 0x11CF, {0x9F, 0xA7, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};
// LoadRegisteredTypeLib also spells these numbers out in a registry key, so both places change
// together: 2.0 is the version key, and 1033 is 409 in hexadecimal, the locale key.
constexpr WORD kTypeLibMajor = 2;
constexpr WORD kTypeLibMinor = 0;
constexpr LCID kTypeLibLocale = 1033;

// The messages of the start are shown before the program has a window to own them.
void ShowStartMessage(UINT textId, const usek::Inserts& inserts = {}) {
  usek::MessageBoxById(nullptr, kError, IDS_PROGRAM_NAME, textId, inserts);
}

// A cookie of 0 means that nothing is registered, which lets the revoking functions run at any
// time and more than once.
struct OleState {
  bool startedForAutomation = false;
  DWORD classObjectCookie = 0;
  DWORD activeObjectCookie = 0;
  DWORD rotCookie = 0;
  com::Ptr<IMessageFilter> messageFilter;
  bool filterRegistered = false;
  com::Ptr<IMalloc> taskAllocator;
  bool oleStarted = false;  // the program's apartment has OLE started
  DocumentFactory createDocument;
  com::Ptr<IUnknown> document;  // the inner unknown of the document object
  // Document objects that the program has let go of while a container may still hold their interfaces, which count
  // on the application object: they last as long as it does.
  std::vector<com::Ptr<IUnknown>> formerDocuments;
};

OleState& Ole() {
  static OleState state;
  return state;
}

// Keeps calls coming in while the program waits for one that it made, and ends that call when a wait is to stop.
class WaitingFilter : public com::Object<IMessageFilter> {
 public:
  STDMETHODIMP_(DWORD) HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override {
    return SERVERCALL_ISHANDLED;
  }
  // -1 gives up on a rejected call at once, so the caller sees the failure and nothing is retried.
  STDMETHODIMP_(DWORD) RetryRejectedCall(HTASK, DWORD, DWORD) override { return static_cast<DWORD>(-1); }
  // A wait of either instance that is to stop ends the call.
  STDMETHODIMP_(DWORD) MessagePending(HTASK, DWORD, DWORD) override {
    for (ApplicationObject* object : {OutsideApplication(), MadeEngineApplication()}) {
      if (object && !PollDuringWait(*object, 0)) return PENDINGMSG_CANCELCALL;
    }
    return PENDINGMSG_WAITDEFPROCESS;
  }
};

// Every client shares the one outside object.
class ApplicationFactory : public com::Object<IClassFactory> {
 public:
  STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Nothing is made here: the client gets an interface of the object that OleStartup created, or
    // E_UNEXPECTED when there is none.
    ApplicationObject* object = OutsideApplication();
    return object ? object->QueryInterface(iid, out) : E_UNEXPECTED;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// Builds the values in the order of the placeholders !1 to !9. The templates address them by
// position, so a value moved here would land in the wrong registry entries.
std::optional<std::array<std::string, 9>> RegistrationValues() {
  const std::string program = win::ModulePath();
  const auto separator = program.find_last_of('\\');
  const auto cut = separator != std::string::npos ? separator : program.find_last_of(':');
  const std::string folder = separator != std::string::npos ? program.substr(0, separator)
                             : cut != std::string::npos     ? program.substr(0, cut + 1)
                                                            : std::string{};
  const std::string file = cut != std::string::npos ? program.substr(cut + 1) : program;
  std::string help = LocateProductDir(ProductFolder::Help);
  if (help.empty()) help = folder;
  std::string suffix = LoadLangString(IDS_AUTOMATION_COMMAND_SUFFIX);
  const std::string product = LoadLangString(IDS_AUTOMATION_PRODUCT_NAME);
  // Without its texts the registration would be written with empty values.
  if (suffix.empty() || product.empty()) return std::nullopt;
  // The command-line templates put their own text before the suffix, one of them with its own %s,
  // so a leading one is cut: " %s /N" becomes " /N". The test for empty texts comes before this,
  // so " %s" alone passes and leaves an empty suffix.
  if (suffix.starts_with(" %s")) suffix.erase(0, 3);
  std::array<char, MAX_PATH> shortFolder{};
  if (!GetShortPathNameA(folder.c_str(), shortFolder.data(), shortFolder.size())) return std::nullopt;
  return std::array<std::string, 9>{com::GuidText(kApplicationClass),
                                    com::GuidText(kTypeLibrary),
                                    com::GuidText(kApplicationInterface),
                                    folder,
                                    file,
                                    help,
                                    product.substr(0, kProductNameLength),
                                    suffix,
                                    shortFolder.data()};
}

win::RegistryKey OpenForReading(RegistrationGroup group, const std::string& key) {
  if (group == RegistrationGroup::Product) return usek::OpenProductKey(usek::RegistryScope::User, key);
  return win::RegistryKey::Open(HKEY_CLASSES_ROOT, key);
}

win::RegistryKey OpenForWriting(RegistrationGroup group, const std::string& key) {
  if (group == RegistrationGroup::Product) return usek::CreateProductKey(key);
  return com::CreateClassesKey(key);
}

// One missing or different entry is enough for false, and EnsureOleRegistration then writes all
// groups again. An entry that is not compared only has to exist, so a path to another copy of the
// program passes.
bool CheckRegistration(std::span<const std::string> values) {
  for (const RegistrationEntry& entry : RegistrationEntries()) {
    if (!entry.checked) continue;
    const auto key = ExpandRegistrationTemplate(entry.key, values);
    const auto name = ExpandRegistrationTemplate(entry.valueName, values);
    const auto expected = ExpandRegistrationTemplate(entry.value, values);
    if (!key || !name || !expected) return false;
    const auto stored = OpenForReading(entry.group, *key).ReadText(*name);
    if (!stored || (entry.compared && !base::EqualsIgnoringCase(*stored, *expected))) return false;
  }
  return true;
}

// Writes the entries of the wanted groups in table order, whether or not the start checks them. It
// stops at the first failure, and what was written until then stays in the registry.
bool WriteRegistration(std::span<const std::string> values, std::initializer_list<RegistrationGroup> groups) {
  for (const RegistrationEntry& entry : RegistrationEntries()) {
    if (std::ranges::find(groups, entry.group) == groups.end()) continue;
    const auto key = ExpandRegistrationTemplate(entry.key, values);
    const auto name = ExpandRegistrationTemplate(entry.valueName, values);
    const auto value = ExpandRegistrationTemplate(entry.value, values);
    if (!key || !name || !value) return false;
    const win::RegistryKey opened = OpenForWriting(entry.group, *key);
    if (!opened || !opened.WriteText(*name, *value)) return false;
  }
  return true;
}

// A program that the user started registers no class object; clients find it through the active
// object table instead.
bool RegisterAutomationClass(bool asServer) {
  OleState& ole = Ole();
  if (asServer) {
    auto* made = new (std::nothrow) ApplicationFactory;
    if (!made) {
      usek::ShowOutOfMemory(nullptr);
      return false;
    }
    const auto factory = com::Ptr<ApplicationFactory>::Adopt(made);
    // With REGCLS_SINGLEUSE the class is withdrawn from view once a client has connected, which is
    // why RenewAutomationClass exists. COM keeps its own reference to the factory, so the local
    // pointer may go at the end of the block.
    const HRESULT registered = CoRegisterClassObject(kApplicationClass, factory->Unknown(), CLSCTX_LOCAL_SERVER,
                                                     REGCLS_SINGLEUSE, &ole.classObjectCookie);
    if (registered == E_OUTOFMEMORY) {
      usek::ShowOutOfMemory(nullptr);
      return false;
    }
    if (FAILED(registered)) {
      ShowStartMessage(IDS_AUTOMATION_OLE_FAILED);
      return false;
    }
  }
  // A weak entry does not keep the object alive, so it has to be revoked before the object goes.
  RegisterActiveObject(OutsideApplication(), kApplicationClass, ACTIVEOBJECT_WEAK, &ole.activeObjectCookie);
  return true;
}

void RevokeAutomationClass() {
  OleState& ole = Ole();
  if (ole.activeObjectCookie) RevokeActiveObject(std::exchange(ole.activeObjectCookie, 0), nullptr);
  if (ole.classObjectCookie) CoRevokeClassObject(std::exchange(ole.classObjectCookie, 0));
}

}  // namespace

bool EnsureOleRegistration(bool force) {
  const auto values = RegistrationValues();
  if (!values) return false;
  if (!force && CheckRegistration(*values)) return true;
  // The Product entries come first, and the other groups are not written at all when that fails.
  return WriteRegistration(*values, {RegistrationGroup::Product}) &&
         WriteRegistration(*values, {RegistrationGroup::Classes, RegistrationGroup::Types});
}

bool OleStartup(bool startedForAutomation) {
  const DWORD version = OleBuildVersion();
  if (HIWORD(version) != kOleMajorVersion || LOWORD(version) < kOleLeastMinorVersion) {
    ShowStartMessage(IDS_AUTOMATION_OLE_TOO_OLD);
    return false;
  }
  OleState& ole = Ole();
  ole.oleStarted = true;
  ole.messageFilter = com::Make<WaitingFilter>();
  ole.filterRegistered = SUCCEEDED(CoRegisterMessageFilter(ole.messageFilter.Get(), nullptr));
  if (!ole.filterRegistered) ole.messageFilter.Reset();

  // A failed registration is reported but does not end the start: the object can still be offered
  // while the program runs.
  if (!EnsureOleRegistration(false))
    usek::MessageBoxById(MainWindow(), {usek::Icon::None}, IDS_PROGRAM_NAME, IDS_AUTOMATION_REGISTRATION_FAILED);
  if (FAILED(CreateOutsideApplication())) return false;
  // Set before the lock and the registrations, because OleShutdown reads it to tell whether there
  // is a lock to undo, also when the next step fails.
  ole.startedForAutomation = startedForAutomation;
  // A program that the user started stays while clients come and go.
  if (!startedForAutomation) CoLockObjectExternal(OutsideApplication(), TRUE, FALSE);
  if (!RegisterAutomationClass(startedForAutomation) || FAILED(CoGetMalloc(MEMCTX_TASK, ole.taskAllocator.Put()))) {
    OleShutdown();
    return false;
  }
  RegisterInRot();
  return true;
}

void OleShutdown() {
  OleState& ole = Ole();
  ApplicationObject* object = OutsideApplication();
  // Undoes the lock that is still held: the one from OleStartup in a program that the user
  // started, or the one from LockForVisibility while the window of a client's program shows.
  if (object && (!ole.startedForAutomation || (MainWindow() && IsWindowVisible(MainWindow()))))
    CoLockObjectExternal(object, FALSE, TRUE);
  RevokeFromRot();
  RevokeAutomationClass();
  ole.document.Reset();
  ole.formerDocuments.clear();
  ReleaseOutsideApplication();
  FreeEngineApplication();
  ole.taskAllocator.Reset();
  if (ole.filterRegistered) CoRegisterMessageFilter(nullptr, nullptr);
  ole.filterRegistered = false;
  ole.messageFilter.Reset();
  ole.oleStarted = false;
}

void ReportOleInitializeFailure(HRESULT result) {
  if (result == OLE_E_WRONGCOMPOBJ) return ShowStartMessage(IDS_AUTOMATION_OLE_MISMATCH);
  if (result == E_OUTOFMEMORY) return ShowStartMessage(IDS_YCL_NO_ROOM, {"OLE"});
  ShowStartMessage(IDS_AUTOMATION_OLE_FAILED);
}

std::optional<RegisteredTypeLib> LoadRegisteredTypeLib() {
  if (!Ole().oleStarted) return std::nullopt;
  RegisteredTypeLib found;
  const std::string key = "TypeLib\\" + com::GuidText(kTypeLibrary) + "\\2.0\\409\\win32";
  found.path = win::RegistryKey::Open(HKEY_CLASSES_ROOT, key).ReadText("").value_or("");
  com::Ptr<ITypeLib> library;
  if (FAILED(LoadRegTypeLib(kTypeLibrary, kTypeLibMajor, kTypeLibMinor, kTypeLibLocale, library.Put())))
    return std::nullopt;
  TLIBATTR* attributes = nullptr;
  if (FAILED(library->GetLibAttr(&attributes)) || !attributes) return std::nullopt;
  found.version = (unsigned{attributes->wMajorVerNum} << 16) | attributes->wMinorVerNum;
  // The attribute block belongs to the library and has to go back to it, so the version is taken
  // out first: 2.0 becomes 131072.
  library->ReleaseTLibAttr(attributes);
  const ApplicationObject* object = OutsideApplication();
  found.inUse = object && object->HoldsTypeInformation();
  return found;
}

void RenewAutomationClass() {
  RevokeAutomationClass();
  RegisterAutomationClass(true);
}

bool RegisterInRot() {
  ApplicationObject* object = OutsideApplication();
  if (!object) return false;
  // The earlier entry goes before the name is looked at, so a changed setting does not leave the
  // old name in the table. With an empty name the call thus removes the entry and returns false.
  RevokeFromRot();
  const std::string name = GetSettingString(SettingId::OleServerName);
  if (name.empty()) return false;
  com::Ptr<IMoniker> moniker;
  com::Ptr<IRunningObjectTable> table;
  if (FAILED(CreateFileMoniker(win::ToWide(name).c_str(), moniker.Put())) ||
      FAILED(GetRunningObjectTable(0, table.Put())))
    return false;
  return SUCCEEDED(table->Register(0, object, moniker.Get(), &Ole().rotCookie));
}

bool RevokeFromRot() {
  OleState& ole = Ole();
  if (!ole.rotCookie) return true;
  com::Ptr<IRunningObjectTable> table;
  // The cookie is kept when the table cannot be reached, so that a later call can try again.
  if (FAILED(GetRunningObjectTable(0, table.Put()))) return false;
  table->Revoke(std::exchange(ole.rotCookie, 0));
  return true;
}

HRESULT QueryDocumentInterface(REFIID iid, void** out) {
  *out = nullptr;
  OleState& ole = Ole();
  // A container that asks for this before it shows the document gets to see it in place first.
  if (iid == kShowFirstInterface && App().mode.Has(AppMode::Embedded) && !App().mode.Has(AppMode::ShownInPlace) &&
      ole.createDocument.ShowInPlace)
    ole.createDocument.ShowInPlace();
  if (!ole.createDocument || !ole.createDocument.IsDocumentInterface(iid)) return E_NOINTERFACE;
  if (!ole.document) {
    ApplicationObject* outer = OutsideApplication();
    // The outside object becomes the controlling unknown of the document, so that both answer as
    // one COM object. COM requires IID_IUnknown as the interface asked for when an object is made
    // this way.
    if (!outer || FAILED(ole.createDocument.Create(static_cast<IDispatch*>(outer), IID_IUnknown, ole.document.Put())))
      return E_FAIL;
  }
  return ole.document->QueryInterface(iid, out);
}

void SetDocumentFactory(DocumentFactory factory) { Ole().createDocument = factory; }

void ReleaseDocumentObject() {
  OleState& ole = Ole();
  if (ole.document) ole.formerDocuments.push_back(std::move(ole.document));
}

bool WasStartedForAutomation() { return Ole().startedForAutomation; }

// Does nothing in a program that the user started, which holds its own lock from start to
// shutdown. Hiding undoes the lock, and the last argument then lets the object go if no other lock
// holds it.
void LockForVisibility(bool visible) {
  if (ApplicationObject* object = OutsideApplication(); object && Ole().startedForAutomation)
    CoLockObjectExternal(object, visible, !visible);
}

}  // namespace terminal::automation
