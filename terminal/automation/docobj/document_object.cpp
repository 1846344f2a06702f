#include "terminal/automation/docobj/document_object.h"

#include <commctrl.h>
#include <docobj.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/com/ptr.h"
#include "base/text.h"
#include "base/win/handles.h"
#include "base/win/unicode.h"
#include "terminal/automation/docobj/web_security.h"
#include "terminal/automation/object/application.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/companions/usek6x/message_box.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/input/executor.h"
#include "terminal/input/model/command_table.h"
#include "terminal/input/printing/print_dialogs.h"
#include "terminal/resources/automation_ids.h"
#include "terminal/resources/menus_ids.h"
#include "terminal/settings/documents/document_commands.h"
#include "terminal/settings/documents/documents.h"
#include "terminal/settings/documents/summary_dialog.h"
#include "terminal/shell/frame/layout.h"
#include "terminal/shell/services/app_windows.h"
#include "terminal/shell/services/messages.h"

namespace terminal::automation {
namespace {

// {516A895F-01D3-11D1-A7D6-00A0C9200E61}: the interface by which a host of the suite's own announces itself.
constexpr IID kPrivateHost = {0x516A895F, 0x01D3, 0x11D1, {0xA7, 0xD6, 0x00, 0xA0, 0xC9, 0x20, 0x0E, 0x61}};
constexpr char kHiddenClass[] = "VantorelHiddenWindow";
constexpr DWORD kChildStyleRemoved =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

enum class HostKind { Unknown = 0, OldBrowser = 1, Private = 2, Browser471 = 3, Browser = 4 };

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

// Asks the hidden window to hand the latest status text to the container.
constexpr UINT kSendStatusText = WM_APP + 1;

void SendPendingStatusText();

// Paints nothing: the session's window waits here while no container shows it. It also carries out what may not be
// done while another program waits for this one.
LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSendStatusText) {
    SendPendingStatusText();
    return 0;
  }
  return message == WM_ERASEBKGND ? 1 : DefWindowProcA(window, message, wParam, lParam);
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
    inPlaceSite_.Reset();
    frame_.Reset();
    uiWindow_.Reset();
    clientSite_.Reset();
    documentSite_.Reset();
    containerCommands_.Reset();
    closed_ = true;
    delete this;
  }

  // A menu hint comes in a message that the container's frame sends, and the frame cannot be called back before it
  // has been answered: then the text follows through the hidden window.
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
      ShowWindow(MainWindow(), ShowCommandOf(SessionPlacement().main.state));
      PumpPendingMessages();
      App().mode.Clear(AppMode::Embedded | AppMode::ShownInPlace | AppMode::PrivateContainer);
      // The close that the container's release asked for is not carried out.
      App().closeRequested = false;
      return false;
    }
    App().mode.Clear(AppMode::ShownInPlace);
    PumpPendingMessages();
    // The window is hidden, so the normal close would save nothing without asking; the question comes here.
    if (!App().state.Has(AppState::Abandoning) && AnySettingsModified() && IsCommandAvailable(CommandId::FileSave)) {
      const auto policy = GetSettingAs<SaveChanges>(SettingId::SaveChanges);
      if (policy == SaveChanges::Always) SaveDocument(DocumentKind::Session);
      if (policy == SaveChanges::Ask) AskSaveChanges();
    }
    App().mode.Clear(AppMode::Embedded);
    return true;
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
    return S_OK;
  }
  STDMETHODIMP GetClientSite(IOleClientSite** site) override {
    if (!site) return E_POINTER;
    *site = com::Ptr<IOleClientSite>(clientSite_).Detach();
    return S_OK;
  }
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD) override {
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
  // Only a connection that was made may be ended.
  STDMETHODIMP Unadvise(DWORD connection) override {
    if (connection != 0 || adviseCount_ == 0) return OLE_E_NOCONNECTION;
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
    if (!show) {
      App().mode.Clear(AppMode::ShownInPlace);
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
    if (!inPlaceSite_) return E_UNEXPECTED;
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
    if (activate) SetFocus(MainWindow());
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
    App().mode.Set(AppMode::Embedded);
    return S_OK;
  }
  // A save that fails is reported as such.
  STDMETHODIMP Save(LPCOLESTR, BOOL) override {
    if (App().state.Has(AppState::Abandoning) || !AnySettingsModified() || !IsCommandAvailable(CommandId::FileSave))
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

 private:
  ~DocumentObject() = default;

  static std::optional<CommandId> CommandOf(DWORD id) {
    for (const ContainerCommand& row : kContainerCommands)
      if (static_cast<DWORD>(row.id) == id) return row.command;
    return std::nullopt;
  }

  static HWND HiddenWindow() {
    static HWND hidden = [] {
      WNDCLASSA windowClass{};
      windowClass.lpfnWndProc = HiddenWindowProc;
      windowClass.hInstance = GetModuleHandleA(nullptr);
      windowClass.lpszClassName = kHiddenClass;
      RegisterClassA(&windowClass);
      return CreateWindowExA(0, kHiddenClass, "", WS_POPUP, GetSystemMetrics(SM_CXSCREEN) / 2,
                             GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr),
                             nullptr);
    }();
    return hidden;
  }

  HRESULT Activate(IOleClientSite* active, LPCRECT rectangle) {
    if (documentSite_) {
      documentSite_->ActivateMe(nullptr);
      if (!App().mode.Has(AppMode::PrimaryVerbDone)) {
        App().mode.Set(AppMode::PrimaryVerbDone);
        // A session that a container starts connects once it is shown, as one started alone connects at its start,
        // unless its settings say that it does not connect at start. The main loop runs the command.
        if (GetSettingAs<StartupAction>(SettingId::StartupAction) != StartupAction::NoConnect)
          PendingKey() = Keystroke{CommandId::ConnectionConnect};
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
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) ReleaseMutex(mutex);
    containerWindow_ = nullptr;
  }

  // The style, menu and place that the main window had before the container took it.
  void RestoreOwnFrame() {
    LONG style = savedStyle_ & ~WS_CHILD;
    style = IsSettingOn(SettingId::ShowTitleBar) ? style | WS_CAPTION : style & ~WS_CAPTION;
    SetWindowLongA(MainWindow(), GWL_STYLE, style);
    if (IsSettingOn(SettingId::ShowMenuBar)) SetMenu(MainWindow(), programMenu_);
    prepared_ = false;
    const ScopedFlags<AppMode> notEmbedded(App().mode, AppMode::Embedded, false);
    ApplyFullScreenLayout();
  }

  static bool AskKeepSession(HWND owner) {
    char title[256] = "";
    GetWindowTextA(MainWindow(), title, sizeof title);
    const std::string caption = title[0] ? std::string{title} : LoadLangString(IDS_DOC_CLOSED_CAPTION);
    const std::string text = LoadLangString(IDS_DOC_CLOSED_CONNECTED) + LoadLangString(IDS_DOC_CLOSED_KEEP) +
                             LoadLangString(IDS_DOC_CLOSED_QUESTION);
    return usek::ShowMessageBox(owner, usek::Question(usek::Buttons::DisconnectOrKeep), caption, text) ==
           usek::Answer::Keep;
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
    SetMenu(MainWindow(), nullptr);
    const LONG style = GetWindowLongA(MainWindow(), GWL_STYLE);
    SetWindowLongA(MainWindow(), GWL_STYLE, static_cast<LONG>((style & ~kChildStyleRemoved) | WS_CHILD));
    prepared_ = true;
  }

  HRESULT ShowInPlace() {
    if (!inPlaceSite_) return E_UNEXPECTED;
    if (!clientSite_) return S_OK;
    if (!IsWindow(containerWindow_) || !IsWindowVisible(containerWindow_)) return E_FAIL;
    Prepare();
    App().mode.Set(AppMode::ShownInPlace);
    if (GetParent(MainWindow()) != containerWindow_) SetParent(MainWindow(), containerWindow_);
    ShowWindow(MainWindow(), SW_SHOWMAXIMIZED);
    if (!SetFocus(MainWindow())) PostMessageA(MainWindow(), WM_ACTIVATE, WA_ACTIVE, 0);
    return S_OK;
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
  HostKind hostKind_ = HostKind::Unknown;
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

DocumentObject* current = nullptr;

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

HRESULT CreateDocObject(IUnknown* outer, IUnknown** inner) {
  if (!inner) return E_POINTER;
  *inner = nullptr;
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

void DocShowInContainer() {
  if (current) current->ShowInContainer();
}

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
