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

class CFolderToolBar : public ToolBar {
 public:
  CFolderToolBar();
  ~CFolderToolBar() override;

  bool CreateFolderBox();
  void Update(int pane, int remote);
  void EnableFolderBox(bool enable) const;
  HWND Box() const { return box_; }

  // The box's notifications and owner drawing, which the frame passes on.
  void OnSelChange();
  void OnSetFocus();
  void OnKillFocus();
  void MeasureItem(MEASUREITEMSTRUCT& item) const;
  void DrawItem(const DRAWITEMSTRUCT& item) const;
  void ClearEntries();

 private:
  void FillRemote(const std::string& path);
  void FillLocal();
  void AddChildren(IShellFolder* folder, const CItemIdList& absolute, int depth);
  std::string PrefixDisplayName(const CItemIdList& prefix) const;
  const std::string& LevelName(int depth, const CItemIdList& level);
  int AddEntry(const std::string& text, std::unique_ptr<FolderComboItem> record, int at = -1);
  FolderComboItem* Record(int index) const;

  HWND box_ = nullptr;
  win::Font font_;
  com::Ptr<IShellFolder> desktop_;
  // The site's root folder, renewed with each remote fill.
  com::Ptr<IShellFolder> siteRoot_;
  CItemIdList recycleBin_, myComputer_, network_;
  com::Ptr<IShellFolder> currentFolder_;
  CItemIdList currentFolderId_;
  std::vector<std::string> levelPaths_;
  // The names of the current local folder's levels by depth, for the folder they were asked for: the shell walks
  // every folder above a level to name it, and the box is filled again each time the other pane was shown.
  CItemIdList namedFolderId_;
  std::vector<std::optional<std::string>> levelNames_;
  int pane_ = -1;
  int remote_ = -1;
  HWND returnFocus_ = nullptr;
  HIMAGELIST siteImages_ = nullptr;
};

}  // namespace ftp
