#include <gtest/gtest.h>

#include "base/byte_writer.h"
#include "base/win/window.h"
#include "ftp/dialogs/controls/dib_bitmap.h"
#include "ftp/dialogs/controls/edit_list.h"
#include "ftp/dialogs/controls/line_lists.h"

namespace ftp {
namespace {

// Has its list edit the first column as text, the second by choice and the third by choice or typing.
class Parent final : public win::Window {
 public:
  Parent() {
    InitCommonControls();
    Create({.className = "ControlsTest", .style = WS_POPUP | WS_VISIBLE, .x = 0, .y = 0, .width = 300, .height = 200});
  }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_NOTIFY) return Window::OnMessage(message, wParam, lParam);
    const auto& question = *win::FromParam<NMLVDISPINFOA>(lParam);
    const UINT code = question.hdr.code;
    if (code == kAskEditorKind) return question.item.iSubItem;
    if (code != kFillCombo && code != kTakeComboChoice) return 0;
    const win::ListControl combo{reinterpret_cast<HWND>(question.item.lParam)};
    if (code == kFillCombo) combo.Select(combo.Add("chosen"));
    if (code == kTakeComboChoice)
      ListView{question.hdr.hwndFrom}.SetCell(question.item.iItem, question.item.iSubItem, combo.Text());
    return 0;
  }
};

void Pump() {
  for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
}

class EditList : public testing::Test {
 protected:
  EditList() {
    control.Create(WC_LISTVIEWA, WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, {0, 0, 300, 200}, parent.Hwnd(), 1);
    list = ListView{control.Hwnd()};
    for (int column = 0; column < 3; ++column) list.AddColumn("", 100);
    list.AddRow({"a", "b", "c"});
  }

  // Clicks the first cell, and changes the text of its edit.
  win::Control Edit(const char* text) const {
    PostMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
    list.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
    const win::Control editor{GetDlgItem(list, CZyvEditListCtrl::kEditId)};
    EXPECT_EQ(editor.Text(), list.Cell(0, 0));
    editor.SetText(text);
    return editor;
  }

  Parent parent;
  CZyvEditListCtrl control;
  ListView list{nullptr};
};

TEST_F(EditList, EditsCellsInPlace) {
  Edit("dropped").Send(WM_KEYDOWN, VK_ESCAPE);
  Edit("kept").Send(WM_KEYDOWN, VK_TAB);
  SendDlgItemMessageA(list, CZyvEditListCtrl::kComboId, WM_KEYDOWN, VK_TAB, 0);
  // A combo box with an edit reports the keys of its edit.
  const HWND combo = GetDlgItem(list, CZyvEditListCtrl::kComboId);
  COMBOBOXINFO parts{.cbSize = sizeof parts};
  ASSERT_TRUE(GetComboBoxInfo(combo, &parts) && parts.hwndItem && parts.hwndItem != combo);
  SetWindowTextA(parts.hwndItem, "typed");
  SendMessageA(parts.hwndItem, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(list.Cell(0, 0) + ' ' + list.Cell(0, 1) + ' ' + list.Cell(0, 2), "kept chosen typed");
  EXPECT_FALSE(GetDlgItem(list, CZyvEditListCtrl::kComboId));
}

// Also when the program loses the activation; a move of the focus inside the window keeps the editor open.
TEST_F(EditList, CommitsWhenItsWindowLosesTheActivation) {
  win::Window other;
  other.Create(
      {.className = "ControlsTest", .style = WS_POPUP | WS_VISIBLE, .x = 400, .y = 0, .width = 50, .height = 50});
  const HWND inside =
      CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent.Hwnd(), nullptr, nullptr, nullptr);
  Edit("first");
  SetFocus(inside);
  Pump();
  ASSERT_TRUE(GetDlgItem(list, CZyvEditListCtrl::kEditId));
  SetFocus(GetDlgItem(list, CZyvEditListCtrl::kEditId));
  SetActiveWindow(other.Hwnd());
  Pump();
  EXPECT_FALSE(GetDlgItem(list, CZyvEditListCtrl::kEditId));
  EXPECT_EQ(list.Cell(0, 0), "first");
}

TEST(ExtentListBox, FollowsItsWidestLine) {
  Parent parent;
  CExtentListBox box;
  box.Create("LISTBOX", WS_HSCROLL | LBS_USETABSTOPS, {0, 0, 20, 100}, parent.Hwnd(), 1);
  box.List().Add("short");
  box.List().Insert(0, "a much longer line");
  EXPECT_EQ(box.Send(LB_GETHORIZONTALEXTENT), TextWidth(box.Hwnd(), "a much longer line") + 6);
  box.List().Remove(0);
  EXPECT_EQ(box.Send(LB_GETHORIZONTALEXTENT), TextWidth(box.Hwnd(), "short") + 6);
}

TEST(DibBitmap, ReadsACoreHeaderAndKeepsItsPictureOnFailure) {
  base::ByteWriter bytes;
  bytes.U32(12).U16(3).U16(1).U16(1).U16(1).U8(1).U8(2).U8(3).Zeros(3).U32(0);
  CDIBitmap picture;
  ASSERT_TRUE(picture.Load(bytes.View()));
  EXPECT_FALSE(picture.LoadFromResource(nullptr, 999));
  EXPECT_EQ(picture.Width(), 3);
  PALETTEENTRY first{};
  GetPaletteEntries(picture.MakePalette(), 0, 1, &first);
  EXPECT_EQ(RGB(first.peRed, first.peGreen, first.peBlue), RGB(3, 2, 1));
}

}  // namespace
}  // namespace ftp
