// The folder list, the drive combo and the file list: owner-drawn lists of the current folder's path and subfolders,
// of the machine's drives, and of the current folder's files, all through the session's file services.
#include <windows.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/text.h"
#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/base/control_factories.h"
#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/base/text_utils.h"
#include "hostsession/dialog/controls/owner_draw_list.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

constexpr int kFolderGapAfter = 4;
constexpr int kFolderGapBefore = 3;
constexpr int kLevelIndent = 6;
constexpr int kDriveCount = 26;
constexpr char kRamDriveName[] = "ms-ramdr.ive";
enum DriveKind : int { kRemovable = 1, kFixed = 2, kRemote = 3, kRamDisk = 4, kCdRom = 5 };

// Lower case after the system's code page: letters beyond ASCII change too, and a double-byte character, whose trail
// byte may look like an ASCII capital, is kept as it is.
std::string SystemLower(std::string text) {
  if (!text.empty()) CharLowerBuffA(text.data(), DWORD(text.size()));
  return text;
}

// Pictures of the resource module, loaded together and deleted with their control.
template <size_t N>
struct Pictures {
  std::array<HBITMAP, N> bitmaps{};
  void Load(HMODULE module, const std::array<const char*, N>& names) {
    for (size_t i = 0; i < N; ++i) bitmaps[i] = module ? LoadBitmapA(module, names[i]) : nullptr;
  }
  ~Pictures() {
    for (HBITMAP bitmap : bitmaps) {
      if (bitmap) DeleteObject(bitmap);
    }
  }
  HBITMAP operator[](size_t index) const { return bitmaps[index]; }
};

enum FolderPicture : size_t { kNormalFolder, kOpenFolder, kCurrentFolder, kNormalMask, kOpenMask };
constexpr std::array<const char*, 5> kFolderPictures = {
    "BITMAP_NORMAL_FOLDER", "BITMAP_OPEN_FOLDER", "BITMAP_CURRENT_FOLDER", "BITMAP_NORMAL_MASK", "BITMAP_OPEN_MASK"};
// A drive kind's picture and its mask follow each other, removable drives first.
constexpr std::array<const char*, 10> kDrivePictures = {
    "BITMAP_FLOPPY",      "BITMAP_FLOPPY_MASK", "BITMAP_FIXED",       "BITMAP_FIXED_MASK", "BITMAP_REMOTE",
    "BITMAP_REMOTE_MASK", "BITMAP_RAMDRV",      "BITMAP_RAMDRV_MASK", "BITMAP_CDROM",      "BITMAP_CDROM_MASK"};
constexpr DWORD kFolderListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_DISABLENOSCROLL |
                                   LBS_WANTKEYBOARDINPUT | LBS_OWNERDRAWFIXED | LBS_NOTIFY;
constexpr DWORD kDriveComboStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST;
constexpr DWORD kFileListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_EXTENDEDSEL | LBS_MULTIPLESEL |
                                 LBS_WANTKEYBOARDINPUT | LBS_OWNERDRAWFIXED | LBS_NOTIFY;
constexpr DWORD kDragCursors = 0x1000;
constexpr DWORD kDragSource = 0x1;
constexpr DWORD kHotTracking = 0x20000;
constexpr int kSpaceNotice = LBN_DBLCLK;

std::string WithBackslash(std::string path) {
  const char* last = path.empty() ? nullptr : CharPrevA(path.c_str(), path.c_str() + path.size());
  if (!last || *last != '\\') path += '\\';
  return path;
}

// The backslash positions of a path, stepping over double-byte characters, after the "\\" of a network path.
std::vector<size_t> Backslashes(const std::string& path) {
  std::vector<size_t> positions;
  const size_t start = path.rfind("\\\\", 0) == 0 ? 2 : 0;
  for (size_t i = start; i < path.size(); i += CharacterSize(path, i)) {
    if (path[i] == '\\') positions.push_back(i);
  }
  return positions;
}

q7::FileServices* ServicesOf(SessionId session) { return q7::GetFileServices(session); }

std::string CurrentFolder(q7::FileServices* services) {
  char path[MAX_PATH] = "";
  q7::GetCurrentFolder(services, path);
  return path;
}

}  // namespace

class FolderList : public OwnerDrawList {
 public:
  explicit FolderList(HWND window) : OwnerDrawList(window, ControlType::ListBox) {}

  void AfterCreate() override {
    OwnerDrawList::AfterCreate();
    pictures_.Load(ResourceModule(), kFolderPictures);
    vcSetStyle(window_, vcGetStyle(window_) | kDragCursors);
  }

  // The list shows no selection while another control has the focus.
  LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam) override {
    hasFocus_ = true;
    if (remembered_ >= 0 && remembered_ < count_) CallBase(LB_SETCURSEL, WPARAM(remembered_), 0);
    return OwnerDrawList::OnSetFocus(message, wParam, lParam);
  }
  LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam) override {
    hasFocus_ = false;
    remembered_ = int(CallBase(LB_GETCURSEL, 0, 0));
    CallBase(LB_SETCURSEL, WPARAM(-1), 0);
    return OwnerDrawList::OnKillFocus(message, wParam, lParam);
  }
  LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (!hasFocus_) remembered_ = -1;
    return OwnerDrawList::OnLButtonDown(message, wParam, lParam);
  }
  LRESULT OnChar(UINT, WPARAM wParam, LPARAM) override {
    const char c = char(wParam);
    if (c == ' ') return NotifyParent(kSpaceNotice);
    if (IsCharAlphaNumericA(c) && count_ > 0) return KeyLetterSearch(c);
    return 0;
  }

  // A selected folder shows only its name highlighted, with the focus rectangle around the name alone.
  void DrawBackground(const DRAWITEMSTRUCT& draw, const ListItemRecord* record) override {
    const GdiObjects& o = SharedObjects();
    RECT fill = draw.rcItem;
    InflateRect(&fill, 1, 1);
    FillRect(draw.hDC, &fill, o.windowBrush ? o.windowBrush : GetSysColorBrush(COLOR_WINDOW));
    if (!(draw.itemState & ODS_SELECTED) || !record) return;
    const RECT name = NameArea(draw, record);
    FillRect(draw.hDC, &name, o.highlightBrush ? o.highlightBrush : GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  RECT FocusRect(const DRAWITEMSTRUCT& draw, const ListItemRecord* record) const override {
    return record ? NameArea(draw, record) : draw.rcItem;
  }

  // The overlay of the folder under the pointer covers its name alone, and shows the name without its picture.
  RECT ReticleArea(int row, const RECT& area) const override {
    const ListItemRecord* record = Record(row);
    if (!record) return area;
    RECT name = area;
    name.left += BitmapColumn(record) + (record->bitmap || record->mask ? 0 : record->indent);
    name.top += textOffset_;
    name.bottom -= textOffset_;
    return name;
  }
  void PaintReticle(HWND reticle) override {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(reticle, &paint);
    RECT area;
    GetClientRect(reticle, &area);
    const GdiObjects& o = SharedObjects();
    if (const ListItemRecord* record = Record(HotItem())) {
      const bool selected = CallBase(LB_GETSEL, WPARAM(HotItem()), 0) > 0;
      const HBRUSH highlight = o.highlightBrush ? o.highlightBrush : GetSysColorBrush(COLOR_HIGHLIGHT);
      FillRect(dc, &area, selected ? highlight : o.windowBrush ? o.windowBrush : GetSysColorBrush(COLOR_WINDOW));
      // The row's rectangle, placed so that the name lands where the overlay starts.
      DRAWITEMSTRUCT draw{ODT_LISTBOX,
                          UINT(id_),
                          UINT(HotItem()),
                          ODA_DRAWENTIRE,
                          UINT(selected ? ODS_SELECTED : 0),
                          window_,
                          dc,
                          RECT{0, -textOffset_, area.right, area.bottom + textOffset_},
                          ULONG_PTR(record)};
      const HFONT normal = o.normalFont;
      const HFONT font = normalFont_ && normal ? normal : font_;
      const HGDIOBJ before = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT));
      DrawItemText(draw, *record, 0);
      SelectObject(dc, before);
    }
    FrameRect(dc, &area, o.frameBrush ? o.frameBrush : HBRUSH(GetStockObject(BLACK_BRUSH)));
    EndPaint(reticle, &paint);
  }

  // The row is as tall as the dialog's text or the folder picture with a pixel above and below, whichever is more.
  void MeasureItem(MEASUREITEMSTRUCT& measure) override {
    const HDC dc = GetDC(window_);
    const HFONT parentFont = parent_ ? HFONT(SendMessageA(parent_, WM_GETFONT, 0, 0)) : nullptr;
    const HGDIOBJ before = SelectObject(dc, parentFont ? HGDIOBJ(parentFont) : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, before);
    ReleaseDC(window_, dc);
    textHeight_ = metrics.tmHeight + metrics.tmExternalLeading;
    BITMAP mask{};
    if (const HBITMAP picture = LoadBitmapA(ResourceModule(), kFolderPictures[kNormalMask])) {
      GetObjectA(picture, sizeof mask, &mask);
      DeleteObject(picture);
    }
    tallestBitmap_ = std::max(tallestBitmap_, int(mask.bmHeight) + 2);
    itemHeight_ = std::max(textHeight_, tallestBitmap_);
    measure.itemHeight = UINT(itemHeight_);
  }

  void Bind(SessionId session) {
    session_ = session;
    services_ = ServicesOf(session);
  }

  void Fill() {
    if (!services_) return;
    SendMessageA(window_, WM_SETREDRAW, FALSE, 0);
    SendMessageA(window_, LB_RESETCONTENT, 0, 0);
    const std::string path = WithBackslash(CurrentFolder(services_));
    const std::vector<size_t> slashes = Backslashes(path);
    level_ = int(slashes.size()) - 1;
    size_t start = path.rfind("\\\\", 0) == 0 ? 2 : 0;
    int level = 0;
    for (const size_t slash : slashes) {
      std::string part = path.substr(start, slash - start + (level == 0 && path.size() > 1 && path[1] == ':' ? 1 : 0));
      Add(SystemLower(part), level++, count_);
      start = slash + 1;
    }
    q7::EnumerateEntries(services_, (path + "*.*").c_str(), Collect, this);
    SendMessageA(window_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
    remembered_ = std::max(level_, 0);
    if (GetFocus() == window_) SendMessageA(window_, LB_SETCURSEL, WPARAM(remembered_), 0);
  }

  // The path of an item: an ancestor ends in a backslash, a child follows the current folder.
  std::string PathOf(int index) const {
    const ListItemRecord* record = Record(index);
    if (!record || !services_) return {};
    const std::string path = WithBackslash(CurrentFolder(services_));
    if (record->level < level_) {
      const std::vector<size_t> slashes = Backslashes(path);
      const size_t cut = size_t(record->level) < slashes.size() ? slashes[size_t(record->level)] + 1 : path.size();
      return path.substr(0, cut);
    }
    if (record->level == level_) return CurrentFolder(services_);
    return path + record->text;
  }

  int ChangeDir() {
    const int selected = int(SendMessageA(window_, LB_GETCURSEL, 0, 0));
    if (selected < 0) return -1;
    const std::string path = PathOf(selected);
    if (path.empty() || !q7::SetCurrentFolder(services_, path.c_str())) return -1;
    Fill();
    return selected;
  }

 private:
  static BOOL WINAPI Collect(q7::EntryRecord* entry) {
    auto* list = static_cast<FolderList*>(entry->context);
    if (entry->directory != -1 || entry->name[0] == '.') return TRUE;
    const std::string name = SystemLower(entry->name);
    const int level = list->level_ + 1;
    int position = list->level_ + 1;
    while (position < list->count_) {
      const ListItemRecord* record = list->Record(position);
      if (!record || record->level > level || lstrcmpiA(record->text.c_str(), name.c_str()) > 0) break;
      ++position;
    }
    list->Add(name, level, position);
    return TRUE;
  }

  void Add(const std::string& text, int level, int position) {
    const int row = Insert(position, text.c_str());
    if (row < 0) return;
    SetItemElement(row, kLevel, level);
    SetItemElement(row, kGapAfter, kFolderGapAfter);
    SetItemElement(row, kGapBefore, kFolderGapBefore);
    SetItemElement(row, kIndent, level * kLevelIndent);
    // Ancestors are open, the current folder is marked, and its subfolders are closed.
    const bool ancestor = level < level_, current = level == level_;
    SetItemElement(row, kBitmap, LPARAM(pictures_[ancestor ? kOpenFolder : current ? kCurrentFolder : kNormalFolder]));
    SetItemElement(row, kMask, LPARAM(pictures_[ancestor || current ? kOpenMask : kNormalMask]));
  }

  // From the end of the picture column to the end of the name, within the text's own height.
  RECT NameArea(const DRAWITEMSTRUCT& draw, const ListItemRecord* record) const {
    RECT name = draw.rcItem;
    name.left += BitmapColumn(record) + (record->bitmap || record->mask ? 0 : record->indent);
    const HGDIOBJ before = SelectObject(draw.hDC, font_ ? HGDIOBJ(font_) : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32A(draw.hDC, record->text.c_str(), int(record->text.size()), &size);
    SelectObject(draw.hDC, before);
    name.right = std::min<LONG>(draw.rcItem.right, name.left + size.cx);
    name.top += textOffset_;
    name.bottom -= textOffset_;
    return name;
  }

  Pictures<5> pictures_;
  bool hasFocus_ = false;
  SessionId session_ = 0;
  q7::FileServices* services_ = nullptr;
  int level_ = -1;
  int remembered_ = -1;
};

class DriveCombo : public OwnerDrawList {
 public:
  explicit DriveCombo(HWND window) : OwnerDrawList(window, ControlType::ComboBox) {}

  void AfterCreate() override {
    OwnerDrawList::AfterCreate();
    pictures_.Load(ResourceModule(), kDrivePictures);
  }

  void Bind(SessionId session) { services_ = ServicesOf(session); }

  void Fill() {
    SendMessageA(window_, CB_RESETCONTENT, 0, 0);
    const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS);
    for (int drive = 0; drive < kDriveCount; ++drive) {
      const char root[] = {char('A' + drive), ':', '\\', 0};
      const int kind = KindOf(GetDriveTypeA(root));
      if (!kind) continue;
      std::string text{root[0], ':'};
      if (kind == kFixed || kind == kRamDisk) {
        char label[MAX_PATH] = "";
        // A label that was read, even an empty one, follows two blanks; an unreadable one leaves the bare drive.
        if (GetVolumeInformationA(root, label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0)) {
          text += "  " + std::string{label};
        }
      } else if (kind == kRemote) {
        const char device[] = {root[0], ':', 0};
        char connection[MAX_PATH] = "";
        DWORD size = sizeof connection;
        if (WNetGetConnectionA(device, connection, &size) == NO_ERROR) text += "  " + std::string{connection};
      }
      const int row = Insert(count_, SystemLower(text).c_str());
      if (row < 0) continue;
      SetItemElement(row, kValue1, kind);
      SetItemElement(row, kValue2, drive);
      SetItemElement(row, kGapAfter, kFolderGapAfter);
      // Fixed drives and any other kind share the fixed drive's picture.
      const size_t picture = 2 * size_t(kind == kRemovable ? 0
                                        : kind == kRemote  ? 2
                                        : kind == kRamDisk ? 3
                                        : kind == kCdRom   ? 4
                                                           : 1);
      SetItemElement(row, kBitmap, LPARAM(pictures_[picture]));
      SetItemElement(row, kMask, LPARAM(pictures_[picture + 1]));
    }
    SetErrorMode(mode);
    if (services_) {
      const std::string path = CurrentFolder(services_);
      if (!path.empty()) Select(path[0]);
    }
  }

  void Select(char letter) {
    const char lower = base::ToLower(letter);
    if (lower < 'a' || lower > 'z') return;
    for (int row = 0; row < count_; ++row) {
      if (GetItemElement(row, kValue2) == lower - 'a') {
        CallBase(CB_SETCURSEL, WPARAM(row), 0);
        return;
      }
    }
  }

  int Selection() const {
    const LRESULT row = CallBase(CB_GETCURSEL, 0, 0);
    return row < 0 ? -1 : int(GetItemElement(int(row), kValue2));
  }

 private:
  static int KindOf(UINT type) {
    switch (type) {
      case DRIVE_REMOVABLE:
        return kRemovable;
      case DRIVE_FIXED:
        return kFixed;
      case DRIVE_REMOTE:
        return kRemote;
      case DRIVE_RAMDISK:
        return kRamDisk;
      case DRIVE_CDROM:
        return kCdRom;
    }
    return 0;
  }

  Pictures<10> pictures_;
  q7::FileServices* services_ = nullptr;
};

class FileList : public OwnerDrawList {
 public:
  explicit FileList(HWND window) : OwnerDrawList(window, ControlType::ListBox) {}

  void AfterCreate() override {
    OwnerDrawList::AfterCreate();
    vcSetStyle(window_, vcGetStyle(window_) | kDragSource | kDragCursors | kHotTracking);
  }

  void Bind(SessionId session) { services_ = ServicesOf(session); }

  // Works on a copy of the patterns, so that the caller's text stays as it was.
  void Fill(const char* patterns) {
    if (!services_) return;
    SendMessageA(window_, WM_SETREDRAW, FALSE, 0);
    SendMessageA(window_, LB_RESETCONTENT, 0, 0);
    const std::string folder = WithBackslash(CurrentFolder(services_));
    for (std::string_view pattern : base::SplitWords(patterns ? patterns : "", " ,")) {
      q7::EnumerateEntries(services_, (folder + std::string{pattern}).c_str(), Collect, this);
    }
    SendMessageA(window_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
  }

  std::vector<int> Selected() const {
    const int count = int(CallBase(LB_GETSELCOUNT, 0, 0));
    std::vector<int> rows(size_t(std::max(count, 0)));
    if (count > 0) CallBase(LB_GETSELITEMS, WPARAM(count), LPARAM(rows.data()));
    return rows;
  }

 private:
  static BOOL WINAPI Collect(q7::EntryRecord* entry) {
    auto* list = static_cast<FileList*>(entry->context);
    if (entry->directory == -1 || base::EqualsIgnoringCase(entry->shortName, kRamDriveName)) return TRUE;
    char shown[262] = "";
    q7::ConvertEntryName(list->services_, entry->name, shown);
    q7::NoteEntry(list->services_, entry);
    SendMessageA(list->window_, LB_ADDSTRING, 0, LPARAM(shown));
    return TRUE;
  }

  q7::FileServices* services_ = nullptr;
};

// The styles are in place before the system's procedure creates the list.
ControlObject* MakeDirList(HWND window) {
  SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) | kFolderListStyle);
  return new FolderList(window);
}
ControlObject* MakeDriveCombo(HWND window) {
  SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) | kDriveComboStyle);
  return new DriveCombo(window);
}
ControlObject* MakeFileList(HWND window) {
  SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) | kFileListStyle);
  return new FileList(window);
}

extern "C" {

void WINAPI dirSetInstance(HWND window, SessionId session) {
  if (auto* list = GetControl<FolderList>(window)) list->Bind(session);
}
void WINAPI dirFill(HWND window) {
  if (auto* list = GetControl<FolderList>(window)) list->Fill();
}
int WINAPI dirChangeDir(HWND window) {
  auto* list = GetControl<FolderList>(window);
  return list ? list->ChangeDir() : -1;
}
int WINAPI dirGetName(HWND window, POINT point, char* buffer, int size) {
  auto* list = GetControl<FolderList>(window);
  if (!list || !buffer || size <= 0) return -1;
  buffer[0] = 0;
  const int index = list->ItemAt(point);
  if (index < 0) return -1;
  return int(base::CopyText({buffer, size_t(size)}, list->PathOf(index)));
}
void WINAPI drvSetInstance(HWND window, SessionId session) {
  if (auto* combo = GetControl<DriveCombo>(window)) combo->Bind(session);
}
void WINAPI drvFill(HWND window) {
  if (auto* combo = GetControl<DriveCombo>(window)) combo->Fill();
}
void WINAPI drvSelect(HWND window, char letter) {
  if (auto* combo = GetControl<DriveCombo>(window)) combo->Select(letter);
}
int WINAPI drvGetSelection(HWND window) {
  auto* combo = GetControl<DriveCombo>(window);
  return combo ? combo->Selection() : -1;
}
void WINAPI fileSetInstance(HWND window, SessionId session) {
  if (auto* list = GetControl<FileList>(window)) list->Bind(session);
}
void WINAPI fileFill(HWND window, const char* patterns) {
  if (auto* list = GetControl<FileList>(window)) list->Fill(patterns);
}
void WINAPI fileSelNone(HWND window) {
  auto* list = GetControl<FileList>(window);
  if (!list) return;
  for (int row : list->Selected()) SendMessageA(window, LB_SETSEL, FALSE, row);
}
// The string's text becomes the selected names joined by ","; the answer is the number of selected items.
int WINAPI fileBuildList(HWND window, ShortString* list) {
  auto* files = GetControl<FileList>(window);
  if (!files || !list) return 0;
  const std::vector<int> rows = files->Selected();
  if (rows.empty()) return 0;
  std::string joined;
  for (int row : rows) {
    if (const ListItemRecord* record = files->Record(row)) joined += (joined.empty() ? "" : ",") + record->text;
  }
  shortStringAssign(list, joined.c_str());
  return int(rows.size());
}
int WINAPI fileGetSelCount(HWND window) {
  auto* list = GetControl<FileList>(window);
  return list ? int(list->Selected().size()) : 0;
}

}  // extern "C"

}  // namespace q7dlg
