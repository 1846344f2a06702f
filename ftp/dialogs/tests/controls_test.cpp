#include <gtest/gtest.h>

#include "base/byte_writer.h"
#include "base/win/window.h"
#include "ftp/dialogs/controls/dib_bitmap.h"
#include "ftp/dialogs/controls/edit_list.h"
#include "ftp/dialogs/controls/line_lists.h"

namespace ftp {
namespace {

// Has its list edit the first column as text and the second by choice.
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
    if (code == kTakeComboChoice) ListView{question.hdr.hwndFrom}.SetCell(question.item.iItem, 1, combo.Text());
    return 0;
  }
};

TEST(EditList, EditsCellsInPlace) {
  Parent parent;
  CZyvEditListCtrl control;
  control.Create(WC_LISTVIEWA, WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, {0, 0, 300, 200}, parent.Hwnd(), 1);
  const ListView list{control.Hwnd()};
  list.AddColumn("", 100);
  list.AddColumn("", 100);
  list.AddRow({"a", "b"});
  const auto edit = [&](const char* text, WPARAM key) {
    PostMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
    list.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
    const win::Control editor{GetDlgItem(list, CZyvEditListCtrl::kEditId)};
    EXPECT_EQ(editor.Text(), "a");
    editor.SetText(text);
    editor.Send(WM_KEYDOWN, key);
  };
  edit("dropped", VK_ESCAPE);
  edit("kept", VK_TAB);
  SendDlgItemMessageA(list, CZyvEditListCtrl::kComboId, WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(list.Cell(0, 0) + ' ' + list.Cell(0, 1), "kept chosen");
  EXPECT_FALSE(GetDlgItem(list, CZyvEditListCtrl::kComboId));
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
