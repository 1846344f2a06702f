// The client's drag source, and the drop target of its item windows. Neither moves data itself:
// the engine suite's drop handler does what a drop or a paste means.
#pragma once

#include <ole2.h>

#include "base/com/object.h"
#include "ftp/common/engine.h"
#include "ftp/common/item_id_list.h"

namespace ftp {

class CItemDropSource final : public com::Object<IDropSource> {
 public:
  STDMETHODIMP QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
  STDMETHODIMP GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// What a window that accepts drops tells its target.
class DropOwner {
 public:
  virtual ~DropOwner() = default;
  // The folder under the cursor, and the folder item there, if any. False refuses.
  virtual bool GetDropTargetAt(com::Ptr<IShellFolder>& folder, CItemIdList& folderId, CItemIdList& item) = 0;
  // Marks the target under the cursor; false when it may not take the drop.
  virtual bool HighlightDropTarget() = 0;
  virtual HWND DropWindow() const = 0;
};

class CFolderDropTarget final : public com::Object<IDropTarget> {
 public:
  explicit CFolderDropTarget(DropOwner& owner);

  IFtpDropHandler* Handler() const { return handler_.Get(); }
  bool CanAccept(IDataObject* data);
  // Registers for the owner's window, and back.
  bool Register();
  void Revoke();

  STDMETHODIMP DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
  STDMETHODIMP DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
  STDMETHODIMP DragLeave() override;
  STDMETHODIMP Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

 private:
  DropOwner& owner_;
  DWORD keyState_ = 0;
  IDataObject* data_ = nullptr;  // not counted
  com::Ptr<IFtpDropHandler> handler_;
};

// Runs a drag of the data object from a pane.
void DragItems(IDataObject* data);

}  // namespace ftp
