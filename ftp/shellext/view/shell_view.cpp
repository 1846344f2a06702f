// The view's window, its columns and its stored state, and what the sessions ask of it.
#include "ftp/shellext/view/shell_view.h"

#include <windowsx.h>

#include <algorithm>

#include "base/byte_writer.h"
#include "base/nlr/language.h"
#include "base/text.h"
#include "base/win/module.h"
#include "base/win/unicode.h"
#include "ftp/common/browser.h"
#include "ftp/framework/messages.h"
#include "ftp/framework/subclass.h"
#include "ftp/resources/shellext/ids.h"
#include "ftp/shellext/sessions.h"

namespace ftp {
namespace {

// The test browser finds the list by this id.
constexpr int kListId = 1;
constexpr int kDefaultColumnWidth = 40;
constexpr UINT kExplorerRefreshCommand = 41061;
// The stored state: the class's id, the sort column, the number of widths to read back, the widths.
constexpr size_t kStateHeaderSize = sizeof(CLSID) + 2 * sizeof(int32_t);

base::ByteSpan ClassIdBytes() { return {reinterpret_cast<const uint8_t*>(&kNamespaceClassId), sizeof(CLSID)}; }

// A failed read gives no bytes and a short one only those that arrived, so callers have to check
// the size.
base::ByteVector ReadFrom(IStream& stream, size_t size) {
  base::ByteVector bytes(size);
  ULONG read = 0;
  bytes.resize(SUCCEEDED(stream.Read(bytes.data(), static_cast<ULONG>(size), &read)) ? read : 0);
  return bytes;
}

std::string TreeItemText(HWND tree, HTREEITEM node) {
  char text[MAX_PATH] = "";
  NMTVDISPINFOA request{{tree, 0, TVN_GETDISPINFOA},
                        {.mask = TVIF_TEXT, .hItem = node, .pszText = text, .cchTextMax = sizeof text}};
  // The message works on a copy, because it may replace pszText with LPSTR_TEXTCALLBACKA, while
  // the request must go on pointing to the buffer.
  TVITEMA item = request.item;
  SendMessageA(tree, TVM_GETITEMA, 0, win::ToParam(&item));
  if (item.pszText != LPSTR_TEXTCALLBACKA) return item.pszText ? item.pszText : "";
  // The item stores no text of its own, so it is requested by a notification sent to the tree
  // window itself, and the answer is read from the buffer.
  SendMessageA(tree, WM_NOTIFY, 0, win::ToParam(&request));
  return text;
}

// Ignores case. A null parent gives null, as does a text that no child has, so lookups can be
// chained without a check in between.
HTREEITEM FindTreeChild(HWND tree, HTREEITEM parent, const std::string& text) {
  HTREEITEM child = parent ? TreeView_GetChild(tree, parent) : nullptr;
  while (child && lstrcmpiA(TreeItemText(tree, child).c_str(), text.c_str()) != 0)
    child = TreeView_GetNextSibling(tree, child);
  return child;
}

}  // namespace

CFtpShellView::CFtpShellView()
    : accelerators_(LoadAcceleratorsA(nlr::GetResourceInstance(), MAKEINTRESOURCEA(IDR_VIEW_KEYS))) {}

CFtpShellView::~CFtpShellView() { DestroyViewWindow(); }

HRESULT CFtpShellView::Initialize(IShellFolder* folder, IFtpViewCallback* callback) {
  folder_ = folder;
  // Stays null for a folder without this interface. CreateList then allows only a single
  // selection, and ShowConnection looks for no session.
  engineFolder_ = com::Query<IFtpEngineFolder>(folder);
  callback_ = callback;
  return S_OK;
}

HRESULT CFtpShellView::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = Hwnd();
  return S_OK;
}

HRESULT CFtpShellView::GetCurrentInfo(FOLDERSETTINGS* settings) {
  if (!settings) return E_POINTER;
  *settings = settings_;
  return S_OK;
}

// A label's edit gets every key, before the browser can take it for a command.
HRESULT CFtpShellView::TranslateAccelerator(MSG* message) {
  if (!message) return E_POINTER;
  // S_FALSE leaves the key to the browser.
  if (!editingLabel_) return accelerators_ && ::TranslateAcceleratorA(Hwnd(), accelerators_, message) ? S_OK : S_FALSE;
  // S_OK tells the browser that the key is used up, so the message must be dispatched here or the
  // edit would never get it.
  TranslateMessage(message);
  DispatchMessageA(message);
  return S_OK;
}

HRESULT CFtpShellView::UIActivate(UINT state) {
  MergeMenus(state);
  return S_OK;
}

HRESULT CFtpShellView::Refresh() {
  Fill();
  // Tells RefreshThroughBrowser that the browser obeyed.
  refreshed_ = true;
  return S_OK;
}

HRESULT CFtpShellView::CreateViewWindow(IShellView* previous, LPCFOLDERSETTINGS settings, IShellBrowser* browser,
                                        RECT* place, HWND* window) {
  if (!settings || !browser || !place || !window) return E_POINTER;
  *window = nullptr;
  // A view has one window at a time, and needs the folder from Initialize.
  if (Hwnd() || !folder_) return E_UNEXPECTED;
  // Creating the window runs message handlers and calls the browser, so the view holds on to
  // itself until the end.
  const com::Ptr alive{Unknown()};
  settings_ = *settings;
  browser_ = browser;
  browser->GetWindow(&browserWindow_);
  // Comes before the window is created, so a failed creation has to take the record back.
  RegisterView(browserWindow_, browser, *this, EngineOf(folder_.Get()).Get());

  if (!Create({.className = kViewWindowClass,
               .style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP,
               .x = place->left,
               .y = place->top,
               .width = win::Width(*place),
               .height = win::Height(*place),
               .parent = browserWindow_})) {
    UnregisterView(*this);
    browser_.Reset();
    return E_OUTOFMEMORY;
  }
  *window = Hwnd();
  SetViewMode(settings_.ViewMode);
  // The list exists by now, because WM_CREATE made it within Create. The order matters from here
  // on: stored widths need columns to apply to, the previous view's layout overrides the stored
  // one, and the rows come last, when the sort column is settled.
  InsertColumns();
  ReadViewState();
  SetToolbar();
  TakeLayoutOf(previous);
  Fill();
  return S_OK;
}

// The record goes last, because OLE may end with it.
HRESULT CFtpShellView::DestroyViewWindow() {
  // Taken before Destroy, after which there is no window to ask about. The other steps run either
  // way.
  const HRESULT result = Hwnd() ? S_OK : E_UNEXPECTED;
  RemoveMenus();
  Destroy();
  fileMenuObject_.Reset();
  dropHandler_.Reset();
  browser_.Reset();
  UnregisterView(*this);
  return result;
}

LRESULT CFtpShellView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A command may make the browser move on and release this view.
  const com::Ptr alive{Unknown()};
  switch (message) {
    case WM_CREATE:
      CreateList();
      break;
    case WM_DESTROY:
      // Done while the list and its parent still exist, so that LVN_DELETEITEM arrives for each
      // item and frees its memory.
      list_.Send(LVM_DELETEALLITEMS);
      RevokeDragDrop(list_);
      // Undoes the lock taken in CreateList.
      CoLockObjectExternal(static_cast<IDropTarget*>(this), FALSE, TRUE);
      list_ = ListView{nullptr};
      break;
    case WM_SIZE:
      SetWindowPos(list_, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam),
                   SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
      break;
    case WM_ACTIVATE:
      MergeMenus(SVUIA_ACTIVATE_FOCUS);
      break;
    case WM_SETFOCUS:
      OnFocus();
      break;
    case WM_KILLFOCUS:
      UpdateToolbar();
      break;
    case WM_NOTIFY:
      return OnNotify(*win::FromParam<NMHDR>(lParam));
    case WM_CONTEXTMENU:
      ShowContextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, false);
      break;
    // The high word is 0 for a menu and 1 for an accelerator. An edit's codes are larger, such as
    // 0x300 for EN_CHANGE.
    case WM_COMMAND:
      // The list passes on the notifications of a label's edit.
      if (HIWORD(wParam) <= 1) RunCommand(LOWORD(wParam));
      break;
    case WM_INITMENUPOPUP:
      OnInitMenu(reinterpret_cast<HMENU>(wParam), LOWORD(lParam));
      break;
    case WM_MENUSELECT:
      if (!inMenuLoop_ || GetFocus() == list_)
        OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
      break;
    case WM_ENTERMENULOOP:
      // Nonzero for a menu shown by TrackPopupMenu and zero for the menu bar, so the test of the
      // focus in WM_MENUSELECT concerns shortcut menus only.
      inMenuLoop_ = wParam;
      break;
    case WM_EXITMENULOOP:
      inMenuLoop_ = false;
      break;
    default:
      return Window::OnMessage(message, wParam, lParam);
  }
  return 0;
}

LRESULT CFtpShellView::OnNotify(NMHDR& notice) {
  // Each of these structures begins with an NMHDR. Which one was really sent depends on the code,
  // so `change` and `item` may be read only in the cases they belong to.
  auto& change = reinterpret_cast<NMLISTVIEW&>(notice);
  LVITEMA& item = reinterpret_cast<NMLVDISPINFOA&>(notice).item;
  switch (notice.code) {
    case LVN_GETDISPINFOA:
      Describe(item);
      break;
    case LVN_COLUMNCLICK:
      sortColumn_ = change.iSubItem;
      Sort();
      break;
    case LVN_BEGINLABELEDITA:
      editingLabel_ = true;
      break;
    case LVN_ENDLABELEDITA: {
      // The flag stays set during the call, so that RefreshThroughBrowser does nothing until the
      // edit is over. A nonzero result makes the list keep the new text.
      const bool changed = EndLabelEdit(item.iItem, item.pszText);
      editingLabel_ = false;
      return changed;
    }
    case LVN_DELETEITEM:
      // Each item owns the memory its lParam points to, which comes from the COM task allocator.
      CoTaskMemFree(win::FromParam<void>(change.lParam));
      break;
    case LVN_ITEMCHANGED:
      // The exclusive or leaves the bits that changed. From focused (1) to focused and selected
      // (3) it gives 2, which is LVIS_SELECTED; a change of focus alone, 0 to 1, gives 1 and is
      // passed over.
      if (((change.uOldState ^ change.uNewState) & LVIS_SELECTED) && list_.Send(LVM_GETSELECTEDCOUNT) == 1)
        UpdateToolbar();
      break;
    case LVN_BEGINDRAG:
    case LVN_BEGINRDRAG:
      BeginDrag();
      break;
    case NM_SETFOCUS:
      OnFocus();
      break;
    case NM_DBLCLK:
    case NM_RETURN:
      ShowContextMenu({}, true);
      break;
    case TBN_BEGINDRAG:
      ShowHelpFor(reinterpret_cast<NMTOOLBARA&>(notice).iItem);
      break;
    case TTN_NEEDTEXTA:
      base::CopyText(reinterpret_cast<NMTTDISPINFOA&>(notice).szText, TipFor(notice.idFrom));
      break;
    case TTN_NEEDTEXTW: {
      auto& text = reinterpret_cast<NMTTDISPINFOW&>(notice).szText;
      lstrcpynW(text, win::ToWide(TipFor(notice.idFrom)).c_str(), std::size(text));
      break;
    }
  }
  return 0;
}

void CFtpShellView::OnFocus() {
  // The browser is let go in DestroyViewWindow, and focus messages may still come without one.
  if (!browser_) return;
  browser_->OnViewWindowActive(this);
  MergeMenus(SVUIA_ACTIVATE_FOCUS);
  // Moving the focus makes the list send NM_SETFOCUS, which leads here again; the test ends that
  // second round.
  if (GetFocus() != list_) SetFocus(list_);
  UpdateToolbar();
}

void CFtpShellView::CreateList() {
  InitCommonControls();
  // With LVS_SHAREIMAGELISTS the list leaves the image lists alone when it is destroyed, as icons_
  // owns them.
  const DWORD style = WS_CHILD | WS_VISIBLE | LVS_EDITLABELS | LVS_AUTOARRANGE | LVS_SHAREIMAGELISTS | LVS_LIST |
                      (engineFolder_ ? 0 : LVS_SINGLESEL);
  list_ = ListView{CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", style, 0, 0, 0, 0, Hwnd(),
                                   reinterpret_cast<HMENU>(kListId), win::ThisModule(), nullptr)};
  list_.Send(LVM_SETIMAGELIST, LVSIL_NORMAL, win::ToParam(icons_.Large()));
  list_.Send(LVM_SETIMAGELIST, LVSIL_SMALL, win::ToParam(icons_.Small()));
  // Keeps the view alive as a drop target until WM_DESTROY releases the lock.
  CoLockObjectExternal(static_cast<IDropTarget*>(this), TRUE, FALSE);
  if (SUCCEEDED(RegisterDragDrop(list_, this)))
    CreateEngineObject(kDropHandlerClassId, __uuidof(IFtpDropHandler), dropHandler_.PutVoid());
}

// Without an item the callback describes the column itself. It fails past the last column, and the
// loops over the columns end on that empty result.
std::optional<ColumnDetails> CFtpShellView::Details(UINT column, LPCITEMIDLIST item) const {
  ColumnDetails details{item};
  if (!callback_ || FAILED(callback_->GetDetails(kAskColumnDetails, column, &details))) return std::nullopt;
  return details;
}

void CFtpShellView::InsertColumns() {
  // The callback gives widths in characters, the list wants pixels: 20 characters with a "0" of 6
  // pixels make 120.
  const int character = TextWidth(list_, "0");
  UINT column = 0;
  for (; auto details = Details(column); ++column)
    list_.AddColumn(TakeText(details->text, nullptr), details->width * character, details->format);
  if (column == 0) list_.AddColumn(UiText(IDS_DEFAULT_COLUMN), kDefaultColumnWidth * character);
}

// Widths that are all as at first are stored, but not to be read back.
HRESULT CFtpShellView::SaveViewState() {
  if (!browser_) return E_UNEXPECTED;
  com::Ptr<IStream> stream;
  if (const HRESULT result = browser_->GetViewStateStream(STGM_WRITE, stream.Put()); FAILED(result) || !stream)
    return result;
  // Collected apart, since the count stands before the widths in the stream but is known only
  // after the loop.
  base::ByteWriter widths;
  bool changed = false;
  int count = 0;
  for (; auto details = Details(count); ++count) {
    TakeText(details->text, nullptr);
    widths.I32(list_.ColumnWidth(count));
    changed = changed || list_.ColumnWidth(count) != details->width * TextWidth(list_, "0");
  }
  base::ByteWriter state;
  // With three columns this is 24 + 12 = 36 bytes. If no width was changed the count is 0, so the
  // next view keeps the defaults, which follow its font.
  state.Bytes(ClassIdBytes()).I32(sortColumn_).I32(changed ? count : 0).Bytes(widths.View());
  return stream->Write(state.View().data(), static_cast<ULONG>(state.Size()), nullptr);
}

void CFtpShellView::ReadViewState() {
  com::Ptr<IStream> stream;
  if (FAILED(browser_->GetViewStateStream(STGM_READ, stream.Put())) || !stream) return;
  const base::ByteVector header = ReadFrom(*stream, kStateHeaderSize);
  base::ByteReader in{header};
  // An empty stream, or one with another class's id, leaves the sort column and the widths as they
  // are.
  if (header.size() != kStateHeaderSize || in.Text(sizeof(CLSID)) != base::AsText(ClassIdBytes())) return;
  sortColumn_ = in.I32();
  // The stored number may not fit the present columns: with four of them, 9 becomes 4 and -1
  // becomes 0.
  const int count = std::clamp(in.I32(), 0, list_.ColumnCount());
  const base::ByteVector bytes = ReadFrom(*stream, count * sizeof(int32_t));
  base::ByteReader widths{bytes};
  // Goes by the bytes that were read, so a short stream sets just the first columns.
  for (int column = 0; widths.Remaining() >= sizeof(int32_t); ++column) list_.SetColumnWidth(column, widths.I32());
}

void CFtpShellView::TakeLayoutOf(IShellView* previous) {
  const auto ours = com::Query<IFtpViewInit>(previous);
  // The cast relies on IFtpViewInit being answered by views of this class alone.
  const auto* earlier = static_cast<CFtpShellView*>(ours.Get());
  if (!earlier || earlier->browserWindow_ != browserWindow_) return;
  sortColumn_ = earlier->sortColumn_;
  const int count = std::min(list_.ColumnCount(), earlier->list_.ColumnCount());
  for (int column = 0; column < count; ++column) list_.SetColumnWidth(column, earlier->list_.ColumnWidth(column));
}

std::optional<std::string> CFtpShellView::CurrentRemotePath() const { return RemotePathOf(folder_.Get()); }

// The Explorer refreshes its tree as well. A browser that ignores the command is done without.
void CFtpShellView::RefreshThroughBrowser() {
  // Filling the list would disturb a label being edited, and the messages pumped below could lead
  // back here during a fill.
  if (editingLabel_ || filling_ || !Hwnd()) return;
  refreshed_ = false;
  PostMessageA(browserWindow_, WM_COMMAND, kExplorerRefreshCommand, 0);
  // The command was only posted, so the browser must get the chance to handle it before the flag
  // is tested.
  win::PumpMessages();
  if (!refreshed_) Refresh();
}

void CFtpShellView::ShowBusy(bool busy) {
  const HCURSOR cursor = LoadCursorA(nullptr, busy ? IDC_WAIT : IDC_ARROW);
  for (const HWND window : {TreeOf(browser_.Get()), browserWindow_, Hwnd(), static_cast<HWND>(list_)}) {
    // The cursor is set for the window class, because default handling restores the class's cursor
    // whenever the mouse moves. SetCursor below shows it at once.
    if (window) SetClassLongPtrA(window, GCLP_HCURSOR, win::ToParam(cursor));
  }
  SetCursor(cursor);
}

void CFtpShellView::ShowConnection(bool connected) {
  EnableButton(IDM_CONNECT, !connected);
  EnableButton(IDM_DISCONNECT, connected);
  if (connected || !browser_ || !IsExplorerWindow(browserWindow_)) return;
  const HWND tree = TreeOf(browser_.Get());
  // The session and the tree are looked up before the browser leaves the site, as this view lets
  // go of its browser then.
  const auto session = engineFolder_ ? CFtpSession::Find(EngineOf(folder_.Get()).Get()) : nullptr;
  // Leaving the site destroys this view's window and lets go of the browser, so it is held meanwhile.
  const com::Ptr<IShellBrowser> browser = browser_;
  if (GetNamespaceRootIdList()) browser->BrowseObject(GetNamespaceRootIdList(), SBSP_SAMEBROWSER | SBSP_EXPLOREMODE);
  if (!session || !tree) return;
  // Goes down the tree by the displayed texts, from the top item to the namespace and on to the
  // site.
  const HTREEITEM root = FindTreeChild(tree, TreeView_GetRoot(tree), GetNamespaceDisplayName());
  const HTREEITEM site = FindTreeChild(tree, root, session->SiteName());
  // TVE_COLLAPSERESET also removes the child items, and works only together with TVE_COLLAPSE. If
  // the site isn't in the tree, the whole namespace is collapsed instead.
  if (root) TreeView_Expand(tree, site ? site : root, TVE_COLLAPSE | TVE_COLLAPSERESET);
}

// A system colour is passed as a brush by its index plus 1, so that index 0 isn't taken for no
// brush.
bool RegisterViewWindowClass() {
  return win::Window::Register({.style = CS_PARENTDC,
                                .cbWndExtra = sizeof(LONG),
                                .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                                .hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                .lpszClassName = kViewWindowClass});
}

}  // namespace ftp
