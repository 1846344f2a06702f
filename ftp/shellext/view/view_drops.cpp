// Dragging items out of the view, and dropping onto it, which the engine's drop handler carries out.
#include "ftp/common/engine_access.h"
#include "ftp/shellext/view/shell_view.h"

namespace ftp {
namespace {

constexpr DWORD kAllEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

class CFtpDropSource final : public com::Object<IDropSource> {
 public:
  STDMETHODIMP QueryContinueDrag(BOOL escaped, DWORD keys) override {
    if (escaped) return DRAGDROP_S_CANCEL;
    if (buttons_ == 0) buttons_ = keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
    return keys & buttons_ ? S_OK : DRAGDROP_S_DROP;
  }
  STDMETHODIMP GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  DWORD buttons_ = 0;  // those that began the drag
};

void ClearDropHighlight(ListView list) {
  if (const int row = list.Next(LVNI_DROPHILITED); row >= 0) list.SetState(row, 0, LVIS_DROPHILITED);
}

HRESULT Answer(bool accepted, DWORD* effect) {
  if (effect) *effect = accepted ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return accepted ? S_OK : S_FALSE;
}

}  // namespace

// The attributes for copying, moving and linking have the values of those effects.
void CFtpShellView::BeginDrag() {
  std::vector<LPCITEMIDLIST> items = SelectedItems();
  SFGAOF allowed = kAllEffects;
  if (items.empty() || FAILED(folder_->GetAttributesOf(static_cast<UINT>(items.size()), items.data(), &allowed)) ||
      !(allowed & kAllEffects))
    return;
  const auto data = ownDrag_ = SelectionObject<IDataObject>();
  DWORD effect = DROPEFFECT_NONE;
  if (data) DoDragDrop(data.Get(), com::Make<CFtpDropSource>().Get(), allowed & kAllEffects, &effect);
  ownDrag_.Reset();
}

// Highlights the folder under the cursor; anywhere else the view's own folder is the target.
std::optional<CFtpShellView::DropSpot> CFtpShellView::SpotAtCursor() const {
  ClearDropHighlight(list_);
  LVHITTESTINFO hit{};
  GetCursorPos(&hit.pt);
  ScreenToClient(list_, &hit.pt);
  list_.Send(LVM_HITTEST, 0, win::ToParam(&hit));
  DropSpot spot{FolderIdListOf(folder_.Get())};
  CFtpItemData item;
  if ((hit.flags & LVHT_ONITEM) && item.FromItemIdList(ItemAt(hit.iItem)) && item.IsFolder()) {
    list_.SetState(hit.iItem, LVIS_DROPHILITED, LVIS_DROPHILITED);
    spot.item.Set(ItemAt(hit.iItem));
  }
  if (!spot.folder || !dropHandler_) return std::nullopt;
  return spot;
}

// The data is remembered even over a spot that refuses it: the next spot may not.
HRESULT CFtpShellView::DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
  entered_ = data;
  return DragOver(keys, point, effect);
}

HRESULT CFtpShellView::DragOver(DWORD, POINTL, DWORD* effect) {
  if (!entered_) return Answer(false, effect);
  const auto spot = SpotAtCursor();
  return Answer(
      entered_.Get() == ownDrag_.Get() ||
          (spot && dropHandler_->CanDropData(entered_.Get(), folder_.Get(), spot->folder, spot->item) == S_OK),
      effect);
}

HRESULT CFtpShellView::DragLeave() {
  entered_.Reset();
  ClearDropHighlight(list_);
  return S_OK;
}

HRESULT CFtpShellView::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  const com::Ptr alive{Unknown()};
  const auto spot = SpotAtCursor();
  DragLeave();
  // The transfer runs the thread's messages, and the list window may go with its drop handler.
  const com::Ptr<IFtpDropHandler> handler = dropHandler_;
  return Answer(data && spot && handler->DropData(data, folder_.Get(), spot->folder, spot->item, nullptr) == S_OK,
                effect);
}

}  // namespace ftp
