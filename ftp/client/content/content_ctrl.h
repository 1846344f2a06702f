// The file list of the two contents panes: the items of one folder of the shell's namespace, in the
// local mode the desktop's folders, in the FTP mode the engine's remote folders. What the user does
// with the items goes to the shell's menus of the items and to the engine.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

#include "base/com/ptr.h"
#include "ftp/client/content/drop_target.h"
#include "ftp/common/ftp_string.h"
#include "ftp/common/item_id_list.h"
#include "ftp/common/settings.h"
#include "ftp/framework/subclass.h"

namespace ftp {

class CBrowseView;
struct CFtpItemData;
class CVFtpCDoc;

enum class Layout : int { None = -1, Files = 0, Drives = 1, Other = 2 };
enum class Column : int { Name, Size, Type, Modified, Attributes, TotalSize, FreeSpace, Comment, Count };

struct ContentItem {
  com::Ptr<IShellFolder> parent;
  CItemIdList item;
  SFGAOF attributes = 0;
  CFtpString pendingName;  // a folder being made, which has neither parent nor item
  bool hasPath = false;    // the item's own ID gives a file-system path; kept for sorting
};

class CContentCtrl final : public SubclassedControl, public DropOwner {
 public:
  CContentCtrl();
  ~CContentCtrl() override;

  int ftpMode = 0;

  bool CreateList(DWORD style, const RECT& place, CBrowseView& owner, int id);
  int GetPaneIndex() const;

  // Listing.
  bool OpenFolder(IShellFolder* folder, LPCITEMIDLIST folderId);
  bool InitFolders();
  bool Refill(IShellFolder* folder, LPCITEMIDLIST folderId);
  bool FillFolder(IShellFolder* folder, LPCITEMIDLIST folderId);
  void SetViewStyle(PaneType type, BOOL autoArrange) const;
  // Rows given in the order in which they fill the whole list need no sorting when they are in order already.
  void Sort(std::span<const ContentItem* const> rows = {});
  void SetSortKeyFromColumn(int column);
  void UpdateFrame() const;
  void LoadInitialFolder();
  std::string GetFolderTitle() const;
  // Exit while the list has the keyboard: a listing in progress ends.
  void OnAppExit() { stopped_ = true; }
  IShellFolder* CurrentFolder() const { return currentFolder_.Get(); }
  LPCITEMIDLIST CurrentFolderId() const { return currentFolderId_; }

  // Item operations.
  bool Editing() const;
  int SelectedCount() const;
  bool CopyToClipboard();
  bool Paste();
  bool CanPaste();
  void SelectAll() const;
  void InvertSelection() const;
  void DeleteSelection();
  void DeleteSelectionPermanently();
  void BeginRename() const;
  void NewFolder();
  void ShowProperties();
  void GoUp();
  // The owner view passes on the list's notifications.
  std::optional<LRESULT> OnNotify(NMHDR& header);

  // DropOwner
  bool GetDropTargetAt(com::Ptr<IShellFolder>& folder, CItemIdList& folderId, CItemIdList& item) override;
  bool HighlightDropTarget() override;
  HWND DropWindow() const override { return Hwnd(); }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CVFtpCDoc& Doc() const;
  ContentItem* ItemAt(int row) const;
  // Keeps a row's record, which the row then holds by its address.
  LPARAM Keep(std::unique_ptr<ContentItem> record);
  int HitTest() const;
  void SetupColumns();
  void RemoveColumns();
  int GetItemIcon(LPCITEMIDLIST absolute, UINT flags) const;
  int FtpItemIcon(const CFtpItemData& data, UINT flags) const;
  std::string ColumnText(LPCITEMIDLIST absolute, const ContentItem& item, int column, CFtpItemData& data) const;
  std::string LocalColumnText(LPCITEMIDLIST absolute, int column) const;
  std::string Grouped(uint64_t number) const;
  std::string FtpColumnText(CFtpItemData& data, const ContentItem& item, int column) const;
  static int CALLBACK CompareItems(LPARAM first, LPARAM second, LPARAM self);

  template <class Interface>
  com::Ptr<Interface> GetSelectionObject() const;
  bool ShowItemMenu(HWND owner, const ContentItem& clicked, POINT at);
  bool InvokeVerb(const char* verb);
  void OpenItemDefault();
  void NavigateTo(IShellFolder* parent, LPCITEMIDLIST item);
  void OnOpenItem();
  void OnRightClick();
  void DeleteItems(bool permanently);
  void RemoveSelectedItems() const;
  std::optional<LRESULT> OnBeginLabelEdit(NMLVDISPINFOA& info);
  void OnEndLabelEdit(NMLVDISPINFOA& info);
  void OnGetDispInfo(NMLVDISPINFOA& info) const;
  LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw) const;
  bool RunLocalCommand(const std::string& line) const;

  CBrowseView* owner_ = nullptr;
  com::Ptr<IShellFolder> currentFolder_;
  com::Ptr<CFolderDropTarget> dropTarget_;
  int columnMap_[static_cast<int>(Column::Count)];
  int columnCount_ = -1;
  Layout layout_ = Layout::None;
  int folderIcon_ = 0;
  bool refilling_ = false;
  com::Ptr<IShellFolder> desktop_;
  CItemIdList recycleBin_, myComputer_, network_;
  com::Ptr<IShellFolder> ftpRoot_;
  CItemIdList currentFolderId_;
  bool stopped_ = false;
  std::string systemFolderText_;
  mutable std::string dispText_;
  // The records of the rows, freed with their rows; all at once when the list is emptied.
  std::unordered_map<const ContentItem*, std::unique_ptr<ContentItem>> records_;
  // For one listing: the icons of FTP items by extension, and the settings that the columns use.
  mutable std::map<std::string, int> iconsByExtension_;
  BOOL hostDateLikeDos_ = FALSE;
  mutable std::optional<FtpWholeNumbers> numbers_;
  ArrangeType sortKey_ = ArrangeType::Name;
};

// The drive list's text of a disk's total or free space; none when the disk cannot be asked.
std::optional<std::string> FormatDiskSpace(const std::string& root, bool free);

}  // namespace ftp
