// The object and view interfaces of the document: sites, verbs, in-place and UI activation.
#include <windowsx.h>

#include "hostsession/shell/document/automation_document.h"
#include "hostsession/shell/document/browser_events.h"
#include "hostsession/shell/ole/ole_state.h"

namespace hostsession::document {
namespace {

using shell::Setting;

// One advise connection at most, for the whole process.
LONG adviseCount = 0;

constexpr LONG kVerbs[] = {OLEIVERB_PRIMARY, OLEIVERB_SHOW, OLEIVERB_OPEN, OLEIVERB_UIACTIVATE,
                           OLEIVERB_INPLACEACTIVATE};

}  // namespace

AutomationDocument::AutomationDocument(shell::Core& core, Identity identity, shell::BasicEngine* engine,
                                       ole::OleState* ole)
    : Document(core, identity, engine), ole_(ole) {}

AutomationDocument::~AutomationDocument() {
  // The core would otherwise call a document that no longer exists.
  LeaveDocumentMode();
  ReleaseSites();
  FreeSavedCommands();
  // The sink refers to this document, so it must be detached before the document's memory goes.
  // The connection is held apart from the sites, which may therefore be released first.
  ConnectBrowserEvents(false);
  if (ole_) ole_->ForgetDocument(this);
}

// Each interface is a separate base with its own address inside the object. The cast must name the
// exact interface, because the void pointer that is returned can no longer be adjusted.
void* AutomationDocument::FindInterface(REFIID iid) {
  if (iid == IID_IOleObject) return static_cast<IOleObject*>(this);
  if (iid == IID_IOleDocument) return static_cast<IOleDocument*>(this);
  if (iid == IID_IOleInPlaceObject) return static_cast<IOleInPlaceObject*>(this);
  if (iid == IID_IOleInPlaceActiveObject) return static_cast<IOleInPlaceActiveObject*>(this);
  if (iid == IID_IOleDocumentView) return static_cast<IOleDocumentView*>(this);
  if (iid == IID_IOleCommandTarget) return static_cast<IOleCommandTarget*>(this);
  if (iid == IID_IDataObject) return static_cast<IDataObject*>(this);
  if (iid == IID_IEnumFORMATETC) return static_cast<IEnumFORMATETC*>(this);
  if (iid == IID_IPersistFile) return static_cast<IPersistFile*>(this);
  if (iid == IID_IExternalConnection) return static_cast<IExternalConnection*>(this);
  return Document::FindInterface(iid);
}

STDMETHODIMP_(DWORD) AutomationDocument::AddConnection(DWORD type, DWORD) {
  if (type & EXTCONN_STRONG) ++strongConnections_;
  return strongConnections_;
}

STDMETHODIMP_(DWORD) AutomationDocument::ReleaseConnection(DWORD type, DWORD, BOOL lastReleaseCloses) {
  // Weak connections are not counted, and a surplus release leaves the count at zero.
  if ((type & EXTCONN_STRONG) && strongConnections_ > 0) --strongConnections_;
  // The session's own lock is a connection too, so this happens only once nobody holds the session.
  if (strongConnections_ == 0 && lastReleaseCloses && ole_ && ole_->StartedForAutomation() &&
      IsWindow(identity_.mainWindow)) {
    PostMessageA(identity_.mainWindow, WM_CLOSE, 0, 0);
  }
  return strongConnections_;
}

void AutomationDocument::ReleaseSites() {
  containerCommands_.Reset();
  documentSite_.Reset();
  clientSite_.Reset();
  inPlaceSite_.Reset();
  frame_.Reset();
  uiWindow_.Reset();
}

STDMETHODIMP AutomationDocument::SetClientSite(IOleClientSite* site) {
  // Has to precede the first activation: ActivateInPlace replaces the stored window rectangle with
  // the container's, and the session's own must have been saved by then.
  if (!documentMode_) BeginDocumentMode();
  containerCommands_.Reset();
  documentSite_.Reset();
  clientSite_ = site;
  if (site) {
    documentSite_ = com::Query<IOleDocumentSite>(site, IID_IOleDocumentSite);
    containerCommands_ = com::Query<IOleCommandTarget>(site, IID_IOleCommandTarget);
    // The cookie keeps a later change of site from subscribing twice. The result is not passed on,
    // since a container that is no browser has no such events to offer.
    if (!adviseCookie_) ConnectBrowserEvents(true);
  }
  return S_OK;
}

STDMETHODIMP AutomationDocument::GetClientSite(IOleClientSite** out) {
  if (!out) return E_POINTER;
  *out = com::Ptr<IOleClientSite>{clientSite_}.Detach();
  return S_OK;
}

// Undoes the embedding in a fixed order. Deactivation comes first because it calls the in-place
// site, which ReleaseSites then lets go.
STDMETHODIMP AutomationDocument::Close(DWORD) {
  const HRESULT result = inPlace_ ? InPlaceDeactivate() : S_OK;
  core_.SetNumber(static_cast<int>(Setting::TopWindow), 0);
  ReleaseSites();
  if (ole_) ole_->RevokeRegistrations();
  // Windows destroys child windows together with their parent, so the main window is taken out of
  // the container before the container's windows go.
  SetParent(identity_.mainWindow, nullptr);
  SetDocumentState(DocumentState::Closed);
  topWindow_ = nullptr;
  // After a navigation heard from a connected browser the session stays alive, so that
  // OnBeforeNavigate can register it again when the user comes back. Otherwise the close is asked
  // for; if SetDocumentState has just posted a pending one, this call does nothing.
  if (!(adviseCookie_ && navigating_)) RequestClose();
  return result;
}

STDMETHODIMP AutomationDocument::GetClipboardData(DWORD, IDataObject** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP AutomationDocument::EnumAdvise(IEnumSTATDATA** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP AutomationDocument::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) {
  for (const LONG known : kVerbs) {
    if (verb != known) continue;
    // Each known verb is treated alike. The null view leaves it to the container to create one,
    // which leads to CreateView and the activation methods.
    if (documentSite_) documentSite_->ActivateMe(nullptr);
    return S_OK;
  }
  return verb == OLEIVERB_HIDE ? E_INVALIDARG : E_NOTIMPL;
}

STDMETHODIMP AutomationDocument::GetUserClassID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = ole::kSessionClassId;
  return S_OK;
}

STDMETHODIMP AutomationDocument::Advise(IAdviseSink*, DWORD* connection) {
  // The limit holds across all documents of the process. The single connection has the number 0,
  // and Unadvise accepts no other.
  if (adviseCount != 0) return E_OUTOFMEMORY;
  if (connection) *connection = 0;
  ++adviseCount;
  return S_OK;
}

STDMETHODIMP AutomationDocument::Unadvise(DWORD connection) {
  // Only the one connection there is can be taken back.
  if (connection != 0 || adviseCount == 0) return OLE_E_NOCONNECTION;
  --adviseCount;
  return S_OK;
}

STDMETHODIMP AutomationDocument::CreateView(IOleInPlaceSite* site, IStream*, DWORD reserved, IOleDocumentView** out) {
  // The container must have called SetClientSite with a site that offers IOleDocumentSite;
  // otherwise there is no view to create.
  if (reserved != 0 || !documentSite_) return E_UNEXPECTED;
  if (!out) return E_POINTER;
  *out = nullptr;
  // The document is its own and only view, so a second view is refused while the first still has
  // its site.
  if (inPlaceSite_) return E_FAIL;
  const HRESULT result = SetInPlaceSite(site);
  if (FAILED(result)) return result;
  AddRef();
  *out = static_cast<IOleDocumentView*>(this);
  return S_OK;
}

STDMETHODIMP AutomationDocument::GetDocMiscStatus(DWORD* out) {
  if (!out) return E_POINTER;
  *out = 0;
  return S_OK;
}

STDMETHODIMP AutomationDocument::EnumViews(IEnumOleDocumentViews** enumerator, IOleDocumentView** view) {
  if (!enumerator || !view) return E_POINTER;
  *enumerator = nullptr;
  // A null enumerator together with a view tells the container that there is exactly one view. It
  // is the document itself, with a reference for the caller.
  AddRef();
  *view = static_cast<IOleDocumentView*>(this);
  return S_OK;
}

STDMETHODIMP AutomationDocument::GetWindow(HWND* out) {
  if (!out) return E_POINTER;
  *out = identity_.mainWindow;
  return S_OK;
}

STDMETHODIMP AutomationDocument::InPlaceDeactivate() {
  if (!inPlace_) return S_OK;
  // UI activation rests on in-place activation, so it is taken down first, while the frame and the
  // site are still held.
  if (uiActive_) UIDeactivate();
  // Cleared before the site is told, so a site that calls back into this method returns at once.
  inPlace_ = false;
  frame_.Reset();
  uiWindow_.Reset();
  if (inPlaceSite_) inPlaceSite_->OnInPlaceDeactivate();
  return S_OK;
}

STDMETHODIMP AutomationDocument::UIDeactivate() {
  if (!uiActive_) return S_OK;
  SetActive(false);
  if (inPlaceSite_) inPlaceSite_->OnUIDeactivate(FALSE);
  UnmergeMenus();
  // Losing the focus does not hide the window, so the state falls back to what shown_ records.
  SetDocumentState(shown_ ? DocumentState::Shown : DocumentState::Hidden);
  uiActive_ = false;
  return S_OK;
}

STDMETHODIMP AutomationDocument::SetObjectRects(LPCRECT position, LPCRECT) {
  if (!position) return E_POINTER;
  // The clipping rectangle is not used. The position comes as edges and the call needs a size, so
  // edges of 10 and 810 give a width of 800.
  SetWindowPos(identity_.mainWindow, nullptr, position->left, position->top, position->right - position->left,
               position->bottom - position->top, SWP_NOZORDER | SWP_NOACTIVATE);
  return S_OK;
}

STDMETHODIMP AutomationDocument::OnFrameWindowActivate(BOOL active) {
  if (active) {
    FocusWindow(identity_.mainWindow);
    SetDocumentState(DocumentState::Active);
  } else if (State() == DocumentState::Active) {
    // Only an active document changes here; one that is merely shown or hidden keeps its state
    // when the frame loses activation.
    SetDocumentState(DocumentState::ActiveInInactiveFrame);
  }
  return S_OK;
}

STDMETHODIMP AutomationDocument::SetInPlaceSite(IOleInPlaceSite* site) {
  if (inPlaceSite_) {
    // Runs while the former site is still held, so that this site hears of the deactivation before
    // it is replaced or, from CloseView, dropped.
    InPlaceDeactivate();
    inPlaceSite_.Reset();
  }
  inPlaceSite_ = site;
  return S_OK;
}

STDMETHODIMP AutomationDocument::GetInPlaceSite(IOleInPlaceSite** out) {
  if (!out) return E_POINTER;
  *out = com::Ptr<IOleInPlaceSite>{inPlaceSite_}.Detach();
  return S_OK;
}

STDMETHODIMP AutomationDocument::GetDocument(IUnknown** out) {
  return QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
}

STDMETHODIMP AutomationDocument::SetRect(LPRECT rectangle) {
  if (!rectangle) return E_POINTER;
  // Kept for GetRect and for a later ActivateInPlace, which uses it when the site has no window.
  position_ = *rectangle;
  return SetObjectRects(rectangle, rectangle);
}

// Gives the size with the origin at zero, not the position that SetRect received: 10, 20, 810, 620
// is answered as 0, 0, 800, 600.
STDMETHODIMP AutomationDocument::GetRect(LPRECT out) {
  if (!out) return E_UNEXPECTED;
  *out = {0, 0, position_.right - position_.left, position_.bottom - position_.top};
  return S_OK;
}

STDMETHODIMP AutomationDocument::Show(BOOL show) {
  if (show) return ActivateInPlace(OLEIVERB_UIACTIVATE);
  const HRESULT result = UIDeactivate();
  ShowDocWindow(false);
  // The hidden window is moved from the site's window to the container's top window, so that it is
  // not destroyed if only the site's window goes.
  if (topWindow_ && GetParent(identity_.mainWindow) != topWindow_) SetParent(identity_.mainWindow, topWindow_);
  return result;
}

STDMETHODIMP AutomationDocument::UIActivate(BOOL activate) {
  if (!activate) return S_OK;
  const HRESULT result = ActivateInPlace(OLEIVERB_UIACTIVATE);
  // Merged once: a second activation would leave the first shared menu behind.
  if (!sharedMenu_) MergeMenus();
  return result;
}

STDMETHODIMP AutomationDocument::CloseView(DWORD) {
  Show(FALSE);
  SetInPlaceSite(nullptr);
  return S_OK;
}

// Brings the document step by step from embedded to in place, shown and, for the verbs that ask
// for it, UI active. Each step is skipped if its flag is already set, so repeated calls from Show
// and UIActivate do no harm. Without a client site there is nothing to activate in, and the call
// succeeds.
HRESULT AutomationDocument::ActivateInPlace(LONG verb) {
  if (!clientSite_) return S_OK;
  if (!inPlaceSite_) {
    inPlaceSite_ = com::Query<IOleInPlaceSite>(clientSite_.Get(), IID_IOleInPlaceSite);
    if (!inPlaceSite_) return E_UNEXPECTED;
  }
  if (!inPlace_) {
    const HRESULT can = inPlaceSite_->CanInPlaceActivate();
    // S_FALSE is the site's polite refusal: the document stays inactive and the caller still gets
    // success. Only a real error becomes E_FAIL.
    if (can != S_OK) return SUCCEEDED(can) ? S_OK : E_FAIL;
    const HRESULT activated = inPlaceSite_->OnInPlaceActivate();
    if (FAILED(activated)) return activated;
    // Set before the context is requested, because InPlaceDeactivate, which undoes a failure
    // below, does nothing while the flag is false.
    inPlace_ = true;
    siteWindow_ = nullptr;
    // A site without a window gives no context; the object keeps the rectangles that it last had.
    RECT clip{};
    if (SUCCEEDED(inPlaceSite_->GetWindow(&siteWindow_)) && siteWindow_) {
      // Determined once and then kept until Close. The climb through the parents ends at the
      // outermost window, which also serves as reference for AdjustSavedCommand and as identity
      // for the quit notice.
      if (!topWindow_) {
        HWND top = siteWindow_;
        while (HWND parent = GetParent(top)) top = parent;
        topWindow_ = top;
        quitWindow_ = top;
        // Window handles carry only 32 significant bits even in 64-bit Windows, so the setting's
        // int loses nothing.
        core_.SetNumber(static_cast<int>(Setting::TopWindow), static_cast<int>(reinterpret_cast<INT_PTR>(top)));
        RECT frame{};
        GetWindowRect(top, &frame);
        // Written in the same order of left, top, right and bottom that BeginDocumentMode reads.
        // From here on the setting describes the container's window, not the session's.
        const LONG bytes[] = {frame.left, frame.top, frame.right, frame.bottom};
        core_.SetBinary(static_cast<int>(Setting::WindowRectangle),
                        {reinterpret_cast<const uint8_t*>(bytes), sizeof bytes});
      }
      // The structure's size has to be filled in before the call, as the container uses it to
      // recognize the layout.
      OLEINPLACEFRAMEINFO info{sizeof info};
      const HRESULT context = inPlaceSite_->GetWindowContext(frame_.Put(), uiWindow_.Put(), &position_, &clip, &info);
      if (FAILED(context)) {
        InPlaceDeactivate();
        return context;
      }
    } else {
      siteWindow_ = nullptr;
    }
    SetObjectRects(&position_, &clip);
  }
  // Must come before the UI activation: ShowDocWindow sets the state to Shown, which would
  // otherwise overwrite Active.
  if (!shown_) ShowDocWindow(true);
  if ((verb == OLEIVERB_PRIMARY || verb == OLEIVERB_UIACTIVATE) && !uiActive_) {
    uiActive_ = true;
    SetDocumentState(DocumentState::Active);
    inPlaceSite_->OnUIActivate();
    SetActive(true);
    // A null border space claims no room for toolbars, so the container may leave its own in
    // place.
    if (frame_) frame_->SetBorderSpace(nullptr);
    if (uiWindow_) uiWindow_->SetBorderSpace(nullptr);
  }
  return S_OK;
}

void AutomationDocument::ShowDocWindow(bool show) {
  shown_ = show;
  // The window's own style bit is tested, because IsWindowVisible also answers false when only a
  // parent is hidden. The state is set afterwards even if the window needed no change.
  const bool visible = (GetWindowLongPtrA(identity_.mainWindow, GWL_STYLE) & WS_VISIBLE) != 0;
  if (visible && !show) ShowWindow(identity_.mainWindow, SW_HIDE);
  if (!visible && show) ShowInPlace();
  SetDocumentState(show ? DocumentState::Shown : DocumentState::Hidden);
}

}  // namespace hostsession::document
