/*
 * Shows the connected site's folders as a tree, reading them through the shell folders that the
 * engine supplies. CSiteView passes the tree's notifications to CShellCtrl::OnNotify, which fills
 * a level on expansion, sends the engine to the selected folder and serves dragging, renaming and
 * menus. Each inserted item owns a SiteTreeItem through its lParam until TVN_DELETEITEMA. ftpMode
 * must be set before CreateTree, and the OLE hold that Init takes is given back in WM_DESTROY.
 * Engine calls pump messages, so the tree can change while one runs.
 */
#include "ftp/client/views/site_view.h"

#include <windows.h>

#include <shellapi.h>

#include "base/com/variant.h"
#include "base/nlr/language.h"
#include "base/text.h"
#include "base/win/handles.h"
#include "ftp/client/application.h"
#include "ftp/client/document.h"
#include "ftp/client/text/dialogue_text.h"
#include "ftp/common/engine_access.h"
#include "ftp/common/item_data.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

// Has to cover each attribute the tree tests later: folder, subfolders, file system, file system
// ancestor, share and link. A bit outside the mask is not asked for.
constexpr SFGAOF kAttributeMask = 0xF00F0000;
constexpr SFGAOF kRootAttributes = SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM | SFGAO_FOLDER;
constexpr int kShareOverlay = 1;
constexpr int kLinkOverlay = 2;
constexpr char kContextMenuRefused[] = "GetUIObjectOf failed! hr = %lx";
constexpr char kCommandRefused[] = "InvokeCommand failed. hr = %lx";

std::string NormalName(IShellFolder* folder, LPCITEMIDLIST item) {
  char name[MAX_PATH] = "";
  return GetItemDisplayName(folder, item, SHGDN_NORMAL, name, sizeof name) ? name : "";
}

// A site's items are asked for by their names and kinds, which needs no shell that knows the
// namespace; other items by their lists.
int IconIndex(LPCITEMIDLIST absolute, UINT flags, bool ftpItem) {
  // Zeroed first, so that a failed query gives icon 0.
  SHFILEINFOA info{};
  if (!ftpItem) {
    SHGetFileInfoA(reinterpret_cast<const char*>(absolute), 0, &info, sizeof info, flags);
    return info.iIcon;
  }
  CFtpItemData data;
  if (!data.FromItemIdList(absolute) || data.kind == ItemKind::None) return 0;
  const DWORD attributes = data.IsFolder() ? FILE_ATTRIBUTE_DIRECTORY : 0;
  // With SHGFI_USEFILEATTRIBUTES the shell goes by the name's extension and the given attributes
  // and does not look for a file, so a remote item gets the icon of its kind.
  SHGetFileInfoA(data.GetNameNoVersion().c_str(), attributes, &info, sizeof info,
                 (flags & ~SHGFI_PIDL) | SHGFI_USEFILEATTRIBUTES);
  return info.iIcon;
}

void SetIcons(TVITEMA& item, LPCITEMIDLIST absolute, bool ftpItem) {
  constexpr UINT kFlags = SHGFI_SYSICONINDEX | SHGFI_PIDL | SHGFI_SMALLICON;
  item.iImage = IconIndex(absolute, kFlags, ftpItem);
  item.iSelectedImage = IconIndex(absolute, kFlags | SHGFI_OPENICON, ftpItem);
  item.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
}

// Items that lead to files: none that has folders without being one, nothing outside the file system.
bool IsListedItem(SFGAOF attributes) {
  if ((attributes & SFGAO_HASSUBFOLDER) && !(attributes & SFGAO_FOLDER)) return false;
  return (attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)) != 0;
}

// What a refused shell call shows, with its result in hexadecimal.
void ReportShellFailure(const char* format, HRESULT result) {
  ShowMessage(nullptr, base::Format(format, static_cast<unsigned long>(result)), MB_OK);
}

bool HasFileSystemPath(LPCITEMIDLIST absolute) {
  char path[MAX_PATH] = "";
  return absolute && SHGetPathFromIDListA(absolute, path);
}

// Orders siblings: first by file system path, then folders before other items, then as their
// parent folder compares them. Both items must have the same parent, because only the first one's
// folder is asked.
int CALLBACK CompareTreeItems(LPARAM first, LPARAM second, LPARAM) {
  const auto* one = win::FromParam<SiteTreeItem>(first);
  const auto* two = win::FromParam<SiteTreeItem>(second);
  // Items outside the file system go first.
  const bool path1 = HasFileSystemPath(one->absolute);
  const bool path2 = HasFileSystemPath(two->absolute);
  if (path1 != path2) return path1 ? 1 : -1;
  const bool folder1 = one->attributes & SFGAO_FOLDER;
  const bool folder2 = two->attributes & SFGAO_FOLDER;
  if (folder1 != folder2) return folder1 ? -1 : 1;
  const HRESULT result = one->parent ? one->parent->CompareIDs(0, one->item, two->item) : E_FAIL;
  // The order is in the low 16 bits of the result and is signed: 0xFFFF must become -1, where
  // without the cast it would read as 65535 and turn "before" into "after". A failed comparison
  // counts as equal.
  return FAILED(result) ? 0 : static_cast<short>(HRESULT_CODE(result));
}

}  // namespace

CShellCtrl::CShellCtrl() : desktop_(DesktopFolder()) {}

CShellCtrl::~CShellCtrl() {
  // The window goes first, while the thread's OLE is still held for it.
  if (Hwnd()) DestroyWindow(Hwnd());
}

// The owner is stored first because Fill, reached through Init, takes the root's text from the
// owner's caption.
bool CShellCtrl::CreateTree(DWORD style, const RECT& place, CBrowseView& owner, int id) {
  owner_ = &owner;
  if (!Create(WC_TREEVIEWA, style, place, owner.Hwnd(), id)) return false;
  dropTarget_ = com::Make<CFolderDropTarget>(*this);
  dropTarget_->Register();
  if (!Init()) {
    // Runs the WM_DESTROY branch of OnMessage, which revokes the drop target and releases OLE if
    // Init got that far.
    DestroyWindow(Hwnd());
    return false;
  }
  return true;
}

bool CShellCtrl::Init() {
  closing_ = false;
  // S_FALSE, for a thread that already has OLE, is a success too and needs its own
  // OleUninitialize, so the flag records precisely whether this call must be balanced.
  oleHeld_ = SUCCEEDED(OleInitialize(nullptr));
  if (FAILED(recycleBin_.FromSpecialFolder(Hwnd(), CSIDL_BITBUCKET))) return false;
  if (ftpMode == 1)
    if (const auto shell = TheApp().Shell1()) shell->GetRootFolder(root_.Put());
  SHFILEINFOA info{};
  // The shell's shared list of small icons, to which the indices from SetIcons refer. The tree
  // view does not destroy it with itself.
  if (const auto images = reinterpret_cast<HIMAGELIST>(
          SHGetFileInfoA("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON)))
    Send(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  Fill();
  return true;
}

// Null when there is no item or the tree does not know it, so callers can pass the result of a hit
// test or selection query unchecked.
SiteTreeItem* CShellCtrl::Record(HTREEITEM item) const {
  TVITEMA read{.mask = TVIF_PARAM, .hItem = item};
  if (!item || !Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read))) return nullptr;
  return win::FromParam<SiteTreeItem>(read.lParam);
}

SiteTreeItem* CShellCtrl::Selected() const {
  return Record(reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_CARET)));
}

// Starts over from the engine's present root. Deleting the old items frees their records through
// TVN_DELETEITEMA. The tree stays empty when there is no engine shell or no root folder.
void CShellCtrl::Fill() {
  Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  const auto shell = TheApp().Shell1();
  if (ftpMode != 1 || !shell || FAILED(shell->GetRootFolder(root_.Put())) || !root_) return;
  const CItemIdList rootId = FolderIdListOf(root_.Get());
  if (!rootId) return;
  // The root's record names the root folder as its own parent and has the absolute list as its
  // item. BindItem therefore does not bind through it but returns root_ directly.
  auto record = std::make_unique<SiteTreeItem>(SiteTreeItem{root_, rootId, rootId, kRootAttributes});
  std::string text = owner_->GetCaptionText().substr(0, MAX_PATH - 1);
  TVINSERTSTRUCTA insert{.hParent = TVI_ROOT, .hInsertAfter = TVI_FIRST};
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = text.data();
  // Gives the root its button before anything is listed; the children are read only when it is
  // expanded.
  insert.item.cChildren = 1;
  insert.item.lParam = win::ToParam(record.get());
  // The root has the shell's own icons of the namespace.
  if (const LPCITEMIDLIST namespaceRoot = GetNamespaceRootIdList()) SetIcons(insert.item, namespaceRoot, false);
  const auto inserted = reinterpret_cast<HTREEITEM>(Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  if (!inserted) return;
  // From here the tree item owns the record. Until then the unique_ptr frees it if the insertion
  // fails.
  record.release();
  lastInserted_ = inserted;
  TVSORTCB sort{.hParent = TVI_ROOT, .lpfnCompare = CompareTreeItems};
  Send(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
  // This first expansion sends TVN_ITEMEXPANDINGA, and its handler lists the top level.
  Send(TVM_EXPAND, TVE_EXPAND, Send(TVM_GETNEXTITEM, TVGN_ROOT));
}

// Each item goes in after the one before it; the caller sorts them.
int CShellCtrl::InsertChildren(IShellFolder* folder, LPCITEMIDLIST folderId, HTREEITEM parent) {
  // The first child goes to the front and each later one behind its predecessor, which keeps the
  // order of the listing.
  lastInserted_ = TVI_FIRST;
  com::Ptr<IEnumIDList> enumerator;
  // EnumObjects may answer S_FALSE without an enumerator when there is nothing to list, so any
  // success code is not enough.
  if (folder->EnumObjects(GetParent(Hwnd()), SHCONTF_FOLDERS, enumerator.Put()) != S_OK || !enumerator) return 0;
  int inserted = 0;
  for (LPITEMIDLIST raw = nullptr; enumerator->Next(1, &raw, nullptr) == S_OK && raw; raw = nullptr) {
    // Each enumerated list is ours to free; the holder does so on every way out of this pass, the
    // continues included.
    const TaskIdList item{raw};
    // Passes the wanted bits in and receives the item's bits in their place.
    SFGAOF attributes = kAttributeMask;
    LPCITEMIDLIST one = item.get();
    folder->GetAttributesOf(1, &one, &attributes);
    std::string name = NormalName(folder, item.get());
    // A nameless item ends the listing, which then counts as empty.
    if (name.empty()) return 0;
    CItemIdList absolute{folderId};
    absolute.Append(item.get());
    // The FTP namespace's own root is left out of the tree. The comparison needs the absolute
    // list, as the namespace root is given as one.
    if (const LPCITEMIDLIST namespaceRoot = GetNamespaceRootIdList();
        namespaceRoot && folder->CompareIDs(0, namespaceRoot, absolute) == 0)
      continue;
    if (!IsListedItem(attributes)) continue;
    auto record = std::make_unique<SiteTreeItem>();
    record->attributes = attributes;
    // Only the desktop's children can be the Recycle Bin.
    if (desktop_ && recycleBin_ && desktop_->CompareIDs(0, recycleBin_, item.get()) == 0) continue;
    record->parent = folder;
    record->item.Set(item.get());
    record->absolute = std::move(absolute);
    TVINSERTSTRUCTA insert{.hParent = parent, .hInsertAfter = lastInserted_};
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = name.data();
    // The button rests on the attribute alone, so a folder may turn out empty when it is expanded;
    // OnNotify then takes the button away.
    insert.item.cChildren = (attributes & SFGAO_HASSUBFOLDER) ? 1 : 0;
    insert.item.lParam = win::ToParam(record.get());
    // An item has room for one overlay, and the share wins: with both bits set the index is 1 and
    // the state 0x100; a mere link gets index 2 and 0x200.
    if (attributes & (SFGAO_SHARE | SFGAO_LINK)) {
      insert.item.mask |= TVIF_STATE;
      insert.item.stateMask = TVIS_OVERLAYMASK;
      insert.item.state = INDEXTOOVERLAYMASK((attributes & SFGAO_SHARE) ? kShareOverlay : kLinkOverlay);
    }
    SetIcons(insert.item, record->absolute, ftpMode == 1);
    const auto added = reinterpret_cast<HTREEITEM>(Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    // The record is still held here and is freed on leaving; the items already added stay and are
    // counted.
    if (!added) break;
    record.release();
    lastInserted_ = added;
    ++inserted;
  }
  return inserted;
}

// Through the folder that listed the item, so that the site's folders open whether or not the
// shell knows the namespace; the root item is the site's root folder itself.
com::Ptr<IShellFolder> CShellCtrl::BindItem(HTREEITEM item, const SiteTreeItem& record) const {
  // An item without a parent in the tree is the root. Other items give an empty pointer if their
  // folder cannot be bound, which callers must allow for.
  if (!Send(TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item))) return root_;
  com::Ptr<IShellFolder> folder;
  if (!record.parent || FAILED(record.parent->BindToObject(record.item, nullptr, IID_IShellFolder, folder.PutVoid())))
    return {};
  return folder;
}

// Uses the cursor's position at the time of the call, since the click notifications carry none.
// Null when the cursor is over no item; the flags tell which part of an item was hit.
HTREEITEM CShellCtrl::HitItem(UINT* flags) const {
  TVHITTESTINFO hit{};
  GetCursorPos(&hit.pt);
  ScreenToClient(Hwnd(), &hit.pt);
  const auto item = reinterpret_cast<HTREEITEM>(Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (flags) *flags = hit.flags;
  return item;
}

// Runs a command of the selected item's menu without showing the menu. The popup is filled all the
// same, so that the handler has set up its commands before one is invoked.
void CShellCtrl::InvokeOffset(UINT offset) const {
  SiteTreeItem* record = Selected();
  if (!record || NormalName(record->parent.Get(), record->item).empty()) return;
  const com::Ptr<IContextMenu> menu = ItemMenu(*record);
  if (!menu) return;
  const win::Menu popup{CreatePopupMenu()};
  if (FAILED(menu->QueryContextMenu(popup, 0, kFirstMenuCommand, kLastMenuCommand, CMF_EXPLORE))) return;
  InvokeItemCommand(*menu, offset);
}

com::Ptr<IContextMenu> CShellCtrl::ItemMenu(const SiteTreeItem& record) const {
  com::Ptr<IContextMenu> menu;
  LPCITEMIDLIST one = record.item;
  const HRESULT result =
      record.parent->GetUIObjectOf(GetParent(Hwnd()), 1, &one, IID_IContextMenu, nullptr, menu.PutVoid());
  if (FAILED(result) || !menu) {
    // A call that succeeds but yields no menu is reported as E_NOINTERFACE, so the message does
    // not show a success code.
    ReportShellFailure(kContextMenuRefused, FAILED(result) ? result : E_NOINTERFACE);
    return {};
  }
  return menu;
}

void CShellCtrl::InvokeItemCommand(IContextMenu& menu, UINT offset) const {
  // A verb whose high word is zero is taken as a command offset and not as a string, which is what
  // MAKEINTRESOURCEA makes of the number.
  CMINVOKECOMMANDINFO info{
      .cbSize = sizeof info, .hwnd = GetParent(Hwnd()), .lpVerb = MAKEINTRESOURCEA(offset), .nShow = SW_SHOWNORMAL};
  if (const HRESULT result = menu.InvokeCommand(&info); FAILED(result)) ReportShellFailure(kCommandRefused, result);
}

bool CShellCtrl::ShowItemMenu(const SiteTreeItem& record) const {
  const com::Ptr<IContextMenu> menu = ItemMenu(record);
  if (!menu) return false;
  const win::Menu popup{CreatePopupMenu()};
  // No menu is shown when the item's menu could not be filled.
  if (FAILED(menu->QueryContextMenu(popup, 0, kFirstMenuCommand, kLastMenuCommand, CMF_EXPLORE))) return false;
  POINT at{};
  GetCursorPos(&at);
  const UINT chosen = TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, GetParent(Hwnd()), nullptr);
  // Commands start at 1, so that 0 can mean a dismissed menu. The shell wants offsets from that
  // start: the menu's command 8 becomes offset 7, which is kPropertiesOffset.
  if (chosen) InvokeItemCommand(*menu, chosen - kFirstMenuCommand);
  return true;
}

bool CShellCtrl::CopyToClipboard() const {
  SiteTreeItem* record = Selected();
  if (!record) return false;
  com::Ptr<IDataObject> data;
  LPCITEMIDLIST one = record->item;
  if (FAILED(record->parent->GetUIObjectOf(Hwnd(), 1, &one, IID_IDataObject, nullptr, data.PutVoid()))) return false;
  // The clipboard keeps a reference to the data object, which supplies the contents only when they
  // are pasted.
  return SUCCEEDED(OleSetClipboard(data.Get()));
}

// The tree has no label editing of its own, so that a click never starts it; the common controls
// edit a label only in a tree that has, so it has it while one label is edited.
HWND CShellCtrl::BeginRename() const {
  const LRESULT item = Send(TVM_GETNEXTITEM, TVGN_CARET);
  if (!item) return nullptr;
  AllowLabelEditing(true);
  const auto edit = reinterpret_cast<HWND>(Send(TVM_EDITLABELA, 0, item));
  // When editing starts, the style is taken back in TVN_ENDLABELEDITA. A refused edit sends no
  // such notification, so it has to be undone here.
  if (!edit) AllowLabelEditing(false);
  return edit;
}

void CShellCtrl::AllowLabelEditing(bool allow) const {
  const LONG_PTR style = GetWindowLongPtrA(Hwnd(), GWL_STYLE);
  SetWindowLongPtrA(Hwnd(), GWL_STYLE, allow ? style | TVS_EDITLABELS : style & ~LONG_PTR{TVS_EDITLABELS});
}

bool CShellCtrl::Paste() const {
  SiteTreeItem* record = Selected();
  if (!record || !dropTarget_ || !dropTarget_->Handler()) return false;
  // Null data stands for the clipboard, and the null item makes the selected item's own list the
  // target.
  return SUCCEEDED(
      dropTarget_->Handler()->DropData(nullptr, record->parent.Get(), record->absolute, nullptr, TheApp().Engine1()));
}

bool CShellCtrl::CanPaste() const {
  SiteTreeItem* record = Selected();
  if (!record || !dropTarget_ || !dropTarget_->Handler()) return false;
  // Only S_OK allows the paste; SUCCEEDED would let S_FALSE through as well.
  return dropTarget_->Handler()->CanDropData(nullptr, record->parent.Get(), record->absolute, nullptr) == S_OK;
}

// The target is the folder under the cursor itself, given by its absolute list, so the item
// parameter is left alone. Anything that is not a folder is refused.
bool CShellCtrl::GetDropTargetAt(com::Ptr<IShellFolder>& folder, CItemIdList& folderId, CItemIdList&) {
  SiteTreeItem* record = Record(HitItem());
  if (!record || !(record->attributes & SFGAO_FOLDER)) return false;
  folder = record->parent;
  folderId = record->absolute;
  return true;
}

// Clears the previous highlight first, so none remains when the cursor moves off a folder. A
// folder outside the file system is highlighted too, but the answer is then false.
bool CShellCtrl::HighlightDropTarget() {
  if (dropHighlight_) Send(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
  dropHighlight_ = nullptr;
  const HTREEITEM hit = HitItem();
  SiteTreeItem* record = Record(hit);
  if (!record || !(record->attributes & SFGAO_FOLDER)) return false;
  Send(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(hit));
  dropHighlight_ = hit;
  return (record->attributes & SFGAO_FILESYSTEM) != 0;
}

// A value is the answer to the notification; an empty result leaves it to the view's default
// handling. The records come from the lParam, which can be null.
std::optional<LRESULT> CShellCtrl::OnNotify(NMHDR& header) {
  auto& view = reinterpret_cast<NMTREEVIEWA&>(header);
  switch (header.code) {
    case TVN_SELCHANGEDA: {
      SiteTreeItem* record = win::FromParam<SiteTreeItem>(view.itemNew.lParam);
      if (closing_ || !record) return 0;
      const auto path = RemotePathOf(BindItem(view.itemNew.hItem, *record).Get());
      // The engine pumps messages during this call, so the record may be gone afterwards and must
      // not be used again.
      if (path) TheApp().Engine1()->ChangeDirectory(com::MakeBstr(*path));
      return 0;
    }
    case TVN_ITEMEXPANDINGA: {
      SiteTreeItem* record = win::FromParam<SiteTreeItem>(view.itemNew.lParam);
      // TVIS_EXPANDEDONCE keeps a folder from being listed twice, which would double its children.
      // Collapsing passes through untouched.
      if (!record || view.action != TVE_EXPAND || (view.itemNew.state & TVIS_EXPANDEDONCE)) return 0;
      // A folder that cannot be opened keeps its button; one that lists nothing loses it.
      if (const com::Ptr<IShellFolder> folder = BindItem(view.itemNew.hItem, *record);
          folder && InsertChildren(folder.Get(), record->absolute, view.itemNew.hItem) == 0) {
        TVITEMA item{.mask = TVIF_CHILDREN, .hItem = view.itemNew.hItem, .cChildren = 0};
        Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
      }
      // InsertChildren leaves the items in the order of the listing, so each new level is sorted
      // once here.
      TVSORTCB sort{.hParent = view.itemNew.hItem, .lpfnCompare = CompareTreeItems};
      Send(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
      return 0;
    }
    case TVN_DELETEITEMA:
      // The one place where the records of inserted items are freed. Nothing else may delete them
      // or keep a pointer beyond the item's life.
      delete win::FromParam<SiteTreeItem>(view.itemOld.lParam);
      return 0;
    case TVN_BEGINDRAGA:
    case TVN_BEGINRDRAGA: {
      // The selected item, which need not be the dragged one.
      SiteTreeItem* record = Selected();
      if (!record) return 0;
      com::Ptr<IDataObject> data;
      LPCITEMIDLIST one = record->item;
      if (SUCCEEDED(record->parent->GetUIObjectOf(Hwnd(), 1, &one, IID_IDataObject, nullptr, data.PutVoid())))
        DragItems(data.Get());
      return 0;
    }
    case TVN_BEGINLABELEDITA: {
      auto& info = reinterpret_cast<NMTVDISPINFOA&>(header);
      SiteTreeItem* record = win::FromParam<SiteTreeItem>(info.item.lParam);
      if (!record) return 0;
      // A nonzero answer stops the edit before it begins, and BeginRename then gets no edit
      // window.
      if (!(record->attributes & SFGAO_FILESYSTEM)) return 1;
      if (const HWND edit = reinterpret_cast<HWND>(Send(TVM_GETEDITCONTROL))) {
        SetWindowTextA(edit, NormalName(record->parent.Get(), record->item).c_str());
        SendMessageA(edit, EM_SETMODIFY, TRUE, 0);
      }
      return 0;
    }
    case TVN_ENDLABELEDITA: {
      // Comes before any return, so the style that BeginRename set is also dropped after a
      // cancelled or refused edit.
      AllowLabelEditing(false);
      auto& info = reinterpret_cast<NMTVDISPINFOA&>(header);
      SiteTreeItem* record = win::FromParam<SiteTreeItem>(info.item.lParam);
      // The text is null when the user cancelled the edit.
      if (!info.item.pszText || !record) return 0;
      const std::string old = NormalName(record->parent.Get(), record->item);
      if (old.empty()) return 0;
      // Full paths, so that the engine need not stand in the folder's parent.
      const auto parentPath = RemotePathOf(record->parent.Get());
      std::string from = old;
      std::string to = info.item.pszText;
      // A name that would end the command and start another is refused.
      if (!IsSafeCommandName(to, false)) return 0;
      if (parentPath) {
        // Adds a slash only where one is lacking: "/pub" and "a.txt" give "/pub/a.txt", while the
        // root "/" gives "/a.txt" and not "//a.txt". An empty path is treated as the root.
        const std::string base = parentPath->empty() || parentPath->back() != '/' ? *parentPath + "/" : *parentPath;
        from = base + old;
        to = base + to;
      }
      // With 1 the tree keeps the new label, with 0 it puts the old one back, so the label changes
      // only when the server's file was renamed.
      return TheApp().Engine1()->RenameFile(com::MakeBstr(from), com::MakeBstr(to)) == S_OK ? 1 : 0;
    }
    case NM_DBLCLK: {
      // Folders open and close by themselves; anything else is opened by the shell.
      UINT flags = 0;
      const HTREEITEM hit = HitItem(&flags);
      if (!hit) return 0;
      Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hit));
      SiteTreeItem* record = Record(hit);
      if (!(flags & TVHT_ONITEMLABEL) || !record || (record->attributes & SFGAO_FOLDER)) return 0;
      const TaskIdList absolute = MakeAbsoluteItemIdList(record->parent.Get(), record->item);
      // The item is named by its list in place of a file path, and SEE_MASK_INVOKEIDLIST has its
      // own context menu handler carry out the verb. The list must live until the call returns.
      SHELLEXECUTEINFOA info{.cbSize = sizeof info,
                             .fMask = SEE_MASK_INVOKEIDLIST,
                             .hwnd = GetParent(Hwnd()),
                             .lpVerb = "Open",
                             .lpParameters = "",
                             .lpDirectory = "",
                             .nShow = SW_SHOWNORMAL,
                             .lpIDList = absolute.get()};
      if (absolute) ShellExecuteExA(&info);
      return 0;
    }
    case NM_RCLICK: {
      UINT flags = 0;
      const HTREEITEM hit = HitItem(&flags);
      // Answering 0 over empty space lets the tree go on to WM_CONTEXTMENU, for which CSiteView
      // shows the pane's menu. The answer 1 further down prevents that second menu.
      if (!hit) return 0;
      // Selected first, because later commands such as Delete and Properties act on the selection.
      Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hit));
      if (!(flags & TVHT_ONITEMLABEL)) return 1;
      if (SiteTreeItem* record = Record(hit)) ShowItemMenu(*record);
      return 1;
    }
  }
  return std::nullopt;
}

LRESULT CShellCtrl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETOBJECT:
      if (!automation_) automation_ = std::make_unique<Automation>(*GetRuntimeClass()->dispatchId);
      if (const auto answer = automation_->OnGetObject(wParam, lParam)) return *answer;
      break;
    case WM_SETFOCUS: {
      const LRESULT result = SubclassedControl::OnMessage(message, wParam, lParam);
      // The view activates its caption as though it had taken the keyboard itself.
      if (wParam) SendMessageA(GetParent(Hwnd()), WM_SETFOCUS, wParam, 0);
      return result;
    }
    case WM_KILLFOCUS:
      // The window that gains the focus is null when, for instance, another program is activated;
      // the caption then stays as it is.
      if (wParam) DeactivateBrowseView(owner_);
      break;
    case WM_COMMAND:
      // Exit reaching the tree itself: selection changes stop reaching the engine while the program ends.
      if (LOWORD(wParam) == ID_APP_EXIT) {
        closing_ = true;
        PostQuitMessage(0);
        return 0;
      }
      break;
    case WM_DESTROY: {
      // The order matters: the tree goes while the drop target and OLE are still there, then the
      // target is revoked, which itself needs OLE, and OLE is released last and only once.
      const LRESULT result = SubclassedControl::OnMessage(message, wParam, lParam);
      if (dropTarget_) {
        dropTarget_->Revoke();
        dropTarget_.Reset();
      }
      if (std::exchange(oleHeld_, false)) OleUninitialize();
      closing_ = true;
      return result;
    }
  }
  return SubclassedControl::OnMessage(message, wParam, lParam);
}

// Acts on the tree's selected item. The tree's methods do nothing without a selection, so a call
// that CanDoAction did not precede is harmless.
void CSiteView::DoAction(ViewAction action) {
  if (action == ViewAction::Copy || action == ViewAction::Cut) tree_->CopyToClipboard();
  if (action == ViewAction::Paste) tree_->Paste();
  if (action == ViewAction::Delete) tree_->DeleteSelected();
  if (action == ViewAction::Rename) tree_->BeginRename();
  if (action == ViewAction::Properties) tree_->ShowProperties();
}

// Rename is offered for any selected item; one outside the file system is turned down only when
// the edit begins.
bool CSiteView::CanDoAction(ViewAction action) {
  switch (action) {
    case ViewAction::Copy:
    case ViewAction::Cut:
    case ViewAction::Delete:
    case ViewAction::Rename:
    case ViewAction::SelectionOnly:
    case ViewAction::Properties:
      return tree_->HasSelection();
    case ViewAction::Paste:
      return tree_->CanPaste();
    case ViewAction::SelectAll:
    case ViewAction::InvertSelection:
      return true;
    default:
      return false;
  }
}

// Also becomes the text of the tree's root item, which Fill reads once and does not update.
std::string CSiteView::GetCaptionText() { return EngineText(TheApp().Engine1(), &IFtpEngine::GetSiteName); }

int CSiteView::GetCaptionIconId() const { return IDI_SITE_PANE; }

bool CSiteView::CreateContentWindow(DWORD style, const RECT& place) {
  // Must precede CreateTree, since Fill runs inside it and leaves the tree empty in any other
  // mode.
  tree_->ftpMode = 1;
  return tree_->CreateTree(style, place, *this, IDC_SITE_TREE);
}

LRESULT CSiteView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      const LRESULT sized = CBrowseView::OnMessage(message, wParam, lParam);
      // The view can be sized before its tree exists. In a very low pane the height is held at 0:
      // 20 - 27 would give -7.
      if (tree_->Hwnd())
        MoveWindow(tree_->Hwnd(), 0, kCaptionHeight, LOWORD(lParam), std::max(0, HIWORD(lParam) - 27), TRUE);
      return sized;
    }
    case WM_NOTIFY: {
      auto& header = *reinterpret_cast<NMHDR*>(lParam);
      if (header.hwndFrom == tree_->Hwnd())
        if (const auto result = tree_->OnNotify(header)) return *result;
      break;
    }
    case WM_CONTEXTMENU: {
      if (GetCapture()) return 0;
      // Screen coordinates are signed and are negative on a monitor left of or above the primary
      // one: 0xFFFF has to become -1, not 65535.
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      POINT inside = at;
      ScreenToClient(Hwnd(), &inside);
      const RECT area = win::ClientRect(Hwnd());
      if (!PtInRect(&area, inside)) return 0;
      const win::Menu menu{LoadMenuA(nlr::GetResourceInstance(), MAKEINTRESOURCEA(IDR_POPUPS))};
      // Without TPM_RETURNCMD the chosen command goes to the main window as WM_COMMAND, not to
      // this view.
      if (menu)
        TrackPopupMenu(GetSubMenu(menu, PaneIndex() == 0 ? POPUP_LEFT_MAIN : POPUP_RIGHT_MAIN), TPM_RIGHTBUTTON, at.x,
                       at.y, 0, TheApp().MainWindow(), nullptr);
      return 0;
    }
  }
  return CBrowseView::OnMessage(message, wParam, lParam);
}

}  // namespace ftp
