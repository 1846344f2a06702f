#include "terminal/automation/docobj/document_object.h"

#include <commctrl.h>
#include <docobj.h>
#include <exdisp.h>
#include <olectl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/com/ptr.h"
#include "base/text.h"
#include "base/win/handles.h"
#include "base/win/unicode.h"
#include "base/win/window.h"
#include "terminal/automation/docobj/web_security.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/ole_startup.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/companions/usek6x/message_box.h"
#include "terminal/companions/usek6x/placement.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/input/executor.h"
#include "terminal/input/keymap/keyboard_window.h"
#include "terminal/input/model/command_table.h"
#include "terminal/input/printing/print_dialogs.h"
#include "terminal/resources/automation_ids.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/resources/menus_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/settings/documents/document_commands.h"
#include "terminal/settings/documents/documents.h"
#include "terminal/settings/documents/summary_dialog.h"
#include "terminal/shell/frame/layout.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal::automation {
namespace {

// {516A895F-01D3-11D1-A7D6-00A0C9200E61}: the interface by which a host of the suite's own announces itself.
// The help topic of the question whether a closed document keeps its session.
constexpr DWORD kKeepSessionHelp = 411;
constexpr IID kPrivateHost = {0x516A895F, 0x01D3, 0x11D1, {0xA7, 0xD6, 0x00, 0xA0, 0xC9, 0x20, 0x0E, 0x61}};
constexpr char kHiddenClass[] = "VantorelHiddenWindow";
constexpr DWORD kChildStyleRemoved =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

enum class HostKind { Unknown = 0, OldBrowser = 1, Private = 2, Browser471 = 3, Browser = 4 };

// The browser's events that the document listens to.
enum BrowserEvent : DISPID { kBeforeNavigate = 100, kFrameBeforeNavigate = 200, kQuit = 103 };
constexpr WORD kBrowserTypesMajor = 1;
constexpr WORD kBrowserTypesMinor = 0;
constexpr LCID kBrowserTypesLocale = 1033;
constexpr size_t kLongestBrowserName = 520;
constexpr size_t kLongestUrl = 261;
// The browser's version of the major number 4 tells which of its releases it is.
constexpr WORD kBrowserMajorVersion = 4;
constexpr WORD kLastOldBrowserMinor = 70;
constexpr WORD kBrowser471Minor = 71;
// A top-level window that reports this position for both coordinates is out of sight, not moved.
constexpr LONG kUnplacedPosition = 10000;

// The persistence states of a storage.
enum class StorageState { Uninitialised, Normal, NoScribble, HandsOff };

// The commands of the container that map onto commands of the program.
struct ContainerCommand {
  OLECMDID id;
  CommandId command;
};
constexpr ContainerCommand kContainerCommands[] = {
    {OLECMDID_SAVE, CommandId::FileProperties},       {OLECMDID_SAVEAS, CommandId::FileSaveAs},
    {OLECMDID_PRINT, CommandId::FilePrint},           {OLECMDID_PAGESETUP, CommandId::FilePrintSetup},
    {OLECMDID_PROPERTIES, CommandId::FilePrintSetup},
};

// The program's menu texts without their ampersands; a doubled one stands for itself.
std::string PlainMenuText(std::string_view text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
      plain += "&&";
      ++i;
    } else if (text[i] != '&') {
      plain += text[i];
    }
  }
  return plain;
}

std::string MenuItemText(HMENU menu, int position) {
  char text[256] = "";
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

class DocumentObject;
// The program's one document object, while it has one.
DocumentObject* current = nullptr;

// Hears the events of the browser that shows the document; only the start of a navigation and the browser's end
// matter. It holds no reference to its owner, which detaches it before it goes.
class BrowserEventSink final : public IDispatch {
 public:
  explicit BrowserEventSink(DocumentObject& owner) : owner_(&owner) {}
  BrowserEventSink(const BrowserEventSink&) = delete;
  BrowserEventSink& operator=(const BrowserEventSink&) = delete;

  bool HasTypeInfo() const { return static_cast<bool>(typeInfo_); }
  void KeepTypeInfo(com::Ptr<ITypeInfo> info) { typeInfo_ = std::move(info); }
  // The owner lets go of the sink, which may still be held by the browser for a while.
  void Forget() {
    owner_ = nullptr;
    typeInfo_.Reset();
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != DIID_DWebBrowserEvents) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return typeInfo_.CopyTo(info);
  }
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    if (!typeInfo_) return E_UNEXPECTED;
    return typeInfo_->GetIDsOfNames(names, count, ids);
  }
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*) override;

 private:
  ~BrowserEventSink() = default;

  DocumentObject* owner_;
  LONG references_ = 1;  // the owner's
  com::Ptr<ITypeInfo> typeInfo_;
};

// Asks the hidden window to hand the latest status text to the container.
constexpr UINT kSendStatusText = WM_APP + 1;

void SendPendingStatusText();

// The values of the program that outlive one document object.
struct DocumentGlobals {
  HWND hidden = nullptr;        // the session's window waits here while no container shows it
  bool palettesDirect = false;  // once palettes have been shown, their windows are hidden and shown as they stand
  bool closePosted = false;     // the browser's end has asked the main window to close
};

DocumentGlobals& Globals() {
  static DocumentGlobals globals;
  return globals;
}

// Paints nothing: the session's window waits here while no container shows it. It also carries out what may not be
// done while another program waits for this one.
LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSendStatusText) {
    SendPendingStatusText();
    return 0;
  }
  return message == WM_ERASEBKGND ? 1 : DefWindowProcA(window, message, wParam, lParam);
}

HWND HiddenWindow() {
  HWND& hidden = Globals().hidden;
  if (hidden && IsWindow(hidden)) return hidden;
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = HiddenWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kHiddenClass;
    return RegisterClassA(&windowClass) != 0;
  }();
  if (!registered) return nullptr;
  hidden =
      CreateWindowExA(0, kHiddenClass, "", WS_POPUP, GetSystemMetrics(SM_CXSCREEN) / 2,
                      GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  return hidden;
}

void DestroyHiddenWindow() {
  if (HWND hidden = std::exchange(Globals().hidden, nullptr)) DestroyWindow(hidden);
}

// The browser's program file and its version tell which browser it is.
HostKind BrowserKindOf(IWebBrowserApp& browser) {
  BSTR name = nullptr;
  if (FAILED(browser.get_FullName(&name)) || !name) return HostKind::Browser;
  std::wstring file(name, std::min<size_t>(SysStringLen(name), kLongestBrowserName));
  SysFreeString(name);
  DWORD unused = 0;
  std::vector<std::byte> version(GetFileVersionInfoSizeW(file.c_str(), &unused));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  if (version.empty() || !GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(version.size()), version.data()) ||
      !VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &size) || size < sizeof *fixed)
    return HostKind::Browser;
  if (HIWORD(fixed->dwFileVersionMS) != kBrowserMajorVersion) return HostKind::Browser;
  const WORD minor = LOWORD(fixed->dwFileVersionMS);
  return minor <= kLastOldBrowserMinor ? HostKind::OldBrowser
         : minor == kBrowser471Minor   ? HostKind::Browser471
                                       : HostKind::Browser;
}

com::Ptr<IWebBrowserApp> BrowserService(IUnknown* site) {
  com::Ptr<IWebBrowserApp> browser;
  if (const auto provider = com::Query<IServiceProvider>(site, IID_IServiceProvider))
    provider->QueryService(IID_IWebBrowserApp, IID_IWebBrowserApp, browser.PutVoid());
  return browser;
}

// A browser inside another one hands its events on; the outermost one is listened to.
com::Ptr<IWebBrowserApp> OutermostBrowser(IWebBrowserApp& browser) {
  com::Ptr<IDispatch> application;
  if (FAILED(browser.get_Application(application.Put())) || !application) return {};
  const auto object = com::Query<IOleObject>(application.Get(), IID_IOleObject);
  com::Ptr<IOleClientSite> site;
  if (!object || FAILED(object->GetClientSite(site.Put())) || !site) return {};
  return BrowserService(site.Get());
}

std::optional<std::wstring> TextOf(const VARIANT& value) {
  if (value.vt == VT_BSTR) return std::wstring(value.bstrVal ? value.bstrVal : L"");
  if (value.vt == (VT_BSTR | VT_BYREF) && value.pbstrVal) return std::wstring(*value.pbstrVal ? *value.pbstrVal : L"");
  if (value.vt == (VT_VARIANT | VT_BYREF) && value.pvarVal) return TextOf(*value.pvarVal);
  return std::nullopt;
}

// A packed position, x in the low and y in the high 16 bits, moved by the offset.
int MovedPosition(int packed, POINT by) {
  const auto value = static_cast<std::uint32_t>(packed);
  const int x = static_cast<std::int16_t>(value & 0xFFFF) + by.x;
  const int y = static_cast<std::int16_t>(value >> 16) + by.y;
  return static_cast<int>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF));
}

bool IsFloatingAndVisible(const ToolbarDescription& description) {
  return description.dock == DockSide::Floating && description.visible;
}

// Persistence in a storage, which the container may ask for; nothing is stored in it.
class StoragePart : public IPersistStorage {
 public:
  explicit StoragePart(DocumentObject& owner) : owner_(owner) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetClassID(CLSID* id) override {
    if (!id) return E_POINTER;
    *id = kApplicationClass;
    return S_OK;
  }
  STDMETHODIMP IsDirty() override { return state_ != StorageState::Uninitialised ? S_FALSE : E_UNEXPECTED; }
  STDMETHODIMP InitNew(IStorage* storage) override { return Keep(storage); }
  STDMETHODIMP Load(IStorage* storage) override { return Keep(storage); }
  STDMETHODIMP Save(IStorage* storage, BOOL sameAsLoad) override {
    state_ = StorageState::NoScribble;
    if (!sameAsLoad) storage_ = storage;
    return S_OK;
  }
  STDMETHODIMP SaveCompleted(IStorage* storage) override {
    if (state_ != StorageState::NoScribble && state_ != StorageState::HandsOff) return E_UNEXPECTED;
    if (!storage) {
      if (state_ == StorageState::HandsOff) return E_UNEXPECTED;
    } else {
      storage_ = storage;
    }
    state_ = StorageState::Normal;
    return S_OK;
  }
  STDMETHODIMP HandsOffStorage() override {
    if (state_ == StorageState::Uninitialised || state_ == StorageState::HandsOff) return E_UNEXPECTED;
    storage_.Reset();
    state_ = StorageState::HandsOff;
    return S_OK;
  }

 private:
  HRESULT Keep(IStorage* storage) {
    if (state_ != StorageState::Uninitialised) return E_UNEXPECTED;
    state_ = StorageState::Normal;
    storage_ = storage;
    return S_OK;
  }

  DocumentObject& owner_;
  StorageState state_ = StorageState::Uninitialised;
  com::Ptr<IStorage> storage_;
};

// The inner unknown, through which the outer object reaches the document's own interfaces.
class InnerUnknown : public IUnknown {
 public:
  explicit InnerUnknown(DocumentObject& owner) : owner_(owner) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override;

 private:
  DocumentObject& owner_;
  LONG references_ = 1;
};

class DocumentObject final : public IOleObject,
                             public IOleDocument,
                             public IOleDocumentView,
                             public IOleInPlaceObject,
                             public IOleInPlaceActiveObject,
                             public IOleCommandTarget,
                             public IPersistFile,
                             public IDataObject,
                             public IEnumFORMATETC {
 public:
  explicit DocumentObject(IUnknown* outer)
      : outer_(outer),
        inner_(*this),
        storage_(*this),
        savedStyle_(GetWindowLongA(MainWindow(), GWL_STYLE)),
        programMenu_(GetMenu(MainWindow())) {
    App().mode.Clear(AppMode::Embedded | AppMode::ShownInPlace);
  }
  DocumentObject(const DocumentObject&) = delete;
  DocumentObject& operator=(const DocumentObject&) = delete;

  IUnknown* Inner() { return &inner_; }

  // What the inner unknown answers.
  void* Find(REFIID iid) {
    if (iid == IID_IUnknown) return &inner_;
    if (iid == IID_IOleObject) return static_cast<IOleObject*>(this);
    if (iid == IID_IOleDocument) return static_cast<IOleDocument*>(this);
    if (iid == IID_IOleInPlaceObject) return static_cast<IOleInPlaceObject*>(this);
    if (iid == IID_IOleInPlaceActiveObject) return static_cast<IOleInPlaceActiveObject*>(this);
    if (iid == IID_IOleDocumentView) return static_cast<IOleDocumentView*>(this);
    if (iid == IID_IOleCommandTarget) return static_cast<IOleCommandTarget*>(this);
    if (iid == IID_IPersistFile) return static_cast<IPersistFile*>(this);
    if (iid == IID_IPersistStorage) return &storage_;
    if (iid == IID_IDataObject) return static_cast<IDataObject*>(this);
    if (iid == IID_IEnumFORMATETC) return static_cast<IEnumFORMATETC*>(this);
    if (iid == kPrivateHost) {
      App().mode.Set(AppMode::PrivateContainer);
      hostKind_ = HostKind::Private;
      return static_cast<IOleObject*>(this);
    }
    return nullptr;
  }

  void Destroy() {
    DetachBrowser();
    ReleaseContainer();
    closed_ = true;
    delete this;
  }

  // A menu hint comes in a message that the container's frame sends, and the frame cannot be called back before it
  // has been answered: then the text follows through the hidden window.
  HWND TopLevelContainer() const { return topLevelContainer_; }

  HRESULT SetContainerStatusText(const std::string& text) {
    if (!frame_) return E_FAIL;
    constexpr size_t kLongestStatusText = 256;
    statusText_ = win::ToWide(text);
    if (statusText_.size() > kLongestStatusText) statusText_.resize(kLongestStatusText);
    if (!InSendMessage()) return SendStatusText();
    PostMessageA(HiddenWindow(), kSendStatusText, 0, 0);
    return S_OK;
  }
  HRESULT SendStatusText() { return frame_ ? frame_->SetStatusText(statusText_.c_str()) : E_FAIL; }

  // On WM_CLOSE of the main window: whether the normal close goes on. While the container shows the session only the
  // container closes it; then the session either returns to a window of its own or ends.
  bool CloseEmbedded() {
    if (!App().mode.Has(AppMode::Embedded)) return true;
    if (!closed_) return false;
    const HWND container = containerWindow_ ? GetAncestor(containerWindow_, GA_ROOT) : nullptr;
    const HWND owner = IsWindow(container) && IsWindowVisible(container) ? container : nullptr;
    LeaveContainer();
    RestoreOwnFrame();
    if (!App().state.Has(AppState::Abandoning) && IsConnected() && IsSettingOn(SettingId::ConfirmExit) &&
        AskKeepSession(owner)) {
      const WindowPlace& loaded = EmbeddingFramePlace();
      ShowWindow(MainWindow(), ShowCommandOf(loaded.Known() ? loaded.state : SessionPlacement().main.state));
      PumpPendingMessages();
      // The palettes come back through the toolbars' own showing, where the session's window is now.
      Globals().palettesDirect = false;
      ShowPalettes();
      App().mode.Clear(AppMode::Embedded | AppMode::ShownInPlace | AppMode::PrivateContainer);
      // The close that the container's release asked for is not carried out.
      App().closeRequested = false;
      Globals().closePosted = false;
      // The session is the user's now: it stays while clients come and go, as one that the user started. The
      // container may still call the object, which leaves the session's window alone from now on.
      LockApplication();
      letGo_ = true;
      ReleaseContainer();
      current = nullptr;
      ReleaseDocumentObject();
      return false;
    }
    App().mode.Clear(AppMode::ShownInPlace);
    PumpPendingMessages();
    // A keyboard that went with the document is still the session's, should its settings be saved now.
    if (std::exchange(keyboardWasShown_, false))
      PutSettingValue(SettingId::ShowTerminalKeyboard, true, CurrentSettings(), StoreFlag::Internal);
    // The window is hidden, so the normal close would save nothing without asking; the question comes here.
    if (!App().state.Has(AppState::Abandoning) && AnySettingsModified() && IsCommandAvailable(CommandId::FileSave)) {
      const auto policy = GetSettingAs<SaveChanges>(SettingId::SaveChanges);
      if (policy == SaveChanges::Always) SaveDocument(DocumentKind::Session);
      // The close goes on whatever the answer: the question names the file and offers no cancel.
      if (policy == SaveChanges::Ask) {
        const std::string& file = App().settingsFile;
        const std::string name = file.empty() ? LoadLangString(IDS_UNTITLED) : file;
        if (ShowMessage(IDS_SAVE_FILE_CHANGES, Question(Buttons::YesNo), {name}) == Answer::Yes)
          SaveDocument(DocumentKind::Session);
      }
    }
    App().mode.Clear(AppMode::Embedded);
    UnlockApplication();
    return true;
  }

  // The browser's events.
  void BeforeNavigate(const std::wstring& url) {
    std::string address = win::ToAnsi(url);
    if (address.size() >= kLongestUrl) address.resize(kLongestUrl - 1);
    if ((hostKind_ == HostKind::OldBrowser && notYetActivated_) || navigationIgnored_ ||
        !App().mode.Has(AppMode::Embedded) || App().mode.Has(AppMode::ShownInPlace))
      return;
    if (!IsOwnDocument(address)) return;
    // The browser comes back to this document: the next request for the class reaches this session.
    RenewAutomationClass();
    navigationIgnored_ = true;
  }
  void BrowserQuits() {
    ForgetTopLevelContainer();
    if (!App().mode.Has(AppMode::Windows95)) CloseTerminalWindow();
  }
  // The browser has let go of the sink: it shows the document no more.
  void BrowserLetGo() {
    if (!cookie_ || detaching_) return;
    ForgetTopLevelContainer();
    CloseTerminalWindow();
  }

  // The focus has come to a session that the container has not shown yet.
  void ShowInContainer() {
    if (App().mode.Has(AppMode::Embedded) && !App().mode.Has(AppMode::ShownInPlace) && !IsWindowVisible(MainWindow()))
      ShowInPlace();
  }

  // A command of the program that the container carries out, when it offers to.
  bool ForwardToContainer() {
    if (!containerCommands_ || !App().mode.Has(AppMode::ContainerOpens)) return false;
    return SUCCEEDED(containerCommands_->Exec(nullptr, OLECMDID_OPEN, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr));
  }

  // IUnknown, for every interface: the outer object's.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return outer_->QueryInterface(iid, out); }
  STDMETHODIMP_(ULONG) AddRef() override { return outer_->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return outer_->Release(); }

  // IOleObject.
  STDMETHODIMP SetClientSite(IOleClientSite* site) override {
    containerCommands_.Reset();
    App().mode.Clear(AppMode::ContainerOpens);
    documentSite_.Reset();
    clientSite_.Reset();
    if (site) {
      documentSite_ = com::Query<IOleDocumentSite>(site, IID_IOleDocumentSite);
      if (documentSite_) App().mode.Set(AppMode::Embedded);
      containerCommands_ = com::Query<IOleCommandTarget>(site, IID_IOleCommandTarget);
      if (containerCommands_) {
        OLECMD open{OLECMDID_OPEN, 0};
        containerCommands_->QueryStatus(nullptr, 1, &open, nullptr);
        App().mode.Set(AppMode::ContainerOpens, open.cmdf == OLECMDF_ENABLED);
      }
    }
    clientSite_ = site;
    if (site && !cookie_ && !letGo_) AttachBrowser(site);
    return S_OK;
  }
  STDMETHODIMP GetClientSite(IOleClientSite** site) override {
    if (!site) return E_POINTER;
    *site = com::Ptr<IOleClientSite>(clientSite_).Detach();
    return S_OK;
  }
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  // A browser that navigates away closes the document but may come back to it: the session waits for its events.
  STDMETHODIMP Close(DWORD) override {
    if (letGo_) return S_OK;
    HidePalettes();
    if (cookie_ && hostKind_ != HostKind::Private && !(hostKind_ == HostKind::OldBrowser && notYetActivated_)) {
      LockApplication();
      closed_ = false;
      navigationIgnored_ = false;
      return S_OK;
    }
    closed_ = true;
    ShowWindow(MainWindow(), SW_HIDE);
    SetParent(MainWindow(), HiddenWindow());
    return S_OK;
  }
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* active, LONG, HWND, LPCRECT rectangle) override {
    if (letGo_) return OLE_E_NOT_INPLACEACTIVE;
    switch (verb) {
      case OLEIVERB_PRIMARY:
      case OLEIVERB_INPLACEACTIVATE:
      case OLEIVERB_SHOW:
        return Activate(active, rectangle);
      case OLEIVERB_HIDE:
        ShowWindow(MainWindow(), SW_HIDE);
        return S_OK;
      case OLEIVERB_OPEN:
        ShowWindow(MainWindow(), SW_SHOW);
        return S_OK;
      default:
        return E_NOTIMPL;
    }
  }
  STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return OLE_S_USEREG; }
  STDMETHODIMP Update() override { return E_NOTIMPL; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* id) override {
    if (!id) return E_POINTER;
    *id = kApplicationClass;
    return S_OK;
  }
  STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
  STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  STDMETHODIMP Advise(IAdviseSink*, DWORD* connection) override {
    if (adviseCount_ > 0) return E_OUTOFMEMORY;
    if (connection) *connection = 0;
    adviseCount_ = 1;
    return S_OK;
  }
  // The one connection that Advise makes is 0.
  STDMETHODIMP Unadvise(DWORD connection) override {
    if (connection != 0) return OLE_E_NOCONNECTION;
    --adviseCount_;
    return S_OK;
  }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  STDMETHODIMP GetMiscStatus(DWORD, DWORD*) override { return OLE_S_USEREG; }
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleDocument.
  STDMETHODIMP CreateView(IOleInPlaceSite* site, IStream*, DWORD, IOleDocumentView** view) override {
    if (!view) return E_POINTER;
    SetInPlaceSite(site);
    *view = static_cast<IOleDocumentView*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP GetDocMiscStatus(DWORD* status) override {
    if (!status) return E_POINTER;
    *status = 0;
    return S_OK;
  }
  STDMETHODIMP EnumViews(IEnumOleDocumentViews** views, IOleDocumentView** view) override {
    if (!views || !view) return E_POINTER;
    *views = nullptr;
    *view = nullptr;
    return S_OK;
  }

  // IOleDocumentView.
  STDMETHODIMP SetInPlaceSite(IOleInPlaceSite* site) override {
    inPlaceSite_.Reset();
    frame_.Reset();
    uiWindow_.Reset();
    inPlaceSite_ = site;
    if (!site) return S_OK;
    if (FAILED(site->GetWindow(&containerWindow_))) containerWindow_ = nullptr;
    RECT clip{};
    OLEINPLACEFRAMEINFO frameInfo{.cb = sizeof frameInfo};
    if (FAILED(site->GetWindowContext(frame_.Put(), uiWindow_.Put(), &position_, &clip, &frameInfo))) return E_FAIL;
    if (hostKind_ == HostKind::Browser) UIActivate(TRUE);
    return S_OK;
  }
  STDMETHODIMP GetInPlaceSite(IOleInPlaceSite** site) override {
    if (!site) return E_FAIL;
    *site = com::Ptr<IOleInPlaceSite>(inPlaceSite_).Detach();
    return S_OK;
  }
  STDMETHODIMP GetDocument(IUnknown** document) override {
    if (!document) return E_POINTER;
    return outer_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(document));
  }
  STDMETHODIMP SetRect(LPRECT rectangle) override {
    if (!rectangle) return E_POINTER;
    if (letGo_) return S_OK;
    position_ = *rectangle;
    MoveWindow(MainWindow(), position_.left, position_.top, position_.right - position_.left,
               position_.bottom - position_.top, TRUE);
    return S_OK;
  }
  STDMETHODIMP GetRect(LPRECT rectangle) override {
    if (!rectangle) return E_POINTER;
    *rectangle = position_;
    return S_OK;
  }
  STDMETHODIMP SetRectComplex(LPRECT, LPRECT, LPRECT, LPRECT) override { return E_NOTIMPL; }
  STDMETHODIMP Show(BOOL show) override {
    if (letGo_) return show ? E_UNEXPECTED : S_OK;
    if (!show) {
      App().mode.Clear(AppMode::ShownInPlace);
      HidePalettes();
      ShowWindow(MainWindow(), SW_HIDE);
      SetParent(MainWindow(), HiddenWindow());
      return S_OK;
    }
    if (!inPlaceSite_) return E_UNEXPECTED;
    if (!clientSite_) return S_OK;
    const HRESULT can = inPlaceSite_->CanInPlaceActivate();
    if (FAILED(can)) return E_FAIL;
    if (can == S_FALSE) return S_OK;
    if (const HRESULT activated = inPlaceSite_->OnInPlaceActivate(); FAILED(activated)) return activated;
    inPlaceSite_->OnUIActivate();
    if (frame_) frame_->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
    return ShowInPlace();
  }
  STDMETHODIMP UIActivate(BOOL activate) override {
    if (!inPlaceSite_ || (activate && letGo_)) return E_UNEXPECTED;
    if (activate && !merged_) MergeMenus();
    if (!activate && merged_) UnmergeMenus();
    return S_OK;
  }
  STDMETHODIMP Open() override { return E_NOTIMPL; }
  STDMETHODIMP CloseView(DWORD) override {
    UIActivate(FALSE);
    SetInPlaceSite(nullptr);
    return S_OK;
  }
  STDMETHODIMP SaveViewState(LPSTREAM) override { return E_NOTIMPL; }
  STDMETHODIMP ApplyViewState(LPSTREAM) override { return E_NOTIMPL; }
  STDMETHODIMP Clone(IOleInPlaceSite*, IOleDocumentView**) override { return E_NOTIMPL; }

  // IOleWindow of the in-place object and the active object.
  STDMETHODIMP GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = MainWindow();
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceObject.
  STDMETHODIMP InPlaceDeactivate() override {
    if (inPlaceSite_) inPlaceSite_->OnUIDeactivate(FALSE);
    return S_OK;
  }
  STDMETHODIMP UIDeactivate() override { return E_NOTIMPL; }
  STDMETHODIMP SetObjectRects(LPCRECT, LPCRECT) override { return E_NOTIMPL; }
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

  // IOleInPlaceActiveObject.
  STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
  STDMETHODIMP OnFrameWindowActivate(BOOL activate) override {
    if (activate && !letGo_) Focus();
    return S_OK;
  }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return E_NOTIMPL; }

  // IOleCommandTarget.
  STDMETHODIMP QueryStatus(const GUID*, ULONG count, OLECMD* commands, OLECMDTEXT*) override {
    if (App().mode.Has(AppMode::Embedded) && !App().mode.Has(AppMode::ShownInPlace)) ShowInPlace();
    for (ULONG i = 0; commands && i < count; ++i) {
      const auto mapped = CommandOf(commands[i].cmdID);
      commands[i].cmdf = !mapped || notYetActivated_   ? 0
                         : IsCommandAvailable(*mapped) ? OLECMDF_ENABLED
                                                       : OLECMDF_SUPPORTED;
    }
    return S_OK;
  }
  STDMETHODIMP Exec(const GUID*, DWORD id, DWORD, VARIANT*, VARIANT*) override {
    if (notYetActivated_) return OLECMDERR_E_DISABLED;
    switch (id) {
      case OLECMDID_PRINT:
        ExecuteCommandId(CommandId::FilePrint, KeySource::Program);
        return S_OK;
      case OLECMDID_PAGESETUP:
        return PageSetupCommand() ? S_OK : OLECMDERR_E_CANCELED;
      case OLECMDID_SAVEAS:
        ExecuteCommandId(CommandId::FileSaveAs, KeySource::Program);
        return S_OK;
      case OLECMDID_PROPERTIES:
        // The summary of the settings file, although the status of this command follows the page setup.
        ShowSummaryInfoDialog(MainWindow(), App().settingsFile);
        return S_OK;
      default:
        return OLECMDERR_E_DISABLED;  // a save among them
    }
  }

  // IPersistFile.
  STDMETHODIMP GetClassID(CLSID* id) override {
    if (!id) return E_POINTER;
    *id = kApplicationClass;
    return S_OK;
  }
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  STDMETHODIMP Load(LPCOLESTR name, DWORD) override {
    if (App().mode.Has(AppMode::Embedded)) return S_OK;
    if (!name) return E_POINTER;
    HiddenWindow();
    App().mode.Clear(AppMode::PrimaryVerbDone);
    const std::string file = win::ToAnsi(name);
    // A host of the suite's own hands over only what it downloaded.
    const bool downloaded = App().mode.Has(AppMode::PrivateContainer) || IsInBrowserCache(file);
    if (!downloaded || MayLoadDownloadedFile(file)) {
      const ScopedFlags<AppState> starting(App().state, AppState::Starting);
      const ScopedFlags<AppState> toolbars(App().state, AppState::ToolbarsShown, false);
      if (!LoadDocumentFile(DocumentKind::Session, file, LoadOption::Quiet)) return E_FAIL;
    } else {
      App().mode.Set(AppMode::DocumentRefused);
    }
    loadedFromWeb_ = downloaded;
    WINDOWPLACEMENT placement{.length = sizeof placement};
    if (GetWindowPlacement(MainWindow(), &placement)) {
      const RECT& restored = placement.rcNormalPosition;
      restoredPosition_ = {restored.left, restored.top};
      const ShowState state = IsIconic(MainWindow())   ? ShowState::Minimized
                              : IsZoomed(MainWindow()) ? ShowState::Maximized
                                                       : ShowState::Normal;
      EmbeddingFramePlace() = {restored.left, restored.top, win::Width(restored), win::Height(restored), state};
    }
    App().mode.Set(AppMode::Embedded);
    const ScopedFlags<AppMode> unmarked(App().mode, AppMode::MarkingSuspended);
    // The keyboard does not hold Shift, Ctrl and Alt for a click while the container has the session.
    savedKeyboardLatch_ = GetSetting(SettingId::KeyboardWindowAnchor);
    PutSettingValue(SettingId::KeyboardWindowAnchor, 0, CurrentSettings(), StoreFlag::Unmarked);
    // The toolbars wait until the container shows the session; those shown come back as floating palettes.
    loadedToolbars_.clear();
    for (const Toolbar& toolbar : Toolbars()) {
      ToolbarDescription description = GetToolbarPlacement(toolbar);
      loadedToolbars_.push_back({toolbar, description});
      if (!description.visible) continue;
      description.visible = false;
      toolbar->PutDescription(description);
    }
    return S_OK;
  }
  // A save that fails is reported as such.
  STDMETHODIMP Save(LPCOLESTR, BOOL) override {
    if (App().state.Has(AppState::Abandoning) || !AnySettingsModified() || !IsSettingOn(SettingId::SaveChanges) ||
        !IsCommandAvailable(CommandId::FileSave))
      return S_OK;
    return SaveDocument(DocumentKind::Session) ? S_OK : E_FAIL;
  }
  STDMETHODIMP SaveCompleted(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

  // IDataObject: the document gives no data.
  STDMETHODIMP GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  STDMETHODIMP QueryGetData(FORMATETC*) override { return S_FALSE; }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return DATA_S_SAMEFORMATETC; }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return DV_E_FORMATETC; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
    if (!out) return E_POINTER;
    *out = static_cast<IEnumFORMATETC*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_OUTOFMEMORY; }
  STDMETHODIMP DUnadvise(DWORD) override { return E_FAIL; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_FAIL; }

  // IEnumFORMATETC: empty.
  STDMETHODIMP Next(ULONG, FORMATETC*, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    return S_FALSE;
  }
  STDMETHODIMP Skip(ULONG) override { return E_FAIL; }
  STDMETHODIMP Reset() override { return E_FAIL; }
  STDMETHODIMP Clone(IEnumFORMATETC**) override { return E_FAIL; }

  // Into the container's window, maximised, with the palettes and the focus.
  HRESULT ShowInPlace() {
    if (!inPlaceSite_) return E_UNEXPECTED;
    if (!clientSite_) return S_OK;
    if (!IsWindow(containerWindow_) || !IsWindowVisible(containerWindow_)) return E_FAIL;
    Prepare();
    App().mode.Set(AppMode::ShownInPlace);
    if (GetParent(MainWindow()) != containerWindow_) SetParent(MainWindow(), containerWindow_);
    ShowWindow(MainWindow(), SW_SHOWMAXIMIZED);
    ShowPalettes();
    Focus();
    return S_OK;
  }

 private:
  ~DocumentObject() = default;

  void ReleaseContainer() {
    inPlaceSite_.Reset();
    frame_.Reset();
    uiWindow_.Reset();
    clientSite_.Reset();
    documentSite_.Reset();
    containerCommands_.Reset();
  }

  static std::optional<CommandId> CommandOf(DWORD id) {
    for (const ContainerCommand& row : kContainerCommands)
      if (static_cast<DWORD>(row.id) == id) return row.command;
    return std::nullopt;
  }

  HRESULT Activate(IOleClientSite* active, LPCRECT rectangle) {
    if (documentSite_) {
      documentSite_->ActivateMe(nullptr);
      if (!App().mode.Has(AppMode::PrimaryVerbDone)) {
        App().mode.Set(AppMode::PrimaryVerbDone);
        // A session that a container starts connects once it is shown, as one started alone connects at its start,
        // unless its settings say that it does not connect at start. The main loop runs the command.
        if (GetSettingAs<StartupAction>(SettingId::StartupAction) != StartupAction::NoConnect) {
          App().documentConnectDeferred = true;
          SetKeyInputMode(CommandId::ConnectionConnect);
        }
      }
      return S_OK;
    }
    const auto site = com::Query<IOleInPlaceSite>(active, IID_IOleInPlaceSite);
    if (!site) return S_OK;
    const HRESULT can = site->CanInPlaceActivate();
    if (can != S_OK && can != S_FALSE) return S_OK;
    site->OnInPlaceActivate();
    if (SUCCEEDED(site->GetWindow(&containerWindow_))) {
      Prepare();
      SetParent(MainWindow(), containerWindow_);
      if (rectangle)
        MoveWindow(MainWindow(), rectangle->left, rectangle->top, rectangle->right - rectangle->left,
                   rectangle->bottom - rectangle->top, FALSE);
      ShowWindow(MainWindow(), SW_SHOWMAXIMIZED);
      // The palettes went out of sight while the window changed hands; they float above this container too.
      ShowPalettes();
    }
    return S_OK;
  }

  // The main window leaves the container's frame; other processes of the program that leave theirs wait meanwhile.
  void LeaveContainer() {
    constexpr DWORD kLongestWaitMs = 10000;
    const win::Handle mutex{CreateMutexA(nullptr, FALSE, "VantorelAdviseMutex")};
    const DWORD waited = mutex ? WaitForSingleObject(mutex, kLongestWaitMs) : WAIT_FAILED;
    ShowWindow(MainWindow(), SW_HIDE);
    SetParent(MainWindow(), nullptr);
    DestroyHiddenWindow();
    DetachBrowser();
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) ReleaseMutex(mutex);
    containerWindow_ = nullptr;
    ForgetTopLevelContainer();
  }

  // The rectangle and show state that the main window had when the document was loaded; a hidden window stays hidden.
  static void RestoreLoadedPlace() {
    const WindowPlace& loaded = EmbeddingFramePlace();
    if (!loaded.Known()) return;
    WINDOWPLACEMENT wanted{.length = sizeof wanted};
    if (!GetWindowPlacement(MainWindow(), &wanted)) return;
    wanted.rcNormalPosition =
        usek::FitToScreen({loaded.x, loaded.y, loaded.x + loaded.width, loaded.y + loaded.height});
    wanted.showCmd = IsWindowVisible(MainWindow()) ? ShowCommandOf(loaded.state) : SW_HIDE;
    SetWindowPlacement(MainWindow(), &wanted);
  }

  // The style, menu and place that the main window had before the container took it.
  void RestoreOwnFrame() {
    LONG style = savedStyle_ & ~WS_CHILD;
    style = IsSettingOn(SettingId::ShowTitleBar) ? style | WS_CAPTION : style & ~WS_CAPTION;
    SetWindowLongA(MainWindow(), GWL_STYLE, style);
    if (IsSettingOn(SettingId::ShowMenuBar)) SetMenu(MainWindow(), programMenu_);
    prepared_ = false;
    RestoreLoadedToolbars();
    RestoreLoadedPlace();
    const ScopedFlags<AppMode> notEmbedded(App().mode, AppMode::Embedded, false);
    ApplyFullScreenLayout();
  }

  static bool AskKeepSession(HWND owner) {
    char title[256] = "";
    GetWindowTextA(MainWindow(), title, sizeof title);
    const std::string caption = title[0] ? std::string{title} : LoadLangString(IDS_DOC_CLOSED_CAPTION);
    const std::string text = LoadLangString(IDS_DOC_CLOSED_CONNECTED) + LoadLangString(IDS_DOC_CLOSED_KEEP) +
                             LoadLangString(IDS_DOC_CLOSED_QUESTION);
    usek::MessageStyle style = usek::Question(usek::Buttons::DisconnectOrKeep);
    style.helpContext = kKeepSessionHelp;
    style.showHelp = ShowHelpContext;
    return usek::ShowMessageBox(owner, style, caption, text) == usek::Answer::Keep;
  }

  static int ShowCommandOf(ShowState state) {
    return state == ShowState::Minimized   ? SW_SHOWMINIMIZED
           : state == ShowState::Maximized ? SW_SHOWMAXIMIZED
                                           : SW_SHOWNORMAL;
  }

  static void PumpPendingMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }

  // The main window becomes a child window without a menu of its own.
  void Prepare() {
    if (prepared_) return;
    topLevelContainer_ = containerWindow_ ? GetAncestor(containerWindow_, GA_ROOT) : nullptr;
    paletteOffset_ = {};
    HidePalettes();
    SetMenu(MainWindow(), nullptr);
    const LONG style = GetWindowLongA(MainWindow(), GWL_STYLE);
    SetWindowLongA(MainWindow(), GWL_STYLE, static_cast<LONG>((style & ~kChildStyleRemoved) | WS_CHILD));
    UndockLoadedToolbars();
    prepared_ = true;
  }

  // Every docked toolbar leaves its docked place, for the container's frame has none; those that the session showed
  // come back as palettes, which float.
  void UndockLoadedToolbars() {
    const ScopedFlags<AppMode> unmarked(App().mode, AppMode::MarkingSuspended);
    for (const LoadedToolbar& loaded : loadedToolbars_) {
      ToolbarDescription description = GetToolbarPlacement(loaded.toolbar);
      if (description.dock != DockSide::Floating) {
        description.dock = DockSide::Floating;
        // Below the corner of the session's window, as a toolbar that the user floats.
        if (description.x == 0 && description.y == 0)
          description.x = description.y = 4 * GetSystemMetrics(SM_CYCAPTION);
        loaded.toolbar->PutDescription(description);
      }
      if (!loaded.description.visible) continue;
      if (std::ranges::find(hiddenToolbars_, loaded.toolbar.Get(), &Toolbar::Get) == hiddenToolbars_.end())
        hiddenToolbars_.push_back(loaded.toolbar);
    }
  }

  // Back in its own window the session has its toolbars as they were before the container took it.
  void RestoreLoadedToolbars() {
    const ScopedFlags<AppMode> unmarked(App().mode, AppMode::MarkingSuspended);
    for (const LoadedToolbar& loaded : loadedToolbars_) {
      if (std::ranges::find(Toolbars(), loaded.toolbar.Get(), &Toolbar::Get) == Toolbars().end()) continue;
      std::erase_if(hiddenToolbars_, [&](const Toolbar& hidden) { return hidden.Get() == loaded.toolbar.Get(); });
      loaded.toolbar->PutDescription(loaded.description);
    }
    loadedToolbars_.clear();
    PutSettingValue(SettingId::KeyboardWindowAnchor, savedKeyboardLatch_, CurrentSettings(), StoreFlag::Unmarked);
  }

  // How far the container's top-level window lies from where the session's own window was.
  void TakePaletteOffset() {
    RECT frame{};
    if (!topLevelContainer_ || !GetWindowRect(topLevelContainer_, &frame)) return;
    if (frame.left == kUnplacedPosition && frame.top == kUnplacedPosition) return;
    paletteOffset_ = {frame.left - restoredPosition_.x, frame.top - restoredPosition_.y};
  }

  void ForgetTopLevelContainer() {
    topLevelContainer_ = nullptr;
    paletteOffset_ = {};
  }

  // The keyboard's stored place moves with the container; while the user has not placed it, the keyboard itself
  // moves from where it was put.
  static void MoveKeyboardPalette(POINT by) {
    if (by.x == 0 && by.y == 0) return;
    if (const int position = GetSetting(SettingId::KeyboardWindowPosition); position != 0) {
      PutSettingValue(SettingId::KeyboardWindowPosition, MovedPosition(position, by), CurrentSettings(),
                      StoreFlag::Unmarked);
    } else if (RECT frame{}; GetKeyboardWindow() && GetWindowRect(GetKeyboardWindow(), &frame)) {
      PlaceKeyboardWindow(frame.left + by.x, frame.top + by.y, frame.right - frame.left, frame.bottom - frame.top);
    }
  }

  // The floating palettes (the keyboard and the floating toolbars) go out of sight while the container does not show
  // the session, and return where the container is now. None of it counts as a change of the settings.
  void HidePalettes() {
    if (!palettesShown_) return;
    const ScopedFlags<AppMode> moving(App().mode, AppMode::MarkingSuspended);
    MoveKeyboardPalette({-paletteOffset_.x, -paletteOffset_.y});
    if (IsSettingOn(SettingId::ShowTerminalKeyboard)) {
      keyboardWasShown_ = true;
      PutSettingValue(SettingId::ShowTerminalKeyboard, false, CurrentSettings(), StoreFlag::Unmarked);
    }
    for (const Toolbar& toolbar : Toolbars()) {
      if (!IsFloatingAndVisible(GetToolbarPlacement(toolbar))) continue;
      MoveToolbar(toolbar, {-paletteOffset_.x, -paletteOffset_.y}, false);
      hiddenToolbars_.push_back(toolbar);
    }
    TakePaletteOffset();
    palettesShown_ = false;
  }

  void ShowPalettes() {
    if (palettesShown_) return;
    const ScopedFlags<AppMode> moving(App().mode, AppMode::MarkingSuspended);
    TakePaletteOffset();
    MoveKeyboardPalette(paletteOffset_);
    if (std::exchange(keyboardWasShown_, false))
      PutSettingValue(SettingId::ShowTerminalKeyboard, true, CurrentSettings(), StoreFlag::Unmarked);
    for (const Toolbar& toolbar : std::exchange(hiddenToolbars_, {})) MoveToolbar(toolbar, paletteOffset_, true);
    palettesShown_ = true;
    Globals().palettesDirect = true;
  }

  // A floating toolbar moves by the container's offset as it goes or comes. Once palettes have been shown, a toolbar
  // that the session still counts as visible is moved and shown as its window stands.
  static void MoveToolbar(const Toolbar& toolbar, POINT by, bool show) {
    ToolbarDescription description = GetToolbarPlacement(toolbar);
    const HWND window = toolbar->Window();
    if (Globals().palettesDirect && description.visible && window) {
      RECT frame{};
      if ((by.x != 0 || by.y != 0) && GetWindowRect(window, &frame))
        SetWindowPos(window, nullptr, frame.left + by.x, frame.top + by.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ShowWindow(window, show ? SW_SHOWNOACTIVATE : SW_HIDE);
      if (show) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      return;
    }
    description.x += by.x;
    description.y += by.y;
    description.visible = show;
    toolbar->PutDescription(description);
  }

  // The focus goes to the session; the palettes come with it.
  void Focus() {
    SetFocus(MainWindow());
    const HWND focus = GetFocus();
    if (focus && (focus == MainWindow() || IsChild(MainWindow(), focus))) {
      ShowPalettes();
    } else {
      PostMessageA(MainWindow(), WM_ACTIVATE, WA_ACTIVE, 0);
    }
  }

  // The lock falls on the program's outside application object as it is now: the one that aggregates this object
  // may already have gone with its last client, which is how a container's end reaches the session.
  void LockApplication() {
    if (lockedApplication_) return;
    if (FAILED(CreateOutsideApplication()) || !OutsideApplication()) return;
    IUnknown* application = OutsideApplication();
    if (SUCCEEDED(CoLockObjectExternal(application, TRUE, FALSE))) lockedApplication_ = application;
  }
  void UnlockApplication() {
    if (IUnknown* application = std::exchange(lockedApplication_, nullptr))
      CoLockObjectExternal(application, FALSE, TRUE);
  }

  // Connects the sink to the events of the browser that the site belongs to; a site of no browser leaves it alone.
  void AttachBrowser(IOleClientSite* site) {
    if (hostKind_ == HostKind::Private) return;
    if (!sink_) sink_ = new (std::nothrow) BrowserEventSink(*this);
    if (!sink_) return;
    if (!sink_->HasTypeInfo()) {
      com::Ptr<ITypeLib> library;
      com::Ptr<ITypeInfo> events;
      if (FAILED(LoadRegTypeLib(LIBID_SHDocVw, kBrowserTypesMajor, kBrowserTypesMinor, kBrowserTypesLocale,
                                library.Put())) ||
          FAILED(library->GetTypeInfoOfGuid(DIID_DWebBrowserEvents, events.Put())))
        return;
      sink_->KeepTypeInfo(std::move(events));
    }
    com::Ptr<IWebBrowserApp> browser = BrowserService(site);
    if (!browser) return;
    hostKind_ = BrowserKindOf(*browser);
    if (com::Ptr<IWebBrowserApp> outermost = OutermostBrowser(*browser)) browser = std::move(outermost);
    const auto points = com::Query<IConnectionPointContainer>(browser.Get(), IID_IConnectionPointContainer);
    com::Ptr<IConnectionPoint> point;
    DWORD cookie = 0;
    if (!points || FAILED(points->FindConnectionPoint(DIID_DWebBrowserEvents, point.Put())) ||
        FAILED(point->Advise(sink_, &cookie)) || cookie == 0)
      return;
    connection_ = std::move(point);
    cookie_ = cookie;
  }

  void DetachBrowser() {
    detaching_ = true;
    if (connection_) {
      if (App().state.Has(AppState::WindowsNt)) connection_->Unadvise(cookie_);
      connection_.Reset();
    }
    cookie_ = 0;
    if (BrowserEventSink* sink = std::exchange(sink_, nullptr)) {
      sink->Forget();
      sink->Release();
    }
    detaching_ = false;
  }

  // The browser's document is this session's settings file: by its name, or by its address when it came from the
  // web.
  bool IsOwnDocument(const std::string& address) const {
    const std::string& file = App().settingsFile;
    if (file.empty()) return false;
    if (base::EqualsIgnoringCase(address, file)) return true;
    if (!loadedFromWeb_ || !base::StartsWithIgnoringCase(address, "http:")) return false;
    const std::string name = file.substr(file.find_last_of("\\/:") + 1);
    return base::EndsWithIgnoringCase(address, "\\" + name) || base::EndsWithIgnoringCase(address, "/" + name);
  }

  // The session leaves a container that has gone: once only, the main window is asked to close.
  void CloseTerminalWindow() {
    HidePalettes();
    closed_ = true;
    ShowWindow(MainWindow(), SW_HIDE);
    SetParent(MainWindow(), HiddenWindow());
    ForgetTopLevelContainer();
    if (!std::exchange(Globals().closePosted, true)) PostMessageA(MainWindow(), WM_CLOSE, 0, 0);
  }

  void MergeMenus() {
    merged_ = true;
    notYetActivated_ = false;
    shared_ = CreateMenu();
    OLEMENUGROUPWIDTHS widths{};
    if (!frame_ || !shared_ || FAILED(frame_->InsertMenus(shared_, &widths))) return;
    LONG* width = widths.width;  // file, edit, container, object, window, help
    const bool privateHost = hostKind_ == HostKind::Private;
    const std::string fileText = LoadLangString(IDS_FILE_MENU);
    const std::string windowText = LoadLangString(IDS_WINDOW_MENU);
    const std::string editText = LoadLangString(IDS_EDIT_MENU);
    const std::string helpText = LoadLangString(IDS_HELP_MENU);
    bool fileLeft = false;
    bool windowLeft = false;
    bool editPlaced = false;
    bool helpMet = false;
    merge_.clear();
    const int items = programMenu_ ? GetMenuItemCount(programMenu_) : 0;
    for (int i = 0; i < items; ++i) {
      const std::string raw = MenuItemText(programMenu_, i);
      const std::string text = PlainMenuText(raw);
      HMENU submenu = GetSubMenu(programMenu_, i);
      const auto insert = [&](LONG position) {
        InsertMenuA(shared_, static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                    raw.c_str());
        merge_.push_back(submenu);
      };
      const LONG objectEnd = width[0] + width[2] + width[4] + width[1] + width[3];
      if (!helpMet && !privateHost && !fileLeft && text == PlainMenuText(fileText)) {
        fileLeft = true;
      } else if (!helpMet && !windowLeft && text == PlainMenuText(windowText)) {
        windowLeft = true;
      } else if (!helpMet && !privateHost && !editPlaced && text == PlainMenuText(editText)) {
        insert(width[0] + width[1]);
        ++width[1];
        editPlaced = true;
      } else if (!helpMet && text == PlainMenuText(helpText)) {
        helpMet = true;
        if (width[5] == 0) {
          insert(objectEnd);
          width[5] = 1;
        } else {
          // A container with a help menu of its own keeps it, and the program's help becomes a submenu of it.
          containerHelp_ = GetSubMenu(shared_, objectEnd);
          if (containerHelp_) {
            AppendMenuA(containerHelp_, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                        LoadLangString(IDS_HELP_IN_CONTAINER).c_str());
            programHelp_ = submenu;
          }
          ++width[4];
        }
      } else {
        insert(width[0] + width[1] + width[2] + width[3]);
        ++width[3];
      }
    }
    if (!helpMet) width[5] = 0;
    const HOLEMENU descriptor = OleCreateMenuDescriptor(shared_, &widths);
    if (uiWindow_ && FAILED(uiWindow_->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr))) return;
    frame_->SetMenu(shared_, descriptor, MainWindow());
    descriptor_ = descriptor;
  }

  void UnmergeMenus() {
    merged_ = false;
    if (!shared_) return;
    if (containerHelp_ && programHelp_) {
      for (int position = GetMenuItemCount(containerHelp_) - 1; position >= 0; --position) {
        if (GetSubMenu(containerHelp_, position) == programHelp_) {
          RemoveMenu(containerHelp_, static_cast<UINT>(position), MF_BYPOSITION);
          break;
        }
      }
    }
    containerHelp_ = programHelp_ = nullptr;
    for (auto submenu = merge_.rbegin(); submenu != merge_.rend(); ++submenu) {
      for (int position = GetMenuItemCount(shared_) - 1; position >= 0; --position) {
        if (GetSubMenu(shared_, position) == *submenu) {
          RemoveMenu(shared_, static_cast<UINT>(position), MF_BYPOSITION);
          break;
        }
      }
    }
    merge_.clear();
    if (frame_ && SUCCEEDED(frame_->RemoveMenus(shared_))) {
      if (descriptor_) OleDestroyMenuDescriptor(descriptor_);
      descriptor_ = nullptr;
      DestroyMenu(shared_);
      shared_ = nullptr;
    }
  }

  IUnknown* outer_;  // not counted: it holds this object
  InnerUnknown inner_;
  StoragePart storage_;
  LONG savedStyle_;
  HMENU programMenu_;
  HWND containerWindow_ = nullptr;
  RECT position_{};
  bool closed_ = false;
  bool prepared_ = false;
  bool merged_ = false;
  bool notYetActivated_ = true;
  bool navigationIgnored_ = true;
  bool loadedFromWeb_ = false;
  IUnknown* lockedApplication_ = nullptr;  // held by the lock itself
  HostKind hostKind_ = HostKind::Unknown;
  // The floating palettes.
  struct LoadedToolbar {
    Toolbar toolbar;
    ToolbarDescription description;  // as the settings file left it
  };
  bool palettesShown_ = true;
  bool keyboardWasShown_ = false;
  POINT paletteOffset_{};
  POINT restoredPosition_{};  // of the session's own window when the file was loaded
  HWND topLevelContainer_ = nullptr;
  int savedKeyboardLatch_ = 0;
  std::vector<Toolbar> hiddenToolbars_;
  std::vector<LoadedToolbar> loadedToolbars_;
  // The browser's events.
  BrowserEventSink* sink_ = nullptr;  // one reference
  com::Ptr<IConnectionPoint> connection_;
  DWORD cookie_ = 0;
  bool detaching_ = false;
  bool letGo_ = false;  // the session has left the container for a window of its own
  int adviseCount_ = 0;
  HMENU shared_ = nullptr;
  HMENU containerHelp_ = nullptr;  // the container's help menu, when the program's help was placed into it
  HMENU programHelp_ = nullptr;
  HOLEMENU descriptor_ = nullptr;
  std::vector<HMENU> merge_;
  std::wstring statusText_;
  com::Ptr<IOleInPlaceSite> inPlaceSite_;
  com::Ptr<IOleInPlaceFrame> frame_;
  com::Ptr<IOleInPlaceUIWindow> uiWindow_;
  com::Ptr<IOleClientSite> clientSite_;
  com::Ptr<IOleDocumentSite> documentSite_;
  com::Ptr<IOleCommandTarget> containerCommands_;
};

STDMETHODIMP_(ULONG) BrowserEventSink::Release() {
  const LONG left = --references_;
  if (left == 0) {
    delete this;
  } else if (left == 1 && owner_) {
    owner_->BrowserLetGo();
  }
  return static_cast<ULONG>(left);
}

STDMETHODIMP BrowserEventSink::Invoke(DISPID id, REFIID iid, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*,
                                      UINT*) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!owner_) return S_OK;
  switch (id) {
    case kBeforeNavigate:
    case kFrameBeforeNavigate: {
      // The address is the first of six arguments, which come last first.
      constexpr UINT kArguments = 6;
      if (!parameters || parameters->cArgs < kArguments || !parameters->rgvarg) break;
      if (const auto url = TextOf(parameters->rgvarg[parameters->cArgs - 1])) owner_->BeforeNavigate(*url);
      break;
    }
    case kQuit:
      owner_->BrowserQuits();
      break;
    default:
      break;
  }
  return S_OK;
}

STDMETHODIMP StoragePart::QueryInterface(REFIID iid, void** out) { return owner_.QueryInterface(iid, out); }
STDMETHODIMP_(ULONG) StoragePart::AddRef() { return owner_.AddRef(); }
STDMETHODIMP_(ULONG) StoragePart::Release() { return owner_.Release(); }

STDMETHODIMP InnerUnknown::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = owner_.Find(iid);
  if (!*out) return E_NOINTERFACE;
  static_cast<IUnknown*>(*out)->AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) InnerUnknown::Release() {
  const LONG left = --references_;
  if (left == 0) {
    if (current == &owner_) current = nullptr;
    owner_.Destroy();
  }
  return left;
}

}  // namespace

HRESULT CreateDocObject(IUnknown* outer, REFIID iid, IUnknown** inner) {
  if (!inner) return E_POINTER;
  *inner = nullptr;
  // An object that is part of another one hands out its own unknown only.
  if (outer && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  auto* object = new (std::nothrow) DocumentObject(outer);
  if (!object) return E_OUTOFMEMORY;
  current = object;
  *inner = object->Inner();
  return S_OK;
}

bool IsDocumentInterface(REFIID iid) {
  return iid == IID_IOleObject || iid == IID_IOleDocument || iid == IID_IOleDocumentView ||
         iid == IID_IOleInPlaceObject || iid == IID_IOleInPlaceActiveObject || iid == IID_IOleCommandTarget ||
         iid == IID_IPersistFile || iid == IID_IPersistStorage || iid == IID_IDataObject || iid == IID_IEnumFORMATETC ||
         iid == kPrivateHost;
}

bool DocCloseEmbedded() { return !current || current->CloseEmbedded(); }

namespace {

void SendPendingStatusText() {
  if (current) current->SendStatusText();
}

}  // namespace

HRESULT DocSetContainerStatusText(const std::string& text) {
  return current ? current->SetContainerStatusText(text) : E_FAIL;
}

HWND DocContainerTopWindow() { return current ? current->TopLevelContainer() : nullptr; }

void DocShowInContainer() {
  if (current) current->ShowInContainer();
}

HRESULT DocShowInPlace() { return current ? current->ShowInPlace() : E_FAIL; }

void DocContainerCommand() {
  if (!current || !App().mode.Has(AppMode::Embedded) || !current->ForwardToContainer()) Shell().TerminalBeep();
}

namespace {

constexpr UINT_PTR kCloseGuardId = 0x4443;

LRESULT CALLBACK CloseGuard(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  // While the container shows the session, only the container closes it.
  if (message == WM_CLOSE && !DocCloseEmbedded()) return 0;
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  if (message == WM_SETFOCUS) DocShowInContainer();
  return result;
}

}  // namespace

void InstallDocumentCloseGuard() {
  if (MainWindow()) SetWindowSubclass(MainWindow(), CloseGuard, kCloseGuardId, 0);
}

}  // namespace terminal::automation
