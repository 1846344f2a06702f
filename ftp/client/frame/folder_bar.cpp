/*
 * Fills and draws the folder box of the tool bar and acts on a choice made in it. Update picks the
 * listing: FillLocal lays out a shell tree whose entries own records, while FillRemote lists the
 * levels of one path without records and keeps their paths by index. Nesting is held as leading
 * blanks in the entry text, which DrawItem turns back into an indent. OnSelChange relies on the
 * pane and listing kind that Update stored, changes the folder and then has the box updated.
 * ClearEntries frees the records and so has to run before each refill.
 */
#include "ftp/client/frame/folder_bar.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>

#include "base/com/variant.h"
#include "base/nlr/language.h"
#include "base/win/controls.h"
#include "base/win/module.h"
#include "ftp/client/application.h"
#include "ftp/client/document.h"
#include "ftp/client/frame/main_frame.h"
#include "ftp/client/paths/path_parts.h"
#include "ftp/common/engine_access.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

constexpr int kBoxWidth = 175;
// A bottom edge, not a height: with the top at 1 the box is created 100 high.
constexpr int kDroppedHeight = 101;
constexpr int kLevelBuffer = 4095;
constexpr int kIndentStep = 10;
constexpr int kTextOffset = 22;
constexpr SFGAOF kAttributeMask = 0xF00F0000;
constexpr int kFirstLevelIndent = 3;

// Whether two lists hold the same bytes, which makes them the same folder without asking the shell.
bool SameItemIdBytes(LPCITEMIDLIST one, LPCITEMIDLIST two) {
  // A missing list equals only another missing one. The sizes are compared first, so memcmp does
  // not read past the shorter list.
  if (!one || !two) return one == two;
  const UINT size = ILGetSize(one);
  return size == ILGetSize(two) && std::memcmp(one, two, size) == 0;
}

// Gives the nesting of an entry from its text. Blanks that belong to a name would count as well,
// which is why AddChildren strips them before it adds its own.
int Indent(const std::string& text) {
  int blanks = 0;
  while (blanks < static_cast<int>(text.size()) && text[blanks] == ' ') ++blanks;
  return blanks;
}

// Reads texts that each end in a zero, up to an empty one. For "a", "bc" and the closing zero,
// `at` goes 0, 2, 5 and stops there. The last text must be ended by a zero too, since the string
// constructor does not look at `size`.
std::vector<std::string> ReadMultiString(const char* block, int size) {
  std::vector<std::string> texts;
  for (int at = 0; at < size && block[at];) {
    const std::string text{block + at};
    texts.push_back(text);
    at += static_cast<int>(text.size()) + 1;
  }
  return texts;
}

void SizeDropDown(HWND box, int rows) {
  const int count = std::max(1, static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0)));
  // Three entries with 10 rows allowed give (3 + 2) * 16 = 80; 25 entries give (10 + 2) * 16 =
  // 192. An empty box is sized as if it had one entry.
  const int height = (std::min(count, rows) + 2) * 16;
  const RECT place = win::WindowRect(box);
  if (win::Height(place) == height) return;
  SetWindowPos(box, nullptr, 0, 0, win::Width(place), height,
               SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
  SendMessageA(box, CB_SETEDITSEL, 0, MAKELPARAM(-1, 0));
}

// The first `count` items of a list; none (not complete) when it is shorter. The prefix of 0 items is empty.
std::optional<CItemIdList> GetItemIdPrefix(LPCITEMIDLIST list, int count) {
  CItemIdList prefix;
  LPCITEMIDLIST walk = list;
  size_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    if (IsEndOfList(walk)) return std::nullopt;
    bytes += walk->mkid.cb;
    walk = NextItemId(walk);
  }
  // The extra USHORT stays zero and ends the new list. Items of 20 and 30 bytes, their own size
  // fields included, give a copy of 52 bytes; a count of 0 gives the end mark alone.
  std::vector<BYTE> copy(bytes + sizeof(USHORT), 0);
  if (bytes) std::memcpy(copy.data(), list, bytes);
  prefix.Set(reinterpret_cast<LPCITEMIDLIST>(copy.data()));
  return prefix;
}

// The first `count` items of both lists compared: 0 equal, else the desktop's answer, a failure
// included (negative); a list too short for the prefix sorts first.
HRESULT ComparePrefixes(IShellFolder* desktop, int count, LPCITEMIDLIST one, LPCITEMIDLIST two) {
  const auto first = GetItemIdPrefix(one, count);
  const auto second = GetItemIdPrefix(two, count);
  if (!first || !second) return !first && !second ? 0 : first ? 1 : -1;
  // With a count of 0 both prefixes are empty, and that is settled here without asking the shell.
  if (IsEndOfList(*first) && IsEndOfList(*second)) return 0;
  return desktop->CompareIDs(0, *first, *second);
}

// The number of items of `ancestor` plus one when it is `list` or one of its ancestors, else -1; the
// desktop (the empty list) answers 1 for every list. A comparison the shell cannot make counts as a
// difference: the current folder would otherwise be placed below an entry that does not hold it.
int GetAncestorDepth(IShellFolder* desktop, LPCITEMIDLIST ancestor, LPCITEMIDLIST list) {
  // Compares ever longer prefixes. An ancestor of 2 items and a list of 4 agree at counts 0, 1 and
  // 2; the ancestor has no third item, so the answer is 3, which is also the length of the first
  // prefix below the ancestor. FillLocal starts its levels from that number.
  for (int count = 0;; ++count) {
    if (ComparePrefixes(desktop, count, ancestor, list) != 0) return -1;
    // The ancestor's end is tested before the list's, so that two equal lists count as a match.
    if (!GetItemIdPrefix(ancestor, count + 1)) return count + 1;
    if (!GetItemIdPrefix(list, count + 1)) return -1;
  }
}

}  // namespace

CFolderComboBox::~CFolderComboBox() {
  if (siteImages_) ImageList_Destroy(siteImages_);
}

bool CFolderComboBox::Create(HWND bar, const RECT& place, int id) {
  // The control keeps the strings although the program draws them, so the indent can be read back
  // from the text. It has no sorting style: the order of insertion is the tree's order, and
  // indexes depend on it.
  window_ = CreateWindowExA(
      0, "COMBOBOX", "",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_HASSTRINGS | CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST,
      place.left, place.top, win::Width(place), win::Height(place), bar, win::FromParam<HMENU__>(id), win::ThisModule(),
      nullptr);
  if (!window_) return false;
  // The images are 16 pixels wide, and pure green in the bitmap becomes transparent.
  siteImages_ = ImageList_LoadImageA(win::ThisModule(), MAKEINTRESOURCEA(IDB_SITES), 16, 0, RGB(0, 255, 0),
                                     IMAGE_BITMAP, LR_DEFAULTCOLOR);
  return true;
}

CFolderToolBar::CFolderToolBar() : desktop_(DesktopFolder()) {}

bool CFolderToolBar::CreateFolderBox() {
  const int index = CommandToIndex(IDC_FOLDER_BOX);
  if (index < 0) return false;
  // The bar's item becomes a gap as wide as the box. Its rectangle is read only afterwards, so
  // that it has the new width.
  SetSeparator(index, kBoxWidth);
  RECT place = ItemRect(index);
  place.top = 1;
  place.bottom = kDroppedHeight;
  if (!box_.Create(Hwnd(), place, IDC_FOLDER_BOX)) return false;
  // The bar's tips cover its buttons only; the box is added as a tool of its own.
  if (const auto tips = reinterpret_cast<HWND>(SendMessageA(Hwnd(), TB_GETTOOLTIPS, 0, 0))) {
    std::string tip = UiText(IDS_FOLDER_BOX_TIP);
    // The flags make uId a window handle and let the tip control watch the box's mouse messages
    // itself.
    TTTOOLINFOA tool{.cbSize = sizeof tool,
                     .uFlags = TTF_IDISHWND | TTF_SUBCLASS,
                     .hwnd = Hwnd(),
                     .uId = reinterpret_cast<UINT_PTR>(Box()),
                     .lpszText = tip.data()};
    SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
  if (GetSystemMetrics(SM_DBCSENABLED)) {
    SendMessageA(Box(), WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FONT)), TRUE);
  } else {
    // A negative height asks for the character height without internal leading. The font is kept
    // in a member because WM_SETFONT does not hand over ownership, and the box goes on using it.
    font_.Reset(CreateFontA(-12, 0, 0, 0, FW_THIN, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS,
                            UiText(IDS_FOLDER_BOX_FONT).c_str()));
    SendMessageA(Box(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
  }
  // Update, AddChildren and FillLocal use these lists later. A failure of any makes the call
  // return false although the box window already exists.
  return SUCCEEDED(recycleBin_.FromSpecialFolder(Hwnd(), CSIDL_BITBUCKET)) &&
         SUCCEEDED(myComputer_.FromSpecialFolder(Hwnd(), CSIDL_DRIVES)) &&
         SUCCEEDED(network_.FromSpecialFolder(Hwnd(), CSIDL_NETWORK));
}

void CFolderToolBar::EnableFolderBox(bool enable) const {
  if (Box() && (IsWindowEnabled(Box()) != FALSE) != enable) EnableWindow(Box(), enable);
}

// Null means either that the index is not valid or that the entry has no record, as in the remote
// listing.
FolderComboItem* CFolderComboBox::Record(int index) const {
  const LRESULT data = SendMessageA(window_, CB_GETITEMDATA, index, 0);
  return data == CB_ERR ? nullptr : win::FromParam<FolderComboItem>(data);
}

// Appends when `at` is negative, else inserts at that index. Returns the new entry's index, or the
// control's negative error.
int CFolderComboBox::AddEntry(const std::string& text, std::unique_ptr<FolderComboItem> record, int at) const {
  const int index = static_cast<int>(
      SendMessageA(window_, at < 0 ? CB_ADDSTRING : CB_INSERTSTRING, at, reinterpret_cast<LPARAM>(text.c_str())));
  // The entry takes over the record only once it exists; when adding fails, the unique_ptr still
  // owns the record and frees it. A null record is stored as 0.
  if (index >= 0) SendMessageA(window_, CB_SETITEMDATA, index, win::ToParam(record.release()));
  return index;
}

// The records are deleted before the reset, because the box holds the only pointers to them and
// does not free them.
void CFolderToolBar::ClearEntries() {
  if (!Box()) return;
  for (int i = 0, count = static_cast<int>(SendMessageA(Box(), CB_GETCOUNT, 0, 0)); i < count; ++i)
    delete box_.Record(i);
  SendMessageA(Box(), CB_RESETCONTENT, 0, 0);
}

// Pane 0 is the local one, any other the site's; `remote` chooses the kind of listing. Nothing is
// refilled when the pane, the kind and the folder are all as before.
void CFolderToolBar::Update(int pane, int remote) {
  if (!Box()) return;
  CVFtpCDoc* document = TheApp().document;
  if (!document) return;
  if (pane == box_.pane && remote == box_.remote) {
    if (pane == 0 && currentFolderId_ && document->localFolder &&
        desktop_->CompareIDs(0, currentFolderId_, document->localFolder) == 0)
      return;
    com::Ptr<IShellFolder> root;
    // The site's lists are compared by the root folder that the engine's shell supplies, not by
    // the desktop. When that root cannot be had, the box is simply filled again.
    if (const auto shell = TheApp().Shell1(); pane != 0 && currentFolderId_ && document->siteFolder && shell &&
                                              SUCCEEDED(shell->GetRootFolder(root.Put())) && root &&
                                              root->CompareIDs(0, currentFolderId_, document->siteFolder) == 0)
      return;
  }
  std::string text;
  if (pane == 0) {
    currentFolder_ = document->localShellFolder;
    currentFolderId_ = document->localFolder;
    text = currentFolderId_.GetDisplayName(desktop_.Get(), SHGDN_FORPARSING);
  } else {
    // Without a connection the box keeps the listing it has.
    if (!EngineConnected(TheApp().Engine1())) return;
    currentFolder_ = document->siteShellFolder;
    currentFolderId_ = document->siteFolder;
    text = RemotePathOf(currentFolder_.Get()).value_or("");
    if (text.empty()) return;
  }
  // Stored only once the box is sure to be filled: a choice in a box that still lists local entries must not
  // be taken for a remote level.
  remoteListing_ = remote;
  box_.pane = pane;
  box_.remote = remote;
  // Drawn once when filled: each new entry would draw the box's field again, with the shell's icon of its folder.
  SendMessageA(Box(), WM_SETREDRAW, FALSE, 0);
  if (remoteListing_)
    FillRemote(text);
  else
    FillLocal();
  SizeDropDown(Box(), 10);
  SendMessageA(Box(), WM_SETREDRAW, TRUE, 0);
  // What was not painted while redrawing was off is not made up for by turning it on, so the whole
  // box is marked for painting.
  InvalidateRect(Box(), nullptr, TRUE);
}

void CFolderToolBar::FillRemote(const std::string& path) {
  const auto shell = TheApp().Shell1();
  if (!shell) return;
  shell->GetRootFolder(siteRoot_.Put());
  const std::string site = EngineText(TheApp().Engine1(), &IFtpEngine::GetSiteName);
  ClearEntries();
  // The site's own entry stands for level 0, so the loop below starts at 1. This keeps entry i in
  // step with levelPaths[i], which OnSelChange relies on.
  box_.AddEntry(site, nullptr);
  // One byte more than the size that is passed on: it stays zero and ends the last text even when
  // the buffer is filled.
  std::vector<char> paths(kLevelBuffer + 1, '\0');
  std::vector<char> names(kLevelBuffer + 1, '\0');
  shell->SplitRemotePath(path.c_str(), paths.data(), names.data(), kLevelBuffer);
  box_.levelPaths = ReadMultiString(paths.data(), kLevelBuffer);
  const auto levels = ReadMultiString(names.data(), kLevelBuffer);
  int last = 0;
  // Level 1 gets two blanks, level 2 three. `last` ends at the deepest level, the current folder,
  // or stays 0 when the path has no level below the root.
  for (size_t i = 1; i < levels.size(); ++i) last = box_.AddEntry(std::string(i + 1, ' ') + levels[i], nullptr);
  SendMessageA(Box(), CB_SETCURSEL, last, 0);
}

// Appends the folders directly inside `folder`, each with `depth` blanks. `absolute` is the list
// of `folder` from the desktop, and each child's full list is built on it.
void CFolderToolBar::AddChildren(IShellFolder* folder, const CItemIdList& absolute, int depth) {
  com::Ptr<IEnumIDList> enumerator;
  // Compared with S_OK because a folder without items may answer S_FALSE, a success code, and give
  // no enumerator.
  if (folder->EnumObjects(GetParent(Hwnd()), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, enumerator.Put()) != S_OK ||
      !enumerator)
    return;
  for (LPITEMIDLIST raw = nullptr; enumerator->Next(1, &raw, nullptr) == S_OK && raw; raw = nullptr) {
    // The enumerator allocates each list for the caller; this owner frees it on every way out of
    // the loop body, the `continue` lines included.
    const TaskIdList owned{raw};
    CItemIdList item{owned.get()};
    std::string name = item.GetDisplayName(folder, SHGDN_NORMAL);
    if (name.empty()) continue;
    CItemIdList full = absolute;
    full.Append(item);
    if (const LPCITEMIDLIST root = GetNamespaceRootIdList(); root && folder->CompareIDs(0, root, full) == 0) continue;
    if (recycleBin_ && desktop_->CompareIDs(0, recycleBin_, item) == 0) continue;
    // The value goes both ways: in, it names the attributes asked for; out, it holds those that
    // the item has.
    SFGAOF attributes = kAttributeMask;
    LPCITEMIDLIST one = item;
    folder->GetAttributesOf(1, &one, &attributes);
    if ((attributes & SFGAO_HASSUBFOLDER) && !(attributes & SFGAO_FOLDER)) continue;
    if (!(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR))) continue;
    // An ordinary file passes the file system test above but fails here. Together with the first
    // of the three tests, this leaves only items that have SFGAO_FOLDER.
    if (!(attributes & (SFGAO_HASSUBFOLDER | SFGAO_FOLDER))) continue;
    while (!name.empty() && name[0] == ' ') name.erase(0, 1);
    const bool isMyComputer = myComputer_ && desktop_->CompareIDs(0, item, myComputer_) == 0;
    box_.AddEntry(std::string(depth, ' ') + name,
                  std::make_unique<FolderComboItem>(FolderComboItem{folder, full, item}));
    // Only this entry is opened further. Its children are added right after it, one blank deeper:
    // called with depth 1 from FillLocal, it puts them at 2.
    if (isMyComputer) {
      com::Ptr<IShellFolder> computer;
      if (SUCCEEDED(folder->BindToObject(item, nullptr, IID_IShellFolder, computer.PutVoid())) && computer)
        AddChildren(computer.Get(), myComputer_, depth + 1);
    }
  }
}

// The name of a level of the current folder: its path where it has one, else its name in the
// address bar, its normal name, or its name in its own folder.
std::string CFolderToolBar::PrefixDisplayName(const CItemIdList& prefix) const {
  for (const SHGDNF flags : {SHGDN_FORPARSING, SHGDN_FORADDRESSBAR, SHGDN_NORMAL, SHGDN_INFOLDER})
    if (std::string name = prefix.GetDisplayName(desktop_.Get(), flags); !name.empty()) return name;
  CItemIdList last;
  CItemIdList parent;
  if (!prefix.SplitLast(&last, &parent)) return {};
  // An empty parent list means that the item lies directly on the desktop.
  const com::Ptr<IShellFolder> folder = IsEndOfList(parent) ? desktop_ : BindToShellFolder(parent);
  return folder ? last.GetDisplayName(folder.Get(), SHGDN_NORMAL) : std::string{};
}

// Keeps the names of the current folder's levels, so that refilling the box for the same folder
// does not ask the shell again. The reference holds until the next call, which may clear or resize
// the vector.
const std::string& CFolderToolBar::GetPrefixDisplayName(int depth, const CItemIdList& level) {
  if (!SameItemIdBytes(namedFolderId_, currentFolderId_)) {
    namedFolderId_ = currentFolderId_;
    levelNames_.clear();
  }
  if (static_cast<int>(levelNames_.size()) <= depth) levelNames_.resize(depth + 1);
  std::optional<std::string>& name = levelNames_[depth];
  // An empty answer is kept too: the optional tells a level without a name from one not yet asked
  // for.
  if (!name) name = PrefixDisplayName(level);
  return *name;
}

void CFolderToolBar::FillLocal() {
  const std::string desktopName = CItemIdList{}.GetDisplayName(desktop_.Get(), SHGDN_NORMAL);
  CItemIdList desktopId;
  desktopId.FromSpecialFolder(Hwnd(), CSIDL_DESKTOP);
  const std::string name = desktopName.empty() ? desktopId.GetDisplayName(desktop_.Get(), SHGDN_NORMAL) : desktopName;
  // Leaves before the old entries are cleared, so the box is not emptied when the desktop has no
  // name.
  if (name.empty()) return;
  ClearEntries();
  box_.AddEntry(name, std::make_unique<FolderComboItem>(FolderComboItem{desktop_, desktopId, desktopId}));
  AddChildren(desktop_.Get(), desktopId, 1);
  const int count = static_cast<int>(SendMessageA(Box(), CB_GETCOUNT, 0, 0));
  int chosen = 0;
  // Children stand after their parents, so the search from the end meets the deepest entry that
  // holds the current folder first: a drive before the computer, and the desktop at index 0 last.
  for (int index = count - 1; index >= 0; --index) {
    FolderComboItem* record = box_.Record(index);
    if (!record) continue;
    const int depth = GetAncestorDepth(desktop_.Get(), record->absolute, currentFolderId_);
    if (depth == -1) continue;
    chosen = index;
    // The levels of the current folder below it take three blanks and one more each, whatever the
    // entry they hang below.
    std::string indent(kFirstLevelIndent - 1, ' ');
    // If the entry has 2 items and the current folder 5, `depth` is 3, and the prefixes of 3, 4
    // and 5 items are added with 3, 4 and 5 blanks. If the entry is the current folder itself, no
    // prefix is left and the entry stays chosen.
    for (int n = depth;; ++n) {
      const auto level = GetItemIdPrefix(currentFolderId_, n);
      if (!level) break;
      const std::string& levelName = GetPrefixDisplayName(n, *level);
      if (levelName.empty()) break;
      indent += ' ';
      CItemIdList last;
      level->SplitLast(&last, nullptr);
      // Each level goes right below the one before, ahead of the entry's later neighbours. Its
      // record has no folder object yet; OnSelChange binds one when the level is chosen.
      chosen = box_.AddEntry(indent + LastPathComponent(levelName),
                             std::make_unique<FolderComboItem>(FolderComboItem{{}, *level, last}), chosen + 1);
    }
    break;
  }
  SendMessageA(Box(), CB_SETCURSEL, chosen, 0);
}

// Acts on the chosen entry according to the kind of listing: a remote level goes to the engine as
// a path, a local entry to the document as a folder.
void CFolderComboBox::OnSelChange() {
  const int index = static_cast<int>(SendMessageA(window_, CB_GETCURSEL, 0, 0));
  CMainFrame* frame = TheApp().MainFrame();
  CVFtpCDoc* document = TheApp().document;
  if (index < 0 || !frame || !document) return;
  if (remote == 1) {
    const std::string path = index < static_cast<int>(levelPaths.size()) ? levelPaths[index] : std::string{};
    // Choosing the directory that the engine is already in sends it no command.
    if (path != EngineText(TheApp().Engine1(), &IFtpEngine::GetRemoteDirectory)) {
      TheApp().Engine1()->ChangeDirectory(com::MakeBstr(path));
      frame->UpdateFolderBox(1, 1);
    }
  } else if (FolderComboItem* record = Record(index)) {
    if (!record->folder) {
      CItemIdList parent;
      record->absolute.SplitLast(nullptr, &parent);
      record->folder = BindToShellFolder(parent);
    }
    // The empty list is the desktop itself, which is obtained directly and not by binding.
    com::Ptr<IShellFolder> bound =
        IsEndOfList(record->absolute) ? DesktopFolder() : BindToShellFolder(record->absolute);
    char path[MAX_PATH] = "";
    const bool hasPath = SHGetPathFromIDListA(record->absolute, path) && *path;
    const auto shell = TheApp().Shell1();
    // The engine's shell must accept the directory before the document changes; if it refuses, the
    // pane keeps its folder.
    if (hasPath && shell && shell->SetLocalDirectory(path) == S_OK) {
      document->SetPaneFolder(pane == 1 ? kRightPane : kLeftPane, record->absolute, bound.Get());
      frame->RefreshLocalIfLeft();
    } else if (!hasPath) {
      document->SetPaneFolder(pane == 1 ? kRightPane : kLeftPane, record->absolute, bound.Get());
      frame->RefreshLocalIfLeft();
    }
    // This may refill the box and thereby delete the record, so `record` must not be used after
    // it.
    frame->UpdateFolderBox(0, 0);
  }
  if (returnFocus && IsWindow(returnFocus)) SetFocus(returnFocus);
}

// Remembers the active view's window for OnSelChange and OnKillFocus. Both test it with IsWindow,
// because the view may be gone by then.
void CFolderComboBox::OnSetFocus() {
  CMainFrame* frame = TheApp().MainFrame();
  returnFocus = frame && frame->ActiveView() ? frame->ActiveView()->Hwnd() : nullptr;
}

void CFolderComboBox::OnKillFocus() {
  // The box is a stop on the way: the keyboard goes back to the view it came from. A focus that
  // left the program stays with the program the user turned to.
  if (returnFocus && IsWindow(returnFocus) && GetFocus()) SetFocus(returnFocus);
}

void CFolderComboBox::MeasureItem(MEASUREITEMSTRUCT& item) const {
  const HDC dc = GetDC(window_);
  const HGDIOBJ earlier = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window_, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, earlier);
  ReleaseDC(window_, dc);
  // The pixel above the font's height matches DrawItem, which writes the text one pixel below the
  // top of the row.
  item.itemHeight = metrics.tmHeight + 1;
}

void CFolderComboBox::DrawItem(const DRAWITEMSTRUCT& item) const {
  // The control sends -1 when there is no entry to draw, as in an empty box.
  if (item.itemID == static_cast<UINT>(-1)) return;
  const int index = static_cast<int>(item.itemID);
  // The closed field keeps the normal colours even while selected; only rows of the dropped list
  // are highlighted.
  const bool plain = !(item.itemState & ODS_SELECTED) || (item.itemState & ODS_COMBOBOXEDIT);
  SetTextColor(item.hDC, GetSysColor(plain ? COLOR_WINDOWTEXT : COLOR_HIGHLIGHTTEXT));
  SetBkColor(item.hDC, GetSysColor(plain ? COLOR_WINDOW : COLOR_HIGHLIGHT));
  const win::ListControl box{window_};
  const std::string text = box.ItemText(index);
  const int indent = Indent(text);
  const int count = box.Count();
  // An entry ends its branch when the next one is indented less or there is none. Entries with
  // records then show the open icon, except the last of the whole box.
  const bool lastOfBranch = index + 1 >= count || Indent(box.ItemText(index + 1)) < indent;
  const bool field = item.itemState & ODS_COMBOBOXEDIT;
  // A row with 3 blanks puts its icon 31 pixels from the left edge and its text at 31 - 1 + 22 =
  // 52; the closed field ignores the indent.
  const int x = item.rcItem.left + (field ? 1 : indent * kIndentStep + 1);
  HIMAGELIST images = nullptr;
  int image = 0;
  SHFILEINFOA info{};
  if (FolderComboItem* record = Record(index)) {
    UINT flags =
        SHGFI_SYSICONINDEX | SHGFI_PIDL | SHGFI_SMALLICON | (lastOfBranch && index + 1 < count ? SHGFI_OPENICON : 0);
    // The absolute list is tried first, and the item's own list only when the shell gives no image
    // list for it. The list returned belongs to the system and must not be destroyed here.
    for (const LPCITEMIDLIST list :
         {static_cast<LPCITEMIDLIST>(record->absolute), static_cast<LPCITEMIDLIST>(record->item)}) {
      images = reinterpret_cast<HIMAGELIST>(
          SHGetFileInfoA(reinterpret_cast<const char*>(list), 0, &info, sizeof info, flags));
      if (images) break;
    }
    image = info.iIcon;
  } else if (index == 0 && remote == 1) {
    images = siteImages_;
  } else {
    // With SHGFI_USEFILEATTRIBUTES the path need not exist: the directory attribute alone yields
    // the folder icon. The last entry, the current remote folder, gets the open one.
    images = reinterpret_cast<HIMAGELIST>(SHGetFileInfoA(
        "C:\\foo.boo", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
        SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | (index + 1 == count ? SHGFI_OPENICON : 0)));
    image = info.iIcon;
  }
  RECT rest = item.rcItem;
  rest.left = x - 1 + kTextOffset;
  const std::string shown = text.substr(indent);
  // The opaque rectangle paints the background together with the text. It starts right of the
  // icon, so the strip with the indent and the icon is not filled by it.
  ExtTextOutA(item.hDC, rest.left, item.rcItem.top + 1, ETO_CLIPPED | ETO_OPAQUE, &rest, shown.c_str(),
              static_cast<UINT>(shown.size()), nullptr);
  if (images) ImageList_Draw(images, image, item.hDC, x, item.rcItem.top, plain ? ILD_NORMAL : ILD_SELECTED);
}

}  // namespace ftp
