// The hook that answers, from inside a program under test, what cannot be learnt from outside.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "base/text.h"
#include "base/win/controls.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "base/win/window.h"
#include "testing/agent/probe_link.h"

namespace testing::agent {
namespace {

using win::ToParam;
using TextBuffer = char[1024];

Packet ReadPixels(HWND window, bool withFrame) {
  const RECT area = withFrame ? win::WindowRect(window) : win::ClientRect(window);
  const int width = win::Width(area);
  const int height = win::Height(area);
  const BITMAPINFO format{{sizeof(BITMAPINFOHEADER), width, -height, 1, 32}};
  void* bits = nullptr;
  const win::Bitmap bitmap{CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0)};
  if (!bitmap) return {{0, 0}, {""}};
  const win::Dc target{CreateCompatibleDC(nullptr)};
  const win::Selected inUse{target, bitmap};

  const HDC source = GetDCEx(window, nullptr, DCX_CACHE | (withFrame ? DCX_WINDOW : 0));
  BitBlt(target, 0, 0, width, height, source, 0, 0, SRCCOPY);
  ReleaseDC(window, source);
  return {{width, height}, {std::string(static_cast<const char*>(bits), sizeof(RGBQUAD) * width * height)}};
}

// An item of a control, with what selects it.
struct Item {
  std::string text;
  LPARAM key;
};

std::vector<Item> ListViewItems(win::Control list) {
  const int columns = std::max(Header_GetItemCount(ListView_GetHeader(list)), 1);
  std::vector<Item> items;
  for (int row = 0; row < ListView_GetItemCount(list); ++row) {
    std::vector<std::string> cells;
    for (int column = 0; column < columns; ++column) {
      TextBuffer text = "";
      ListView_GetItemText(list, row, column, text, sizeof text);
      cells.push_back(text);
    }
    items.push_back({base::Join(cells, "\t"), row});
  }
  return items;
}

void AddTreeItems(HWND tree, HTREEITEM parent, const std::string& path, std::vector<Item>& items) {
  for (HTREEITEM node = TreeView_GetChild(tree, parent); node; node = TreeView_GetNextSibling(tree, node)) {
    TextBuffer text = "";
    TVITEMA item{.mask = TVIF_TEXT, .hItem = node, .pszText = text, .cchTextMax = sizeof text};
    SendMessageA(tree, TVM_GETITEMA, 0, ToParam(&item));
    items.push_back({path + text, ToParam(node)});
    AddTreeItems(tree, node, path + text + '/', items);
  }
}

// A class that a program made from a common control under a name of its own works as that control.
std::string ControlKind(HWND control) {
  const auto procedure = reinterpret_cast<WNDPROC>(GetClassLongPtrA(control, GCLP_WNDPROC));
  for (const char* common : {WC_LISTVIEWA, WC_TREEVIEWA, WC_TABCONTROLA}) {
    WNDCLASSEXA info{.cbSize = sizeof info};
    if (GetClassInfoExA(nullptr, common, &info) && info.lpfnWndProc == procedure) return common;
  }
  return win::WindowClassName(control);
}

std::vector<Item> ReadItems(win::Control control) {
  const std::string kind = ControlKind(control);
  std::vector<Item> items;
  TextBuffer text = "";
  if (kind == WC_LISTVIEWA) {
    items = ListViewItems(control);
  } else if (kind == WC_TREEVIEWA) {
    AddTreeItems(control, nullptr, "", items);
  } else if (kind == WC_TABCONTROLA) {
    TCITEMA tab{.mask = TCIF_TEXT, .pszText = text, .cchTextMax = sizeof text};
    for (int i = 0; control.Send(TCM_GETITEMA, i, ToParam(&tab)); ++i) items.push_back({text, i});
  } else if (kind == STATUSCLASSNAMEA) {
    for (int i = 0; i < control.Send(SB_GETPARTS); ++i) {
      control.Send(SB_GETTEXTA, i, ToParam(text));
      items.push_back({text, i});
    }
  } else {
    const win::ListControl list{control};
    for (int i = 0; i < list.Count(); ++i) items.push_back({list.ItemText(i), i});
  }
  return items;
}

void SelectItem(win::Control control, LPARAM key) {
  const std::string kind = ControlKind(control);
  if (kind == WC_LISTVIEWA) {
    ListView_SetItemState(control, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(control, key, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else if (kind == WC_TREEVIEWA) {
    control.Send(TVM_SELECTITEM, TVGN_CARET, key);
  } else if (kind == WC_TABCONTROLA) {
    control.Send(TCM_SETCURFOCUS, key);
  } else {
    static_assert(LBN_SELCHANGE == CBN_SELCHANGE);
    win::ListControl{control}.Select(static_cast<int>(key));
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), LBN_SELCHANGE),
                 ToParam<HWND__>(control));
  }
}

Packet SelectByText(win::Control control, const std::string& wanted) {
  for (const Item& item : ReadItems(control)) {
    if (base::Split(item.text, '\t').front() != wanted) continue;
    SelectItem(control, item.key);
    return {{true}};
  }
  return {{false}};
}

// Where a person would point at the item: the middle of its label.
Packet PlaceByText(win::Control control, const std::string& wanted) {
  if (ControlKind(control) != WC_LISTVIEWA) return {};
  for (const Item& item : ReadItems(control)) {
    if (base::Split(item.text, '\t').front() != wanted) continue;
    RECT label{};
    if (!ListView_GetItemRect(control, item.key, &label, LVIR_LABEL)) return {};
    POINT middle{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    ClientToScreen(control, &middle);
    return {{middle.x, middle.y}};
  }
  return {};
}

// Lets the window bring each menu up to date, as it does when a person opens it. The pop-up
// entries themselves, named with a closing "/" and command -1, go to `popups`.
void AddMenuItems(HWND window, HMENU menu, const std::string& path, Packet& answer, Packet& popups) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    TextBuffer text = "";
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    const std::string label = base::ReplaceAll(base::Split(text, '\t').front(), "&", "");
    const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
    const bool enabled = !(state & (MF_GRAYED | MF_DISABLED));
    if (const HMENU popup = GetSubMenu(menu, i)) {
      popups.numbers.insert(popups.numbers.end(), {int64_t{-1}, enabled, false});
      popups.texts.push_back(path + label + '/');
      SendMessageA(window, WM_INITMENUPOPUP, ToParam(popup), i);
      AddMenuItems(window, popup, path + label + '/', answer, popups);
    } else if (!label.empty()) {
      answer.numbers.insert(answer.numbers.end(), {GetMenuItemID(menu, i), enabled, (state & MF_CHECKED) != 0});
      answer.texts.push_back(path + label);
    }
  }
}

// The items first, then the pop-up entries.
void AddMenu(HWND window, HMENU menu, Packet& answer) {
  Packet popups;
  AddMenuItems(window, menu, "", answer, popups);
  answer.numbers.insert(answer.numbers.end(), popups.numbers.begin(), popups.numbers.end());
  answer.texts.insert(answer.texts.end(), popups.texts.begin(), popups.texts.end());
}

Packet Answer(HWND window, const Packet& request) {
  if (request.verb == Verb::Pixels) return ReadPixels(window, request.numbers[1]);
  if (request.verb == Verb::Select) return SelectByText(win::Control{window}, request.texts[0]);
  if (request.verb == Verb::ItemPlace) return PlaceByText(win::Control{window}, request.texts[0]);
  Packet answer;
  if (request.verb == Verb::Items) {
    for (const Item& item : ReadItems(win::Control{window})) answer.texts.push_back(item.text);
  } else if (const HMENU bar = GetMenu(window)) {
    SendMessageA(window, WM_INITMENU, ToParam(bar), 0);
    AddMenu(window, bar, answer);
  } else if (const HMENU system =
                 GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU ? GetSystemMenu(window, FALSE) : nullptr) {
    SendMessageA(window, WM_INITMENU, ToParam(system), 0);
    SendMessageA(window, WM_INITMENUPOPUP, ToParam(system), MAKELPARAM(0, TRUE));
    AddMenu(window, system, answer);
  }
  return answer;
}

void Serve(const CWPSTRUCT& call) {
  const win::Handle memory{OpenFileMappingA(FILE_MAP_WRITE, FALSE, ProbeMemoryName(call.wParam).c_str())};
  const win::MappedView view{MapViewOfFile(memory, FILE_MAP_WRITE, 0, 0, 0)};
  if (!view) return;
  auto* bytes = static_cast<uint8_t*>(view.Get());
  const base::ByteVector answer = Encode(Answer(call.hwnd, Decode({bytes, kProbeMemorySize})));
  if (answer.size() <= kProbeMemorySize) std::ranges::copy(answer, bytes);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK ProbeHook(int code, WPARAM wParam, LPARAM lParam) {
  static const UINT probeMessage = RegisterWindowMessageA(kProbeMessage);
  const auto* call = win::FromParam<const CWPSTRUCT>(lParam);
  if (code == HC_ACTION && call->message == probeMessage) Serve(*call);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace testing::agent
