#include "ftp/client/server/container_item.h"

#include <oledlg.h>

#include "ftp/client/document.h"

namespace ftp {
namespace {

constexpr wchar_t kContainerName[] = L"Vantorel FTP Client";
constexpr wchar_t kDocumentName[] = L"VFtpC Document";

}  // namespace

CVFtpCCntrItem::Outcome CVFtpCCntrItem::CreateFromDialog(HWND owner, IStorage* storage, const RECT& place) {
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
  document_ = nullptr;
  if (!object_) return;
  if (const auto view = com::Query<IViewObject>(object_.Get())) view->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
  if (adviseCookie_) object_->Unadvise(std::exchange(adviseCookie_, 0));
  object_->Close(OLECLOSE_SAVEIFDIRTY);
  object_->SetClientSite(nullptr);
  object_.Reset();
  storage_.Reset();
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
