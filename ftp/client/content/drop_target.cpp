/*
 * Starts drags through DoDragDrop and answers OLE's calls while something is dragged over the
 * owner's window. DragEnter and DragOver rely on CanAccept, which gets the place under the cursor
 * from the owner and puts it to the engine's drop handler. Drop asks the owner for the place again
 * and hands the data to that handler. The button state and data object kept by DragEnter serve the
 * later calls.
 */
#include "ftp/client/content/drop_target.h"

#include "base/nlr/language.h"
#include "base/win/handles.h"
#include "ftp/client/application.h"
#include "ftp/resources/client/ids.h"

namespace ftp {

STDMETHODIMP CItemDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
  if (escapePressed) return DRAGDROP_S_CANCEL;
  // Either button keeps the drag going, so right-button drags work too; once both are up, the drop
  // happens.
  if (!(keyState & (MK_LBUTTON | MK_RBUTTON))) return DRAGDROP_S_DROP;
  return S_OK;
}

void DragItems(IDataObject* data) {
  if (!data) return;
  const auto source = com::Make<CItemDropSource>();
  DWORD effect = DROPEFFECT_NONE;
  DoDragDrop(data, source.Get(), DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
}

CFolderDropTarget::CFolderDropTarget(DropOwner& owner) : owner_(owner) {
  TheApp().CreateEngine(kDropHandlerClassId, __uuidof(IFtpDropHandler), handler_.PutVoid());
}

bool CFolderDropTarget::Register() {
  // The strong lock holds the object while the window is registered; Revoke undoes the two steps
  // in reverse order.
  CoLockObjectExternal(this, TRUE, FALSE);
  return SUCCEEDED(RegisterDragDrop(owner_.DropWindow(), this));
}

void CFolderDropTarget::Revoke() {
  RevokeDragDrop(owner_.DropWindow());
  CoLockObjectExternal(this, FALSE, TRUE);
}

bool CFolderDropTarget::CanAccept(IDataObject* data) {
  if (!data || !handler_) return false;
  com::Ptr<IShellFolder> folder;
  CItemIdList folderId;
  CItemIdList item;
  if (!owner_.GetDropTargetAt(folder, folderId, item)) return false;
  // S_FALSE is a success code too, but here it refuses, so the test is against S_OK and not
  // SUCCEEDED.
  if (handler_->CanDropData(data, folder.Get(), folderId, item) != S_OK) return false;
  return owner_.HighlightDropTarget();
}

STDMETHODIMP CFolderDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL, DWORD* effect) {
  keyState_ = keyState;
  // Remembered even over a refusing spot, so that a better one further on can take it.
  data_ = data;
  const bool accepted = handler_ && CanAccept(data);
  *effect = accepted ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return accepted ? S_OK : S_FALSE;
}

STDMETHODIMP CFolderDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
  const bool accepted = handler_ && CanAccept(data_);
  *effect = accepted ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return accepted ? S_OK : S_FALSE;
}

STDMETHODIMP CFolderDropTarget::DragLeave() {
  data_ = nullptr;
  owner_.HighlightDropTarget();
  return S_OK;
}

STDMETHODIMP CFolderDropTarget::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
  data_ = nullptr;
  *effect = DROPEFFECT_NONE;
  if (!handler_) return E_UNEXPECTED;
  // The button is already up when Drop is called, so the state kept from DragEnter tells which one
  // dragged.
  if (keyState_ & MK_RBUTTON) {
    if (const win::Menu menu{LoadMenuA(nlr::GetResourceInstance(), MAKEINTRESOURCEA(IDR_POPUPS))}) {
      const UINT chosen = TrackPopupMenu(GetSubMenu(menu, POPUP_RIGHT_DRAG), TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x,
                                         point.y, 0, owner_.DropWindow(), nullptr);
      // A dismissed menu returns 0 and ends here as well, with the effect still none.
      if (chosen != ID_RIGHT_DRAG_COPY) return S_FALSE;
    }
  }
  com::Ptr<IShellFolder> folder;
  CItemIdList folderId;
  CItemIdList item;
  if (!owner_.GetDropTargetAt(folder, folderId, item)) return S_FALSE;
  *effect = DROPEFFECT_COPY;
  return handler_->DropData(data, folder.Get(), folderId, item, TheApp().Engine1());
}

}  // namespace ftp
