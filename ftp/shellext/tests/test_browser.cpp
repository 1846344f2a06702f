/*
 * Hosts the extension's views in a plain window, so that tests can drive them through the shell
 * interfaces and window messages of a real browser. BrowseObject binds a folder, creates its view
 * in the window and retires the one before. The view calls back for its menus, toolbar, status
 * text and stored state, which end up in the window, in `status` and in `state`. The helpers that
 * select, open or read items go through the view's window and its list, so they need a successful
 * BrowseObject first.
 */
#include "ftp/shellext/tests/test_browser.h"

#include <shlwapi.h>

#include "base/text.h"
#include "base/win/module.h"
#include "ftp/common/browser.h"
#include "ftp/common/menus.h"

namespace ftp {
namespace {

// Must equal kExplorerRefreshCommand in shell_view.cpp, which the view posts to its browser.
constexpr UINT kRefreshCommand = 41061;
constexpr int kToolbarHeight = 34;

}  // namespace

// Anything but S_OK, even another success code, ends in an exception, so no test goes on with an
// extension that isn't registered.
Extension::Extension() : library_(LoadLibraryA(testing::ToWindowsPath(testing::DistPath("vFtpExt.dll")).c_str())) {
  if (Call("DllRegisterServer") != S_OK) throw std::runtime_error{"cannot register the extension"};
}

// Looks the name up at each call and calls it without arguments, so it suits only exports of the
// type HRESULT().
HRESULT Extension::Call(const char* exportName) const {
  return win::FindExport<HRESULT STDAPICALLTYPE()>(library_, exportName)();
}

CItemIdList Extension::Root() { return CItemIdList{GetNamespaceRootIdList()}; }

// The site's id follows those of the root, which makes the list absolute, as BrowseObject expects.
CItemIdList Extension::Site(const char* name) {
  CItemIdList list = Root();
  list.Append(MakeItemId(ItemKind::Site, name).get());
  return list;
}

TestBrowser::TestBrowser(const char* className) {
  InitCommonControls();
  Create({.className = className,
          .title = "Browser",
          .style = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
          .x = 0,
          .y = 0,
          .width = 700,
          .height = 300});
  // The zero size is provisional: TB_AUTOSIZE sets the real one when SetToolbarItems has added the
  // buttons.
  toolbar_ = CreateWindowA(TOOLBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, Hwnd(), nullptr, nullptr, nullptr);
  // The control has to know the size of TBBUTTON before the first button is added.
  SendMessageA(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
}

// The view goes first, while its parent window still exists and it can still call the browser.
void TestBrowser::Close() {
  if (view) view->DestroyViewWindow();
  view.Reset();
  Destroy();
}

LRESULT TestBrowser::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) return Close(), 0;
  // For any other window class the command goes to the base class. The view then finds that nobody
  // refreshed it, and does so itself.
  if (message == WM_COMMAND && wParam == kRefreshCommand && IsExplorerWindow(Hwnd())) return view->Refresh();
  return Window::OnMessage(message, wParam, lParam);
}

HRESULT TestBrowser::BrowseObject(LPCITEMIDLIST absolute, UINT) {
  const auto folder = BindToShellFolder(absolute);
  com::Ptr<IShellView> next;
  if (!folder || FAILED(folder->CreateViewObject(Hwnd(), IID_IShellView, next.PutVoid()))) return E_FAIL;
  // The new view is in place before its window is created, so QueryActiveShellView already answers
  // with it if asked meanwhile.
  const auto previous = std::exchange(view, next);
  // The old view gives up the user interface before the new one sets up its own.
  if (previous) previous->UIActivate(SVUIA_DEACTIVATE);
  const FOLDERSETTINGS settings{FVM_DETAILS};
  RECT place = win::ClientRect(Hwnd());
  place.top = kToolbarHeight;
  HWND window = nullptr;
  // The new view may copy the layout of the previous one's list, so that window is destroyed only
  // afterwards.
  const HRESULT result = next->CreateViewWindow(previous.Get(), &settings, this, &place, &window);
  if (previous) previous->DestroyViewWindow();
  SetFocus(window);
  return result;
}

HRESULT TestBrowser::InsertMenusSB(HMENU menu, OLEMENUGROUPWIDTHS*) {
  const std::pair<UINT, const char*> popups[] = {
      {FCIDM_MENU_FILE, "&File"}, {FCIDM_MENU_EDIT, "&Edit"}, {FCIDM_MENU_VIEW, "&View"}, {FCIDM_MENU_HELP, "&Help"}};
  for (const auto& [id, text] : popups) {
    const MENUITEMINFOA item{.cbSize = sizeof item,
                             .fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING,
                             .wID = id,
                             .hSubMenu = CreatePopupMenu(),
                             .dwTypeData = const_cast<char*>(text)};
    // A position past the end appends, so the popups stand in the order of the array, with File at
    // 0 and Help at 3.
    InsertMenuItemA(menu, UINT_MAX, TRUE, &item);
  }
  return S_OK;
}

// Writing starts a new, empty stream. Reading hands out the last one, rewound because the writer
// left its position at the end.
HRESULT TestBrowser::GetViewStateStream(DWORD mode, IStream** stream) {
  if (mode == STGM_WRITE) CreateStreamOnHGlobal(nullptr, TRUE, state.Put());
  if (state) IStream_Reset(state.Get());
  return state.CopyTo(stream);
}

HRESULT TestBrowser::SendControlMsg(UINT control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (control == FCW_TOOLBAR) *result = SendMessageA(toolbar_, message, wParam, lParam);
  if (control == FCW_STATUS && message == SB_SETTEXTA) status = win::FromParam<const char>(lParam);
  return S_OK;
}

HRESULT TestBrowser::SetToolbarItems(LPTBBUTTONSB buttons, UINT count, UINT) {
  // TB_DELETEBUTTON returns zero once there is no button at index 0, which ends the loop.
  while (SendMessageA(toolbar_, TB_DELETEBUTTON, 0, 0)) {
  }
  SendMessageA(toolbar_, TB_ADDBUTTONSA, count, win::ToParam(buttons));
  SendMessageA(toolbar_, TB_AUTOSIZE, 0, 0);
  return S_OK;
}

HWND TestBrowser::ViewWindow() const {
  HWND window = nullptr;
  view->GetWindow(&window);
  return window;
}

// The id is kListId in shell_view.cpp.
ListView TestBrowser::List() const { return ListView{GetDlgItem(ViewWindow(), 1)}; }

std::vector<std::string> TestBrowser::Rows(int columns) const {
  std::vector<std::string> rows(List().Count());
  for (int row = 0; row < List().Count(); ++row) {
    for (int column = 0; column < columns; ++column) rows[row] += List().Cell(row, column) + '|';
  }
  return rows;
}

void TestBrowser::Select(const std::string& name) const {
  SetFocus(List());
  // Index -1 means every item, so an earlier selection is gone even if the name isn't found.
  List().SetState(-1, 0, LVIS_SELECTED);
  const int row = List().Find(name);
  if (row < 0) throw std::runtime_error{"there is no item " + name};
  List().SetState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The high word of wParam stays 0, as for a menu command; the view ignores values above 1.
void TestBrowser::Command(UINT command) const { SendMessageA(ViewWindow(), WM_COMMAND, command, 0); }

// The notice goes straight to the view, as if the list had sent it, and is handled before this
// returns.
void TestBrowser::Open(const std::string& name) const {
  Select(name);
  NMHDR notice{List(), 1, static_cast<UINT>(NM_DBLCLK)};
  SendMessageA(ViewWindow(), WM_NOTIFY, 1, win::ToParam(&notice));
}

void TestBrowser::TypeLabel(const std::string& name) const {
  const win::Control edit{reinterpret_cast<HWND>(List().Send(LVM_GETEDITCONTROL))};
  if (!edit) throw std::runtime_error{"no label is being edited"};
  edit.SetText(name);
  // Return ends the edit, upon which the list sends LVN_ENDLABELEDITA to the view.
  edit.Send(WM_KEYDOWN, VK_RETURN);
}

std::string TestBrowser::MenuItems(UINT position, int submenu) const {
  HMENU popup = GetSubMenu(GetMenu(Hwnd()), position);
  // The menu never really opens, so the view is told by hand and can bring the items up to date
  // before they are read. A checked "&List" then gives "List*|", an unchecked one "List|".
  SendMessageA(ViewWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), position);
  if (submenu >= 0) popup = GetSubMenu(popup, submenu);
  std::string items;
  for (int i = 0; i < GetMenuItemCount(popup); ++i)
    items += base::ReplaceAll(MenuItemText(popup, i, true), "&", "") +
             (GetMenuState(popup, i, MF_BYPOSITION) & MF_CHECKED ? "*|" : "|");
  return items;
}

bool TestBrowser::ButtonEnabled(UINT command) const { return SendMessageA(toolbar_, TB_ISBUTTONENABLED, command, 0); }

}  // namespace ftp
