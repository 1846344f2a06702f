/*
 * Edits the cells of a list control in place, with an edit or a combo box laid over the cell.
 * OnMessage passes a click to OnClick, which ends the open edit, finds the cell and asks the
 * parent before OpenEditor creates the control. editor_, row_ and column_ describe the open edit,
 * and Commit stores its result. Keys, scrolling and loss of focus also arrive through OnMessage.
 */
#include "ftp/dialogs/controls/edit_list.h"

#include <windowsx.h>

#include "base/text.h"
#include "base/win/window.h"

namespace ftp {
namespace {

constexpr int kDropDownRows = 8;
constexpr int kComboEditMargin = 2;

// Posted when the open editor has lost the focus.
constexpr UINT kEditorLeft = WM_APP;

bool LostFocus(WPARAM command) {
  return command == MAKEWPARAM(CZyvEditListCtrl::kEditId, EN_KILLFOCUS) ||
         command == MAKEWPARAM(CZyvEditListCtrl::kComboId, CBN_KILLFOCUS);
}

}  // namespace

LRESULT CZyvEditListCtrl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == ChildKeyMessage() && (lParam == kEditId || lParam == kComboId)) OnChildKey(ChildKey{wParam});
  if (message == WM_COMMAND && wParam == MAKEWPARAM(kEditId, EN_CHANGE)) OnEditChanged();
  // The editor would stay where it is while its cell moves away, so the edit ends before the list
  // scrolls.
  if (message == WM_VSCROLL || message == WM_HSCROLL) Commit();
  if (message == WM_DESTROY) editor_.reset();
  if (message == kEditorLeft) return OnEditorLeft(), 0;
  const LRESULT result = SubclassedControl::OnMessage(message, wParam, lParam);
  // Comes after the list's own handling, which may take the focus and would otherwise take it from
  // the new editor.
  if (message == WM_LBUTTONDOWN) OnClick(wParam, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  // Posted because the focus is still moving during this notification. By the time the message
  // arrives, GetFocus gives the window that received it.
  if (message == WM_COMMAND && LostFocus(wParam)) PostMessageA(Hwnd(), kEditorLeft, 0, 0);
  return result;
}

// Only top-level windows hear of activation. The list's window, or the program, has lost it when the
// focus has left the editor for no window of the list's own.
void CZyvEditListCtrl::OnEditorLeft() {
  const HWND focus = GetFocus();
  if (!focus || GetAncestor(focus, GA_ROOT) != GetAncestor(Hwnd(), GA_ROOT)) Commit();
}

RECT CZyvEditListCtrl::CellRect(int row, int column) const {
  // The message reads in left which rectangle is wanted and then overwrites it with that of the
  // whole row. With columns 50 and 30 wide, column 1 runs from 50 to 80 past the row's left edge.
  RECT cell{.left = LVIR_BOUNDS};
  Send(LVM_GETITEMRECT, row, win::ToParam(&cell));
  for (int before = 0; before < column; ++before) cell.left += List().ColumnWidth(before);
  cell.right = cell.left + List().ColumnWidth(column);
  return cell;
}

void CZyvEditListCtrl::OnClick(WPARAM keys, POINT point) {
  Commit();
  const auto topRow = static_cast<int>(Send(LVM_GETTOPINDEX));
  const RECT top = CellRect(topRow, 0);
  if (win::Height(top) <= 0 || point.y < top.top) return;
  // Rows share one height: with the top row at 20 and a height of 16, a click at 55 is (55 - 20) /
  // 16 = 2 rows further down. An empty list has no height to divide by and has returned already.
  const int row = topRow + (point.y - top.top) / win::Height(top);
  for (int column = 0; row < List().Count() && List().ColumnWidth(column) > 0; ++column) {
    const RECT cell = CellRect(row, column);
    if (point.x < cell.left || point.x >= cell.right) continue;
    if (AskParent(kMayEditCell, row, column) != 0) return;
    OpenEditor(row, column);
    // OpenEditor can end without an editor, and a combo box does not get the click passed on.
    if (!editor_ || GetDlgCtrlID(editor_->Hwnd()) != kEditId) return;
    // The list has kept the release of the button to itself, so the edit gets the whole click.
    for (const UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP})
      editor_->Send(message, keys, MAKELPARAM(point.x - cell.left, point.y - cell.top));
    return;
  }
}

void CZyvEditListCtrl::OnChildKey(ChildKey key) {
  // Escape destroys the editor without storing anything. Commit leaves row_ and column_ as they
  // were, so Tab and Shift+Tab can still count from them.
  if (key == ChildKey::Escape) editor_.reset();
  if (key == ChildKey::Tab || key == ChildKey::ShiftTab || key == ChildKey::Enter) Commit();
  if (key == ChildKey::Tab && column_ + 1 < List().ColumnCount()) OpenEditor(row_, column_ + 1);
  if (key == ChildKey::ShiftTab && column_ > 0 && AskParent(kMayEditCell, row_, column_ - 1) == 0)
    OpenEditor(row_, column_ - 1);
}

// A line break, typed or pasted, ends the edit.
void CZyvEditListCtrl::OnEditChanged() {
  if (!editor_) return;
  const std::string text = win::WindowText(editor_->Hwnd());
  if (text.find('\n') == text.npos) return;
  List().SetCell(row_, column_, std::string{base::TrimRight(text)});
  // The edit is still sending its change notification, so it must not be destroyed here. It stays
  // hidden in closed_ until the next editor opens, and with editor_ empty a later Commit does not
  // store the text again.
  closed_ = std::move(editor_);
  ShowWindow(closed_->Hwnd(), SW_HIDE);
}

LRESULT CZyvEditListCtrl::AskParent(EditListCode code, int row, int column, HWND combo) const {
  const int id = GetDlgCtrlID(Hwnd());
  // The question has the form of a list view notification, with the combo box in lParam. It is
  // sent and not posted, so the structure can live on the stack and the parent's result is the
  // answer.
  NMLVDISPINFOA question{{Hwnd(), static_cast<UINT_PTR>(id), code},
                         {.iItem = row, .iSubItem = column, .lParam = win::ToParam(combo)}};
  return SendMessageA(GetParent(Hwnd()), WM_NOTIFY, id, win::ToParam(&question));
}

void CZyvEditListCtrl::OpenEditor(int row, int column) {
  closed_.reset();
  row_ = row;
  column_ = column;
  RECT cell = CellRect(row, column);
  const EditorKind kind{AskParent(kAskEditorKind, row, column)};
  std::unique_ptr<SubclassedControl> editor;
  if (kind == EditorKind::Edit) {
    editor = std::make_unique<CChildKeyEdit>();
    if (!editor->Create(WC_EDITA, ES_AUTOHSCROLL | ES_MULTILINE | ES_WANTRETURN, cell, Hwnd(), kEditId)) return;
    SetWindowTextA(editor->Hwnd(), List().Cell(row, column).c_str());
    // A start of -1 removes the selection, so typing does not replace the whole text.
    editor->Send(EM_SETSEL, static_cast<WPARAM>(-1), 0);
    editor->Send(EM_SCROLLCARET);
  } else if (kind == EditorKind::DropDownList || kind == EditorKind::DropDown) {
    if (kind == EditorKind::DropDown) cell.left -= kComboEditMargin;
    // A combo box's height includes its dropped list: a row of 16 gives 16 + 8 * 16 = 144.
    cell.bottom += kDropDownRows * win::Height(cell);
    editor = std::make_unique<CChildKeyComboBox>();
    const DWORD style = WS_VSCROLL | (kind == EditorKind::DropDown ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    if (!editor->Create(WC_COMBOBOXA, style, cell, Hwnd(), kComboId)) return;
    static_cast<CChildKeyComboBox&>(*editor).ReportKeysOfItsEdit();
    AskParent(kFillCombo, row, column, editor->Hwnd());
  } else {
    return;
  }
  // Reached only when the control exists; a failed creation has returned without touching editor_.
  editor_ = std::move(editor);
  ShowWindow(editor_->Hwnd(), SW_SHOW);
  SetFocus(editor_->Hwnd());
}

void CZyvEditListCtrl::Commit() {
  // Taken out first, so that a message arriving while the value is stored or the control destroyed
  // finds no open editor and cannot commit twice.
  const auto editor = std::move(editor_);
  if (!editor) return;
  if (GetDlgCtrlID(editor->Hwnd()) == kEditId) {
    List().SetCell(row_, column_, win::WindowText(editor->Hwnd()));
  } else {
    AskParent(kTakeComboChoice, row_, column_, editor->Hwnd());
  }
}

}  // namespace ftp
