// The library's one dialog procedure: it finds the dialog object of the window and turns each message into one of
// the object's operations.
#include <windows.h>

#include <commctrl.h>

#include <map>
#include <tuple>

#include "base/text.h"
#include "base/win/window.h"
#include "hostsession/dialog/base/placement.h"
#include "hostsession/dialog/containers/pointer_map.h"
#include "hostsession/dialog/framework/dialog_object.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

enum ColourKind : int { kListOrButton = 3, kStatic = 6 };
enum ListCode : int { kListSelect = 1, kListDoubleClick = 2, kListFocusGained = 4, kListFocusLost = 5 };
enum ComboCode : int {
  kComboSelect = 1,
  kComboFocusGained = 3,
  kComboFocusLost = 4,
  kComboEditChange = 5,
  kComboEditUpdate = 6,
  kComboDropDown = 7,
};
enum EditCode : int { kEditFocusGained = 0x100, kEditFocusLost = 0x200, kEditChanged = 0x300 };
enum SpinCode : int { kSpinUp = 1, kSpinDown = 2 };
constexpr int kHeaderEndTrack = -307;
constexpr int kPageHelp = -205;
constexpr UINT kHelpCommandWindow = 12;
constexpr UINT kHelpCommandMenu = 10;

bool InRange(int id, int first, int last) { return id >= first && id <= last; }

// The page record of a property-sheet page is the parameter of the page's creation record.
const PageRecord* PageRecordOf(LPARAM creation) {
  return creation ? reinterpret_cast<const PageRecord*>(reinterpret_cast<const PROPSHEETPAGEA*>(creation)->lParam)
                  : nullptr;
}

// The apply hooking that a page suspended when it was left, per panel frame, until the next page is active.
std::map<HWND, int>& SuspendedByPages() {
  static std::map<HWND, int> suspended;
  return suspended;
}

}  // namespace

INT_PTR CALLBACK DialogObject::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  // The panel messages carry their page object, which now stands for the frame window.
  if (message == kPanelCreate || message == kPanelActive || message == kPanelQueryLeave || message == kPanelDestroy) {
    auto* page = reinterpret_cast<DialogObject*>(lParam);
    if (!IsLive(page)) return 0;
    if (message == kPanelCreate) {
      WindowMap().RemoveByObject(WindowMap().FindObjectByKey(window));
      WindowMap().RemoveByObject(page);
      WindowMap().Add(page, window);
      return 1;
    }
    return page->Dispatch(window, message, wParam, lParam);
  }
  if (message == WM_INITDIALOG && lParam) {
    // A property-sheet page names its dialog object in its page record.
    const PageRecord* record = PageRecordOf(lParam);
    if (record && IsLive(record->dialog)) {
      AttachWindow(record->dialog, window);
      return record->dialog->Dispatch(window, message, wParam, lParam);
    }
  }
  DialogObject* dialog = FindDialog(window);
  if (!dialog) return message == WM_COMMAND ? 1 : 0;
  return dialog->Dispatch(window, message, wParam, lParam);
}

void DialogObject::RunInitialisation(HWND window) {
  busy_ = true;
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  OnInitDialog(window);
  ++setups_;
  busy_ = false;
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

void DialogObject::CloseComboDropDown() const {
  const HWND focus = GetFocus();
  if (!focus) return;
  for (HWND candidate : {focus, GetParent(focus)}) {
    if (candidate && base::ToUpper(win::WindowClassName(candidate)).find("COMBO") != std::string::npos) {
      SendMessageA(candidate, CB_SHOWDROPDOWN, FALSE, 0);
      return;
    }
  }
}

void DialogObject::ShowContextHelp(HWND window, UINT command) {
  if (noContextHelp_) return;
  const DWORD* table = GetHelpTable();
  if (table) q7::ShowContextHelp(session_, window, command, table);
}

LRESULT DialogObject::DispatchToItem(HWND key, UINT message, WPARAM wParam, LPARAM lParam) {
  if (DialogItem* item = FindItem(key)) return item->ParentMessage(window_, message, wParam, lParam);
  // A control of the library without item of its own still draws itself. So does one whose item is not made yet: the
  // items are attached at the first control's WM_MEASUREITEM and only rebound at the later ones', so the lists and
  // combo boxes that a template creates after the first owner-drawn control measure before they have items.
  return vcParentMessage(key, window_, message, wParam, lParam);
}

INT_PTR DialogObject::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      if (const PageRecord* record = PageRecordOf(lParam)) {
        InitialisePage(window, record);
      } else {
        CentreWindow(window, GetParent(window) ? GetParent(window) : parent_);
        RunInitialisation(window);
      }
      SetSettingNumber(UINT(q7::Setting::Busy), 0);
      if (initialFocus_) {
        SetFocus(GetDlgItem(window, initialFocus_));
        return 0;
      }
      return 1;
    }
    case WM_DESTROY:
      SuspendedByPages().erase(window);
      OnDestroy();
      return 1;
    case WM_SIZE:
      return OnSize(LOWORD(lParam), HIWORD(lParam));
    case WM_ACTIVATE:
      return OnActivate(wParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      OnFocus(message == WM_SETFOCUS);
      return 0;
    case WM_ENABLE:
      return OnEnable(BOOL(wParam));
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      const LRESULT answer = OnPaint(paint);
      EndPaint(window, &paint);
      return answer;
    }
    case WM_CLOSE:
      return OnClose();
    case WM_ERASEBKGND:
      return OnEraseBackground(HDC(wParam));
    case WM_SYSCOLORCHANGE:
      dlgSysColorChange(getDialogClient(session_));
      InvalidateRect(window, nullptr, TRUE);
      return 1;
    case WM_CANCELMODE:
      return OnCancelMode();
    case WM_SETCURSOR:
      if (busy_ || starting_) {
        SetCursor(LoadCursorA(nullptr, busy_ ? IDC_WAIT : IDC_APPSTARTING));
        SetResult(TRUE);
        return 1;
      }
      return 0;
    case WM_DRAWITEM:
      return DispatchToItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem, message, wParam, lParam);
    case WM_MEASUREITEM: {
      if (!window_) {
        window_ = window;
        AttachItems(window);
      } else {
        RebindItems();
      }
      const auto* measure = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
      return DispatchToItem(GetDlgItem(window, int(measure->CtlID)), message, wParam, lParam);
    }
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      return DispatchToItem(HWND(lParam), message, wParam, lParam);
    case WM_COMPAREITEM:
      return DispatchToItem(GetDlgItem(window, int(wParam)), message, wParam, lParam);
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      LRESULT result = 0;
      if (int(header->code) == kHeaderEndTrack) {
        result = DispatchToItem(GetParent(header->hwndFrom), message, wParam, lParam);
      } else if (int(header->code) == kPageHelp) {
        OnHelp();
      } else {
        result = DispatchToItem(header->hwndFrom, message, wParam, lParam);
      }
      SetResult(result);
      return 1;
    }
    case WM_HELP:
      ShowContextHelp(HWND(reinterpret_cast<const HELPINFO*>(lParam)->hItemHandle), kHelpCommandWindow);
      return 1;
    case WM_CONTEXTMENU:
      ShowContextHelp(HWND(wParam), kHelpCommandMenu);
      return 1;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
      CloseComboDropDown();
      return 0;
    case WM_LBUTTONDOWN:
      CloseComboDropDown();
      return OnLButtonDown(wParam, short(LOWORD(lParam)), short(HIWORD(lParam)));
    case WM_RBUTTONDOWN:
      CloseComboDropDown();
      return OnRButtonDown(wParam, short(LOWORD(lParam)), short(HIWORD(lParam)));
    case WM_LBUTTONDBLCLK:
      CloseComboDropDown();
      return OnLButtonDblClk(wParam, short(LOWORD(lParam)), short(HIWORD(lParam)));
    case WM_RBUTTONDBLCLK:
      CloseComboDropDown();
      return OnRButtonDblClk(wParam, short(LOWORD(lParam)), short(HIWORD(lParam)));
    case WM_KEYDOWN:
      return OnKeyDown(wParam);
    case WM_SYSKEYDOWN:
      return OnSysKeyDown(wParam);
    case WM_SYSCOMMAND:
      return OnSysCommand(wParam);
    case WM_TIMER:
      return OnTimer(wParam);
    case WM_INITMENUPOPUP:
      return OnInitMenuPopup(HMENU(wParam), LOWORD(lParam), HIWORD(lParam));
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
      const int kind = message == WM_CTLCOLORSTATIC ? kStatic : kListOrButton;
      if (const LRESULT answer = OnCtlColor(HWND(lParam), HDC(wParam), kind)) return answer;
      return DispatchToItem(HWND(lParam), message, wParam, lParam);
    }
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
      if (DialogItem* item = Item(kSlot545)) return item->ParentMessage(window_, message, wParam, lParam);
      return 0;
    case WM_COMMAND:
      return OnCommandMessage(LOWORD(wParam), HIWORD(wParam), HWND(lParam));
    case kPaletteCommand:
      return OnSlot(wParam == 540 ? kOnPalette540 : kOnPalette, lParam, 0);
    case kDragStartNotify:
      return OnSlot(kOnDragStart, INT_PTR(wParam), lParam);
    case kDragOverQuery: {
      const INT_PTR answer = OnSlot(kOnDragOver, INT_PTR(wParam), lParam);
      SetResult(answer);
      return answer;
    }
    case kDropNotify:
      return OnSlot(kOnDrop, INT_PTR(wParam), lParam);
    // Asked by the template's controls while they are made, before the dialog has its window: answered on the
    // window that asks.
    case kSessionQuery:
      SetWindowLongPtrA(window, DWLP_MSGRESULT, LRESULT(session_));
      return 1;
    case kParentFlagQuery:
      SetWindowLongPtrA(window, DWLP_MSGRESULT, busy_);
      return 1;
    case kStatusHelpNotify:
      return OnSlot(kOnStatusHelp, INT_PTR(wParam), 0);
    case kSetEraseFlag:
      erase_ = wParam != 0;
      return 1;
    case kPanelActive:
      if (reinterpret_cast<DialogObject*>(lParam) != this) return 0;
      ActivatePage(window);
      return 0;
    case kPanelQueryLeave:
      if (reinterpret_cast<DialogObject*>(lParam) != this) return 0;
      return QueryPageLeave(window);
    case kPanelDestroy:
      return 1;
    default:
      if (message >= kCustomFirst && message <= kCustomLast) {
        const INT_PTR answer = OnSlot(kOnCustomMessage, INT_PTR(message), INT_PTR(wParam), lParam);
        SetResult(answer);
        return answer;
      }
      return 0;
  }
}

void DialogObject::InitialisePage(HWND window, const PageRecord* record) {
  const HWND sheet = GetParent(window);
  CentreWindow(sheet, GetParent(sheet));
  if (record->tellOwner == 1 && record->owner) record->owner->TakeSheet(sheet);
  AttachWindow(this, window);
  BeginBusy();
  OnInitDialog(window);
  EndBusy();
  ++setups_;
}

// A page of a panel dialog: its controls exist now, so it sets itself up as a dialog does.
void DialogObject::ActivatePage(HWND frame) {
  initialFocus_ = 0;
  AttachWindow(this, frame);
  BeginBusy();
  OnInitDialog(frame);
  EndBusy();
  ++setups_;
  if (sharedOwner_) sharedOwner_->currentPage_ = this;
  // The hooking that the page left before suspended ends once this page is set up; the first page has none to end.
  if (auto found = SuspendedByPages().find(frame); found != SuspendedByPages().end()) {
    ResumeApplyHooking(frame);
    if (--found->second == 0) SuspendedByPages().erase(found);
  }
  if (initialFocus_) SetFocus(GetDlgItem(frame, initialFocus_));
  SetSettingNumber(UINT(q7::Setting::Busy), 0);
}

// Non-zero keeps the page. A page that may go suspends apply hooking while the engine makes the next page's controls;
// a page that stays undoes it at once, so that the user's changes on it still count.
INT_PTR DialogObject::QueryPageLeave(HWND frame) {
  const bool stay = !ValidateItems();
  if (!stay) {
    CollectItems();
    OnPageLeave();
  }
  if (SuspendApplyHooking(frame)) {
    if (stay) {
      ResumeApplyHooking(frame);
    } else {
      ++SuspendedByPages()[frame];
    }
  }
  SetResult(stay ? 1 : 0);
  return stay ? 1 : 0;
}

INT_PTR DialogObject::OnCommandMessage(int id, int code, HWND control) {
  if (!control && code == 0 && id != Q7_ID_CANCEL) {
    // A menu, an accelerator, or Enter in a dialog without OK button.
    if (id != Q7_ID_OK || GetDlgItem(window_, Q7_ID_OK) == nullptr) {
      OnCommand(id);
      return 0;
    }
  }
  if (id == Q7_ID_OK) {
    OnOK();
    return 1;
  }
  if (id == Q7_ID_CANCEL) {
    OnCancel();
    return 1;
  }
  if (id == Q7_ID_HELP) {
    OnHelp();
    return 1;
  }
  if (InRange(id, Q7_ID_BUTTON_FIRST, Q7_ID_BUTTON_LAST)) {
    OnSlot(kOnButton + id - Q7_ID_BUTTON_FIRST, code, 0);
    return OnSlot(kOnAnyButton, id, code);
  }
  if (InRange(id, Q7_ID_CHECK_FIRST, Q7_ID_CHECK_LAST)) {
    return code == BN_CLICKED ? OnSlot(kOnCheck + id - Q7_ID_CHECK_FIRST, 0, 0) : 0;
  }
  if (InRange(id, Q7_ID_EDIT_FIRST, Q7_ID_EDIT_LAST)) {
    const int k = id - Q7_ID_EDIT_FIRST;
    if (code == kEditChanged) return OnSlot(kOnEditChange + k, 0, 0);
    if (code == kEditFocusGained || code == kEditFocusLost)
      return OnSlot(kOnEditFocus + k, code == kEditFocusGained, 0);
    return 0;
  }
  if (InRange(id, Q7_ID_SPIN_FIRST, Q7_ID_SPIN_LAST)) {
    if (code != kSpinUp && code != kSpinDown) return 0;
    OnSlot(kOnSpin + id - Q7_ID_SPIN_FIRST, code == kSpinUp, 0);
    if (auto* spin = dynamic_cast<SpinItem*>(ItemById(id))) spin->Step(code);
    return 0;
  }
  static constexpr int kRadioGroups[][2] = {{Q7_ID_RADIO1_FIRST, Q7_ID_RADIO1_LAST},
                                            {Q7_ID_RADIO2_FIRST, Q7_ID_RADIO2_LAST},
                                            {Q7_ID_RADIO3_FIRST, Q7_ID_RADIO3_LAST},
                                            {Q7_ID_RADIO4_FIRST, Q7_ID_RADIO4_LAST}};
  for (int group = 0; group < 4; ++group) {
    if (InRange(id, kRadioGroups[group][0], kRadioGroups[group][1])) {
      return code == 0 ? OnSlot(kOnRadioGroup + group, id, 0) : 0;
    }
  }
  if (InRange(id, Q7_ID_LIST_FIRST, Q7_ID_LIST_LAST)) {
    const int k = id - Q7_ID_LIST_FIRST;
    switch (code) {
      case kListSelect:
        DispatchToItem(control, WM_COMMAND, MAKEWPARAM(id, code), LPARAM(control));
        return OnSlot(kOnListSelect + k, 0, 0);
      case kListDoubleClick:
        return OnSlot(kOnListDoubleClick + k, 0, 0);
      case kListFocusGained:
      case kListFocusLost:
        return OnSlot(kOnListFocus + k, code == kListFocusGained, 0);
      case kListNotifyA:
        return OnSlot(kOnListNotifyA + k, LPARAM(control), 0);
      case kListNotifyB:
        return OnSlot(kOnListNotifyB + k, 0, 0);
    }
    return 0;
  }
  if (InRange(id, Q7_ID_COMBO_FIRST, Q7_ID_COMBO_LAST)) {
    const int k = id - Q7_ID_COMBO_FIRST;
    switch (code) {
      case kComboSelect:
        return OnSlot(kOnComboSelect + k, 0, 0);
      case kComboFocusGained:
      case kComboFocusLost:
        return OnSlot(kOnComboFocus + k, code == kComboFocusGained, 0);
      case kComboEditChange:
        return OnSlot(kOnComboEditChange + k, 0, 0);
      case kComboEditUpdate:
        return OnSlot(kOnComboEditUpdate + k, 0, 0);
      case kComboDropDown:
        return OnSlot(kOnComboDropDown + k, 0, 0);
    }
    return 0;
  }
  const auto itemThen = [&](int slot, INT_PTR a = 0) {
    DispatchToItem(control, WM_COMMAND, MAKEWPARAM(id, code), LPARAM(control));
    return OnSlot(slot, a, 0);
  };
  switch (id) {
    case 520:
      return 0;
    case Q7_ID_RELOAD:
      ReloadItems();
      return 1;
    case Q7_ID_APPLY_ITEMS:
      ApplyItems();
      return 1;
    case 575:
      return code == 1 ? itemThen(kOnButton575) : 0;
    case 580:
      return code == 1 ? itemThen(kOnButton580) : code == 2 ? OnSlot(kOnButton580Double, 0, 0) : 0;
    case 585:
      return code == 1 ? itemThen(kOnButton585) : 0;
    case 590:
      if (code == 1) return itemThen(kOnList590);
      if (code == 2) return OnSlot(kOnList590Double, 0, 0);
      if (code == kListNotifyA) return OnSlot(kOnList590NotifyA, LPARAM(control), 0);
      if (code == kListNotifyB) return OnSlot(kOnList590NotifyB, 0, 0);
      return 0;
    case Q7_ID_COMBO_596:
      return code == 1 ? OnSlot(kOnCombo596Select, 0, 0) : 0;
    case 605:
    case 606: {
      const int k = id - 605;
      if (code == 1) return itemThen(kOn605 + k);
      if (code == 2) return DispatchToItem(control, WM_COMMAND, MAKEWPARAM(id, code), LPARAM(control));
      if (code == kListNotifyA) return OnSlot(kOn605NotifyA + k, LPARAM(control), 0);
      if (code == kListNotifyB) return OnSlot(kOn605NotifyB + k, 0, 0);
      return 0;
    }
    case 701:
    case 702:
      if (code == 0 && Item(kSlot700)) cmdlistDisplayMode(Item(kSlot700)->Control(), id);
      return 0;
    case 703:
      return code == kComboEditChange ? OnSlot(kOnCombo703EditChange, 0, 0) : 0;
    case 704:
      if (Item(kSlot700)) cmdlistBrowseScript(Item(kSlot700)->Control());
      return 0;
    case 705:
      if (!Item(kSlot700)) return 0;
      // A pick, by selection or double click, inserts the entry; the hot-item notice carries the entry's index.
      if (code == kListSelect || code == kListDoubleClick || code == kListNotifyB) {
        DispatchToItem(control, WM_COMMAND, MAKEWPARAM(id, code), LPARAM(control));
        if (code != kListNotifyB) cmdlistList(Item(kSlot700)->Control(), kCommandListInsert, 0);
      } else if (code == kListNotifyA) {
        cmdlistList(Item(kSlot700)->Control(), kCommandListTip, LPARAM(control));
      }
      return 0;
    case Q7_ID_APPLY: {
      applying_ = true;
      INT_PTR answer = 1;
      if (ValidateItems()) {
        CollectItems();
        answer = 0;
      }
      applying_ = false;
      return answer;
    }
  }
  return OnOtherControl(id, code, control);
}

}  // namespace q7dlg
