// The folder tree of the connected site, in the left pane of the site-only mode. Folders load one
// level at a time, when first expanded; selecting one makes it the engine's remote directory.
#pragma once

#include <memory>

#include "ftp/client/content/drop_target.h"
#include "ftp/client/views/browse_view.h"
#include "ftp/client/views/runtime_classes.h"
#include "ftp/framework/subclass.h"

namespace ftp {

struct SiteTreeItem {
  com::Ptr<IShellFolder> parent;
  CItemIdList item;
  CItemIdList absolute;
  SFGAOF attributes = 0;
};

class CShellCtrl final : public SubclassedControl, public DropOwner {
 public:
  CShellCtrl();
  ~CShellCtrl() override;

  // The site view sets 1, the FTP namespace of engine 1's site, before it makes the window.
  int ftpMode = 0;

  bool CreateTree(DWORD style, const RECT& place, CBrowseView& owner, int id);
  void Fill();
  bool CopyToClipboard() const;
  void DeleteSelected() const { InvokeOffset(kDeleteOffset); }
  void ShowProperties() const { InvokeOffset(kPropertiesOffset); }
  HWND BeginRename() const;
  bool Paste() const;
  bool CanPaste() const;
  bool HasSelection() const { return Selected() != nullptr; }
  std::optional<LRESULT> OnNotify(NMHDR& header);

  bool GetDropTargetAt(com::Ptr<IShellFolder>& folder, CItemIdList& folderId, CItemIdList& item) override;
  bool HighlightDropTarget() override;
  HWND DropWindow() const override { return Hwnd(); }
  const RuntimeClass* GetRuntimeClass() const;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The offsets of the site namespace's item menu.
  static constexpr UINT kPropertiesOffset = 7;
  static constexpr UINT kDeleteOffset = 8;
  static constexpr UINT kFirstMenuCommand = 1;
  static constexpr UINT kLastMenuCommand = 0x7FFF;

  // False when the Recycle Bin cannot be found; the window is then not made.
  bool Init();
  SiteTreeItem* Record(HTREEITEM item) const;
  SiteTreeItem* Selected() const;
  HTREEITEM HitItem(UINT* flags = nullptr) const;
  com::Ptr<IShellFolder> BindItem(HTREEITEM item, const SiteTreeItem& record) const;
  int InsertChildren(IShellFolder* folder, LPCITEMIDLIST folderId, HTREEITEM parent);
  void InvokeOffset(UINT offset) const;
  void AllowLabelEditing(bool allow) const;
  // The item's shell menu; a refusal is shown.
  com::Ptr<IContextMenu> ItemMenu(const SiteTreeItem& record) const;
  void InvokeItemCommand(IContextMenu& menu, UINT offset) const;
  // True when a menu was shown.
  bool ShowItemMenu(const SiteTreeItem& record) const;

  CBrowseView* owner_ = nullptr;
  com::Ptr<IShellFolder> desktop_;
  CItemIdList recycleBin_;
  com::Ptr<IShellFolder> root_;
  HTREEITEM lastInserted_ = TVI_FIRST;
  com::Ptr<CFolderDropTarget> dropTarget_;
  HTREEITEM dropHighlight_ = nullptr;
  bool closing_ = false;
  bool oleHeld_ = false;
  // Made when another program first asks for the tree's object model.
  std::unique_ptr<Automation> automation_;
};

class CSiteView final : public CBrowseView {
 public:
  explicit CSiteView(Document& document) : CBrowseView(document) {}

  void DoAction(ViewAction action) override;
  bool CanDoAction(ViewAction action) override;
  std::string GetCaptionText() override;
  int GetCaptionIconId() const override;
  bool CreateContentWindow(DWORD style, const RECT& place) override;
  void FocusContent() override { SetFocus(tree_->Hwnd()); }
  HWND TreeWindow() const { return tree_->Hwnd(); }
  void OnUpdate(View*, LPARAM, void*) override {}
  void OnInitialUpdate() override {}
  const RuntimeClass* GetRuntimeClass() const override;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::unique_ptr<CShellCtrl> tree_ = kShellCtrlWindowClass.create();
};

}  // namespace ftp
