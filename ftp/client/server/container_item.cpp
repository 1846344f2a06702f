#include "ftp/client/server/container_item.h"

#include <oledlg.h>

#include <functional>

#include "ftp/client/document.h"
#include "ftp/client/server/document_server.h"

namespace ftp {
namespace {

constexpr wchar_t kContainerName[] = L"Vantorel FTP Client";
constexpr wchar_t kDocumentName[] = L"VFtpC Document";

bool NoSpace(LPCBORDERWIDTHS widths) {
  return !widths || (widths->left == 0 && widths->top == 0 && widths->right == 0 && widths->bottom == 0);
}

// The main window as the frame of an object edited in place. It lends no border space, so the
// object's tools stay hidden; the object's menu stands on the main window while it is active.
class ContainerFrame final : public com::Object<IOleInPlaceFrame> {
 public:
  using ActiveObjectHook = std::function<void(IOleInPlaceActiveObject*)>;
  ContainerFrame(HWND main, ActiveObjectHook activeObject)
      : main_(main), ownMenu_(GetMenu(main)), activeObject_(std::move(activeObject)) {}

  // IOleWindow
  STDMETHODIMP GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = main_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceUIWindow
  STDMETHODIMP GetBorder(LPRECT border) override {
    if (!border) return E_POINTER;
    return GetClientRect(main_, border) ? S_OK : E_FAIL;
  }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS widths) override {
    return NoSpace(widths) ? S_OK : INPLACE_E_NOTOOLSPACE;
  }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS widths) override { return NoSpace(widths) ? S_OK : OLE_E_INVALIDRECT; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override {
    active_ = object;
    activeObject_(object);
    return S_OK;
  }

  // IOleInPlaceFrame: the shared menu holds the object's groups alone.
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS widths) override {
    if (!widths) return E_POINTER;
    *widths = {};
    return S_OK;
  }
  STDMETHODIMP SetMenu(HMENU shared, HOLEMENU descriptor, HWND object) override {
    // Where the system shows no menu of another program, the main window keeps its own.
    ::SetMenu(main_, shared ? shared : ownMenu_);
    DrawMenuBar(main_);
    if (shared) return OleSetMenuDescriptor(descriptor, main_, object, this, active_.Get());
    return OleSetMenuDescriptor(nullptr, main_, nullptr, nullptr, nullptr);
  }
  STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

 protected:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IOleWindow || iid == IID_IOleInPlaceUIWindow) return static_cast<IOleInPlaceFrame*>(this);
    return Object::FindInterface(iid);
  }

 private:
  HWND main_;
  HMENU ownMenu_;
  ActiveObjectHook activeObject_;
  com::Ptr<IOleInPlaceActiveObject> active_;
};

}  // namespace

CVFtpCCntrItem::Outcome CVFtpCCntrItem::CreateFromDialog(HWND view, IStorage* storage, const RECT& place) {
  const HWND owner = view;
  view_ = view;
  place_ = place;
  char file[MAX_PATH] = "";
  OLEUIINSERTOBJECTA dialog{};
  dialog.cbStruct = sizeof dialog;
  dialog.dwFlags =
      IOF_SELECTCREATENEW | IOF_DISABLELINK | IOF_DISABLEDISPLAYASICON | IOF_CREATENEWOBJECT | IOF_CREATEFILEOBJECT;
  dialog.hWndOwner = owner;
  dialog.lpszFile = file;
  dialog.cchFile = MAX_PATH;
  dialog.iid = IID_IOleObject;
  dialog.oleRender = OLERENDER_DRAW;
  dialog.lpIOleClientSite = this;
  dialog.lpIStorage = storage;
  dialog.ppvObj = object_.PutVoid();
  const UINT result = OleUIInsertObjectA(&dialog);
  if (result == OLEUI_CANCEL) return Outcome::Cancelled;
  if (result != OLEUI_OK || !object_) {
    object_.Reset();
    return Outcome::Failed;
  }
  storage_ = storage;
  OleSetContainedObject(object_.Get(), TRUE);
  object_->SetHostNames(kContainerName, kDocumentName);
  object_->Advise(this, &adviseCookie_);
  if (const auto view = com::Query<IViewObject>(object_.Get())) view->SetAdvise(DVASPECT_CONTENT, 0, this);
  if ((dialog.dwFlags & IOF_SELECTCREATENEW) &&
      FAILED(object_->DoVerb(OLEIVERB_SHOW, nullptr, this, 0, owner, &place))) {
    Close();
    return Outcome::Failed;
  }
  return Outcome::Made;
}

void CVFtpCCntrItem::Draw(HDC dc, const RECT& place) const {
  if (object_) OleDraw(object_.Get(), DVASPECT_CONTENT, dc, &place);
}

void CVFtpCCntrItem::Close() {
  if (document_ && document_->inPlaceItem == this) document_->inPlaceItem = nullptr;
  document_ = nullptr;
  if (!object_) return;
  if (const auto view = com::Query<IViewObject>(object_.Get())) view->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
  if (adviseCookie_) object_->Unadvise(std::exchange(adviseCookie_, 0));
  object_->Close(OLECLOSE_SAVEIFDIRTY);
  object_->SetClientSite(nullptr);
  object_.Reset();
  storage_.Reset();
  inPlace_.Reset();
  frame_.Reset();
}

void CVFtpCCntrItem::CloseInPlace() const {
  if (object_ && inPlaceActive_) object_->Close(OLECLOSE_SAVEIFDIRTY);
}

HWND CVFtpCCntrItem::ActiveWindow() const {
  HWND window = nullptr;
  if (uiActive_ && inPlace_ && SUCCEEDED(inPlace_->GetWindow(&window))) return window;
  return nullptr;
}

RECT CVFtpCCntrItem::Clip() const {
  RECT clip{};
  if (view_) GetClientRect(view_, &clip);
  return clip;
}

void CVFtpCCntrItem::UpdateRects() const {
  const RECT clip = Clip();
  if (inPlace_) inPlace_->SetObjectRects(&place_, &clip);
}

HRESULT CVFtpCCntrItem::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = view_;
  return view_ ? S_OK : E_FAIL;
}

HRESULT CVFtpCCntrItem::CanInPlaceActivate() {
  if (IsServerInPlaceActive()) return S_FALSE;
  return view_ && IsWindow(view_) ? S_OK : S_FALSE;
}

// One object of a view is active in place at a time: an earlier one closes, saving its changes.
HRESULT CVFtpCCntrItem::OnInPlaceActivate() {
  if (document_ && document_->inPlaceItem && document_->inPlaceItem != this && document_->inPlaceItem->view_ == view_)
    document_->inPlaceItem->CloseInPlace();
  inPlaceActive_ = true;
  inPlace_ = com::Query<IOleInPlaceObject>(object_.Get());
  if (document_) document_->inPlaceItem = this;
  return S_OK;
}

HRESULT CVFtpCCntrItem::OnUIActivate() {
  uiActive_ = true;
  return S_OK;
}

HRESULT CVFtpCCntrItem::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                         LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  if (!frame || !document || !position || !clip || !info) return E_POINTER;
  const HWND main = GetAncestor(view_, GA_ROOT);
  // The system's handler of the object may not pass its in-place interface on; the object's own
  // active interface leads to it.
  if (!frame_)
    frame_ = com::Make<ContainerFrame>(main, [this](IOleInPlaceActiveObject* object) {
      if (object && !inPlace_) inPlace_ = com::Query<IOleInPlaceObject>(object);
    });
  *document = nullptr;  // one document a frame: the frame stands for both
  *position = place_;
  *clip = Clip();
  info->fMDIApp = FALSE;
  info->hwndFrame = main;
  info->haccel = nullptr;
  info->cAccelEntries = 0;
  return frame_.CopyTo(frame);
}

HRESULT CVFtpCCntrItem::OnUIDeactivate(BOOL) {
  uiActive_ = false;
  if (view_ && IsWindow(view_)) SetFocus(view_);
  // An object that is active in place only while its menus and tools show is hidden with them.
  DWORD status = 0;
  if (object_ && SUCCEEDED(object_->GetMiscStatus(DVASPECT_CONTENT, &status)) && (status & OLEMISC_INSIDEOUT))
    object_->DoVerb(OLEIVERB_HIDE, nullptr, this, 0, view_, &place_);
  return S_OK;
}

HRESULT CVFtpCCntrItem::OnInPlaceDeactivate() {
  inPlaceActive_ = false;
  uiActive_ = false;
  inPlace_.Reset();
  frame_.Reset();
  if (document_ && document_->inPlaceItem == this) document_->inPlaceItem = nullptr;
  OnChange();
  return S_OK;
}

HRESULT CVFtpCCntrItem::DeactivateAndUndo() {
  if (inPlace_) inPlace_->InPlaceDeactivate();
  return S_OK;
}

HRESULT CVFtpCCntrItem::OnPosRectChange(LPCRECT position) {
  if (!position) return E_POINTER;
  place_ = *position;
  UpdateRects();
  return S_OK;
}

void* CVFtpCCntrItem::FindInterface(REFIID iid) {
  if (iid == IID_IOleWindow) return static_cast<IOleInPlaceSite*>(this);
  return Object::FindInterface(iid);
}

HRESULT CVFtpCCntrItem::SaveObject() {
  const auto persist = com::Query<IPersistStorage>(object_.Get());
  if (!persist || !storage_) return E_FAIL;
  const HRESULT saved = OleSave(persist.Get(), storage_.Get(), TRUE);
  persist->SaveCompleted(nullptr);
  return saved;
}

HRESULT CVFtpCCntrItem::OnShowWindow(BOOL) {
  OnChange();
  return S_OK;
}

void CVFtpCCntrItem::OnChange() const {
  if (document_) document_->UpdateAllViews(nullptr);
}

}  // namespace ftp
