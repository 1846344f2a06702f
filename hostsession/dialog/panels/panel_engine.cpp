// The panel dialog engine: a modal frame with a tab strip, a page frame and OK, Cancel, Apply and Help, in which each
// tab shows one panel, whose controls are made when its tab is chosen and destroyed when another is.
#include <windows.h>

#include <algorithm>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/win/window.h"
#include "hostsession/dialog/base/control_classes.h"
#include "hostsession/dialog/panels/panels.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

constexpr DWORD kMark = 0xAABBCCDD;
constexpr size_t kFirstCapacity = 17;
constexpr size_t kGrowth = 16;
constexpr int kMostFrameIds = 256;
constexpr UINT kAboutCommand = 2000;
constexpr int kHelpId = 9;
constexpr int kButtonSlots = 3;
constexpr WPARAM kKeyMenu = 0xF100;
constexpr size_t kCaptionRoom = 256;

struct Panel {
  PanelInfo info;
  ControlList controls = nullptr;
};

enum ButtonKind : LONG { kPushButton = 0, kDefaultPushButton = 1, kOwnerDrawn = 11 };

}  // namespace

struct PanelList {
  HWND frame = nullptr;
  DWORD mark = kMark;
  bool about = false;
  std::vector<Panel> panels;
  HMODULE module = nullptr;
  bool switching = true;
  // The entry shown now (none before the first panel is shown, and after a failed creation the panel that could not
  // be made), and the index of the panel last shown, which the strip selects.
  int currentPanel = -1;
  int currentIndex = 0;
  HWND owner = nullptr;
  bool applyState = false;
  std::vector<WORD> frameIds;
  WORD frameTemplate = 0;
  DLGPROC callback = nullptr;
  LONG rows = -1;
  int xOffset = 0;
  int yOffset = 0;
  LPARAM dialogData = 0;
  PostCreation routine = nullptr;
  LPARAM routineValue = 0;
  bool chosenDuringInit = false;
  INT_PTR result = 0;
  int suspension = 0;
  bool hover = false;
  bool newLook = true;
  WORD tabFrameId = 0;
  HWND buttons[kButtonSlots] = {};

  Panel* Current() {
    return currentPanel >= 0 && currentPanel < int(panels.size()) ? &panels[size_t(currentPanel)] : nullptr;
  }
};

namespace {

std::set<PanelList*>& Lists() {
  static std::set<PanelList*> lists;
  return lists;
}

bool Valid(const PanelList* list) { return list && Lists().count(const_cast<PanelList*>(list)) && list->mark == kMark; }

PanelList* FromFrame(HWND frame) {
  auto* list = frame ? reinterpret_cast<PanelList*>(GetWindowLongPtrA(frame, DWLP_USER)) : nullptr;
  return Valid(list) ? list : nullptr;
}

LRESULT ToPanel(PanelList& list, UINT message, WPARAM wParam, LPARAM lParam) {
  Panel* panel = list.Current();
  if (!panel || !panel->info.procedure) return 0;
  return panel->info.procedure(list.frame, message, wParam,
                               message >= kPanelActive && message <= kPanelCreate ? panel->info.data : lParam);
}

LRESULT ToFrame(PanelList& list, UINT message, WPARAM wParam, LPARAM lParam) {
  return list.callback ? list.callback(list.frame, message, wParam, lParam) : 0;
}

void UpdateButtons(PanelList& list) {
  if (const HWND apply = GetDlgItem(list.frame, kApplyId)) EnableWindow(apply, list.applyState);
  for (HWND& button : list.buttons) {
    if (button) InvalidateRect(button, nullptr, TRUE);
    button = nullptr;
  }
}

void DestroyPanels(PanelList& list) {
  for (size_t i = 0; i < list.panels.size(); ++i) {
    Panel& panel = list.panels[i];
    if (!panel.controls) continue;
    if (panel.info.procedure) panel.info.procedure(list.frame, kPanelDestroy, 0, panel.info.data);
    panel.controls = DestroyControls(panel.controls, nullptr);
  }
}

void Close(PanelList& list) {
  DestroyPanels(list);
  EndDialog(list.frame, 0);
}

bool ShowPanel(PanelList& list, int index) {
  if (list.Current() && index == list.currentPanel) return true;
  if (index < 0 || index >= int(list.panels.size())) return false;
  if (Panel* current = list.Current(); current && current->info.procedure) {
    if (current->info.procedure(list.frame, kPanelQueryLeave, 0, current->info.data)) return false;
  }
  if (const HWND focus = GetFocus(); focus && GetParent(focus) == list.frame) {
    const std::string name = win::WindowClassName(focus);
    if (base::EqualsIgnoringCase(name, "ComboBox") && (GetWindowLongA(focus, GWL_STYLE) & CBS_DROPDOWN)) {
      SendMessageA(focus, CB_SHOWDROPDOWN, FALSE, 0);
    }
  }
  Panel* previous = list.Current();
  if (previous && previous->controls) {
    for (const HWND control : ListedWindows(previous->controls)) SendMessageA(control, WM_CANCELMODE, 0, 0);
  }
  UpdateWindow(list.frame);
  LockWindowUpdate(list.frame);
  RECT damage{};
  if (previous && previous->controls) {
    if (previous->info.procedure) previous->info.procedure(list.frame, kPanelDestroy, 0, previous->info.data);
    RECT gone;
    previous->controls = DestroyControls(previous->controls, &gone);
    UnionRect(&damage, &damage, &gone);
  }
  list.currentPanel = index;
  Panel& panel = list.panels[size_t(index)];
  if (!panel.controls) {
    if (panel.info.procedure) panel.info.procedure(list.frame, kPanelCreate, 0, panel.info.data);
    std::vector<WORD> excluded = list.frameIds;
    excluded.push_back(0);
    panel.controls = CreateControls(list.frame, list.module, panel.info.templateId, list.tabFrameId, list.routine,
                                    list.routineValue, excluded.data(), nullptr, nullptr, list.xOffset, list.yOffset);
    if (const HWND page = GetDlgItem(list.frame, kPageFrameId)) {
      // Below the panel's controls, and never painting over them.
      SetWindowLongPtrA(page, GWL_STYLE, GetWindowLongPtrA(page, GWL_STYLE) | WS_CLIPSIBLINGS);
      SetWindowPos(page, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (!panel.controls) {
      LockWindowUpdate(nullptr);
      return false;
    }
    for (const HWND control : ListedWindows(panel.controls)) {
      if (!IsWindowVisible(control)) continue;
      RECT rect = win::WindowRect(control);
      MapWindowPoints(nullptr, list.frame, reinterpret_cast<POINT*>(&rect), 2);
      UnionRect(&damage, &damage, &rect);
    }
  }
  if (panel.info.procedure) {
    ++list.suspension;
    panel.info.procedure(list.frame, kPanelActive, 0, panel.info.data);
    --list.suspension;
  }
  LockWindowUpdate(nullptr);
  ValidateRect(list.frame, nullptr);
  InvalidateRect(list.frame, &damage, TRUE);
  UpdateButtons(list);
  list.currentIndex = index;
  return true;
}

void CentreFrame(PanelList& list) {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const RECT screen = area;
  if (list.owner && !IsIconic(list.owner)) {
    RECT owner = win::WindowRect(list.owner);
    IntersectRect(&area, &owner, &screen);
  }
  const RECT frame = win::WindowRect(list.frame);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  int x = area.left + (area.right - area.left - width) / 2;
  int y = area.top + (area.bottom - area.top - height) / 2;
  x = std::max<int>(x, area.left + GetSystemMetrics(SM_CXBORDER));
  y = std::max<int>(y, area.top + GetSystemMetrics(SM_CYCAPTION));
  if (x + width > screen.right) x = screen.right - width;
  if (y + height > screen.bottom) y = screen.bottom - height;
  x = std::max(x, 0);
  y = std::max(y, 0);
  SetWindowPos(list.frame, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

OSVERSIONINFOA SystemVersion() {
  OSVERSIONINFOA version{sizeof version};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExA(&version);
#pragma GCC diagnostic pop
  return version;
}

// The newer tab look belongs to the systems from version 4 on, and to version 3 from its minor version 51.
bool NewLookByVersion() {
  const OSVERSIONINFOA version = SystemVersion();
  return version.dwMajorVersion >= 4 || (version.dwMajorVersion == 3 && version.dwMinorVersion > 50);
}

// A system outside the NT family after version 3 draws its controls in three dimensions itself.
bool OldSystemAboveVersion3() {
  const OSVERSIONINFOA version = SystemVersion();
  return version.dwPlatformId != VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 3;
}

// Whether the notification of a control says that the user changed something.
bool ChangesSomething(HWND control, int code) {
  const std::string name = win::WindowClassName(control);
  const auto is = [&](const char* kind) { return base::EqualsIgnoringCase(name, kind); };
  if (is("Button")) {
    const LONG type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
    return code == BN_CLICKED && type != kPushButton && type != kDefaultPushButton && type != kOwnerDrawn;
  }
  if (is("Edit") || is("Q7editbox32") || is("Q7spin32")) return code == EN_CHANGE;
  if (is("Listbox")) return code == LBN_SELCHANGE;
  if (is("Scrollbar")) return code == 8 || code == 4;
  if (is("Combobox")) return code == CBN_SELCHANGE || code == CBN_EDITCHANGE;
  return false;
}

INT_PTR OnCommand(PanelList& list, WPARAM wParam, LPARAM lParam) {
  if (!list.Current()) return 0;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  switch (id) {
    case IDOK:
      if (ToPanel(list, kPanelQueryLeave, 0, 0) || ToFrame(list, WM_COMMAND, wParam, lParam)) return 0;
      Close(list);
      return 0;
    case IDCANCEL:
      ToFrame(list, WM_COMMAND, wParam, lParam);
      Close(list);
      return 0;
    case kHelpId:
      if (!ToPanel(list, WM_COMMAND, kHelpId, lParam)) ToFrame(list, WM_COMMAND, wParam, lParam);
      return 0;
    case kApplyId:
      if (ToPanel(list, WM_COMMAND, wParam, lParam) || ToFrame(list, WM_COMMAND, wParam, lParam)) return 0;
      if (const HWND strip = GetDlgItem(list.frame, kTabStripId)) SetFocus(strip);
      SendDlgItemMessageA(list.frame, kApplyId, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      SendMessageA(list.frame, DM_SETDEFID, IDOK, 0);
      SendDlgItemMessageA(list.frame, IDOK, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      list.applyState = false;
      UpdateButtons(list);
      return 0;
  }
  if (list.suspension == 0 && lParam && ChangesSomething(HWND(lParam), code)) {
    list.applyState = true;
    UpdateButtons(list);
  }
  if (!ToPanel(list, WM_COMMAND, wParam, lParam)) ToFrame(list, WM_COMMAND, wParam, lParam);
  return 0;
}

INT_PTR DefaultRoute(PanelList& list, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const LRESULT answer = ToPanel(list, message, wParam, lParam)) return answer;
  return ToFrame(list, message, wParam, lParam);
}

INT_PTR Initialise(HWND frame, PanelList& list) {
  list.frame = frame;
  SetWindowLongPtrA(frame, DWLP_USER, LONG_PTR(&list));
  CentreFrame(list);
  if (list.about) {
    const HMENU menu = GetSystemMenu(frame, FALSE);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kAboutCommand, "&About...");
  }
  list.applyState = false;
  UpdateButtons(list);
  list.frameIds.clear();
  for (HWND child = GetWindow(frame, GW_CHILD); child && list.frameIds.size() < kMostFrameIds;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    if (id == 0) break;
    list.frameIds.push_back(WORD(id));
  }
  const HWND strip = GetDlgItem(frame, kTabStripId);
  if (strip) SendMessageA(strip, kTsmBuild, 0, 0);
  list.chosenDuringInit = false;
  ToFrame(list, WM_INITDIALOG, WPARAM(GetFocus()), list.dialogData);
  if (!list.chosenDuringInit && strip) {
    SelectTab(strip, list.currentIndex, true);
  }
  return 0;
}

}  // namespace

void PanelOffsets(HWND window, int& x, int& y) {
  x = y = 0;
  if (PanelList* list = FromFrame(window)) x = list->xOffset, y = list->yOffset;
}

extern "C" {

INT_PTR CALLBACK PanelDlgProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* list = reinterpret_cast<PanelList*>(lParam);
    return Valid(list) ? Initialise(frame, *list) : 0;
  }
  PanelList* list = FromFrame(frame);
  if (!list) return 0;
  switch (message) {
    case WM_CLOSE:
      ToFrame(*list, message, wParam, lParam);
      Close(*list);
      return 1;
    case WM_ENDSESSION:
      ToFrame(*list, message, wParam, lParam);
      return 1;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
      if (list->Current() && list->Current()->info.procedure) return ToPanel(*list, message, wParam, lParam);
      return ToFrame(*list, message, wParam, lParam);
    case WM_COMMAND:
      return OnCommand(*list, wParam, lParam);
    case WM_SYSCOMMAND:
      ReleaseCapture();
      if ((wParam & 0xFFF0) == kKeyMenu) {
        const HWND strip = GetDlgItem(frame, kTabStripId);
        const int tab = strip ? TabOfMnemonic(strip, char(lParam)) : -1;
        if (tab >= 0) {
          SelectTab(strip, tab, true);
          SetWindowLongPtrA(frame, DWLP_MSGRESULT, 0);
          return 1;
        }
      }
      if (wParam == kAboutCommand) {
        ToFrame(*list, kPanelAbout, WPARAM(list->module), 0);
        return 1;
      }
      return 0;
    case kTsmSelecting: {
      const bool shown = ShowPanel(*list, HIWORD(lParam));
      return shown ? 0 : 1;
    }
    case kTsmGetTab: {
      auto* request = reinterpret_cast<TabRequest*>(lParam);
      if (!request || request->index >= list->panels.size()) return 0;
      const PanelInfo& info = list->panels[request->index].info;
      if (info.id == 0) return 0;
      // 255 characters and the terminator.
      LoadStringA(list->module, info.captionId, request->caption, int(kCaptionRoom));
      request->enabled = info.enabled;
      return 1;
    }
    case kTsmGetConfig: {
      auto* config = reinterpret_cast<TabConfig*>(lParam);
      if (!config) return 0;
      config->rows = list->rows;
      config->selected = DWORD(list->currentIndex);
      config->flags = kTabMnemonics | kTabAlways;
      if (list->routine || OldSystemAboveVersion3()) config->flags |= kTab3d;
      if (list->hover) config->flags |= kTabHover;
      if (list->newLook) config->flags |= kTabNewLook;
      if (!list->switching) config->flags |= kTabLocked;
      config->pageFrameId = kPageFrameId;
      return 1;
    }
    case kTsmHoverOn:
    case kTsmHoverOff:
      if (wParam < list->panels.size()) {
        ToFrame(*list, message == kTsmHoverOn ? kTabHoverOn : kTabHoverOff, list->panels[wParam].info.id, 0);
      }
      return 1;
    case WM_HELP: {
      auto* help = reinterpret_cast<HELPINFO*>(lParam);
      if (help && HWND(help->hItemHandle) == GetDlgItem(frame, kPageFrameId)) {
        POINT point = help->MousePos;
        ScreenToClient(frame, &point);
        if (const HWND under = ChildWindowFromPointEx(frame, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT)) {
          help->hItemHandle = under;
        }
      }
      return DefaultRoute(*list, message, wParam, lParam);
    }
    case WM_CONTEXTMENU: {
      const HWND page = GetDlgItem(frame, kPageFrameId);
      RECT place{};
      if (page) {
        place = win::WindowRect(page);
        MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&place), 2);
        MoveWindow(page, 0, 0, 0, 0, FALSE);
      }
      const INT_PTR answer = DefaultRoute(*list, message, wParam, lParam);
      if (page) MoveWindow(page, place.left, place.top, place.right - place.left, place.bottom - place.top, FALSE);
      return answer;
    }
    default:
      return DefaultRoute(*list, message, wParam, lParam);
  }
}

PanelList* WINAPI PanelListInit(WORD frameTemplate, DLGPROC callback, LONG rows, BOOL about, PostCreation routine,
                                LPARAM routineValue) {
  if (!frameTemplate || !callback || !LibraryInstance()) return nullptr;
  if (!RegisterTabClasses(LibraryInstance())) return nullptr;
  auto* list = new (std::nothrow) PanelList;
  if (!list) return nullptr;
  list->frameTemplate = frameTemplate;
  list->callback = callback;
  list->rows = rows;
  list->about = about != FALSE;
  list->routine = routine;
  list->routineValue = routineValue;
  list->newLook = NewLookByVersion();
  try {
    list->panels.reserve(kFirstCapacity);
    Lists().insert(list);
  } catch (const std::bad_alloc&) {
    delete list;
    return nullptr;
  }
  return list;
}

BOOL WINAPI PanelListValidate(PanelList* list) { return Valid(list); }

BOOL WINAPI PanelListTerm(PanelList* list) {
  if (!Valid(list)) return FALSE;
  for (Panel& panel : list->panels) FreeControlList(panel.controls);
  Lists().erase(list);
  list->mark = 0;
  delete list;
  return TRUE;
}

int WINAPI AddPanel(PanelList* list, LPARAM, const PanelInfo* info) {
  if (!Valid(list) || !info) return 1;
  try {
    if (list->panels.size() == list->panels.capacity()) list->panels.reserve(list->panels.capacity() + kGrowth);
    list->panels.push_back(Panel{*info, nullptr});
  } catch (const std::bad_alloc&) {
    return 2;
  }
  return 0;
}

UINT WINAPI GetPanelCount(PanelList* list) { return Valid(list) ? UINT(list->panels.size()) : 0; }

BOOL WINAPI GetPanelInfo(PanelList* list, UINT index, PanelInfo* info) {
  if (!Valid(list) || index >= list->panels.size()) return FALSE;
  if (info) *info = list->panels[index].info;
  return TRUE;
}

INT_PTR WINAPI StartPanelDlg(LPARAM, HMODULE module, HWND owner, PanelList* list, DWORD initialId, BOOL switching,
                             LPARAM dialogData, DWORD* lastId) {
  if (!Valid(list)) return 0;
  list->module = module;
  list->owner = owner;
  list->switching = switching != FALSE;
  list->dialogData = dialogData;
  list->currentPanel = -1;
  list->currentIndex = 0;
  for (size_t i = 0; i < list->panels.size(); ++i) {
    if (initialId && list->panels[i].info.id == initialId) list->currentIndex = int(i);
  }
  list->applyState = false;
  list->result = 0;
  const INT_PTR run = DialogBoxParamA(module, MAKEINTRESOURCEA(list->frameTemplate), owner, PanelDlgProc, LPARAM(list));
  if (lastId) *lastId = list->Current() ? list->Current()->info.id : 0;
  list->frame = nullptr;
  return run == -1 ? -1 : list->result;
}

LPARAM WINAPI GetPanelData(HWND frame) {
  PanelList* list = FromFrame(frame);
  return list && list->Current() ? list->Current()->info.data : 0;
}

LPARAM WINAPI GetDialogData(HWND frame) {
  PanelList* list = FromFrame(frame);
  return list ? list->dialogData : 0;
}

DWORD WINAPI GetCurrentPanel(HWND frame) {
  PanelList* list = FromFrame(frame);
  return list && list->Current() ? list->Current()->info.id : 0;
}

int WINAPI SwitchTabs(HWND frame, DWORD id) {
  PanelList* list = FromFrame(frame);
  if (!list) return 0;
  for (size_t i = 0; i < list->panels.size(); ++i) {
    if (list->panels[i].info.id != id) continue;
    list->chosenDuringInit = true;
    const HWND strip = GetDlgItem(frame, kTabStripId);
    const bool shown = strip ? SelectTab(strip, int(i), false) : ShowPanel(*list, int(i));
    return shown ? 0 : 1;
  }
  return 0;
}

void WINAPI EnableApply(HWND frame) {
  if (PanelList* list = FromFrame(frame)) {
    list->applyState = true;
    UpdateButtons(*list);
  }
}

namespace {

int Remember(PanelList& list, HWND control) {
  for (int slot = 0; slot < kButtonSlots; ++slot) {
    if (!list.buttons[slot] || list.buttons[slot] == control) {
      list.buttons[slot] = control;
      return slot;
    }
  }
  return kButtonSlots;
}

}  // namespace

int WINAPI EnablePanelButton(HWND frame, int id, BOOL enable) {
  PanelList* list = FromFrame(frame);
  const HWND control = list ? GetDlgItem(frame, id) : nullptr;
  if (!control) return 0;
  EnableWindow(control, enable);
  return Remember(*list, control);
}

int WINAPI SetPanelButtonText(HWND frame, int id, const char* text) {
  PanelList* list = FromFrame(frame);
  const HWND control = list ? GetDlgItem(frame, id) : nullptr;
  if (!control) return 0;
  SetWindowTextA(control, text ? text : "");
  return Remember(*list, control);
}

PanelList* WINAPI SuspendApplyHooking(HWND frame) {
  PanelList* list = FromFrame(frame);
  if (list) ++list->suspension;
  return list;
}

PanelList* WINAPI ResumeApplyHooking(HWND frame) {
  PanelList* list = FromFrame(frame);
  if (list) --list->suspension;
  return list;
}

BOOL WINAPI SuspendApplyHookingPnlList(PanelList* list) {
  if (!Valid(list)) return FALSE;
  ++list->suspension;
  return TRUE;
}

BOOL WINAPI ResumeApplyHookingPnlList(PanelList* list) {
  if (!Valid(list)) return FALSE;
  --list->suspension;
  return TRUE;
}

void WINAPI SetPanelDlgReturn(HWND frame, INT_PTR value) {
  if (PanelList* list = FromFrame(frame)) list->result = value;
}

BOOL WINAPI EnableTabOnOffMessages(PanelList* list) {
  if (!Valid(list)) return FALSE;
  list->hover = true;
  return TRUE;
}

BOOL WINAPI SetTabStyle(PanelList* list, int style) {
  if (!Valid(list)) return FALSE;
  list->newLook = style == 1;
  return TRUE;
}

BOOL WINAPI SetTabFrameID(PanelList* list, WORD id) {
  if (!Valid(list)) return FALSE;
  list->tabFrameId = id;
  return TRUE;
}

void WINAPI SetXAndYOffsets(PanelList* list, int x, int y) {
  if (!Valid(list)) return;
  list->xOffset = x;
  list->yOffset = y;
}

}  // extern "C"

}  // namespace q7dlg
