// The tool bar with its folder box: the levels of the current local folder below the desktop, or
// the levels of the current remote directory below the site's name. Choosing a level goes there.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/com/ptr.h"
#include "base/win/handles.h"
#include "ftp/common/item_id_list.h"
#include "ftp/framework/app/bars.h"

namespace ftp {

struct FolderComboItem {
  com::Ptr<IShellFolder> folder;  // that holds the entry; may be empty
  CItemIdList absolute;
  CItemIdList item;
};

class CFolderToolBar;

// The drop-down list of the folder bar. Its notifications and owner drawing come back to it through
// the frame. The entries' records are the box's; remote entries have none.
class CFolderComboBox {
 public:
  CFolderComboBox() = default;
  CFolderComboBox(const CFolderComboBox&) = delete;
  CFolderComboBox& operator=(const CFolderComboBox&) = delete;
  ~CFolderComboBox();

  bool Create(HWND bar, const RECT& place, int id);
  HWND Hwnd() const { return window_; }

  int AddEntry(const std::string& text, std::unique_ptr<FolderComboItem> record, int at = -1) const;
  FolderComboItem* Record(int index) const;

  void OnSelChange();
  void OnSetFocus();
  void OnKillFocus();
  void MeasureItem(MEASUREITEMSTRUCT& item) const;
  void DrawItem(const DRAWITEMSTRUCT& item) const;

  // Written by each update of the bar: 0 the left (local) pane, 1 the right (site) pane.
  int pane = -1;
  // 1 when the entries are remote levels.
  int remote = -1;
  // The full remote path of each remote entry; the first, the site's name, has the root's.
  std::vector<std::string> levelPaths;
  // The view that had the keyboard before the box.
  HWND returnFocus = nullptr;

 private:
  HWND window_ = nullptr;
  HIMAGELIST siteImages_ = nullptr;
};

class CFolderToolBar : public ToolBar {
 public:
  CFolderToolBar();

  bool CreateFolderBox();
  void Update(int pane, int remote);
  void EnableFolderBox(bool enable) const;
  HWND Box() const { return box_.Hwnd(); }
  CFolderComboBox& FolderBox() { return box_; }
  void ClearEntries();

 private:
  void FillRemote(const std::string& path);
  void FillLocal();
  void AddChildren(IShellFolder* folder, const CItemIdList& absolute, int depth);
  std::string PrefixDisplayName(const CItemIdList& prefix) const;
  // The name of the first `depth` items of the current folder's list, which are `level`.
  const std::string& GetPrefixDisplayName(int depth, const CItemIdList& level);

  com::Ptr<IShellFolder> desktop_;
  // The site's root folder, renewed with each remote fill.
  com::Ptr<IShellFolder> siteRoot_;
  CItemIdList recycleBin_, myComputer_, network_;
  CFolderComboBox box_;
  win::Font font_;
  // The remote argument of the latest update.
  int remoteListing_ = 0;
  com::Ptr<IShellFolder> currentFolder_;
  CItemIdList currentFolderId_;
  // The names of the current local folder's levels by depth, for the folder they were asked for: the shell walks
  // every folder above a level to name it, and the box is filled again each time the other pane was shown.
  CItemIdList namedFolderId_;
  std::vector<std::optional<std::string>> levelNames_;
};

}  // namespace ftp
