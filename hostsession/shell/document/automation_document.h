// The session as an ActiveX document: a container, in practice a web browser that opened a settings file, hosts
// the shell's main window in place. The object is also the session's automation object, whose dispatch it inherits.
#pragma once

#include <windows.h>

#include <docobj.h>
#include <exdisp.h>
#include <ole2.h>

#include <array>
#include <list>
#include <string>

#include "base/com/ptr.h"
#include "hostsession/shell/automation/document.h"

namespace hostsession::ole {
// Declares one COM object that serves both as the session's automation object and as a document
// shown inside a container's window. The container hands in its sites, names the file through the
// persistence interface, and drives activation through the object and view interfaces. The shell
// and the browser event sink enter through a few public methods of their own. All of these work on
// the same private state: the sites, the activation flags, the shared menus and the commands held
// back. Lifetime runs through the base class, so every interface shares one reference count.
class OleState;
}

namespace hostsession::document {

class BrowserEventSink;

// The document state, kept in the session's setting 456.
enum class DocumentState : int {
  // The values are stored as plain numbers in the session's setting, so renumbering them would
  // change what other readers of that setting see.
  Standalone = 0,
  Closed = 1,
  Hidden = 2,
  Shown = 3,
  Active = 4,
  ActiveInInactiveFrame = 5,
};

// Many bases derive from IUnknown separately, so a direct conversion to IUnknown is ambiguous and
// must name a branch. COM identity requires that it be the same branch each time. One override of
// a method such as GetWindow serves every base that declares it.
class AutomationDocument : public automation::Document,
                           public IOleObject,
                           public IOleDocument,
                           public IOleInPlaceObject,
                           public IOleInPlaceActiveObject,
                           public IOleDocumentView,
                           public IOleCommandTarget,
                           public IDataObject,
                           public IEnumFORMATETC,
                           public IPersistFile,
                           public IExternalConnection {
 public:
  AutomationDocument(shell::Core& core, Identity identity, shell::BasicEngine* engine, ole::OleState* ole);
  ~AutomationDocument() override;

  // IUnknown, shared by every interface.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return Document::QueryInterface(iid, out); }
  STDMETHODIMP_(ULONG) AddRef() override { return Document::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return Document::Release(); }

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override;
  STDMETHODIMP GetClientSite(IOleClientSite** out) override;
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD option) override;
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject** out) override;
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override;
  // OLE_S_USEREG sends the caller to the registry, here and for the user type and misc status
  // below. The registered verbs therefore have to agree with what DoVerb handles.
  STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return OLE_S_USEREG; }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* out) override;
  STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
  // Accepted without effect: the size in place comes from the rectangles that the container sets.
  STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return S_OK; }
  STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  STDMETHODIMP Advise(IAdviseSink*, DWORD* connection) override;
  STDMETHODIMP Unadvise(DWORD connection) override;
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** out) override;
  STDMETHODIMP GetMiscStatus(DWORD, DWORD*) override { return OLE_S_USEREG; }
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return S_OK; }

  // IOleDocument
  STDMETHODIMP CreateView(IOleInPlaceSite* site, IStream*, DWORD reserved, IOleDocumentView** out) override;
  STDMETHODIMP GetDocMiscStatus(DWORD* out) override;
  // The document implements IOleDocumentView itself, so it has a single view, and cloning that
  // view is refused below.
  STDMETHODIMP EnumViews(IEnumOleDocumentViews** enumerator, IOleDocumentView** view) override;

  // IOleWindow, IOleInPlaceObject
  STDMETHODIMP GetWindow(HWND* out) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP InPlaceDeactivate() override;
  // Ends only the active user interface, such as the shared menus; InPlaceDeactivate goes further
  // and ends the in-place state itself.
  STDMETHODIMP UIDeactivate() override;
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

  // IOleInPlaceActiveObject
  STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
  STDMETHODIMP OnFrameWindowActivate(BOOL active) override;
  // Frame and document window activation share one path, so that path must tolerate being told the
  // same state twice.
  STDMETHODIMP OnDocWindowActivate(BOOL active) override { return OnFrameWindowActivate(active); }
  // The document claims no border space in the container's frame, so there is nothing to negotiate
  // on a resize.
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

  // IOleDocumentView
  STDMETHODIMP SetInPlaceSite(IOleInPlaceSite* site) override;
  STDMETHODIMP GetInPlaceSite(IOleInPlaceSite** out) override;
  STDMETHODIMP GetDocument(IUnknown** out) override;
  STDMETHODIMP SetRect(LPRECT rectangle) override;
  STDMETHODIMP GetRect(LPRECT out) override;
  STDMETHODIMP SetRectComplex(LPRECT, LPRECT, LPRECT, LPRECT) override { return E_NOTIMPL; }
  STDMETHODIMP Show(BOOL show) override;
  STDMETHODIMP UIActivate(BOOL activate) override;
  STDMETHODIMP Open() override { return E_NOTIMPL; }
  STDMETHODIMP CloseView(DWORD) override;
  STDMETHODIMP SaveViewState(LPSTREAM) override { return E_NOTIMPL; }
  STDMETHODIMP ApplyViewState(LPSTREAM) override { return E_NOTIMPL; }
  STDMETHODIMP Clone(IOleInPlaceSite*, IOleDocumentView**) override { return E_NOTIMPL; }

  // IOleCommandTarget
  STDMETHODIMP QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT* text) override;
  STDMETHODIMP Exec(const GUID* group, DWORD id, DWORD option, VARIANT* in, VARIANT* out) override;

  // IDataObject: no format is offered.
  STDMETHODIMP GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  STDMETHODIMP QueryGetData(FORMATETC*) override { return S_FALSE; }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return DATA_S_SAMEFORMATETC; }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return DV_E_FORMATETC; }
  // An enumerator normally keeps a position for each caller. With no formats there is no position,
  // which lets the document implement the enumerator interface itself.
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC** out) override;
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_OUTOFMEMORY; }
  STDMETHODIMP DUnadvise(DWORD) override { return E_FAIL; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_FAIL; }

  // IEnumFORMATETC: always empty.
  STDMETHODIMP Next(ULONG, FORMATETC*, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG) override { return E_FAIL; }
  STDMETHODIMP Reset() override { return E_FAIL; }
  STDMETHODIMP Clone(IEnumFORMATETC**) override { return E_FAIL; }

  // IPersistFile
  STDMETHODIMP GetClassID(CLSID* out) override { return GetUserClassID(out); }
  // S_FALSE means unchanged, so a container that asks first has no reason to save.
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  STDMETHODIMP Load(LPCOLESTR name, DWORD mode) override;
  STDMETHODIMP Save(LPCOLESTR name, BOOL remember) override;
  STDMETHODIMP SaveCompleted(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

  // IExternalConnection: a session that COM started ends when its last client has gone.
  STDMETHODIMP_(DWORD) AddConnection(DWORD type, DWORD) override;
  STDMETHODIMP_(DWORD) ReleaseConnection(DWORD type, DWORD, BOOL lastReleaseCloses) override;

  // For the shell: 1 when the session may end on a close request in state 1, 0 when it goes on.
  bool EndDocumentMode();
  void ForwardBrowserQuit(HWND window);

  // For the browser sink.
  void OnBeforeNavigate(BSTR url);
  void OnQuit();

  // The shared menus of in-place activation.
  bool SetActive(bool active);
  HRESULT MergeMenus();
  // DestroyMenu also destroys the submenus still attached to a menu. Popups borrowed from another
  // menu must therefore be detached before the shared menu is destroyed.
  void UnmergeMenus();
  void ShowInPlace();
  // SetFocus works only for a window of the calling thread's message queue, so call this on the
  // window's own thread.
  void FocusWindow(HWND window) { SetFocus(window); }

 protected:
  // The result is untyped, so each pointer must be cast to the requested interface before it is
  // returned; a bare this would give the caller the wrong function table.
  void* FindInterface(REFIID iid) override;

 private:
  static constexpr size_t kMostMenus = 63;
  // Room for 260 characters and the terminating null.
  static constexpr size_t kLocationSize = 261;

  HRESULT ActivateInPlace(LONG verb);
  void ShowDocWindow(bool show);
  void SetDocumentState(DocumentState state);
  // The state lives in the session's setting and not in a member, so other parts of the shell can
  // read the same value.
  DocumentState State();
  void RequestClose();
  void BeginDocumentMode();
  HRESULT ConnectBrowserEvents(bool on);
  HRESULT AdviseOn(IUnknown* browser);
  shell::Core::CommandObject AdjustSavedCommand(shell::Core::CommandObject command);
  // The container refers to this object while the object holds the container's sites. Unless these
  // references are dropped, neither side's count can reach zero.
  void ReleaseSites();
  void FreeSavedCommands();
  // Takes the document's callbacks and its open handler back from the core, which then has the earlier ones again.
  void LeaveDocumentMode();
  // The core takes plain function pointers, so these three are static and receive the document as
  // their context. The hooks must be removed before the document is destroyed.
  static void OnStatusText(void* context, int kind, const char* text);
  static shell::Core::CommandObject OnSavedCommand(void* context, shell::Core::CommandObject command);
  static intptr_t OnOpenCommand(void* context, int command, intptr_t word);
  // A text for the words of a command that the core may queue: it lives as long as the document.
  const char* KeepCommandText(std::string text);

  ole::OleState* ole_;
  HWND siteWindow_ = nullptr;
  HWND topWindow_ = nullptr;
  RECT position_{};
  bool inPlace_ = false;
  bool shown_ = false;
  // The main window has been shown inside the site window once.
  bool shownInPlace_ = false;
  bool uiActive_ = false;
  bool documentMode_ = false;
  bool activeObject_ = false;
  bool loaded_ = false;
  com::Ptr<IOleClientSite> clientSite_;
  com::Ptr<IOleDocumentSite> documentSite_;
  com::Ptr<IOleInPlaceSite> inPlaceSite_;
  com::Ptr<IOleInPlaceFrame> frame_;
  com::Ptr<IOleInPlaceUIWindow> uiWindow_;
  com::Ptr<IOleCommandTarget> containerCommands_;
  // The shared menus.
  HMENU sharedMenu_ = nullptr;
  HMENU containerHelp_ = nullptr;
  // Has one slot more than kMostMenus, so index 63 is still valid when 63 menus have been placed.
  std::array<HMENU, kMostMenus + 1> placedMenus_{};
  size_t placedCount_ = 0;
  // -1 means no position, since 0 is a valid menu index.
  int helpIndex_ = -1;
  HOLEMENU menuDescriptor_ = nullptr;
  LONG_PTR savedStyle_ = 0;
  // The handler that SetCommandHandler returned when the document installed its own. Installing
  // twice without leaving in between would store the document's own handler here and lose the
  // earlier one.
  shell::Core::Handler previousOpenHandler_;
  // Both lists belong to the document until they are queued. Queuing hands a list to the core, so
  // the pointer must then be cleared, or FreeSavedCommands would free it again.
  shell::Core::CommandObject savedWindowCommands_ = nullptr;
  shell::Core::CommandObject savedSettingCommands_ = nullptr;
  bool closePosted_ = false;
  bool closePending_ = false;
  BrowserEventSink* sink_ = nullptr;
  com::Ptr<IWebBrowserApp> browser_;
  com::Ptr<IConnectionPoint> connection_;
  // Identifies the subscription on the connection point; Unadvise needs this value together with
  // the same connection.
  DWORD adviseCookie_ = 0;
  bool navigating_ = false;
  char location_[kLocationSize] = {};
  HWND quitWindow_ = nullptr;
  // Counts clients, not references: with two connected, the first release leaves 1 and the session
  // goes on, and the second leaves 0.
  DWORD strongConnections_ = 0;
  // The core copies a queued command's words but not the texts they point to.
  std::list<std::string> commandTexts_;
};

}  // namespace hostsession::document
