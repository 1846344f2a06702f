/*
 * Shows one document inside a plain frame window by playing the OLE container for it. RunContainer
 * builds the frame, menu and status bar, makes the Site, publishes it in the global `site`, opens
 * the document and then pumps messages until the frame is gone. Control runs both ways: FrameProc
 * turns window messages and test commands into calls on the Site, while the document calls back
 * into the same Site to be activated, to merge menus and to set status texts. The Site must know
 * the frame's own menu before it opens a document, and it closes the document before the frame is
 * destroyed.
 */
#include "testing/container/container.h"

#include <commctrl.h>
#include <docobj.h>

#include "base/com/object.h"
#include "base/win/unicode.h"
#include "testing/container/browser.h"

namespace testing::container {
namespace {

enum MenuCommand : UINT { kExit = 100 };
// Commands that a test sends to the frame, which hands them to the document.
enum DocumentCommand : UINT {
  kDocumentProperties = kDocumentPropertiesCommand,
  kHideDocument = kHideDocumentCommand,
  kShowDocument = kShowDocumentCommand,
  kLeaveDocument = kLeaveDocumentCommand,
  kReturnToDocument = kReturnToDocumentCommand,
  kQuitBrowser = kQuitBrowserCommand,
  kDropEventSinks = kDropEventSinksCommand,
};

// The one site of the one document: client site, document site, in-place site and frame in one. As a browser's site
// it also offers the browser as a service.
class Site : public com::Object<IOleClientSite, IOleDocumentSite, IOleInPlaceSite, IOleInPlaceFrame, IServiceProvider> {
 public:
  Site(HWND frame, HWND statusBar, com::Ptr<IWebBrowserApp> browser, bool documentSite)
      : frame_(frame), statusBar_(statusBar), browser_(std::move(browser)), documentSite_(documentSite) {}

  IWebBrowserApp* Browser() const { return browser_.Get(); }

  // Opens the file in the program of its class and asks the document to show itself.
  bool OpenDocument(const std::string& file) {
    const std::wstring name = win::ToWide(file);
    CLSID clsid{};
    if (FAILED(GetClassFile(name.c_str(), &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER, IID_IUnknown,
                                document_.PutVoid())))
      return false;
    const auto persist = com::Query<IPersistFile>(document_.Get(), IID_IPersistFile);
    const auto object = com::Query<IOleObject>(document_.Get(), IID_IOleObject);
    if (!persist || !object || FAILED(persist->Load(name.c_str(), STGM_READ))) return false;
    object->SetClientSite(this);
    RECT client = DocumentArea();
    // The verb comes last because the document answers it by calling back into this site, and by
    // then its file is loaded and its client site is set. The result covers class, creation and
    // loading only, not what the verb returns.
    object->DoVerb(OLEIVERB_SHOW, nullptr, this, 0, frame_, &client);
    return true;
  }
  void ShowView(bool show) {
    if (view_) view_->Show(show);
  }
  void CloseDocument() {
    if (view_) {
      // The view goes before the object that made it. Clearing the client site afterwards lets the
      // document drop its reference to this Site, which would otherwise keep the two alive through
      // each other.
      view_->UIActivate(FALSE);
      view_->CloseView(0);
      view_.Reset();
    }
    if (const auto object = com::Query<IOleObject>(document_.Get(), IID_IOleObject)) {
      object->Close(OLECLOSE_NOSAVE);
      object->SetClientSite(nullptr);
    }
    document_.Reset();
  }
  void Execute(OLECMDID command) {
    if (const auto target = com::Query<IOleCommandTarget>(document_.Get(), IID_IOleCommandTarget))
      target->Exec(nullptr, command, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
  }
  void Resize() {
    // A status bar ignores the sizes in WM_SIZE and fits itself to its parent's bottom edge. This
    // must precede DocumentArea, which measures the bar.
    SendMessageA(statusBar_, WM_SIZE, 0, 0);
    RECT client = DocumentArea();
    if (view_) view_->SetRect(&client);
  }

  // IOleClientSite.
  STDMETHODIMP SaveObject() override { return S_OK; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer** container) override {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleDocumentSite: the document asks to be shown.
  STDMETHODIMP ActivateMe(IOleDocumentView*) override {
    // The view that the document passes is not used; the site has the document create one and
    // keeps that in view_. Resize then gives the view its first rectangle before it is shown,
    // since no WM_SIZE need come at this moment.
    const auto document = com::Query<IOleDocument>(document_.Get(), IID_IOleDocument);
    if (!document) return E_NOINTERFACE;
    if (const HRESULT made = document->CreateView(this, nullptr, 0, view_.Put()); FAILED(made)) return made;
    view_->SetInPlaceSite(this);
    view_->UIActivate(TRUE);
    Resize();
    return view_->Show(TRUE);
  }

  // IOleWindow.
  STDMETHODIMP GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = frame_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite.
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position, LPRECT clip,
                                LPOLEINPLACEFRAMEINFO info) override {
    if (!frame || !document || !position || !clip || !info) return E_POINTER;
    *frame = this;
    // The caller receives a counted reference in `*frame` and releases it. The null document
    // window tells it that frame and document window are the same.
    AddRef();
    *document = nullptr;
    GetClientRect(frame_, position);
    *clip = *position;
    info->fMDIApp = FALSE;
    info->hwndFrame = frame_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow.
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override {
    active_ = object;
    return S_OK;
  }

  // IOleInPlaceFrame: the container's groups go into the shared menu, which then becomes the frame's.
  STDMETHODIMP InsertMenus(HMENU shared, LPOLEMENUGROUPWIDTHS widths) override {
    if (!widths) return E_POINTER;
    // The submenus are taken by position from the menu that the frame shows now, so this counts on
    // the frame showing its own menu and not a merged one.
    const HMENU own = GetMenu(frame_);
    // Of the six group widths the container fills the even ones and the object the odd ones.
    // "&View", at index 1 of kOwnMenus, thus sets width[2] to 1, for one submenu in that group.
    const LONG groups[] = {0, 2, 4};  // File, container and Window groups
    for (size_t i = 0; i < std::size(kOwnMenus); ++i) {
      const HMENU submenu = GetSubMenu(own, static_cast<int>(i));
      if (!InsertMenuA(shared, static_cast<UINT>(-1), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                       kOwnMenus[i]))
        return E_FAIL;
      widths->width[groups[i]] = 1;
    }
    return S_OK;
  }
  STDMETHODIMP SetMenu(HMENU shared, HOLEMENU descriptor, HWND object) override {
    // A null shared menu means that the document takes its menu back, and the frame returns to its
    // own.
    if (!::SetMenu(frame_, shared ? shared : ownMenu_)) return E_FAIL;
    DrawMenuBar(frame_);
    // The descriptor lets OLE send messages of the object's groups to the object's window and the
    // others to the frame. A null descriptor ends that dispatching.
    return OleSetMenuDescriptor(descriptor, frame_, object, nullptr, nullptr);
  }
  // RemoveMenu detaches a submenu without destroying it. That matters because the frame's own menu
  // holds the same submenu handles and is shown again right after. Removing at position 0 until
  // none is left avoids skipping items as they move up.
  STDMETHODIMP RemoveMenus(HMENU shared) override {
    while (GetMenuItemCount(shared) > 0) RemoveMenu(shared, 0, MF_BYPOSITION);
    ::SetMenu(frame_, ownMenu_);
    return S_OK;
  }
  STDMETHODIMP SetStatusText(LPCOLESTR text) override {
    SetWindowTextW(statusBar_, text ? text : L"");
    return S_OK;
  }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  // S_FALSE says that the frame did not use the key, in keeping with the empty accelerator table
  // from GetWindowContext.
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IServiceProvider: the browser, to a browser's document.
  STDMETHODIMP QueryService(REFGUID service, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The service is named by the browser's interface id, while `iid` picks the interface wanted
    // on it. `*out` is already null here, so a refusal leaves no stale pointer.
    if (!browser_ || service != IID_IWebBrowserApp) return E_NOINTERFACE;
    return browser_->QueryInterface(iid, out);
  }

  // Must be called before OpenDocument, as SetMenu and RemoveMenus fall back on this menu during
  // activation.
  void KeepOwnMenu(HMENU menu) { ownMenu_ = menu; }

  // The frame's client area above the status bar.
  RECT DocumentArea() const {
    RECT client;
    RECT bar{};
    GetClientRect(frame_, &client);
    GetWindowRect(statusBar_, &bar);
    // Only the bar's height counts, so its screen coordinates need no conversion: a client height
    // of 540 with a bar from 700 to 720 leaves 520. Without a bar the rectangle stays zero and
    // nothing is taken off.
    client.bottom -= bar.bottom - bar.top;
    return client;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    // IOleWindow is a base of both the in-place site and the frame, so the cast has to choose one
    // path. Either leads to the same GetWindow.
    if (iid == IID_IOleWindow) return static_cast<IOleWindow*>(static_cast<IOleInPlaceSite*>(this));
    if (iid == IID_IOleInPlaceUIWindow) return static_cast<IOleInPlaceUIWindow*>(this);
    // What the options leave out is refused here, although the class implements it. A document
    // that finds no document site has to activate as a plain OLE object, and ActivateMe is not
    // reached.
    if (iid == IID_IServiceProvider && !browser_) return nullptr;
    if (iid == IID_IOleDocumentSite && !documentSite_) return nullptr;
    return Object::FindInterface(iid);
  }

 private:
  HWND frame_;
  HWND statusBar_;
  HMENU ownMenu_ = nullptr;
  com::Ptr<IWebBrowserApp> browser_;
  bool documentSite_;
  com::Ptr<IUnknown> document_;
  // Set only by ActivateMe, so it is null before activation, after closing and for as long as no
  // document site is offered. Its users test it for that reason.
  com::Ptr<IOleDocumentView> view_;
  com::Ptr<IOleInPlaceActiveObject> active_;
};

// Borrowed from `own` in RunContainer, which holds the reference. It is null while the frame is
// being created, when FrameProc already receives messages, and again after the message loop.
Site* site = nullptr;
std::string documentFile;

// Needs `site` to be set. Without a browser the event commands do nothing, yet leaving and
// returning still close and reopen the document.
void RunDocumentCommand(UINT command) {
  IWebBrowserApp* browser = site->Browser();
  switch (command) {
    case kDocumentProperties:
      return site->Execute(OLECMDID_PROPERTIES);
    case kHideDocument:
    case kShowDocument:
      return site->ShowView(command == kShowDocument);
    case kLeaveDocument:
      site->ShowView(false);
      return site->CloseDocument();
    case kReturnToDocument:
      // The event goes out before the document is opened again, so sinks still connected from
      // earlier hear of the navigation first.
      if (browser) FireBeforeNavigate(browser, documentFile);
      site->OpenDocument(documentFile);
      return;
    case kQuitBrowser:
      if (browser) FireQuit(browser);
      return;
    case kDropEventSinks:
      if (browser) DropEventSinks(browser);
      return;
    default:
      return;
  }
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (site) site->Resize();
      return 0;
    case WM_COMMAND:
      // Posting lets this command finish before the frame closes. RunDocumentCommand then sees
      // 100, which is none of its commands, and ignores it.
      if (LOWORD(wParam) == kExit) PostMessageA(window, WM_CLOSE, 0, 0);
      if (site) RunDocumentCommand(LOWORD(wParam));
      return 0;
    case WM_CLOSE:
      // A browser that closes quits before its document goes.
      if (site && site->Browser()) FireQuit(site->Browser());
      // The document's windows live inside the frame, so it is closed while they still exist.
      // DestroyWindow then leads to WM_DESTROY, whose quit message ends the loop in RunContainer.
      if (site) site->CloseDocument();
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

HMENU MakeOwnMenu() {
  const HMENU bar = CreateMenu();
  for (const char* name : kOwnMenus) {
    const HMENU submenu = CreatePopupMenu();
    // Comparing pointers is enough, as `name` is copied from that very array. Only File gets an
    // item; the other two submenus stay empty.
    if (name == kOwnMenus[0]) AppendMenuA(submenu, MF_STRING, kExit, "E&xit");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), name);
  }
  return bar;
}

}  // namespace

int RunContainer(const std::string& file, const ContainerOptions& options) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = FrameProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  windowClass.lpszClassName = kFrameClass;
  RegisterClassA(&windowClass);
  const HMENU menu = MakeOwnMenu();
  const HWND frame =
      CreateWindowExA(0, kFrameClass, ("Test container - " + file).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40,
                      40, 800, 600, nullptr, menu, GetModuleHandleA(nullptr), nullptr);
  if (!frame) return 1;
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  const HWND statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame, nullptr,
                                         GetModuleHandleA(nullptr), nullptr);
  ShowWindow(frame, SW_SHOW);
  UpdateWindow(frame);

  const auto own =
      com::Make<Site>(frame, statusBar, options.browserLog.empty() ? nullptr : MakeBrowser(options.browserLog),
                      !options.withoutDocumentSite);
  own->KeepOwnMenu(menu);
  // Published before the document opens, because calls into a document in another process can let
  // window messages through to FrameProc meanwhile.
  site = own.Get();
  documentFile = file;
  if (!own->OpenDocument(file)) return 1;

  MSG message;
  // Ends on WM_QUIT, which gives 0, and also on an error, which gives -1 and would pass a plain
  // test for nonzero.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  site = nullptr;
  return 0;
}

}  // namespace testing::container
