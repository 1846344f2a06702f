// Listing a folder: layouts, column texts, icons and sorting.
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/win/guards.h"
#include "base/win/module.h"
#include "ftp/client/application.h"
#include "ftp/client/content/content_ctrl.h"
#include "ftp/client/document.h"
#include "ftp/client/frame/main_frame.h"
#include "ftp/client/text/dialogue_text.h"
#include "ftp/client/text/disk_space.h"
#include "ftp/client/views/browse_view.h"
#include "ftp/common/engine_access.h"
#include "ftp/common/file_time.h"
#include "ftp/common/item_data.h"
#include "ftp/framework/app/splitter.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

constexpr SFGAOF kAttributeMask = 0xF00F0000;
constexpr SHCONTF kEnumFlags = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;
constexpr UINT kLinkOverlay = 2;

// The list leaves this much of a cell beside its text, on both sides together.
constexpr int kCellMargin = 12;

std::string Grouped(uint64_t number) { return FtpWholeNumbers{}.Format(static_cast<int64_t>(number)); }

// The widest texts that the columns of sizes and times are likely to hold, in the user's formats: a file just short
// of a terabyte, and the widest digits of a date and a time.
std::string WidestSize() { return Grouped(999'999'999'999); }

std::string WidestTime() {
  const SYSTEMTIME widest{.wYear = 2000, .wMonth = 12, .wDay = 28, .wHour = 22, .wMinute = 58, .wSecond = 58};
  FILETIME time{};
  char text[64] = "";
  if (SystemTimeToFileTime(&widest, &time)) FormatFileTime(time, text, sizeof text, true);
  return text;
}

struct ColumnSpec {
  Column column;
  int textId;
  int width;  // at least
  int format;
  std::string (*widest)() = nullptr;
};

constexpr ColumnSpec kFileColumns[] = {
    {Column::Name, IDS_COLUMN_NAME, 175, LVCFMT_LEFT},
    {Column::Size, IDS_COLUMN_SIZE, 60, LVCFMT_RIGHT, WidestSize},
    {Column::Type, IDS_COLUMN_TYPE, 80, LVCFMT_LEFT},
    {Column::Modified, IDS_COLUMN_MODIFIED, 110, LVCFMT_LEFT, WidestTime},
    {Column::Attributes, IDS_COLUMN_ATTRIBUTES, 60, LVCFMT_LEFT},
};
constexpr ColumnSpec kDriveColumns[] = {
    {Column::Name, IDS_COLUMN_NAME, 175, LVCFMT_LEFT},
    {Column::Type, IDS_COLUMN_TYPE, 75, LVCFMT_LEFT},
    {Column::TotalSize, IDS_COLUMN_TOTAL_SIZE, 75, LVCFMT_RIGHT},
    {Column::FreeSpace, IDS_COLUMN_FREE_SPACE, 75, LVCFMT_RIGHT},
};
constexpr ColumnSpec kOtherColumns[] = {
    {Column::Name, IDS_COLUMN_NAME, 175, LVCFMT_LEFT},
    {Column::Comment, IDS_COLUMN_COMMENT, 200, LVCFMT_LEFT},
};

std::span<const ColumnSpec> ColumnsOf(Layout layout) {
  if (layout == Layout::Drives) return kDriveColumns;
  if (layout == Layout::Other) return kOtherColumns;
  return kFileColumns;
}

struct DriveTypeText {
  UINT type;
  int textId;
};
constexpr DriveTypeText kDriveTypes[] = {
    {DRIVE_UNKNOWN, IDS_DRIVE_UNKNOWN}, {DRIVE_NO_ROOT_DIR, IDS_DRIVE_ROOT}, {DRIVE_REMOVABLE, IDS_DRIVE_REMOVABLE},
    {DRIVE_FIXED, IDS_DRIVE_FIXED},     {DRIVE_REMOTE, IDS_DRIVE_REMOTE},    {DRIVE_CDROM, IDS_DRIVE_CDROM},
    {DRIVE_RAMDISK, IDS_DRIVE_RAMDISK},
};

// Sort keys: name, modified, size, type, attributes.
constexpr Column kSortColumns[] = {Column::Name, Column::Modified, Column::Size, Column::Type, Column::Attributes};

std::optional<std::string> PathOf(LPCITEMIDLIST list) {
  char path[MAX_PATH] = "";
  if (!list || !SHGetPathFromIDListA(list, path) || !*path) return std::nullopt;
  return std::string{path};
}

}  // namespace

std::optional<std::string> FormatDiskSpace(const std::string& root, bool free) {
  // The first Windows 95 has only the 32-bit call.
  static const auto freeSpaceEx =
      win::FindExport<decltype(GetDiskFreeSpaceExA)>(GetModuleHandleA("KERNEL32"), "GetDiskFreeSpaceExA");
  if (freeSpaceEx) {
    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    ULARGE_INTEGER totalFree{};
    if (!freeSpaceEx(root.c_str(), &available, &total, &totalFree)) return std::nullopt;
    return FormatSpace(static_cast<double>(free ? totalFree.QuadPart : total.QuadPart));
  }
  DWORD sectorsPerCluster = 0;
  DWORD bytesPerSector = 0;
  DWORD freeClusters = 0;
  DWORD clusters = 0;
  if (!GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
    return std::nullopt;
  const DWORD bytes = (free ? freeClusters : clusters) * sectorsPerCluster * bytesPerSector;
  return FormatSpace(static_cast<double>(bytes));
}

CContentCtrl::CContentCtrl() : desktop_(DesktopFolder()) {
  for (int& column : columnMap_) column = -1;
}

CContentCtrl::~CContentCtrl() = default;

CVFtpCDoc& CContentCtrl::Doc() const { return owner_->Doc(); }

int CContentCtrl::GetPaneIndex() const { return owner_ ? owner_->PaneIndex() : 0; }

ContentItem* CContentCtrl::ItemAt(int row) const {
  LVITEMA item{.mask = LVIF_PARAM, .iItem = row};
  if (row < 0 || !Send(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return win::FromParam<ContentItem>(item.lParam);
}

LPARAM CContentCtrl::Keep(std::unique_ptr<ContentItem> record) {
  const ContentItem* address = record.get();
  records_[address] = std::move(record);
  return win::ToParam(address);
}

bool CContentCtrl::OpenFolder(IShellFolder* folder, LPCITEMIDLIST folderId) {
  if (!InitFolders()) return false;
  Refill(folder, folderId);
  return true;
}

bool CContentCtrl::InitFolders() {
  stopped_ = false;
  systemFolderText_ = UiText(IDS_SYSTEM_FOLDER);
  if (FAILED(recycleBin_.FromSpecialFolder(Hwnd(), CSIDL_BITBUCKET)) ||
      FAILED(myComputer_.FromSpecialFolder(Hwnd(), CSIDL_DRIVES)) ||
      FAILED(network_.FromSpecialFolder(Hwnd(), CSIDL_NETWORK)))
    return false;
  if (ftpMode)
    if (const auto shell = TheApp().Shell1()) shell->GetRootFolder(ftpRoot_.Put());
  SHFILEINFOA info{};
  const auto large = reinterpret_cast<HIMAGELIST>(SHGetFileInfoA("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX));
  const auto small =
      reinterpret_cast<HIMAGELIST>(SHGetFileInfoA("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, MAX_PATH);
  if (SHGetFileInfoA(system, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON)) folderIcon_ = info.iIcon;
  if (!large || !small) return false;
  Send(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(large));
  Send(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));
  return true;
}

bool CContentCtrl::Refill(IShellFolder* folder, LPCITEMIDLIST folderId) {
  if (refilling_) return true;
  refilling_ = true;
  com::Ptr<IShellFolder> listed{folder};
  if (!listed) listed = ftpMode ? ftpRoot_ : desktop_;
  // In both modes: a site folder of 10,000 files drawn again after each row took longer than 20 s to list.
  Send(WM_SETREDRAW, FALSE);
  const int lastVisible = static_cast<int>(Send(LVM_GETTOPINDEX)) + static_cast<int>(Send(LVM_GETCOUNTPERPAGE)) - 1;
  Send(LVM_DELETEALLITEMS);
  const bool listedOk = FillFolder(listed.Get(), folderId);
  if (listedOk) {
    const int count = static_cast<int>(Send(LVM_GETITEMCOUNT));
    if (count > 0) Send(LVM_ENSUREVISIBLE, std::clamp(lastVisible, 0, count - 1), TRUE);
    UpdateFrame();
  }
  Send(WM_SETREDRAW, TRUE);
  InvalidateRect(Hwnd(), nullptr, TRUE);
  refilling_ = false;
  return listedOk;
}

bool CContentCtrl::FillFolder(IShellFolder* folder, LPCITEMIDLIST folderId) {
  const win::WaitCursor wait;
  if (!folder) return true;
  Layout layout = Layout::Files;
  if (folderId && myComputer_ && desktop_->CompareIDs(0, folderId, myComputer_) == 0)
    layout = Layout::Drives;
  else if (folderId && network_ && desktop_->CompareIDs(0, folderId, network_) == 0)
    layout = Layout::Other;
  else if (!PathOf(folderId) && layout_ != Layout::None && !ftpMode)
    layout = Layout::Other;
  if (layout != layout_) {
    RemoveColumns();
    layout_ = layout;
    SetupColumns();
  }
  currentFolder_ = folder;
  currentFolderId_.Set(folderId);
  iconsByExtension_.clear();
  if (ftpMode) hostDateLikeDos_ = CFtpSettings{}.hostDateLikeDos;
  numbers_.emplace();

  com::Ptr<IEnumIDList> enumerator;
  if (folder->EnumObjects(GetParent(Hwnd()), kEnumFlags, enumerator.Put()) != S_OK || !enumerator) return true;
  int row = 0;
  std::vector<const ContentItem*> rows;
  for (;;) {
    if (stopped_) break;
    LPITEMIDLIST raw = nullptr;
    if (enumerator->Next(1, &raw, nullptr) != S_OK || !raw) break;
    const TaskIdList item{raw};
    char name[MAX_PATH] = "";
    // A nameless item ends the listing; the engine's listings hold none, since it drops lines without a name.
    if (!GetItemDisplayName(folder, item.get(), SHGDN_NORMAL | SHGDN_INFOLDER, name, sizeof name) || !*name) break;
    // In the FTP mode the item's own record holds everything; it is read once.
    CFtpItemData data;
    if (ftpMode) data.FromItemId(item.get());
    const TaskIdList absolute = ftpMode ? TaskIdList{} : ConcatItemIdLists(folderId, item.get());
    if (!ftpMode) {
      const LPCITEMIDLIST namespaceRoot = GetNamespaceRootIdList();
      if (namespaceRoot && desktop_->CompareIDs(0, absolute.get(), namespaceRoot) == 0) continue;
      if (recycleBin_ && desktop_->CompareIDs(0, item.get(), recycleBin_) == 0) continue;
    }
    SFGAOF attributes = kAttributeMask;
    LPCITEMIDLIST one = item.get();
    if (FAILED(folder->GetAttributesOf(1, &one, &attributes))) attributes = 0;
    if ((attributes & SFGAO_HASSUBFOLDER) && !(attributes & SFGAO_FOLDER)) continue;
    if (!(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR))) continue;

    auto record = std::make_unique<ContentItem>();
    record->parent = folder;
    record->item.Set(item.get());
    record->attributes = attributes;
    record->hasPath = !ftpMode && PathOf(item.get()).has_value();
    LVITEMA entry{.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE, .iItem = row};
    entry.pszText = name;
    entry.iImage = ftpMode ? FtpItemIcon(data, SHGFI_SYSICONINDEX | SHGFI_SMALLICON)
                           : GetItemIcon(absolute.get(), SHGFI_SYSICONINDEX | SHGFI_PIDL | SHGFI_SMALLICON);
    const ContentItem& kept = *record;
    entry.lParam = Keep(std::move(record));
    if (attributes & SFGAO_LINK) {
      entry.state = INDEXTOOVERLAYMASK(kLinkOverlay);
      entry.stateMask = LVIS_OVERLAYMASK;
    }
    const int inserted = static_cast<int>(Send(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&entry)));
    if (inserted < 0) {
      records_.erase(&kept);
      break;
    }
    rows.push_back(&kept);
    for (int column = 1; column < columnCount_; ++column) {
      std::string text = ColumnText(absolute.get(), kept, column, data);
      LVITEMA sub{.iSubItem = column, .pszText = text.data()};
      Send(LVM_SETITEMTEXTA, inserted, reinterpret_cast<LPARAM>(&sub));
    }
    ++row;
  }
  if (stopped_) return false;
  Sort(rows);
  if (Doc().viewSettings.viewType == ViewType::SiteOnly && ftpMode) owner_->RefreshCaption();
  return true;
}

void CContentCtrl::SetupColumns() {
  for (int& column : columnMap_) column = -1;
  const auto columns = ColumnsOf(layout_);
  columnCount_ = static_cast<int>(columns.size());
  for (int i = 0; i < columnCount_; ++i) {
    columnMap_[static_cast<int>(columns[i].column)] = i;
    std::string text = UiText(columns[i].textId);
    // Wide enough for the heading, and for the widest value where that can be told.
    int width = columns[i].width;
    for (const std::string& shown : {text, columns[i].widest ? columns[i].widest() : std::string{}}) {
      const auto measured = Send(LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(shown.c_str()));
      width = std::max(width, static_cast<int>(measured) + kCellMargin);
    }
    LVCOLUMNA spec{.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM,
                   .fmt = columns[i].format,
                   .cx = width,
                   .pszText = text.data(),
                   .iSubItem = i};
    Send(LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&spec));
  }
}

void CContentCtrl::RemoveColumns() {
  for (int i = 0; i < columnCount_; ++i) Send(LVM_DELETECOLUMN, 0);
  columnCount_ = 0;
}

std::string CContentCtrl::Grouped(uint64_t number) const {
  if (!numbers_) numbers_.emplace();
  return numbers_->Format(static_cast<int64_t>(number));
}

std::string CContentCtrl::ColumnText(LPCITEMIDLIST absolute, const ContentItem& item, int column,
                                     CFtpItemData& data) const {
  for (int logical = 0; logical < static_cast<int>(Column::Count); ++logical)
    if (columnMap_[logical] == column)
      return ftpMode ? FtpColumnText(data, item, logical) : LocalColumnText(absolute, logical);
  return {};
}

std::string CContentCtrl::LocalColumnText(LPCITEMIDLIST absolute, int logical) const {
  const auto path = PathOf(absolute);
  const auto column = static_cast<Column>(logical);
  if (column == Column::Type && layout_ == Layout::Drives) {
    if (!path) return systemFolderText_;
    const UINT type = GetDriveTypeA(path->c_str());
    for (const auto& known : kDriveTypes)
      if (known.type == type) return UiText(known.textId);
    return UiText(IDS_DRIVE_UNDEFINED);
  }
  if (column == Column::Type && layout_ == Layout::Files) {
    if (!path) return systemFolderText_;
    SHFILEINFOA info{};
    SHGetFileInfoA(reinterpret_cast<const char*>(absolute), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_TYPENAME);
    return info.szTypeName;
  }
  if (!path) return {};
  if ((column == Column::TotalSize || column == Column::FreeSpace) && layout_ == Layout::Drives) {
    if (GetDriveTypeA(path->c_str()) == DRIVE_REMOVABLE) return {};
    return FormatDiskSpace(*path, column == Column::FreeSpace).value_or("");
  }
  if (layout_ != Layout::Files) return {};
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path->c_str(), GetFileExInfoStandard, &data)) return {};
  if (column == Column::Size) {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {};
    return Grouped((uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
  }
  if (column == Column::Modified) {
    const win::Handle file{CreateFileA(path->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    FILETIME written{};
    if (!file || !GetFileTime(file, nullptr, nullptr, &written)) return {};
    char text[64] = "";
    FormatFileTimeWithZone(written, text, sizeof text, true);
    return text;
  }
  if (column == Column::Attributes) {
    std::string letters;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) letters += 'R';
    if (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) letters += 'H';
    if (data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) letters += 'S';
    if (data.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE) letters += 'A';
    return letters;
  }
  return {};
}

std::string CContentCtrl::FtpColumnText(CFtpItemData& data, const ContentItem& item, int logical) const {
  if (data.kind == ItemKind::None) return {};
  switch (static_cast<Column>(logical)) {
    case Column::Type:
      return data.GetTypeName();
    case Column::Size: {
      uint64_t bytes = 0;
      if (item.attributes & SFGAO_FOLDER) return {};
      return data.GetSize(bytes) ? Grouped(bytes) : data.sizeText.String();
    }
    case Column::Modified: {
      FILETIME time{};
      if (hostDateLikeDos_ && data.GetFileTime(time)) {
        char text[64] = "";
        FormatFileTime(time, text, sizeof text, true);
        return text;
      }
      return data.GetTimeText();
    }
    case Column::Attributes:
      return data.attributes.String();
    default:
      return {};
  }
}

int CContentCtrl::GetItemIcon(LPCITEMIDLIST absolute, UINT flags) const {
  SHFILEINFOA info{};
  if (!ftpMode) {
    SHGetFileInfoA(reinterpret_cast<const char*>(absolute), 0, &info, sizeof info, flags);
    return info.iIcon;
  }
  CFtpItemData data;
  data.FromItemIdList(absolute);
  return FtpItemIcon(data, flags & ~SHGFI_PIDL);
}

int CContentCtrl::FtpItemIcon(const CFtpItemData& data, UINT flags) const {
  SHFILEINFOA info{};
  if (data.kind == ItemKind::None) return 0;
  if (data.IsFolder()) return folderIcon_;
  const std::string name = MakeValidFileName(data.GetNameNoVersion(), true);
  // The shell answers by the extension alone here.
  const size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string{} : base::ToLower(name.substr(dot));
  if (const auto known = iconsByExtension_.find(extension); known != iconsByExtension_.end()) return known->second;
  SHGetFileInfoA(name.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                 (flags & ~SHGFI_PIDL) | SHGFI_USEFILEATTRIBUTES);
  iconsByExtension_[extension] = info.iIcon;
  return info.iIcon;
}

void CContentCtrl::SetViewStyle(PaneType type, BOOL autoArrange) const {
  static constexpr DWORD kStyles[] = {LVS_SMALLICON, LVS_ICON, LVS_LIST, LVS_REPORT};
  const DWORD wanted = kStyles[std::clamp(static_cast<int>(type), 0, 3)];
  DWORD style = static_cast<DWORD>(GetWindowLongPtrA(Hwnd(), GWL_STYLE));
  if ((style & LVS_TYPEMASK) != wanted) style = (style & ~LVS_TYPEMASK) | wanted;
  style = autoArrange ? style | LVS_AUTOARRANGE : style & ~LVS_AUTOARRANGE;
  SetWindowLongPtrA(Hwnd(), GWL_STYLE, static_cast<LONG_PTR>(style));
  // The items stand elsewhere in the new style; what the old one drew must go.
  InvalidateRect(Hwnd(), nullptr, TRUE);
}

int CALLBACK CContentCtrl::CompareItems(LPARAM first, LPARAM second, LPARAM self) {
  const auto* one = win::FromParam<ContentItem>(first);
  const auto* two = win::FromParam<ContentItem>(second);
  const auto* list = win::FromParam<CContentCtrl>(self);
  if (one->hasPath != two->hasPath) return one->hasPath ? 1 : -1;
  const bool folder1 = one->attributes & SFGAO_FOLDER;
  const bool folder2 = two->attributes & SFGAO_FOLDER;
  if (folder1 != folder2) return folder1 ? -1 : 1;
  if (!one->parent || !one->item || !two->item) return 0;
  const int key = std::clamp(static_cast<int>(list->sortKey_), 0, 4);
  const LPARAM column = list->columnMap_[static_cast<int>(kSortColumns[key])];
  const HRESULT result = one->parent->CompareIDs(column, one->item, two->item);
  if (FAILED(result)) return 0;
  return static_cast<short>(HRESULT_CODE(result));
}

void CContentCtrl::Sort(std::span<const ContentItem* const> rows) {
  sortKey_ = Doc().PaneArrange(GetPaneIndex());
  // Most servers list a folder by name already.
  const auto later = [&](const ContentItem* one, const ContentItem* two) {
    return CompareItems(win::ToParam(one), win::ToParam(two), win::ToParam(this)) > 0;
  };
  if (!rows.empty() && std::cmp_equal(rows.size(), Send(LVM_GETITEMCOUNT)) &&
      std::ranges::adjacent_find(rows, later) == rows.end())
    return;
  Send(LVM_SORTITEMS, win::ToParam(this), reinterpret_cast<LPARAM>(CompareItems));
}

void CContentCtrl::SetSortKeyFromColumn(int column) {
  static constexpr std::pair<Column, ArrangeType> kKeys[] = {{Column::Name, ArrangeType::Name},
                                                             {Column::Size, ArrangeType::Size},
                                                             {Column::Type, ArrangeType::Type},
                                                             {Column::Modified, ArrangeType::Date},
                                                             {Column::Attributes, ArrangeType::Attributes}};
  for (const auto& [logical, key] : kKeys)
    if (columnMap_[static_cast<int>(logical)] == column) {
      Doc().PaneArrange(GetPaneIndex()) = key;
      Sort();
    }
}

void CContentCtrl::UpdateFrame() const {
  if (CMainFrame* frame = TheApp().MainFrame()) frame->UpdateFolderBox(GetPaneIndex(), ftpMode);
  if (owner_) owner_->RefreshCaption();
}

void CContentCtrl::LoadInitialFolder() {
  if (ftpMode) {
    const auto shell = TheApp().Shell1();
    com::Ptr<IShellFolder> root;
    if (!shell || FAILED(shell->GetRootFolder(root.Put())) || !root) return;
    const CItemIdList list = FolderIdListOf(root.Get());
    if (list) OpenFolder(root.Get(), list);
    return;
  }
  const int pane = GetPaneIndex();
  OpenFolder(pane == kLeftPane ? Doc().localShellFolder.Get() : Doc().siteShellFolder.Get(),
             pane == kLeftPane ? Doc().localFolder : Doc().siteFolder);
}

std::string CContentCtrl::GetFolderTitle() const {
  if (const auto path = RemotePathOf(currentFolder_.Get())) return *path;
  if (ftpMode) return {};
  for (const SHGDNF flags : {SHGDN_FORPARSING, SHGDN_FORADDRESSBAR, SHGDN_NORMAL, SHGDN_INFOLDER}) {
    char name[MAX_PATH] = "";
    if (GetItemDisplayName(desktop_.Get(), currentFolderId_, flags, name, sizeof name) && *name) return name;
  }
  CItemIdList last;
  CItemIdList parent;
  if (!currentFolderId_.SplitLast(&last, &parent)) return {};
  return last.GetDisplayName(BindToShellFolder(parent).Get(), SHGDN_NORMAL);
}

}  // namespace ftp
