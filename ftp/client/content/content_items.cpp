// What the user does with the items of a contents list: opening, menus, renaming, new folders,
// deleting, the clipboard, keys and focus.
#include "base/com/variant.h"
#include "base/nlr/language.h"
#include "base/text.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "ftp/client/application.h"
#include "ftp/client/content/content_ctrl.h"
#include "ftp/client/document.h"
#include "ftp/client/frame/main_frame.h"
#include "ftp/client/text/dialogue_text.h"
#include "ftp/client/views/browse_view.h"
#include "ftp/client/views/command_view.h"
#include "ftp/client/views/content_view.h"
#include "ftp/client/views/site_content_view.h"
#include "ftp/common/engine_access.h"
#include "ftp/common/file_time.h"
#include "ftp/common/item_data.h"
#include "ftp/common/string_list.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

// Commands start at 1 because TrackPopupMenu returns 0 when nothing is chosen. The shell's menu
// handlers count from 0, so command 1 is their offset 0.
constexpr UINT kFirstMenuCommand = 1;
constexpr UINT kLastMenuCommand = 0x7FFF;
// The characters that the control keys give.
constexpr WPARAM kCtrlC = 3;
constexpr WPARAM kCtrlV = 22;
constexpr WPARAM kCtrlX = 24;

// Empty when the handler has no verb for the command; comparisons with a known verb then simply
// fail.
std::string Verb(IContextMenu* menu, UINT command) {
  char verb[MAX_PATH] = "";
  if (FAILED(menu->GetCommandString(command - kFirstMenuCommand, GCS_VERBA, nullptr, verb, sizeof verb))) return {};
  return verb;
}

// A number in the low word takes the place of the verb's text, so commands without a verb can be
// run too.
HRESULT InvokeByOffset(IContextMenu* menu, UINT command, HWND owner) {
  CMINVOKECOMMANDINFO info{.cbSize = sizeof info,
                           .hwnd = owner,
                           .lpVerb = MAKEINTRESOURCEA(command - kFirstMenuCommand),
                           .nShow = SW_SHOWNORMAL};
  return menu->InvokeCommand(&info);
}

// Empty on failure, which callers must take as no name and not pass on to the engine.
std::string DisplayName(IShellFolder* folder, LPCITEMIDLIST item, SHGDNF flags) {
  char name[MAX_PATH] = "";
  return GetItemDisplayName(folder, item, flags, name, sizeof name) ? std::string{name} : std::string{};
}

// Loads the link file, lets the shell find its target and returns the target's absolute ID list.
// `target` and `isDirectory` are to be used only when the result is a success.
HRESULT ResolveShortcut(HWND owner, const std::string& path, TaskIdList& target, bool& isDirectory) {
  isDirectory = false;
  com::Ptr<IShellLinkA> link;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid());
  if (FAILED(result)) return result;
  const auto persist = com::Query<IPersistFile>(link.Get());
  if (!persist) return E_NOINTERFACE;
  // The name is in the ANSI code page; a link file's path may be up to twice as long as a folder's.
  wchar_t wide[2 * MAX_PATH] = L"";
  // The length -1 converts the terminator as well, and a path that does not fit gives 0 and not a
  // shortened name.
  if (!MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, static_cast<int>(std::size(wide)))) return E_INVALIDARG;
  if (FAILED(result = persist->Load(wide, STGM_READ))) return result;
  // Without an owner window the shell must not show its search dialog.
  if (FAILED(result = link->Resolve(owner, owner ? SLR_ANY_MATCH : SLR_ANY_MATCH | SLR_NO_UI))) return result;
  char resolved[MAX_PATH] = "";
  // A target with no file-system path, such as a printer, is no error here: `resolved` stays
  // empty, has no attributes, and so does not count as a directory.
  if (FAILED(result = link->GetPath(resolved, MAX_PATH, nullptr, SLGP_SHORTPATH))) return result;
  // Only the directory bit counts: a folder may also be read-only, hidden or archived.
  const DWORD attributes = GetFileAttributesA(resolved);
  isDirectory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  LPITEMIDLIST list = nullptr;
  if (FAILED(result = link->GetIDList(&list))) return result;
  // From here `target` owns the list that the link allocated, also on the failing return below.
  target.reset(list);
  // A list stored by another program may no longer lead anywhere; the folder's path still does.
  if (isDirectory && !BindToShellFolder(target.get())) target = PathToItemIdList(resolved);
  return target ? S_OK : E_FAIL;
}

}  // namespace

// `ftpMode` must be set before this call, since only a local list loads its first folder here. The
// owner is stored before the window is made because the message handlers use it.
bool CContentCtrl::CreateList(DWORD style, const RECT& place, CBrowseView& owner, int id) {
  owner_ = &owner;
  if (!Create(WC_LISTVIEWA, style, place, owner.Hwnd(), id)) return false;
  Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  dropTarget_ = com::Make<CFolderDropTarget>(*this);
  dropTarget_->Register();
  const int pane = GetPaneIndex();
  SetViewStyle(Doc().PaneStyle(pane), Doc().PaneAutoArrange(pane));
  if (!ftpMode) LoadInitialFolder();
  return true;
}

// Tests where the mouse is now, not where it was when a message was sent. The result is -1 when no
// row is there, and callers then rely on ItemAt giving null.
int CContentCtrl::HitTest() const {
  LVHITTESTINFO hit{};
  GetCursorPos(&hit.pt);
  ScreenToClient(Hwnd(), &hit.pt);
  return static_cast<int>(Send(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

bool CContentCtrl::Editing() const { return Send(LVM_GETEDITCONTROL) != 0; }

int CContentCtrl::SelectedCount() const { return static_cast<int>(Send(LVM_GETSELECTEDCOUNT)); }

// Asks the parent folder for one object that stands for the whole selection, such as its menu or
// its clipboard data. GetUIObjectOf takes children of a single folder, so the selected rows must
// share a parent. The result is null when nothing usable is selected.
template <class Interface>
com::Ptr<Interface> CContentCtrl::GetSelectionObject() const {
  std::vector<LPCITEMIDLIST> items;
  IShellFolder* parent = nullptr;
  // The search begins after the given row, so -1 starts it at row 0, and a result of -1 ends it.
  for (int row = -1; (row = static_cast<int>(Send(LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0;) {
    const ContentItem* item = ItemAt(row);
    // A folder still being made has no ID to pass to the shell.
    if (!item || !item->pendingName.IsEmpty() || !item->item) continue;
    items.push_back(item->item);
    parent = item->parent.Get();
  }
  com::Ptr<Interface> object;
  if (!parent) return object;
  parent->GetUIObjectOf(Hwnd(), static_cast<UINT>(items.size()), items.data(), __uuidof(Interface), nullptr,
                        object.PutVoid());
  return object;
}

// False means that no menu could be built; a busy engine counts as handled. `clicked` must be a
// copy, because the chosen command may delete the row and its record.
bool CContentCtrl::ShowItemMenu(HWND owner, const ContentItem& clicked, POINT at) {
  if (TheApp().engineBusy) return true;
  const auto menu = GetSelectionObject<IContextMenu>();
  if (!menu) return false;
  const win::Menu popup{CreatePopupMenu()};
  if (FAILED(menu->QueryContextMenu(popup, 0, kFirstMenuCommand, kLastMenuCommand, CMF_NORMAL))) return false;
  for (int position = 0, count = GetMenuItemCount(popup); position < count; ++position) {
    // With submenus greyed, a choice can come only from the top level.
    if (GetSubMenu(popup, position)) {
      EnableMenuItem(popup, position, MF_BYPOSITION | MF_GRAYED);
      continue;
    }
    const UINT id = GetMenuItemID(popup, position);
    // A separator has ID 0 and a submenu -1; neither is a command whose verb could be asked for.
    if (!ftpMode && id && id != static_cast<UINT>(-1) && base::EqualsIgnoringCase(Verb(menu.Get(), id), "cut"))
      EnableMenuItem(popup, position, MF_BYPOSITION | MF_GRAYED);
  }
  // TPM_RETURNCMD hands the choice back here and sends no WM_COMMAND. A dismissed menu gives 0,
  // and then none of the branches below runs.
  const UINT chosen = TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
  const std::string verb = chosen ? Verb(menu.Get(), chosen) : std::string{};
  // One local folder opens inside this pane; the shell's own command could open a window of its
  // own.
  if (!ftpMode && verb == "open" && SelectedCount() == 1 && (clicked.attributes & SFGAO_FOLDER)) {
    NavigateTo(clicked.parent.Get(), clicked.item);
  } else if (!ftpMode && base::EqualsIgnoringCase(verb, "delete")) {
    (GetKeyState(VK_SHIFT) < 0) ? DeleteSelectionPermanently() : DeleteSelection();
  } else if (ftpMode && verb == "Rename") {
    BeginRename();
  } else if (chosen) {
    const bool done = SUCCEEDED(InvokeByOffset(menu.Get(), chosen, owner));
    // With `autoHostUpdate` off, the rows of the deleted remote items are taken out here.
    if (done && ftpMode && verb == "Delete" && !CFtpSettings{}.autoHostUpdate) RemoveSelectedItems();
  }
  // A new shortcut changes the local folder, so the main window is told. The message is posted and
  // handled after this menu is done.
  if (!ftpMode && verb == "link") PostMessageA(TheApp().MainWindow(), WM_COMMAND, ID_LOCAL_CHANGED, 0);
  return true;
}

// True says that the selection had a menu, not that the verb succeeded.
bool CContentCtrl::InvokeVerb(const char* verb) {
  const auto menu = GetSelectionObject<IContextMenu>();
  if (!menu) return false;
  const win::Menu popup{CreatePopupMenu()};
  // The menu is never shown, but a handler may set up its commands in this call and expect it
  // before InvokeCommand.
  menu->QueryContextMenu(popup, 0, kFirstMenuCommand, kLastMenuCommand, CMF_NORMAL);
  CMINVOKECOMMANDINFO info{.cbSize = sizeof info, .hwnd = GetParent(Hwnd()), .lpVerb = verb, .nShow = SW_SHOWNORMAL};
  const bool done = SUCCEEDED(menu->InvokeCommand(&info));
  if (done && ftpMode && base::EqualsIgnoringCase(verb, "Delete") && !CFtpSettings{}.autoHostUpdate)
    RemoveSelectedItems();
  return true;
}

// Runs the default command of the selection. If there is none, the item under the mouse is opened
// through ShellExecuteEx.
void CContentCtrl::OpenItemDefault() {
  const auto menu = GetSelectionObject<IContextMenu>();
  const win::Menu popup{CreatePopupMenu()};
  UINT command = 0;
  if (menu && SUCCEEDED(menu->QueryContextMenu(popup, 0, kFirstMenuCommand, kLastMenuCommand, CMF_NORMAL))) {
    command = GetMenuDefaultItem(popup, FALSE, 0);
    // Without a default the first entry is used. That one gives -1 as well when it is a submenu or
    // the menu is empty, and 0 then leads to the fallback.
    if (command == static_cast<UINT>(-1)) command = GetMenuItemID(popup, 0);
    if (command == static_cast<UINT>(-1)) command = 0;
  }
  if (command) {
    InvokeByOffset(menu.Get(), command, GetParent(Hwnd()));
    return;
  }
  const ContentItem* item = ItemAt(HitTest());
  if (!item || !item->parent) return;
  // The row's ID is relative to its parent, while ShellExecuteEx needs one that starts at the
  // desktop. The list must live until that call returns.
  const TaskIdList absolute = MakeAbsoluteItemIdList(item->parent.Get(), item->item);
  SHELLEXECUTEINFOA info{.cbSize = sizeof info,
                         .fMask = SEE_MASK_INVOKEIDLIST,
                         .hwnd = GetParent(Hwnd()),
                         .lpVerb = "Open",
                         .nShow = SW_SHOWNORMAL,
                         .lpIDList = absolute.get()};
  ShellExecuteExA(&info);
}

// In FTP mode the engine is only told the name. In local mode the folder is bound, then the
// engine, the document and the list take it in this order, so a refusal by the engine leaves pane
// and document as they were.
void CContentCtrl::NavigateTo(IShellFolder* parent, LPCITEMIDLIST item) {
  if (ftpMode) {
    const std::string name = DisplayName(parent, item, SHGDN_NORMAL | SHGDN_INFOLDER);
    // A name that would end the command and start another is refused.
    if (name.empty() || !IsSafeCommandName(name, false)) return;
    // The pane lists the engine's own folder, so the bare name leads into it.
    com::Bstr target = com::MakeBstr(name);
    TheApp().Engine1()->ChangeDirectory(target);
    UpdateFrame();
    return;
  }
  com::Ptr<IShellFolder> folder;
  if (FAILED(parent->BindToObject(item, nullptr, IID_IShellFolder, folder.PutVoid())) || !folder) return;
  CItemIdList newId;
  // An item of the listed folder is relative, so the folder's ID goes in front. For any other
  // parent the item is taken as absolute, as with a shortcut's target under the desktop.
  if (parent == currentFolder_.Get()) newId.Set(currentFolderId_);
  newId.Append(item);
  const int pane = GetPaneIndex();
  // The parsing names of My Computer and the network are not directory paths, so the engine is not
  // asked to go there.
  const bool special = (myComputer_ && desktop_->CompareIDs(0, newId, myComputer_) == 0) ||
                       (network_ && desktop_->CompareIDs(0, newId, network_) == 0);
  const std::string path = DisplayName(parent, item, SHGDN_FORPARSING);
  if (!path.empty() && !special) {
    const auto shell = TheApp().Shell1();
    // The document takes the folder only once the engine has.
    if (!shell || shell->SetLocalDirectory(path.c_str()) != S_OK) return;
  }
  Doc().SetPaneFolder(pane, newId, folder.Get());
  // Emptying the list frees all records through LVN_DELETEALLITEMS, so no pointer to an old row
  // may be used below.
  Send(LVM_DELETEALLITEMS);
  FillFolder(folder.Get(), newId);
  UpdateFrame();
}

void CContentCtrl::OnOpenItem() {
  // Enter and a double click both act on the item under the mouse, whatever is selected.
  const ContentItem* item = ItemAt(HitTest());
  // A folder still being made has neither parent nor item to open.
  if (!item || !item->pendingName.IsEmpty()) return;
  // Only a shortcut to a directory is followed inside the pane. One to a file, or one that cannot
  // be resolved, goes on to the steps below.
  if (!ftpMode && (item->attributes & SFGAO_LINK)) {
    const std::string file = DisplayName(item->parent.Get(), item->item, SHGDN_FORPARSING);
    TaskIdList target;
    bool isDirectory = false;
    if (!file.empty() && SUCCEEDED(ResolveShortcut(Hwnd(), file, target, isDirectory)) && isDirectory && target) {
      NavigateTo(desktop_.Get(), target.get());
      return;
    }
  }
  if (item->attributes & SFGAO_FOLDER) {
    // Navigating empties the list and frees the row's record, so its parent and ID are copied
    // first.
    const ContentItem copy{item->parent, item->item, item->attributes, {}};
    NavigateTo(copy.parent.Get(), copy.item);
    return;
  }
  OpenItemDefault();
}

void CContentCtrl::GoUp() {
  if (stopped_) return;
  if (ftpMode) {
    if (const auto shell = TheApp().Shell1()) shell->GoToParent();
    UpdateFrame();
    return;
  }
  // An empty list stands for the desktop, which has nothing above it.
  if (!currentFolderId_ || IsEndOfList(currentFolderId_)) return;
  CItemIdList parentId;
  // Dropping the last ID gives the parent: computer, drive, folder becomes computer, drive.
  if (!currentFolderId_.SplitLast(nullptr, &parentId)) return;
  com::Ptr<IShellFolder> parent = BindToShellFolder(parentId);
  if (!parent) parent = desktop_;
  char path[MAX_PATH] = "";
  // A parent such as My Computer has no path. The engine then keeps its directory while the pane
  // still moves up.
  const bool hasPath = SHGetPathFromIDListA(parentId, path) && *path;
  if (hasPath) {
    const auto shell = TheApp().Shell1();
    if (!shell || shell->SetLocalDirectory(path) != S_OK) return;
  }
  Doc().SetPaneFolder(GetPaneIndex(), parentId, parent.Get());
  // The engine's change of folder moves only the pane of the local computer and site.
  if (!hasPath || Doc().viewSettings.viewType != ViewType::LocalAndSite)
    PostMessageA(TheApp().MainWindow(), WM_COMMAND, ID_LOCAL_CHANGED, 0);
  UpdateFrame();
}

void CContentCtrl::OnRightClick() {
  POINT at{};
  GetCursorPos(&at);
  const ContentItem* item = ItemAt(HitTest());
  if (item) {
    // Copied because the menu's command may remove the row while `clicked` is still in use.
    const ContentItem clicked{item->parent, item->item, item->attributes, {}};
    ShowItemMenu(GetParent(Hwnd()), clicked, at);
    return;
  }
  const win::Menu menu{LoadMenuA(nlr::GetResourceInstance(), MAKEINTRESOURCEA(IDR_POPUPS))};
  if (!menu) return;
  // Without TPM_RETURNCMD the choice goes to the main window as WM_COMMAND.
  TrackPopupMenu(GetSubMenu(menu, GetPaneIndex() == 0 ? POPUP_LEFT_MAIN : POPUP_RIGHT_MAIN), TPM_RIGHTBUTTON, at.x,
                 at.y, 0, TheApp().MainWindow(), nullptr);
}

void CContentCtrl::BeginRename() const {
  const int row = static_cast<int>(Send(LVM_GETNEXTITEM, -1, LVNI_SELECTED));
  if (row >= 0) {
    // The list must have the keyboard before it accepts LVM_EDITLABEL.
    SetFocus(Hwnd());
    Send(LVM_EDITLABELA, row);
  }
}

// Only adds a placeholder row and opens its name for editing. The folder itself is made in
// OnEndLabelEdit, once the name is known.
void CContentCtrl::NewFolder() {
  const std::string base = UiText(IDS_NEW_FOLDER);
  std::string name = base;
  // Looks among the rows of the list, not on the disk. If the base name X is there, "X (2)" is
  // tried, then "X (3)", until no row has the name.
  for (int n = 2;; ++n) {
    LVFINDINFOA find{.flags = LVFI_STRING, .psz = name.c_str()};
    if (Send(LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)) < 0) break;
    name = base + " (" + std::to_string(n) + ")";
  }
  auto record = std::make_unique<ContentItem>();
  record->attributes = SFGAO_FOLDER | SFGAO_FILESYSTEM;
  record->pendingName = name;
  LVITEMA entry{.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, .iItem = static_cast<int>(Send(LVM_GETITEMCOUNT))};
  entry.pszText = name.data();
  entry.iImage = I_IMAGECALLBACK;
  // Keep takes the record over, so its address is remembered. If the insertion fails there is no
  // row whose deletion would free it, and it is erased by hand.
  const ContentItem* kept = record.get();
  entry.lParam = Keep(std::move(record));
  const int row = static_cast<int>(Send(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&entry)));
  if (row < 0) {
    records_.erase(kept);
    return;
  }
  // Its other columns are asked for when they are drawn.
  for (int column = 1; column < columnCount_; ++column) {
    LVITEMA sub{.iSubItem = column, .pszText = LPSTR_TEXTCALLBACKA};
    Send(LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&sub));
  }
  SetFocus(Hwnd());
  Send(LVM_ENSUREVISIBLE, row, FALSE);
  Send(LVM_EDITLABELA, row);
}

// TRUE refuses the edit, as for items outside the file system. Otherwise the edit box gets the
// item's own name, which may differ from the text shown in the row.
std::optional<LRESULT> CContentCtrl::OnBeginLabelEdit(NMLVDISPINFOA& info) {
  const ContentItem* item = ItemAt(info.item.iItem);
  if (!item || !(item->attributes & SFGAO_FILESYSTEM)) return TRUE;
  const std::string text = !item->pendingName.IsEmpty() ? item->pendingName.String()
                           : ftpMode ? DisplayName(item->parent.Get(), item->item, SHGDN_NORMAL | SHGDN_INFOLDER)
                                     : DisplayName(item->parent.Get(), item->item, SHGDN_INFOLDER);
  if (const HWND edit = reinterpret_cast<HWND>(Send(LVM_GETEDITCONTROL))) {
    SetWindowTextA(edit, text.c_str());
    // Setting the text clears the modified flag. It is set again so that the box counts as changed
    // even if the user types nothing.
    SendMessageA(edit, EM_SETMODIFY, TRUE, 0);
  }
  return FALSE;
}

// Only S_OK counts as done, so S_FALSE is a failure too. The engine's error text is dropped here.
bool CContentCtrl::RunLocalCommand(const std::string& line) const {
  com::Bstr text = com::MakeBstr(line);
  com::Bstr error;
  return TheApp().Engine1()->ExecuteCommandLine(text, CommandSource::Program, error.Put()) == S_OK;
}

// Turns the edited name into an engine command: a new folder for a placeholder, a rename for other
// rows. Names become part of command lines, so one that IsSafeCommandName refuses is never sent.
void CContentCtrl::OnEndLabelEdit(NMLVDISPINFOA& info) {
  const int row = info.item.iItem;
  ContentItem* item = ItemAt(row);
  if (!item) return;
  const bool placeholder = !item->pendingName.IsEmpty();
  std::string name = info.item.pszText ? info.item.pszText : "";
  // A null text means that the edit was cancelled. An ordinary item then keeps its name, but a
  // placeholder's folder is still made under the proposed name.
  if (!info.item.pszText) {
    if (!placeholder) return;
    name = item->pendingName.String();
  }
  IFtpEngine* engine = TheApp().Engine1();
  // The second argument is true just for a local rename, whose command puts the names in quotes;
  // the other commands take the bare name.
  const bool safe = IsSafeCommandName(name, !ftpMode && !placeholder);
  if (ftpMode) {
    if (placeholder) {
      // The placeholder goes whatever the outcome. This frees `item`, which must not be used
      // afterwards; `name` is a copy and stays valid.
      Send(LVM_DELETEITEM, row);
      if (safe) engine->MakeDirectory(com::MakeBstr(name));
    } else if (safe) {
      // The pane lists the engine's own folder, so bare names name the item there.
      const std::string old = DisplayName(item->parent.Get(), item->item, SHGDN_NORMAL | SHGDN_INFOLDER);
      if (!old.empty()) engine->RenameFile(com::MakeBstr(old), com::MakeBstr(name));
    }
    return;
  }
  if (placeholder) {
    if (!safe || !RunLocalCommand("LMD " + name)) {
      Send(LVM_DELETEITEM, row);
      return;
    }
    // OnNotify answers FALSE to the end of an edit, so the list drops the typed text. It is set
    // here, once the engine has made the folder.
    LVITEMA text{.iSubItem = 0, .pszText = name.data()};
    Send(LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&text));
    return;
  }
  const std::string old = DisplayName(item->parent.Get(), item->item, SHGDN_FORPARSING | SHGDN_INFOLDER);
  // Renaming a.txt to b.txt sends LRENAME "a.txt" "b.txt". The old name is checked as well because
  // it goes into the same line; if anything fails, the row keeps its old text.
  if (safe && IsSafeCommandName(old, true) && RunLocalCommand("LRENAME \"" + old + "\" \"" + name + "\"")) {
    LVITEMA text{.iSubItem = 0, .pszText = name.data()};
    Send(LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&text));
  }
}

// Answers only for placeholders, which have no shell item to ask; requests for other rows are left
// as they came.
void CContentCtrl::OnGetDispInfo(NMLVDISPINFOA& info) const {
  const ContentItem* item = win::FromParam<ContentItem>(info.item.lParam);
  if (!item) return;
  if (!item->pendingName.IsEmpty()) {
    SHFILEINFOA file{};
    // SHGFI_USEFILEATTRIBUTES makes the shell go by the directory attribute, so the icon and type
    // name are found although the folder does not exist yet.
    SHGetFileInfoA(item->pendingName.Text(), FILE_ATTRIBUTE_DIRECTORY, &file, sizeof file,
                   SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_TYPENAME);
    if (info.item.mask & LVIF_IMAGE) info.item.iImage = file.iIcon;
    if (!(info.item.mask & LVIF_TEXT)) return;
    const int column = info.item.iSubItem;
    dispText_.clear();
    // The map gives the list's column for each kind of text, as a column's place depends on the
    // layout.
    if (column == columnMap_[static_cast<int>(Column::Name)]) dispText_ = item->pendingName.String();
    if (column == columnMap_[static_cast<int>(Column::Type)]) dispText_ = file.szTypeName;
    if (column == columnMap_[static_cast<int>(Column::Modified)]) {
      // A folder not yet made has no date, so the current time stands in.
      FILETIME now{};
      GetSystemTimeAsFileTime(&now);
      char text[64] = "";
      FormatFileTimeWithZone(now, text, sizeof text, true);
      dispText_ = text;
    }
    // Cuts the text to the list's buffer and always ends it with a terminator.
    lstrcpynA(info.item.pszText, dispText_.c_str(), info.item.cchTextMax);
  }
}

// Collects the names of all selected rows first and gives them to the engine in one call. Rows are
// not removed here.
void CContentCtrl::DeleteItems(bool permanently) {
  CStringList names;
  for (int row = -1; (row = static_cast<int>(Send(LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0;) {
    const ContentItem* item = ItemAt(row);
    // Placeholders have no parent and are passed over. If nothing else is selected, the engine is
    // not called.
    if (!item || !item->parent) continue;
    // The engine gets bare names for remote items, as they lie in its own folder, and full paths
    // for local ones.
    const std::string name =
        DisplayName(item->parent.Get(), item->item, ftpMode ? SHGDN_NORMAL | SHGDN_INFOLDER : SHGDN_FORPARSING);
    if (!name.empty()) names.AddText(name.c_str());
  }
  if (names.Count() == 0) return;
  char* block = names.Join();
  if (const auto shell = TheApp().Shell1(); shell && block) shell->DeleteItems(block, permanently);
  // Freed here also when there was no engine to take it, since Join leaves the block to its
  // caller.
  CStringList::FreeBlock(block);
}

void CContentCtrl::DeleteSelection() {
  // While a name is being edited, the Delete key belongs to the edit box and must not delete the
  // item.
  if (Editing()) return;
  if (ftpMode)
    InvokeVerb("Delete");
  else
    DeleteItems(false);
}

// Both modes take the direct way through DeleteItems here; the remote menu's own Delete command is
// used only by DeleteSelection.
void CContentCtrl::DeleteSelectionPermanently() {
  if (Editing()) return;
  DeleteItems(true);
}

void CContentCtrl::RemoveSelectedItems() const {
  // Searches from the top each time because a deletion moves later rows up: with rows 2 and 3
  // selected, deleting 2 turns 3 into the new 2.
  for (int row; (row = static_cast<int>(Send(LVM_GETNEXTITEM, -1, LVNI_SELECTED))) >= 0;) Send(LVM_DELETEITEM, row);
}

void CContentCtrl::ShowProperties() { InvokeVerb(ftpMode ? "Properties" : "properties"); }

void CContentCtrl::SelectAll() const {
  LVITEMA state{.state = LVIS_SELECTED, .stateMask = LVIS_SELECTED};
  // Row -1 applies the state to every row at once.
  Send(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
}

void CContentCtrl::InvertSelection() const {
  for (int row = 0, count = static_cast<int>(Send(LVM_GETITEMCOUNT)); row < count; ++row) {
    const bool selected = Send(LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED;
    // The mask limits the change to the selection, so the focus and other states of the row stay.
    LVITEMA state{.state = selected ? 0u : LVIS_SELECTED, .stateMask = LVIS_SELECTED};
    Send(LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
  }
}

// The clipboard keeps its own reference to the data object, so it outlives this call. False also
// when nothing usable is selected.
bool CContentCtrl::CopyToClipboard() {
  const auto data = GetSelectionObject<IDataObject>();
  return data && SUCCEEDED(OleSetClipboard(data.Get()));
}

// Pasting goes through the handler that also serves drops, with the listed folder as its target.
// After WM_DESTROY has released the drop target this returns false.
bool CContentCtrl::Paste() {
  if (!dropTarget_ || !dropTarget_->Handler()) return false;
  return SUCCEEDED(
      dropTarget_->Handler()->DropData(nullptr, currentFolder_.Get(), currentFolderId_, nullptr, TheApp().Engine1()));
}

bool CContentCtrl::CanPaste() {
  if (!dropTarget_ || !dropTarget_->Handler()) return false;
  return dropTarget_->Handler()->CanDropData(nullptr, currentFolder_.Get(), currentFolderId_, nullptr) == S_OK;
}

// `item` is filled only when the mouse is over a folder row; otherwise it is left alone and the
// drop goes to the listed folder. False when no folder is open.
bool CContentCtrl::GetDropTargetAt(com::Ptr<IShellFolder>& folder, CItemIdList& folderId, CItemIdList& item) {
  const ContentItem* hit = ItemAt(HitTest());
  if (hit && (hit->attributes & SFGAO_FOLDER) && hit->item) item.Set(hit->item);
  folder = currentFolder_;
  folderId.Set(currentFolderId_);
  return folder.Get() != nullptr;
}

// Takes the mark off the earlier row first, so at most one row is lit as the mouse moves. Empty
// space accepts a drop. A file accepts one without being marked, since the drop then goes to the
// listed folder.
bool CContentCtrl::HighlightDropTarget() {
  const int earlier = static_cast<int>(Send(LVM_GETNEXTITEM, -1, LVNI_DROPHILITED));
  if (earlier >= 0) {
    LVITEMA state{.stateMask = LVIS_DROPHILITED};
    Send(LVM_SETITEMSTATE, earlier, reinterpret_cast<LPARAM>(&state));
  }
  const int row = HitTest();
  const ContentItem* hit = ItemAt(row);
  if (!hit) return true;
  if (hit->attributes & SFGAO_FOLDER) {
    LVITEMA state{.state = LVIS_DROPHILITED, .stateMask = LVIS_DROPHILITED};
    Send(LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
  }
  return (hit->attributes & SFGAO_FILESYSTEM) != 0;
}

// An empty result means that the notification was not handled and the owner view should go on with
// it.
std::optional<LRESULT> CContentCtrl::OnNotify(NMHDR& header) {
  switch (header.code) {
    case NM_DBLCLK:
    case NM_RETURN:
      OnOpenItem();
      return 0;
    case NM_RCLICK:
      OnRightClick();
      return 0;
    case LVN_BEGINLABELEDITA:
      return OnBeginLabelEdit(reinterpret_cast<NMLVDISPINFOA&>(header));
    case LVN_ENDLABELEDITA:
      OnEndLabelEdit(reinterpret_cast<NMLVDISPINFOA&>(header));
      return FALSE;
    case LVN_KEYDOWN:
      if (reinterpret_cast<NMLVKEYDOWN&>(header).wVKey == VK_BACK) GoUp();
      return 0;
    case LVN_BEGINDRAG:
    case LVN_BEGINRDRAG:
      // The temporary pointer keeps the data object alive until DragItems returns.
      DragItems(GetSelectionObject<IDataObject>().Get());
      return 0;
    case LVN_GETDISPINFOA:
      OnGetDispInfo(reinterpret_cast<NMLVDISPINFOA&>(header));
      return 0;
    case LVN_DELETEITEM:
      // The row's parameter is the address under which Keep stored the record, so this frees the
      // record with its row.
      records_.erase(win::FromParam<ContentItem>(reinterpret_cast<NMLISTVIEW&>(header).lParam));
      return 0;
    case LVN_DELETEALLITEMS:
      // Every record goes at once, and the list need not tell of each row.
      records_.clear();
      return TRUE;
    case LVN_COLUMNCLICK:
      SetSortKeyFromColumn(reinterpret_cast<NMLISTVIEW&>(header).iSubItem);
      return 0;
    case NM_CUSTOMDRAW:
      return OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(header));
  }
  return std::nullopt;
}

// Right-aligned cells are drawn here: the list clips a text at the edge where it measured it to end,
// and some fonts draw a few pixels beyond that, which cut the last digit of a size.
LRESULT CContentCtrl::OnCustomDraw(NMLVCUSTOMDRAW& draw) const {
  constexpr int kTextMargin = 6;  // on each side of a cell's text
  // Drawing comes in stages, each asked for by the answer to the one before: the list, then each
  // row, then each cell. Only the report view has cells, and column 0 is left to the list.
  const DWORD stage = draw.nmcd.dwDrawStage;
  if (stage == CDDS_PREPAINT)
    return (GetWindowLongA(Hwnd(), GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
  if (stage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
  if (stage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM) || draw.iSubItem <= 0) return CDRF_DODEFAULT;
  LVCOLUMNA column{.mask = LVCF_FMT};
  if (!Send(LVM_GETCOLUMNA, draw.iSubItem, reinterpret_cast<LPARAM>(&column)) ||
      (column.fmt & LVCFMT_JUSTIFYMASK) != LVCFMT_RIGHT)
    return CDRF_DODEFAULT;

  const int row = static_cast<int>(draw.nmcd.dwItemSpec);
  // LVM_GETSUBITEMRECT reads the kind of rectangle from `left` and the column from `top`, then
  // overwrites all four fields.
  RECT cell{.left = LVIR_BOUNDS, .top = draw.iSubItem};
  char text[MAX_PATH] = "";
  LVITEMA item{.iSubItem = draw.iSubItem, .pszText = text, .cchTextMax = sizeof text};
  if (!Send(LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell))) return CDRF_DODEFAULT;
  Send(LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  // The whole row shows the selection, as the other cells do, while the list has the keyboard.
  const auto state = Send(LVM_GETITEMSTATE, row, LVIS_SELECTED | LVIS_DROPHILITED);
  const bool marked = (state & LVIS_DROPHILITED) || ((state & LVIS_SELECTED) && GetFocus() == Hwnd());
  const COLORREF listText = static_cast<COLORREF>(Send(LVM_GETTEXTCOLOR));
  const COLORREF listBack = static_cast<COLORREF>(Send(LVM_GETTEXTBKCOLOR));
  // CLR_NONE means that the list paints no text background, so nothing is filled unless the row is
  // marked.
  const COLORREF back = marked ? GetSysColor(COLOR_HIGHLIGHT) : listBack == CLR_NONE ? CLR_NONE : listBack;
  if (back != CLR_NONE) {
    const win::Brush brush{CreateSolidBrush(back == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : back)};
    FillRect(draw.nmcd.hdc, &cell, brush);
  }
  SetBkMode(draw.nmcd.hdc, TRANSPARENT);
  SetTextColor(draw.nmcd.hdc, marked                    ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                              : listText == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT)
                                                        : listText);
  cell.right -= kTextMargin;
  // With DT_NOCLIP a glyph may run into the margin: in a cell that ends at 200 the text ends at
  // 194, and two extra pixels still show. DT_NOPREFIX keeps an ampersand from becoming an
  // underline.
  DrawTextA(draw.nmcd.hdc, text, -1, &cell, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
  // Keeps the list from drawing its own clipped text over this one.
  return CDRF_SKIPDEFAULT;
}

LRESULT CContentCtrl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      // Shift+Delete is the frame's accelerator, gated like Delete. The list then has the key as well.
      if (wParam == VK_DELETE && GetKeyState(VK_SHIFT) >= 0) DeleteSelection();
      // During an edit Escape only cancels the edit; otherwise it stops what the engine is doing.
      if (wParam == VK_ESCAPE && !Editing()) TheApp().Engine1()->Stop();
      break;
    case WM_CHAR:
      if (wParam == kCtrlC || wParam == kCtrlX) CopyToClipboard();
      if (wParam == kCtrlV) Paste();
      break;
    case WM_SETFOCUS: {
      CVFtpCDoc& document = Doc();
      // Taking the keyboard makes this the active pane, so the other pane and the command view are
      // deactivated before it is activated.
      CCaptionView* other = GetPaneIndex() == kRightPane ? static_cast<CCaptionView*>(document.GetContentView())
                                                         : static_cast<CCaptionView*>(document.GetSiteContentView());
      if (other && other != owner_) DeactivateBrowseView(other);
      DeactivateBrowseView(document.GetCommandView());
      ActivateBrowseView(owner_);
      // The list can take the keyboard without its view, as when a click brings the window back
      // from another program; the folder box follows the active pane either way.
      UpdateFrame();
      break;
    }
    case WM_KILLFOCUS:
      // `wParam` is the window that gets the keyboard. It is null when the keyboard leaves for
      // another program, and the pane then stays active.
      if (wParam) DeactivateBrowseView(owner_);
      break;
    case WM_DESTROY:
      // The document keeps the last folder of each mode, because the list and its ID are about to
      // go.
      if (currentFolderId_ && owner_) {
        if (ftpMode)
          Doc().siteFolder = currentFolderId_;
        else
          Doc().localFolder = currentFolderId_;
      }
      if (dropTarget_) {
        // Must happen while the window still exists, as the registration is tied to it. The target
        // also refers to this control.
        dropTarget_->Revoke();
        dropTarget_.Reset();
      }
      stopped_ = true;
      break;
  }
  return SubclassedControl::OnMessage(message, wParam, lParam);
}

}  // namespace ftp
