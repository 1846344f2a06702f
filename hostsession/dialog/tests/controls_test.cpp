/*
 * Drives the dialog library's window classes and exported functions through real windows, mostly
 * by sending the messages that mouse, keyboard and dialog manager would bring. The fixture gives
 * each test a parent window that answers the session query, and Make puts controls into it. Where
 * a test has to see what a control reports, it swaps the parent's window procedure for a recording
 * one that fills a global log, which has to be cleared before use. Drawing is checked by reading
 * pixels, either from a window that was shown and painted first or from a bitmap handed over in a
 * WM_DRAWITEM.
 */
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/win/clipboard.h"
#include "hostsession/dialog/base/messages.h"
#include "hostsession/dialog/tests/session_fixture.h"
#include "testing/temp_folder.h"

namespace q7dlg::testing {
namespace {

// The parent answers the session query, as the library's dialogs do.
LRESULT CALLBACK SessionParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSessionQuery) return SessionTest::kSession;
  return DefWindowProcA(window, message, wParam, lParam);
}

// Fixture with a fresh parent window for each test. Destroying the parent destroys its child
// windows too, so a test may leave its controls behind.
class ControlsTest : public SessionTest {
 protected:
  void SetUp() override {
    // The base goes first because main_ becomes the owner of parent_; TearDown runs the other way
    // round and destroys parent_ before the base ends.
    SessionTest::SetUp();
    WNDCLASSA parentClass{0,       SessionParent, 0,       0,       GetModuleHandleA(nullptr),
                          nullptr, nullptr,       nullptr, nullptr, "Q7TestParent"};
    // The result is ignored on purpose of repetition: when several tests run in one process, the
    // later registrations fail because the class is already there, and the first one goes on
    // serving.
    RegisterClassA(&parentClass);
    // The window is created without WS_VISIBLE. Its children therefore are not on the screen
    // either, and a test that reads window pixels or needs activation must show parent_ first.
    parent_ = CreateWindowExA(0, "Q7TestParent", "Controls", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, main_, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  }
  void TearDown() override {
    DestroyWindow(parent_);
    SessionTest::TearDown();
  }
  // Makes a child at (10, 10), 120 wide and 24 high. The mouse coordinates in the tests rest on
  // this size: on a split button x = 10 is in the left half and x = 110 in the right, and on a
  // spin y = 1 is in the upper half and y = 22 in the lower.
  HWND Make(const char* className, DWORD style = 0, const char* text = "", int id = 100) {
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 120, 24, parent_,
                           HMENU(INT_PTR(id)), nullptr, nullptr);
  }
  HWND parent_ = nullptr;
};

// Several classes share a type number: the list-like ones, tree view included, answer 8, the
// combos 11 and both radio classes 9. A caller therefore can't tell the class from the number
// alone.
TEST_F(ControlsTest, EveryClassHasItsControlType) {
  const std::pair<const char*, int> kClasses[] = {
      {"Q7editbox32", 1},           {"Q7spin32", 3},      {"Q7listbox32", 8},
      {"Q7combobox32", 11},         {"Q7checkbox32", 6},  {"Q7button32", 2},
      {"Q7sampletext32", 4},        {"Q7bitmap32", 5},    {"Q7icon32", 14},
      {"Q7radiobox32", 9},          {"Q7colorgrid32", 7}, {"Q7radiobitmap32", 9},
      {"Q7commandlist32", 13},      {"Q7tooltip32", 0},   {"Q7reticle32", 0},
      {"Q7throttle32", 12},         {"Q7filelist32", 8},  {"Q7dirlist32", 8},
      {"Q7drvlistcombo32", 11},     {"Q7ListView32", 15}, {"Q7treeview32", 8},
      {"Q7cmdhisteditcombo32", 11},
  };
  for (const auto& [name, type] : kClasses) {
    const HWND control = Make(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_EQ(getControlType(control), type) << name;
    DestroyWindow(control);
  }
  // 0 covers three cases alike: no window, a window of a foreign class, and the tooltip and
  // reticle classes of the table above.
  EXPECT_EQ(getControlType(nullptr), 0);
  EXPECT_EQ(getControlType(Make("BUTTON")), 0);
}

// The text given to a control can hold marked sections. Only the %text% part becomes the window
// text; the %tip% part is kept apart and read through vcGetTipText, whatever the order of the
// sections.
TEST_F(ControlsTest, TextSectionsSplitIntoLabelTipAndHelp) {
  const HWND button = Make("Q7button32", 0, "%tip%Saves the file%help%Writes it to disk%text%Save");
  char text[32] = "";
  GetWindowTextA(button, text, sizeof text);
  EXPECT_STREQ(text, "Save");
  char tip[32] = "";
  EXPECT_EQ(vcGetTipText(button, tip, sizeof tip), 14);
  EXPECT_STREQ(tip, "Saves the file");
  // With size 6 the copy stops after 6 - 2 = 4 characters, one fewer than the terminator alone
  // would require. Size 1 leaves room for nothing and gives an empty string with the answer 0.
  EXPECT_EQ(vcGetTipText(button, tip, 6), 4) << "size - 2 characters";
  EXPECT_STREQ(tip, "Save");
  EXPECT_EQ(vcGetTipText(button, tip, 1), 0);
  EXPECT_STREQ(tip, "");

  SetWindowTextA(button, "Plain label");
  char shortBuffer[12] = "untouched";
  // "Plain label" has 11 characters and needs 12 bytes. Where a system control would cut the text
  // to fit, this one answers 0 and doesn't touch the buffer.
  EXPECT_EQ(SendMessageA(button, WM_GETTEXT, 11, LPARAM(shortBuffer)), 0) << "no room for the terminator";
  EXPECT_STREQ(shortBuffer, "untouched");
  EXPECT_EQ(SendMessageA(button, WM_GETTEXT, 12, LPARAM(shortBuffer)), 11);
  EXPECT_STREQ(shortBuffer, "Plain label");
  // A marker with nothing behind it is an empty label; the marker itself must not show up as text.
  SetWindowTextA(button, "%text%");
  GetWindowTextA(button, text, sizeof text);
  EXPECT_STREQ(text, "");
}

// Counts the messages that a dragging list sends to its parent: one start, a query for each step
// over a target, and one drop.
struct DragLog {
  int starts = 0;
  int overs = 0;
  int drops = 0;
};
DragLog dragLog;

// Answers every drag-over query with an index past the cursor table.
LRESULT CALLBACK DragParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kDragStartNotify) ++dragLog.starts;
  // The comma expression counts the query and then answers 99. The other messages are counted and
  // still go on to SessionParent, so that the session query keeps its answer.
  if (message == kDragOverQuery) return ++dragLog.overs, 99;
  if (message == kDropNotify) ++dragLog.drops;
  return SessionParent(window, message, wParam, lParam);
}

TEST_F(ControlsTest, DragStartsPastThreePixelsAndAStrayCursorIndexIsHarmless) {
  SetWindowLongPtrA(parent_, GWLP_WNDPROC, LONG_PTR(DragParent));
  const HWND list = Make("Q7listbox32", LBS_EXTENDEDSEL | LBS_NOTIFY);
  for (const char* row : {"one", "two", "three"}) SendMessageA(list, LB_ADDSTRING, 0, LPARAM(row));
  vcSetStyle(list, 0x1);
  // Selects rows 0 to 2, so that the press at (5, 5) lands on a row that is selected already; the
  // drag starts from such a press.
  SendMessageA(list, LB_SELITEMRANGE, TRUE, MAKELPARAM(0, 2));
  dragLog = {};
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(8, 8));
  // The distance is taken for each axis by itself: (5, 5) to (8, 8) is more than four pixels along
  // the diagonal but only three each way, so nothing starts. Moving to x = 9 makes four, and this
  // same move also sends the first drag-over query.
  EXPECT_EQ(dragLog.starts, 0) << "three pixels keep it pending";
  SendMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9, 5));
  EXPECT_EQ(dragLog.starts, 1);
  EXPECT_EQ(dragLog.overs, 1);
  SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(9, 5));
  // The parent answered 99 to the query before, so reaching the drop with a count of 1 and no
  // capture left shows that the odd index disturbed neither the drag nor its end.
  EXPECT_EQ(dragLog.drops, 1);
  EXPECT_EQ(GetCapture(), nullptr);

  // A press on a selected row that does not move leaves that row alone selected.
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 1);
  EXPECT_GT(SendMessageA(list, LB_GETSEL, 0, 0), 0);
  SetWindowLongPtrA(parent_, GWLP_WNDPROC, LONG_PTR(SessionParent));
}

TEST_F(ControlsTest, EditBoxStepsWithinItsRange) {
  const HWND edit = Make("Q7editbox32", WS_BORDER, "10");
  ebSetRange(edit, 1, 10);
  char text[32];
  // Steps the edit box once and returns the text that it shows afterwards; the number is kept as
  // text in the field, so the text is the whole result.
  const auto stepped = [&](bool up) {
    up ? ebIncrement(edit) : ebDecrement(edit);
    GetWindowTextA(edit, text, sizeof text);
    return std::string{text};
  };
  EXPECT_EQ(stepped(true), "10") << "without wrap the end holds";
  ebSetWrap(edit, TRUE);
  EXPECT_EQ(stepped(true), "1");
  EXPECT_EQ(stepped(false), "10");
  // A text that is no number has no value to step from: up then goes to the lower bound, 1, and
  // down to the upper bound, 10.
  SetWindowTextA(edit, "nonsense");
  EXPECT_EQ(stepped(true), "1");
  SetWindowTextA(edit, "nonsense");
  EXPECT_EQ(stepped(false), "10");

  ebSetRange(edit, 0, 255);
  // The result is written in the notation that was typed. 0x1F is 31 and becomes 32 as 0x20; 017
  // is octal 15 and becomes 16 as 020; 9 has no prefix and stays decimal.
  for (const auto& [before, after] : {std::pair{"0x1F", "0x20"}, {"017", "020"}, {"9", "10"}}) {
    SetWindowTextA(edit, before);
    EXPECT_EQ(stepped(true), after) << before;
  }
}

TEST_F(ControlsTest, UnsignedZeroSteppedDownStaysWithinDefaultBounds) {
  const HWND edit = Make("Q7editbox32", 0, "0");
  char text[32];
  // No range was set, so the default bounds apply. An unsigned 0 must hold here and not run round
  // to 4294967295.
  ebDecrement(edit);
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "0");
  ebSetSigned(edit, TRUE);
  // The same step at a negative lower bound, which needs the signed mode first: -5 has to be read
  // as a number and then held.
  ebSetRange(edit, -5, 5);
  SetWindowTextA(edit, "-5");
  ebDecrement(edit);
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "-5");
}

// An enabled edit leaves its colours to the system; a disabled one shows grey text, never a near-black one.
TEST_F(ControlsTest, EditBoxColoursOnlyWhenDisabled) {
  const HWND edit = Make("Q7editbox32", WS_BORDER, "10");
  const HDC dc = CreateCompatibleDC(nullptr);
  // An unlikely colour is put into the device context as a mark. If it is still there after the
  // message, and the answer is 0, the control left the colours alone.
  SetTextColor(dc, RGB(1, 2, 3));
  EXPECT_EQ(vcParentMessage(edit, parent_, WM_CTLCOLOREDIT, WPARAM(dc), LPARAM(edit)), 0);
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  EnableWindow(edit, FALSE);
  // The parent's colour message is handed to the control through vcParentMessage, the way a dialog
  // passes on what it gets; the control then sets the text colour in the given device context.
  vcParentMessage(edit, parent_, WM_CTLCOLOREDIT, WPARAM(dc), LPARAM(edit));
  EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_GRAYTEXT));
  DeleteDC(dc);
}

TEST_F(ControlsTest, EditBoxSpecialTextAndMask) {
  const HWND edit = Make("Q7editbox32", 0, "1");
  ebSetRange(edit, 0, 100);
  // The value 0 is displayed as "Off". Stepping up again reads that word back as 0 and gives 1, so
  // the special text must work in both directions.
  ebSetValueText(edit, 0, "Off");
  char text[32];
  ebDecrement(edit);
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "Off");
  ebIncrement(edit);
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "1");
  // A mask adds fixed text around the number. The field holds "1" when the mask is set and "2
  // lines" after the step.
  ebSetFormatMask(edit, "%d lines");
  ebIncrement(edit);
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "2 lines");

  ebSetFormatMask(edit, "%300d");
  ebSetValueText(edit, 0, "");
  SetWindowTextA(edit, "5");
  ebIncrement(edit);
  char wide[512] = "";
  // The mask asks for 300 characters with the digit at the very end. The text is cut to 108, so
  // just the leading blanks are left, and the last character is a blank as well.
  EXPECT_EQ(GetWindowTextA(edit, wide, sizeof wide), 108) << "a wide field is cut to the text room";
  EXPECT_EQ(std::string{wide}.back(), ' ');

  const HWND all = Make("Q7editbox32", 0, "4294967294");
  // The special value -1 is the bit pattern 4294967295 in an unsigned field, which is what
  // 4294967294 becomes after one step up.
  ebSetValueText(all, -1, "All");
  ebIncrement(all);
  GetWindowTextA(all, text, sizeof text);
  EXPECT_STREQ(text, "All") << "the special value of an unsigned field";
}

// The exported functions can be handed any window, so each must check the control's type. A system
// button and a list box stand for the two wrong kinds here: a foreign class, and a class of the
// library with another type.
TEST_F(ControlsTest, ExportsOnForeignWindowsAnswerTheirFailureValue) {
  const HWND button = Make("BUTTON");
  const HWND list = Make("Q7listbox32");
  // ebIncrement has no result to compare; for these two calls it is enough that they return.
  ebIncrement(button);
  ebIncrement(list);
  EXPECT_EQ(ebSetFont(list, nullptr), nullptr);
  EXPECT_EQ(lvAddRecord(list), 0);
  EXPECT_EQ(lvGetSelectedCount(button), 0);
  EXPECT_EQ(vcGetStyle(button), 0u);
  char tip[8] = "x";
  EXPECT_EQ(vcGetTipText(nullptr, tip, sizeof tip), 0);
}

// The base keeps only its listed bits; a control keeps the further bits that it reads itself.
TEST_F(ControlsTest, PrivateStyleKeepsOnlyTheBitsThatAControlReads) {
  struct Row {
    const char* className;
    DWORD set;
    DWORD got;
  };
  // The list gets 0x20105 and keeps 0x20001; the button gets 0x440100 and keeps 0x40000. The exact
  // match on the button also shows that vcSetStyle replaces the style: the 0x4 that a new button
  // starts with is gone, which is why other tests add their bits to vcGetStyle.
  for (const Row& row : {Row{"Q7listbox32", 0x1 | 0x4 | 0x100 | 0x20000, 0x1 | 0x20000},
                         Row{"Q7button32", 0x40000 | 0x100 | 0x400000, 0x40000}}) {
    const HWND control = Make(row.className);
    vcSetStyle(control, row.set);
    EXPECT_EQ(vcGetStyle(control), row.got) << row.className;
    DestroyWindow(control);
  }
}

TEST_F(ControlsTest, ListViewCopiesSelectedRowsAsTabbedText) {
  const HWND list =
      CreateWindowExA(0, "Q7ListView32", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent_, nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  // The creation style named neither owner drawing nor report view; the control adds both itself.
  EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & LVS_OWNERDRAWFIXED);
  EXPECT_EQ(GetWindowLongA(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_EQ(SendMessageA(list, LVM_GETVIEW, 0, 0), LV_VIEW_DETAILS);
  ASSERT_TRUE(lvInitColumn(list, 0, 0, 8, "First"));
  ASSERT_TRUE(lvInitColumn(list, 1, 2, 8, "Second"));
  const int row = lvAddRecord(list);
  // lvAddRecord answers the index of the new, still empty row. The cells are then filled by row
  // and column, so this index must be kept for lvAddSubItem.
  ASSERT_EQ(row, 0);
  lvAddSubItem(list, "a", row, 0);
  lvAddSubItem(list, "b", row, 1);
  const int other = lvAddRecord(list);
  lvAddSubItem(list, "carrot", other, 0);
  // The search text "car" finds "carrot", so here the beginning of a cell is enough; -1 starts the
  // search before the first row.
  EXPECT_EQ(lvFindItem(list, "car", -1, FALSE, 0), other);

  // Puts a known text on the clipboard, because copying without a selection must leave the
  // clipboard as it was and not empty it.
  win::SetClipboardText(list, "untouched");
  lvCopySelectionToClipboard(list);
  EXPECT_EQ(win::ClipboardText(list).value_or(""), "untouched") << "nothing selected";
  ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(lvGetSelectedCount(list), 1);
  lvCopySelectionToClipboard(list);
  // Each cell is followed by a tab, the last one included, and each row by a carriage return and
  // line feed.
  EXPECT_EQ(win::ClipboardText(list).value_or(""), "a\tb\t\r\n");
  lvSelectAll(list);
  EXPECT_EQ(lvGetSelectedCount(list), 2);

  // A cell longer than a drawn line is copied whole.
  const std::string longCell(700, 'x');
  lvAddSubItem(list, longCell.c_str(), other, 1);
  // lvSelectAll has left both rows selected. Row 0 is taken out again, so that the clipboard holds
  // the row with the long cell alone.
  ListView_SetItemState(list, row, 0, LVIS_SELECTED);
  lvCopySelectionToClipboard(list);
  EXPECT_EQ(win::ClipboardText(list).value_or(""), "carrot\t" + longCell + "\t\r\n");
}

// Reads a list's rows in display order. LB_GETTEXT takes no buffer size, so a row must stay
// shorter than the 512 bytes given here. A count of LB_ERR is negative and gives an empty vector.
std::vector<std::string> Rows(HWND list) {
  std::vector<std::string> rows;
  const int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[512];
    SendMessageA(list, LB_GETTEXT, i, LPARAM(text));
    rows.emplace_back(text);
  }
  return rows;
}

TEST_F(ControlsTest, SortedListOrdersNumbersByValue) {
  const HWND list = Make("Q7listbox32", LBS_SORT);
  for (const char* text : {"Item 10", "Item 9", "Item 1"}) SendMessageA(list, LB_ADDSTRING, 0, LPARAM(text));
  // Compared letter by letter, "Item 10" would come before "Item 9". Runs of digits are compared
  // as numbers, so 9 comes before 10.
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"Item 1", "Item 9", "Item 10"}));
  SendMessageA(list, LB_ADDSTRING, 0, LPARAM("&Open"));
  // By its character code "&" would come before "I". The entry lands last, at the place of "Open",
  // so the mnemonic mark doesn't count in the order.
  EXPECT_EQ(Rows(list).back(), "&Open");
  EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & LBS_OWNERDRAWFIXED);
  EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & LBS_SORT) << "the style keeps asking for sorting";
  // Searches must find rows at their sorted places, and the exact search ignores case: "item 9" is
  // row 1.
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("item 9")), 1);
  EXPECT_EQ(SendMessageA(list, LB_SELECTSTRING, WPARAM(-1), LPARAM("Item 10")), 2);

  // A sorted combo has to order and find its items by the same rules as the list box.
  const HWND combo = Make("Q7combobox32", CBS_DROPDOWNLIST | CBS_SORT);
  for (const char* text : {"Item 10", "Item 9", "Item 1"}) SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(text));
  char text[32] = "";
  SendMessageA(combo, CB_GETLBTEXT, 2, LPARAM(text));
  EXPECT_STREQ(text, "Item 10");
  EXPECT_TRUE(GetWindowLongA(combo, GWL_STYLE) & CBS_SORT);
  EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Item 9")), 1);
}

// A text not yet in the list is compared as the caller gives it, or in a drop-down combo as the user typed it.
TEST_F(ControlsTest, ANewTextOfADropDownComboIsItsWindowText) {
  WNDCLASSA system{};
  // The system's own combo procedure is needed below. CB_GETITEMDATA sent to the control would be
  // answered by the control itself, while the comparison expects what the system has stored for
  // the item.
  ASSERT_TRUE(GetClassInfoA(nullptr, "ComboBox", &system));
  for (const auto& [style, typedFirst] : {std::pair{CBS_DROPDOWN, true}, {CBS_SIMPLE, false}}) {
    const HWND combo = Make("Q7combobox32", DWORD(style) | CBS_SORT);
    SendMessageA(combo, CB_ADDSTRING, 0, LPARAM("Item 10"));
    SetWindowTextA(combo, "Item 9");
    // Item id -1 marks the text that is being inserted, and item 0 is the "Item 10" already there.
    // The typed "Item 9" and the given "Item 11" lie on either side of it, so the sign of the
    // answer tells which of the two texts was compared.
    COMPAREITEMSTRUCT compare{ODT_COMBOBOX, 100, combo, UINT(-1), ULONG_PTR("Item 11"), 0, 0, 0};
    // The item's own record is the system's item data.
    compare.itemData2 = ULONG_PTR(CallWindowProcA(system.lpfnWndProc, combo, CB_GETITEMDATA, 0, 0));
    const LRESULT order = SendMessageA(combo, WM_COMPAREITEM, 100, LPARAM(&compare));
    EXPECT_EQ(order < 0, typedFirst) << "Item 9 sorts before Item 10, Item 11 after it; style " << style;
    DestroyWindow(combo);
  }
}

TEST_F(ControlsTest, ListTextQueriesAndSearches) {
  const HWND list = Make("Q7listbox32");
  for (const char* text : {"FILE", "files", "Beta"}) SendMessageA(list, LB_ADDSTRING, 0, LPARAM(text));
  // The search also works the other way round: row 0, "FILE", is found because it occurs within
  // "print file", with case ignored.
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, WPARAM(-1), LPARAM("print file")), 0) << "the item inside the text";
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("BETA")), 2);
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("gamma")), LB_ERR);
  char text[16] = "x";
  // There is no row 7. The failed query still writes an empty string, so the "x" put there before
  // is gone.
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 7, LPARAM(text)), LB_ERR);
  EXPECT_STREQ(text, "");
  // The number belongs to the row and not to its index: set on row 1, it is read from row 0 once
  // the row above has been deleted.
  SendMessageA(list, LB_SETITEMDATA, 1, 42);
  EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 1, 0), 42);
  EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 9, 0), LB_ERR);
  // A successful delete answers the number of rows left, 2 of 3 here; index 9 before it changed
  // nothing.
  EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 0, 0), 42);
  // Two rows are left, so index 5 fails with -1, while a valid index answers 1. Element 7 is kept
  // for each row and therefore needs a valid index.
  EXPECT_EQ(itemSetElement(list, 5, 7, 10), -1);
  EXPECT_EQ(itemSetElement(list, 0, 7, 10), 1);
  EXPECT_EQ(itemGetElement(list, 0, 7), 10);
  // The control-wide elements read back whatever the index.
  EXPECT_EQ(itemSetElement(list, 0, 5, 703), 1);
  EXPECT_EQ(itemGetElement(list, -1, 5), 703);
  EXPECT_EQ(itemSetElement(list, 0, 6, LPARAM(":x")), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(itemGetElement(list, 5, 6)), ":x");

  // The system's list empties itself as its last row goes.
  for (int left = 1; left >= 0; --left) EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), left);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
  // After the list has emptied itself it must be usable again, with the new row at index 0 and its
  // own text length, 5, as the answer.
  SendMessageA(list, LB_ADDSTRING, 0, LPARAM("again"));
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 0, LPARAM(text)), 5);
  EXPECT_STREQ(text, "again");
}

TEST_F(ControlsTest, KeyLettersSelectAndTellTheParent) {
  const HWND list = Make("Q7listbox32");
  for (const char* text : {"Alpha", "Bravo", "Charlie", "Bingo"}) SendMessageA(list, LB_ADDSTRING, 0, LPARAM(text));
  SendMessageA(list, WM_CHAR, 'b', 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
  // The search goes on after the selected row, so the same letter walks through the matches: Bravo
  // at 1, then Bingo at 3. The lower-case letter matches the capital.
  SendMessageA(list, WM_CHAR, 'b', 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3);
  SendMessageA(list, WM_CHAR, 'z', 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3) << "no item has it";
}

// Records the hot-item and right-release notifications that reach a list's parent.
std::vector<std::pair<int, LPARAM>> listNotes;
// kListNotifyA carries the row in lParam, or -1 for none, and not a window handle as an ordinary
// WM_COMMAND does; kListNotifyB carries the list's handle. Both are told apart by the high word of
// wParam.
LRESULT CALLBACK RecordingParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSessionQuery) return SessionTest::kSession;
  if (message == WM_COMMAND && (HIWORD(wParam) == kListNotifyA || HIWORD(wParam) == kListNotifyB)) {
    listNotes.emplace_back(HIWORD(wParam), lParam);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Follows the overlay window, Q7reticle32, through the life of a hot-tracking list: it appears
// over a row, changes with the pointer, is hidden when the pointer or the capture is lost, and is
// destroyed with the list. The steps build on each other, since each begins with the overlay and
// capture that the one before has left.
TEST_F(ControlsTest, HotTrackingOverlaysTheItemUnderThePointer) {
  WNDCLASSA parentClass{0,       RecordingParent, 0,       0,       GetModuleHandleA(nullptr),
                        nullptr, nullptr,         nullptr, nullptr, "Q7TestRecordingParent"};
  RegisterClassA(&parentClass);
  const HWND dialog = CreateWindowExA(0, "Q7TestRecordingParent", "Hot", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                      300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  SetActiveWindow(dialog);
  // The steps need the dialog to be the active window, so the test ends here if the system refuses
  // the activation.
  ASSERT_EQ(GetActiveWindow(), dialog);
  const HWND list = CreateWindowExA(0, "Q7listbox32", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 120, dialog,
                                    HMENU(INT_PTR(100)), nullptr, nullptr);
  vcSetStyle(list, vcGetStyle(list) | kStyle20000);
  SendMessageA(list, LB_ADDSTRING, 0, LPARAM("Short"));
  SendMessageA(list, LB_ADDSTRING, 0, LPARAM("An entry very much longer than the list is wide, by a good margin"));
  const int height = int(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(height, 0);
  listNotes.clear();
  // Moves the real pointer and sends the message as well. The control may look at either, so the
  // client coordinates in the message and the screen position must name the same spot.
  const auto move = [&](int x, int y) {
    POINT screen{x, y};
    ClientToScreen(list, &screen);
    SetCursorPos(screen.x, screen.y);
    SendMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  };
  // The latest notification, or a pair of zeros while none has come, because back() may not be
  // called on an empty vector.
  const auto last = [&] { return listNotes.empty() ? std::pair<int, LPARAM>{0, 0} : listNotes.back(); };

  // Row 0 ends at height, so height + 2 lies two pixels inside row 1.
  move(5, height + 2);
  // The search runs over the top-level windows. As a window of its own, the overlay isn't clipped
  // by the list and can show the part of a long entry that the list cuts off.
  const HWND reticle = FindWindowExA(nullptr, nullptr, "Q7reticle32", nullptr);
  ASSERT_NE(reticle, nullptr);
  EXPECT_TRUE(IsWindowVisible(reticle));
  RECT over, client;
  GetWindowRect(reticle, &over);
  GetClientRect(list, &client);
  // Brings the client rectangle to screen coordinates, in which GetWindowRect gives the overlay.
  // Passing 2 points converts both corners of the rectangle.
  MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_EQ(over.top - client.top, height) << "over the second row";
  EXPECT_EQ(over.bottom - over.top, height);
  EXPECT_GT(over.right, client.right) << "a long entry stands out of the list";
  EXPECT_EQ(last(), (std::pair<int, LPARAM>{kListNotifyA, 1}));
  // The list holds the mouse capture while it shows an overlay, since otherwise it would get no
  // more moves once the pointer has left it.
  EXPECT_EQ(GetCapture(), list);

  move(5, 2);
  EXPECT_EQ(last(), (std::pair<int, LPARAM>{kListNotifyA, 0}));
  GetWindowRect(reticle, &over);
  EXPECT_LT(over.right, client.right) << "a short entry is overlaid at its own width";
  // Four pixels before the right edge the pointer is still in the first row but past the end of
  // "Short". The hot area is the text and not the whole row, so the parent is told -1.
  move(client.right - client.left - 4, 2);
  EXPECT_EQ(last(), (std::pair<int, LPARAM>{kListNotifyA, -1})) << "beside the short entry";

  // The two rows end at 2 * height, so this point has no entry under it.
  move(5, 3 * height);
  EXPECT_EQ(last(), (std::pair<int, LPARAM>{kListNotifyA, -1})) << "below the last entry";
  EXPECT_FALSE(IsWindowVisible(reticle));
  move(5, 2);
  // The list is 120 high, so y = 500 is outside. The move still arrives because the test sends it
  // to the list; the list then has to hide the overlay and give the capture back.
  move(5, 500);
  EXPECT_FALSE(IsWindowVisible(reticle)) << "outside the list";
  EXPECT_NE(GetCapture(), list);
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the notification that a key press would cause is
  // handed over here.
  vcParentMessage(list, dialog, WM_COMMAND, MAKEWPARAM(100, LBN_SELCHANGE), LPARAM(list));
  EXPECT_TRUE(IsWindowVisible(reticle)) << "a selection from the keyboard is overlaid";
  EXPECT_NE(GetCapture(), list) << "but a pointer elsewhere is not held";
  move(5, height + 3);
  EXPECT_EQ(GetCapture(), list) << "until it comes over the list";
  move(5, 500);
  EXPECT_FALSE(IsWindowVisible(reticle));

  move(5, 2);
  ASSERT_TRUE(IsWindowVisible(reticle));
  // Another window taking the capture makes the system send WM_CAPTURECHANGED to the list. This is
  // its only sign that it will see no further moves.
  SetCapture(dialog);
  EXPECT_FALSE(IsWindowVisible(reticle)) << "a window that takes the pointer away ends the overlay";
  ReleaseCapture();

  move(5, height + 2);
  SendMessageA(list, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, height + 2));
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1) << "the right button selects";
  SendMessageA(list, WM_RBUTTONUP, 0, MAKELPARAM(5, height + 2));
  // The parent learns of the release through kListNotifyB with the list's handle, and the overlay
  // is hidden by then.
  EXPECT_EQ(last(), (std::pair<int, LPARAM>{kListNotifyB, LPARAM(list)}));
  EXPECT_FALSE(IsWindowVisible(reticle));
  DestroyWindow(dialog);
  EXPECT_FALSE(IsWindow(reticle)) << "the overlay goes with its list";
}

TEST_F(ControlsTest, FirstSwatchRaisesTheItemHeight) {
  const int expected = GetSystemMetrics(SM_CXSCREEN) > 800 ? 20 : 17;
  const HWND list = Make("Q7listbox32");
  // Element 3 is the swatch colour. The list is still empty and the index is -1, yet the item
  // height changes, so the height is set for the whole list: 20 on a screen wider than 800 pixels,
  // else 17.
  itemSetElement(list, -1, 3, 2);
  EXPECT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), expected);
  // A shadow colour before it switches the swatches on, but only the swatch colour makes their room.
  const HWND shadowFirst = Make("Q7listbox32");
  SendMessageA(shadowFirst, LB_ADDSTRING, 0, LPARAM("red"));
  itemSetElement(shadowFirst, 0, 4, 1);
  itemSetElement(shadowFirst, 0, 3, 2);
  EXPECT_EQ(SendMessageA(shadowFirst, LB_GETITEMHEIGHT, 0, 0), expected);
}

// These controls show no label, so their creation text serves only to bring the marked sections,
// which must be read at creation as a button reads them.
TEST_F(ControlsTest, ListsAndCombosKeepTheTipAndHelpOfTheirCreationText) {
  for (const char* name : {"Q7listbox32", "Q7combobox32"}) {
    const HWND control = Make(name, 0, "%tip%Pick one%help%The choices");
    char tip[64] = "";
    EXPECT_EQ(vcGetTipText(control, tip, sizeof tip), 8) << name;
    EXPECT_STREQ(tip, "Pick one") << name;
    DestroyWindow(control);
  }
}

// The focus rectangle of an empty list is drawn by inversion: the drawing when the focus goes takes it away again.
TEST_F(ControlsTest, AnEmptyListLeavesNoFocusRectangleWhenTheFocusGoes) {
  const HWND list = Make("Q7listbox32");
  constexpr int kWidth = 40, kHeight = 16;
  BITMAPINFO info{};
  // The negative height makes a top-down bitmap, and 32 bits for each pixel leave no padding, so
  // the pixels can be counted as one plain array.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  std::fill_n(static_cast<uint32_t*>(bits), kWidth * kHeight, 0xFFFFFFu);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ before = SelectObject(dc, dib);
  const auto draw = [&](UINT state) {
    // Item -1 is how the system asks an empty owner-drawn list to draw its focus. Both calls draw
    // into the same bitmap, the second over the result of the first.
    DRAWITEMSTRUCT item{ODT_LISTBOX, 100, UINT(-1), ODA_FOCUS, state, list, dc, {0, 0, kWidth, kHeight}, 0};
    vcParentMessage(list, parent_, WM_DRAWITEM, 100, LPARAM(&item));
    // GDI may hold drawing back in a batch; it has to be flushed before the bits are read directly
    // from memory.
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    // Counts the pixels that are no longer white. The mask leaves out the top byte, which holds no
    // colour.
    return size_t(
        std::count_if(pixels, pixels + kWidth * kHeight, [](uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; }));
  };
  EXPECT_NE(draw(ODS_FOCUS), 0u) << "the rectangle is shown";
  EXPECT_EQ(draw(0), 0u) << "and taken away";
  // The bitmap has to be out of the device context before it can be deleted.
  SelectObject(dc, before);
  DeleteDC(dc);
  DeleteObject(dib);
}

// The frame of a list, drawn into its parent two pixels wide outside the window rectangle enlarged by one: the outer
// left line dark, the inner one in the shadow colour, the bottom in the highlight colour.
TEST_F(ControlsTest, TheSunkenFrameOfAListIsDarkOutsideAndShadowInside) {
  ShowWindow(parent_, SW_SHOWNA);
  // The parent paints its background first. The list draws its frame into the parent, where a
  // later background would cover it.
  UpdateWindow(parent_);
  const HWND list = Make("Q7listbox32");
  vcSetStyle(list, 0);
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT r;
  GetWindowRect(list, &r);
  MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&r), 2);
  // With the list at x = 10 the enlarged rectangle starts at 9, so the two lines of the frame are
  // at x = 8, the inner one, and x = 7, the outer one.
  InflateRect(&r, 1, 1);
  const HDC dc = GetDC(parent_);
  const int y = (r.top + r.bottom) / 2;
  EXPECT_EQ(GetPixel(dc, r.left - 2, y), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(GetPixel(dc, r.left - 1, y), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(GetPixel(dc, r.left + 4, r.bottom + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  ReleaseDC(parent_, dc);
}

TEST_F(ControlsTest, RadioBoxMakesAButtonForEachPiece) {
  // The text is cut at each "%", and the control with id 592 gives its buttons the ids from 390
  // upwards. They are made in the parent, not in the box, so GetDlgItem on the parent finds them.
  const HWND box = Make("Q7radiobox32", 0, "One%Two%Three", 592);
  RECT place;
  GetWindowRect(box, &place);
  HWND previous = nullptr;
  for (int id = 390; id <= 392; ++id) {
    const HWND button = GetDlgItem(parent_, id);
    ASSERT_NE(button, nullptr) << id;
    RECT rect;
    GetWindowRect(button, &rect);
    // The first button stands 20 pixels from the left edge of the box, and each further one begins
    // 10 pixels after the end of the one before.
    if (!previous) {
      EXPECT_EQ(rect.left - place.left, 20);
    } else {
      RECT before;
      GetWindowRect(previous, &before);
      EXPECT_EQ(rect.left - before.right, 10);
    }
    previous = button;
  }
  EXPECT_EQ(GetDlgItem(parent_, 393), nullptr);
}

TEST_F(ControlsTest, SpinWithItsOwnValueWraps) {
  const HWND spin = Make("Q7spin32", 0x4);
  // The range runs from 0 to 9 and the value starts at its end, so one step up must come round to
  // 0 and one step down must go back to 9.
  spinSetRange(spin, 0, 9, 9);
  SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 1));
  // The release ends the press before the value is read; without it the spin would still be held
  // down.
  SendMessageA(spin, WM_LBUTTONUP, 0, MAKELPARAM(2, 1));
  EXPECT_EQ(spinGetValue(spin), 0);
  SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 22));
  SendMessageA(spin, WM_LBUTTONUP, 0, MAKELPARAM(2, 22));
  EXPECT_EQ(spinGetValue(spin), 9);
}

// Holding the button steps at the press, at the first slow tick and at every fast one after it.
TEST_F(ControlsTest, SpinHeldDownStepsAtEveryTick) {
  const HWND spin = Make("Q7spin32", 0x2);
  spinSetRange(spin, 0, 9, 0);
  SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 1));
  EXPECT_EQ(spinGetValue(spin), 1) << "the press";
  // The ticks are sent by hand, so the test doesn't wait for a timer, and it runs no message loop
  // that would bring a real tick in between. Timer 1 is the slow one and timer 2 the fast one.
  SendMessageA(spin, WM_TIMER, 1, 0);
  EXPECT_EQ(spinGetValue(spin), 2) << "the first, slow tick";
  SendMessageA(spin, WM_TIMER, 2, 0);
  EXPECT_EQ(spinGetValue(spin), 3) << "a fast tick";
  SendMessageA(spin, WM_LBUTTONUP, 0, MAKELPARAM(2, 1));
  SendMessageA(spin, WM_TIMER, 2, 0);
  EXPECT_EQ(spinGetValue(spin), 3) << "released: the timers are gone, and a late tick finds no pressed half";
}

// A new value redraws the bar at once; a maximum of 0 counts as 1, so any value fills it.
TEST_F(ControlsTest, ThrottleRedrawsItsBar) {
  ShowWindow(parent_, SW_SHOWNOACTIVATE);
  const HWND throttle = CreateWindowExA(0, "Q7throttle32", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 40, parent_,
                                        HMENU(INT_PTR(120)), nullptr, nullptr);
  ASSERT_NE(throttle, nullptr);
  UpdateWindow(throttle);
  // Reads a pixel in the horizontal middle of the 200 by 40 control, which takes the highlight
  // colour only once the bar has reached it.
  const auto barPixel = [throttle] {
    const HDC dc = GetDC(throttle);
    const COLORREF pixel = GetPixel(dc, 100, 30);
    ReleaseDC(throttle, dc);
    return pixel;
  };
  const COLORREF empty = barPixel();
  // The range is set without a redraw and the value with one, so the changed pixel comes from
  // throttleSetValue. No message loop runs in between, so the painting must happen within the
  // call.
  throttleSetRange(throttle, FALSE, 0);
  throttleSetValue(throttle, TRUE, 5);
  EXPECT_EQ(barPixel(), GetSysColor(COLOR_HIGHLIGHT)) << "full";
  throttleSetValue(throttle, TRUE, 0);
  EXPECT_EQ(barPixel(), empty);
  DestroyWindow(throttle);
}

TEST_F(ControlsTest, SplitButtonIgnoresItsDisabledHalf) {
  const HWND button = Make("Q7button32", 0, "", 310);
  // Style 0x800 splits the button into a left and a right half. vcGetClickSide answers 1 for the
  // left and 2 for the right one.
  vcSetStyle(button, vcGetStyle(button) | 0x800);
  const auto click = [button](int x) {
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(x, 5));
  };
  click(10);
  EXPECT_EQ(vcGetClickSide(button, 0), 1);
  vcEnableSplitBtnRight(button, FALSE);
  EXPECT_EQ(vcIsSplitRightEnabled(button), 0);
  click(110);
  EXPECT_EQ(vcGetClickSide(button, 0), 1) << "the disabled right half took no click";
  // With the right half off already, switching off the left one disables the whole window.
  // Switching one half on again must enable the window too.
  vcEnableSplitBtnLeft(button, FALSE);
  EXPECT_FALSE(IsWindowEnabled(button));
  vcEnableSplitBtnLeft(button, TRUE);
  EXPECT_TRUE(IsWindowEnabled(button));
  // Given a point, vcGetClickSide tells the half at that place instead of the last click. The
  // point is the button's place in the parent, (10, 10), plus (110, 5), and the answer is 2
  // although the right half is disabled.
  POINT right{10 + 110, 10 + 5};
  EXPECT_EQ(vcGetClickSide(button, LPARAM(&right)), 2);
}

// Enter goes to the focused button, whatever its default-button style; a split button wants the arrow keys.
TEST_F(ControlsTest, ButtonsAnswerTheDialogCodeByTheirFocus) {
  const HWND button = Make("Q7button32", 0, "", 312);
  const HWND other = Make("Q7button32", 0, "", 313);
  // Gives the default style to the button without the focus, so that style and focus disagree and
  // the dialog code shows which of them decides.
  SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
  const auto code = [](HWND window) { return SendMessageA(window, WM_GETDLGCODE, 0, 0); };
  SetFocus(other);
  EXPECT_EQ(code(button), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  EXPECT_EQ(code(other), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  SetFocus(button);
  EXPECT_EQ(code(button), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(code(other), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  vcSetStyle(button, vcGetStyle(button) | 0x800);
  EXPECT_EQ(code(button), DLGC_WANTARROWS);
}

int buttonClicks = 0;
// Counts the clicks that reach the parent. It answers the session query itself, because it stands
// in for SessionParent and doesn't call it.
LRESULT CALLBACK CountClicks(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSessionQuery) return SessionTest::kSession;
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) ++buttonClicks;
  return DefWindowProcA(window, message, wParam, lParam);
}

// A button starts centred; a split button's click belongs to the half it is released over, and a disabled half
// gives none.
TEST_F(ControlsTest, SplitButtonClicksTheHalfItIsReleasedOver) {
  SetWindowLongPtrA(parent_, GWLP_WNDPROC, LONG_PTR(CountClicks));
  const HWND button = Make("Q7button32", 0, "", 311);
  EXPECT_EQ(vcGetStyle(button) & 0x4, 0x4u) << "centred by default";
  vcSetStyle(button, vcGetStyle(button) | 0x800);
  // Presses at one x, moves, and releases at another. The counter is cleared first, so it holds
  // the clicks of this one drag.
  const auto drag = [button](int from, int to) {
    buttonClicks = 0;
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, 5));
    SendMessageA(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, 5));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(to, 5));
  };
  drag(10, 110);
  EXPECT_EQ(vcGetClickSide(button, 0), 2);
  EXPECT_EQ(buttonClicks, 1);
  vcEnableSplitBtnRight(button, FALSE);
  // The press is in the enabled left half, but the release decides, and the disabled right half
  // gives no click. The next drag stays within the left half and counts.
  drag(10, 110);
  EXPECT_EQ(buttonClicks, 0) << "released over the disabled half";
  drag(10, 20);
  EXPECT_EQ(vcGetClickSide(button, 0), 1);
  EXPECT_EQ(buttonClicks, 1);
  SetWindowLongPtrA(parent_, GWLP_WNDPROC, LONG_PTR(SessionParent));
}

TEST_F(ControlsTest, RadioGroupButtonsCheckTheirGroup) {
  // The style bit 0x40000 makes a push button a member of a radio group. Which buttons belong
  // together follows from their ids; nothing else here ties the four to each other.
  for (int id = 390; id <= 393; ++id) {
    const HWND button = CreateWindowExA(0, "Q7button32", "", WS_CHILD | WS_VISIBLE, 10 + (id - 390) * 30, 300, 28, 20,
                                        parent_, HMENU(INT_PTR(id)), nullptr, nullptr);
    vcSetStyle(button, vcGetStyle(button) | 0x40000);
  }
  const HWND third = GetDlgItem(parent_, 392);
  SendMessageA(third, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(third, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  for (int id = 390; id <= 393; ++id) {
    EXPECT_EQ(SendDlgItemMessageA(parent_, id, BM_GETCHECK, 0, 0), id == 392 ? BST_CHECKED : BST_UNCHECKED) << id;
  }
}

// What the parent saw of its radio-group buttons when each click reached it: the id and whether it was checked then.
std::vector<std::pair<int, LRESULT>> radioClicks;
// The procedure that CatchRadioClicks passes its messages on to. It must be set before the first
// message arrives there, and it is also used to put the parent back.
WNDPROC radioParent = nullptr;
LRESULT CALLBACK CatchRadioClicks(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    // The state is asked for while the click is being handled. Reading it after the test's click
    // would not show whether the check came before or after the notification.
    radioClicks.emplace_back(LOWORD(wParam), SendMessageA(HWND(lParam), BM_GETCHECK, 0, 0));
  }
  return CallWindowProcA(radioParent, window, message, wParam, lParam);
}

TEST_F(ControlsTest, RadioGroupButtonsAreCheckedBeforeTheParentHearsOfTheClickAndAreEnabledTogether) {
  radioClicks.clear();
  radioParent = WNDPROC(SetWindowLongPtrA(parent_, GWLP_WNDPROC, LONG_PTR(CatchRadioClicks)));
  // 370 and 371 lie below every group: each is a group of its own.
  for (int id : {370, 371, 390, 391, 392, 393}) {
    // id % 10 spaces the buttons out, so 370 and 390 get the same place, as do 371 and 391. This
    // doesn't matter, since the messages are sent straight to each button.
    const HWND button = CreateWindowExA(0, "Q7button32", "", WS_CHILD | WS_VISIBLE, 10 + (id % 10) * 30, 300, 28, 20,
                                        parent_, HMENU(INT_PTR(id)), nullptr, nullptr);
    vcSetStyle(button, vcGetStyle(button) | 0x40000);
  }
  const auto click = [this](int id) {
    const HWND button = GetDlgItem(parent_, id);
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  };
  const auto checked = [this](int id) { return SendDlgItemMessageA(parent_, id, BM_GETCHECK, 0, 0); };
  click(391);
  SetFocus(GetDlgItem(parent_, 393));
  SendDlgItemMessageA(parent_, 393, WM_KEYDOWN, VK_SPACE, 0);
  // 0xC0000001 is what a real key release carries: a repeat count of 1, the key was down before,
  // and it is going up.
  SendDlgItemMessageA(parent_, 393, WM_KEYUP, VK_SPACE, 0xC0000001);
  // 370 comes last to show that checking a button outside the group leaves the group's choice,
  // 393, in place.
  click(370);
  const std::vector<std::pair<int, LRESULT>> expected = {{391, BST_CHECKED}, {393, BST_CHECKED}, {370, BST_CHECKED}};
  EXPECT_EQ(radioClicks, expected);
  for (int id : {390, 391, 392}) EXPECT_EQ(checked(id), BST_UNCHECKED) << id;
  EXPECT_EQ(checked(393), BST_CHECKED) << "the space bar checked its group";
  EXPECT_EQ(checked(371), BST_UNCHECKED) << "a button below every group touches no other";

  // Released away from itself, a radio-group button still checks its group and tells the parent.
  radioClicks.clear();
  SendDlgItemMessageA(parent_, 390, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // The button is 28 pixels wide, so x = 100 is well outside it. An ordinary push button would
  // give no click for such a release.
  SendDlgItemMessageA(parent_, 390, WM_LBUTTONUP, 0, MAKELPARAM(100, 5));
  EXPECT_EQ(radioClicks, (std::vector<std::pair<int, LRESULT>>{{390, BST_CHECKED}}));
  EXPECT_EQ(checked(393), BST_UNCHECKED);

  // The enabled state belongs to the group: disabling 392 disables all four, and enabling 390,
  // another member, brings all of them back. 370 isn't touched.
  EnableWindow(GetDlgItem(parent_, 392), FALSE);
  for (int id : {390, 391, 392, 393}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(parent_, id))) << id;
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(parent_, 370)));
  EnableWindow(GetDlgItem(parent_, 390), TRUE);
  for (int id : {390, 391, 392, 393}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(parent_, id))) << id;
  SetWindowLongPtrA(parent_, GWLP_WNDPROC, LONG_PTR(radioParent));
}

TEST_F(ControlsTest, SplitButtonHalvesAreClickedWithTheArrowKeys) {
  radioClicks.clear();
  radioParent = WNDPROC(SetWindowLongPtrA(parent_, GWLP_WNDPROC, LONG_PTR(CatchRadioClicks)));
  struct Row {
    DWORD style;
    UINT first, second;  // the keys of the left and the right half
  };
  // Style 0x800 sets the halves side by side, and 0x2000 goes with the up and down keys. In both
  // the second half answers as side 2 and is the one that vcEnableSplitBtnRight switches off.
  for (const Row& row : {Row{0x800, VK_LEFT, VK_RIGHT}, Row{0x2000, VK_UP, VK_DOWN}}) {
    const HWND button = Make("Q7button32", 0, "", 311);
    vcSetStyle(button, vcGetStyle(button) | row.style);
    EXPECT_TRUE(SendMessageA(button, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS) << row.style;
    const auto press = [button](UINT key) {
      SendMessageA(button, WM_KEYDOWN, key, 1);
      SendMessageA(button, WM_KEYUP, key, 0xC0000001);
    };
    radioClicks.clear();
    press(row.second);
    EXPECT_EQ(vcGetClickSide(button, 0), 2) << row.style;
    press(row.first);
    EXPECT_EQ(vcGetClickSide(button, 0), 1) << row.style;
    vcEnableSplitBtnRight(button, FALSE);
    press(row.second);
    EXPECT_EQ(vcGetClickSide(button, 0), 1) << "a disabled half is not pressed";
    // Three keys were pressed, but the last one met the disabled half, so the parent heard two
    // clicks.
    EXPECT_EQ(radioClicks.size(), 2u) << row.style;
    DestroyWindow(button);
  }
  SetWindowLongPtrA(parent_, GWLP_WNDPROC, LONG_PTR(radioParent));
}

// A button's pixel at a point of its centred picture, once it has painted.
COLORREF PicturePixel(HWND button, SIZE picture, POINT at) {
  RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT client{};
  GetClientRect(button, &client);
  const HDC dc = GetDC(button);
  // Centring puts the 22 by 20 picture at (19, 5) in a 60 by 30 button, so picture point (5, 5) is
  // read at (24, 10).
  const COLORREF colour = GetPixel(dc, (client.right - picture.cx) / 2 + at.x, (client.bottom - picture.cy) / 2 + at.y);
  ReleaseDC(button, dc);
  return colour;
}

// The key picture of the resource module: 22 by 20 pixels, a pure green edge around a light grey face.
TEST_F(ControlsTest, ButtonPicturesTakeTheButtonFaceForPureGreenUnlessTheyBelongToARadioGroup) {
  ShowWindow(parent_, SW_SHOWNA);
  const LPARAM module = LPARAM(q7::GetResourceModule(kSession));
  ASSERT_NE(module, 0);
  constexpr SIZE kPicture{22, 20};
  // One point in the green corner and one in the grey face. The second shows that nothing but pure
  // green is replaced.
  constexpr POINT kEdge{0, 0}, kFace{5, 5};
  const COLORREF face = GetSysColor(COLOR_BTNFACE), grey = RGB(0xD8, 0xD8, 0xD8), green = RGB(0, 255, 0);
  struct Row {
    DWORD style;
    std::vector<int> kinds;
    COLORREF edge, inside;
    const char* what;
  };
  for (const Row& row : {Row{0, {0, 1, 4, 5, 6}, face, grey, "five pictures, recoloured"},
                         Row{0x40000, {0, 1, 4, 5, 6}, green, grey, "a radio-group button keeps its colours"},
                         Row{0x40000, {0, 1, 6}, green, grey, "a radio-group button shows its up picture"}}) {
    const HWND button = CreateWindowExA(0, "Q7button32", "", WS_CHILD | WS_VISIBLE, 10, 300, 60, 30, parent_,
                                        HMENU(INT_PTR(330)), nullptr, nullptr);
    vcSetStyle(button, vcGetStyle(button) | row.style);
    // Loads the same picture for every kind in the row, so the expected colours don't depend on
    // which kind the button chooses to draw. The third row leaves kinds 4 and 5 without a picture.
    for (int kind : row.kinds) vcCreateBitmap(button, module, kind, LPARAM("KEYUP"));
    EXPECT_EQ(PicturePixel(button, kPicture, kEdge), row.edge) << row.what;
    EXPECT_EQ(PicturePixel(button, kPicture, kFace), row.inside) << row.what;
    DestroyWindow(button);
  }
}

// A dialog may move and size its buttons after making them: the frame follows the button's edges.
TEST_F(ControlsTest, AButtonSizedAfterCreationIsFramedAtItsNewEdges) {
  ShowWindow(parent_, SW_SHOWNA);
  const HWND button = CreateWindowExA(0, "Q7button32", "", WS_CHILD | WS_VISIBLE, 10, 300, 40, 20, parent_,
                                      HMENU(INT_PTR(331)), nullptr, nullptr);
  // Painting once at 40 by 20 matters: a frame remembered from the first size would later show up
  // at x = 39, inside the larger button.
  RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  SetWindowPos(button, nullptr, 0, 0, 120, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const HDC dc = GetDC(button);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(GetPixel(dc, 39, 10), face) << "the first right edge";
  EXPECT_EQ(GetPixel(dc, 80, 40), face) << "the grown part";
  // The button is now 120 by 60, so its last column is 119 and its last row is 59.
  EXPECT_NE(GetPixel(dc, 119, 30), face) << "the new right edge";
  EXPECT_NE(GetPixel(dc, 60, 59), face) << "the new bottom edge";
  ReleaseDC(button, dc);
  DestroyWindow(button);
}

std::vector<LPARAM> colours;
WNDPROC previousParent = nullptr;
// Notes the colour of each palette command and passes every message on, so that the session query
// still gets its answer from the earlier procedure.
LRESULT CALLBACK CatchColours(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPaletteCommand) colours.push_back(lParam);
  return CallWindowProcA(previousParent, window, message, wParam, lParam);
}

TEST_F(ControlsTest, ColourGridTellsTheParentItsColour) {
  colours.clear();
  previousParent = WNDPROC(SetWindowLongPtrA(parent_, GWLP_WNDPROC, LONG_PTR(CatchColours)));
  const HWND grid = Make("Q7colorgrid32");
  // Setting the selection from code sends nothing to the parent: the three entries expected below
  // belong to the three keys.
  cgSetSelection(grid, 9);
  SendMessageA(grid, WM_KEYDOWN, VK_UP, 0);
  SendMessageA(grid, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageA(grid, WM_KEYDOWN, VK_HOME, 0);
  // Colour numbers don't follow the order of the cells: the first cell is 0, the second 8, the top
  // right one 9, and the next row begins with 2.
  EXPECT_EQ(colours, (std::vector<LPARAM>{9, 2, 0})) << "top right, then wrapping to the next row";
  SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(colours.size(), 4u) << "one message for a click";
  SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 3));
  // WM_CANCELMODE must drop both the pending press and the capture; the release after it then
  // finds no press to finish.
  SendMessageA(grid, WM_CANCELMODE, 0, 0);
  SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(100, 3));
  EXPECT_EQ(colours.size(), 4u) << "a cancelled press chooses nothing";
  EXPECT_NE(GetCapture(), grid);
  SendMessageA(grid, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(colours.back(), 8) << "and the step goes on from the cell chosen before: the second, colour 8";
  SetWindowLongPtrA(parent_, GWLP_WNDPROC, LONG_PTR(previousParent));
}

int Lines(HWND combo) { return int(SendMessageA(combo, CB_GETCOUNT, 0, 0)); }

std::string Line(HWND combo, int row) {
  char text[512] = "";
  SendMessageA(combo, CB_GETLBTEXT, row, LPARAM(text));
  return text;
}

TEST_F(ControlsTest, HistoryKeepsDistinctLinesNewestFirst) {
  const HWND combo = Make("Q7cmdhisteditcombo32", CBS_DROPDOWN);
  // The history is kept with the session, which the combo can learn from its parent, so the test
  // first makes sure that the parent answers with the right one.
  ASSERT_EQ(SendMessageA(parent_, kSessionQuery, 0, 0), LRESULT(kSession));
  checAddToHistory(combo, "connect alpha");
  checAddToHistory(combo, "send x");
  // A line that is there already moves to the top instead of being added again, so three calls
  // leave two lines.
  checAddToHistory(combo, "connect alpha");
  ASSERT_EQ(Lines(combo), 2);
  EXPECT_EQ(Line(combo, 0), "connect alpha");
  // A line of nothing but blanks is not taken into the history.
  checAddToHistory(combo, "   ");
  EXPECT_EQ(Lines(combo), 2);
  for (int i = 0; i < 40; ++i) checAddToHistory(combo, ("line " + std::to_string(i)).c_str());
  EXPECT_EQ(Lines(combo), 32);
  EXPECT_EQ(Line(combo, 0), "line 39");
  EXPECT_EQ(Line(combo, 31), "line 8");
  DestroyWindow(combo);
  // The first combo is gone, so the lines that this one shows can't have come from it.
  const HWND second = Make("Q7cmdhisteditcombo32", CBS_DROPDOWN);
  EXPECT_EQ(Lines(second), 32) << "the history is the session's";
  EXPECT_EQ(Line(second, 0), "line 39");
  char text[64];
  EXPECT_EQ(checGetText(Make("BUTTON"), text, sizeof text), 0);
}

TEST_F(ControlsTest, FolderAndFileListsShowTheCurrentFolder) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string{temp} + "q7lists";
  // The results are not checked: the folders may be left from an earlier run, and then the calls
  // fail without harm.
  CreateDirectoryA(folder.c_str(), nullptr);
  for (const char* sub : {"\\beta", "\\Alpha"}) CreateDirectoryA((folder + sub).c_str(), nullptr);
  for (const char* file : {"\\one.txt", "\\two.log", "\\three.bin"}) {
    CloseHandle(CreateFileA((folder + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  }
  q7::FileServices* services = q7::GetFileServices(kSession);
  // The lists read the current folder from the session's file services, so it has to be set before
  // any of them is filled.
  ASSERT_TRUE(q7::SetCurrentFolder(services, folder.c_str()));

  const HWND folders = Make("Q7dirlist32", 0, "", 201);
  dirSetInstance(folders, kSession);
  dirFill(folders);
  const std::vector<std::string> rows = Rows(folders);
  ASSERT_GE(rows.size(), 4u) << "a drive, the temporary folder, its two subfolders";
  // The folder was made as "Alpha" and after "beta". It is listed in lower case and in order of
  // name, below the current folder, which in turn follows its ancestors.
  EXPECT_EQ(rows[rows.size() - 2], "alpha");
  EXPECT_EQ(rows.back(), "beta");
  EXPECT_EQ(rows[rows.size() - 3], "q7lists");
  constexpr int kBitmap = 1, kMask = 2;
  // The elements hold picture handles, so comparing them tells whether two rows share a picture,
  // without knowing what it shows.
  const auto picture = [folders](size_t row) { return itemGetElement(folders, int(row), kBitmap); };
  EXPECT_NE(picture(0), 0) << "every folder has its picture";
  EXPECT_NE(itemGetElement(folders, 0, kMask), 0);
  EXPECT_EQ(picture(0), picture(rows.size() - 4)) << "ancestors are open folders";
  EXPECT_NE(picture(rows.size() - 3), picture(0)) << "the current folder is marked";
  EXPECT_NE(picture(rows.size() - 1), picture(rows.size() - 3)) << "subfolders are closed";
  EXPECT_TRUE(GetWindowLongA(folders, GWL_STYLE) & WS_BORDER);

  // A selected folder is highlighted behind its name only, not behind its picture or the rest of the row.
  SendMessageA(folders, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  const int height = int(SendMessageA(folders, LB_GETITEMHEIGHT, 0, 0));
  constexpr int kWidth = 300;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ before = SelectObject(dc, dib);
  DRAWITEMSTRUCT draw{
      ODT_LISTBOX, 201, UINT(rows.size() - 1), ODA_DRAWENTIRE, ODS_SELECTED, folders, dc, {0, 0, kWidth, height}, 0};
  vcParentMessage(folders, parent_, WM_DRAWITEM, 201, LPARAM(&draw));
  GdiFlush();
  // One line of pixels through the middle of the row. The bitmap is top-down, so line n starts at
  // n * kWidth.
  const auto* row = static_cast<const uint32_t*>(bits) + size_t(height / 2) * kWidth;
  // A COLORREF has red in its lowest byte, a 32-bit bitmap has blue there, so the system colours
  // are turned round before they are compared.
  const auto pixel = [](COLORREF c) { return uint32_t(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c); };
  const uint32_t window = pixel(GetSysColor(COLOR_WINDOW)), highlight = pixel(GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(row[0], window) << "left of the picture";
  EXPECT_EQ(row[kWidth - 2], window) << "right of the name";
  EXPECT_NE(std::find(row, row + kWidth, highlight), row + kWidth) << "behind the name";
  SelectObject(dc, before);
  DeleteDC(dc);
  DeleteObject(dib);

  const HWND files = Make("Q7filelist32", 0, "", 202);
  fileSetInstance(files, kSession);
  const char patterns[] = "*.txt, *.log";
  // The patterns are separated by a comma and a blank. one.txt and two.log match, three.bin
  // doesn't.
  fileFill(files, patterns);
  EXPECT_STREQ(patterns, "*.txt, *.log") << "the caller's text is left alone";
  ASSERT_EQ(SendMessageA(files, LB_GETCOUNT, 0, 0), 2);
  SendMessageA(files, LB_SETSEL, TRUE, -1);
  ShortString joined;
  // The string starts with no capacity and grows as fileBuildList fills it; it has to be given
  // back with shortStringFree at the end.
  shortStringInitCapacity(&joined, 0);
  // The answer is the number of selected names, which are joined by commas without blanks in the
  // order of the rows.
  EXPECT_EQ(fileBuildList(files, &joined), 2);
  const std::vector<std::string> names = Rows(files);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_STREQ(shortStringText(&joined), (names[0] + "," + names[1]).c_str());
  fileSelNone(files);
  EXPECT_EQ(fileGetSelCount(files), 0);
  EXPECT_EQ(fileBuildList(files, &joined), 0) << "nothing selected leaves the string alone";
  EXPECT_STREQ(shortStringText(&joined), (names[0] + "," + names[1]).c_str());
  shortStringFree(&joined);

  const HWND drives = Make("Q7drvlistcombo32", CBS_DROPDOWNLIST, "", 203);
  drvSetInstance(drives, kSession);
  drvFill(drives);
  EXPECT_GT(SendMessageA(drives, CB_GETCOUNT, 0, 0), 0);
  EXPECT_NE(itemGetElement(drives, 0, kBitmap), 0) << "each drive shows its kind";
  // Drives are numbered from 0 for A, so a temporary folder on C gives 2.
  EXPECT_EQ(drvGetSelection(drives), base::ToLower(folder[0]) - 'a');
  EXPECT_EQ(dirChangeDir(Make("BUTTON")), -1);

  // Names are lowered after the code page, so letters beyond ASCII are lowered too.
  CreateDirectoryA((folder + "\\\xC9t\xE9").c_str(), nullptr);
  dirFill(folders);
  const std::vector<std::string> refilled = Rows(folders);
  // 0xC9 becomes 0xE9 in Windows code pages such as 1252 and 1251. Lowering only A to Z would
  // leave the first letter as it was.
  EXPECT_NE(std::find(refilled.begin(), refilled.end(), "\xE9t\xE9"), refilled.end());
  RemoveDirectoryA((folder + "\\\xC9t\xE9").c_str());
}

// The folder under the pointer is overlaid at its name, not over its picture.
TEST_F(ControlsTest, FolderListOverlaysTheNameOfTheFolderUnderThePointer) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  ASSERT_TRUE(q7::SetCurrentFolder(q7::GetFileServices(kSession), temp));
  ShowWindow(parent_, SW_SHOW);
  SetActiveWindow(parent_);
  const HWND folders = Make("Q7dirlist32", 0, "", 201);
  SetWindowPos(folders, nullptr, 10, 10, 200, 120, SWP_NOZORDER);
  // The overlay style is added to the style that the list starts with, since vcSetStyle replaces
  // the whole value.
  vcSetStyle(folders, vcGetStyle(folders) | kStyle20000);
  dirSetInstance(folders, kSession);
  dirFill(folders);
  const int height = int(SendMessageA(folders, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(height, 0);
  // x = 5 is left of the folder's name, and y lies in the second row, one level below the drive.
  // Pointing there must still bring the overlay at the name.
  POINT screen{5, height + 2};
  ClientToScreen(folders, &screen);
  SetCursorPos(screen.x, screen.y);
  SendMessageA(folders, WM_MOUSEMOVE, 0, MAKELPARAM(5, height + 2));
  const HWND reticle = FindWindowExA(nullptr, nullptr, "Q7reticle32", nullptr);
  ASSERT_NE(reticle, nullptr);
  ASSERT_TRUE(IsWindowVisible(reticle));
  RECT over, client;
  GetWindowRect(reticle, &over);
  GetClientRect(folders, &client);
  MapWindowPoints(folders, nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_GT(over.left - client.left, 6) << "past the picture and the second level's indent";
  DestroyWindow(folders);
}

TEST_F(ControlsTest, AnimationWithoutItsClipPlaysNothing) {
  const HWND control = Make("Q7bitmap32");
  // No clip can be played for 999 here. The three calls have no result to check, so the test shows
  // that they return, also when there is nothing to update or to stop.
  vcPlayAVI(control, 999);
  vcUpdateAVI(control);
  vcStopAVI(control);
  WNDCLASSA animation{};
  // The animation has a window class of its own, registered under the library's module and not
  // under the test program's.
  EXPECT_TRUE(GetClassInfoA(GetModuleHandleA("q7dialog.dll"), "VIBMAVI32", &animation));
  vcPlayAVI(Make("BUTTON"), 999);
}

TEST_F(ControlsTest, CommandListBuildsItsPanelAndInsertsCommands) {
  const HWND placeholder = CreateWindowExA(0, "Q7commandlist32", "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, parent_,
                                           HMENU(INT_PTR(700)), nullptr, nullptr);
  ASSERT_NE(placeholder, nullptr);
  // The placeholder builds its panel as controls of the parent with the ids after its own 700.
  // Among them 701 and 702 choose the source, 703 is the command line and 705 the list.
  for (int id : {701, 702, 703, 704, 705}) EXPECT_NE(GetDlgItem(parent_, id), nullptr) << id;
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(parent_, 702))) << "no second source";
  const HWND list = GetDlgItem(parent_, 705);
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  ASSERT_GT(count, 0);
  const LRESULT row = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("SetNumber"));
  ASSERT_GE(row, 0);
  for (const char* internal : {"PassThrough", "PasswordBox", "GetText"}) {
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(internal)), LB_ERR)
        << internal << " takes addresses, which no typed line gives";
  }
  SendMessageA(list, LB_SETCURSEL, WPARAM(row), 0);
  SetWindowTextA(GetDlgItem(parent_, 703), "x");
  // Puts the caret behind the "x", because the chosen command is inserted at the caret and not
  // simply added at the end.
  SendMessageA(GetDlgItem(parent_, 703), CB_SETEDITSEL, 0, MAKELPARAM(1, 1));
  // Code 1 inserts the selected row into the line and answers that row's index. The text comes
  // with the names of the arguments, to be typed over.
  EXPECT_EQ(cmdlistList(placeholder, 1, 0), row);
  char text[128] = "";
  GetWindowTextA(GetDlgItem(parent_, 703), text, sizeof text);
  EXPECT_EQ(std::string{text}, "x SetNumber(setting, value)") << "a blank after the word";
  cmdlistDisplayMode(placeholder, 701);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), count) << "the same mode fills nothing again";
  EXPECT_EQ(cmdlistList(Make("BUTTON"), 1, 0), 0);

  // Code 1406 reports the row under the pointer, and the list's tip text is changed to suit it; -1
  // means that there is none.
  EXPECT_EQ(cmdlistList(placeholder, 1406, row), 1);
  vcGetTipText(list, text, sizeof text);
  EXPECT_EQ(std::string{text}, "SetNumber: Changes a number setting") << "name and description";
  cmdlistList(placeholder, 1406, -1);
  vcGetTipText(list, text, sizeof text);
  EXPECT_EQ(std::string{text}, "") << "hovering off clears the tip";
}

// Browsing from the command list puts the chosen script, as it was chosen, into the run-script command: a new one, or
// the one whose quotes the caret stands between.
TEST_F(ControlsTest, CommandListBrowsePutsTheScriptIntoTheRunScriptCommand) {
  char temp[MAX_PATH] = "";
  GetTempPathA(sizeof temp, temp);
  const std::string script = std::string{temp} + "Logon.Q7S";
  CloseHandle(CreateFileA(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  const HWND placeholder = CreateWindowExA(0, "Q7commandlist32", "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, parent_,
                                           HMENU(INT_PTR(700)), nullptr, nullptr);
  ASSERT_NE(placeholder, nullptr);
  const HWND line = GetDlgItem(parent_, 703);
  const auto browse = [&](const char* before, int caret) {
    SetWindowTextA(line, before);
    SendMessageA(line, CB_SETEDITSEL, 0, MAKELPARAM(caret, caret));
    // The action is set up before the browse call, which doesn't come back until its dialog has
    // been closed.
    WhenDialogShows("Run Script", [&script](HWND dialog) {
      constexpr int kNameCombo = 0x47c, kNameEdit = 0x480;
      // Depending on its style, the file dialog has its name field as a combo or as an edit
      // control. Both ids are tried; setting the text of an item that isn't there does nothing.
      SetDlgItemTextA(dialog, kNameCombo, script.c_str());
      SetDlgItemTextA(dialog, kNameEdit, script.c_str());
      // Posted and not sent, so that this action has returned before the dialog handles OK and
      // closes.
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDOK)));
    });
    cmdlistBrowseScript(placeholder);
    char text[514] = "";
    GetWindowTextA(line, text, sizeof text);
    return std::string{text};
  };
  EXPECT_EQ(browse("", 0), "RunScript(\"" + script + "\", \"arguments\")");
  // RunScript(" is 11 characters long, so the caret stands between the two quotes. Only the script
  // goes in there, and no second command is written around it.
  EXPECT_EQ(browse("RunScript(\"\")", 11), "RunScript(\"" + script + "\")") << "the command is there already";
  EXPECT_EQ(browse("runscript \"\"", 11), "runscript \"" + script + "\"") << "after a blank, in any case";
  DestroyWindow(placeholder);
  DeleteFileA(script.c_str());
}

// Stands in for a real script command. The panel only needs one to be registered; the test doesn't
// run it.
INT_PTR WINAPI ScriptRuns(q7::Instance, UINT, INT_PTR*) { return 1; }

// With a script command in the session its procedures, the BASIC scripts of the user's folder, are the second list,
// and a procedure goes into the line as the argument of that command.
TEST_F(ControlsTest, CommandListOffersTheSessionsProceduresWhileTheirCommandIsThere) {
  char folder[MAX_PATH] = "";
  ASSERT_NE(q7::GetUserDirectory(folder, sizeof folder), 0u);
  const std::string first = std::string{folder} + "Logon.nbs", second = std::string{folder} + "backup.NBS";
  for (const std::string& name : {first, second, std::string{folder} + "notes.txt"}) {
    ::testing::WriteFileText(name, "Sub Main\r\nEnd Sub\r\n");
  }
  const q7::ApplicationRecord* names = q7::GetApplicationRecord(kSession);
  ASSERT_NE(names, nullptr);
  // The command must be there before the panel is created, because its second source is switched
  // on or off as the panel is built.
  ASSERT_TRUE(q7::RegisterCommand(q7::GetCommandProcessor(kSession), UINT(names->scriptCommand), ScriptRuns));

  const HWND placeholder = CreateWindowExA(0, "Q7commandlist32", "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, parent_,
                                           HMENU(INT_PTR(700)), nullptr, nullptr);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(parent_, 702)));
  cmdlistDisplayMode(placeholder, 702);
  const HWND list = GetDlgItem(parent_, 705);
  // notes.txt is left out, while the extension is matched in any case, since backup.NBS is listed
  // too. It comes before Logon.nbs, so the order ignores case as well.
  ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2) << "the scripts alone";
  char text[512] = "";
  SendMessageA(list, LB_GETTEXT, 0, LPARAM(text));
  EXPECT_EQ(std::string{text}, "\"" + second + "\"");
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(cmdlistList(placeholder, 1, 0), 1);
  GetWindowTextA(GetDlgItem(parent_, 703), text, sizeof text);
  // The row brings its own quotes and becomes the argument; the command's name is put around it.
  EXPECT_EQ(std::string{text}, "RunScript(\"" + first + "\")");
  EXPECT_EQ(cmdlistList(placeholder, 1406, 1), 1);
  vcGetTipText(list, text, sizeof text);
  EXPECT_EQ(std::string{text}, "RunScript: Runs a BASIC script");
  DestroyWindow(placeholder);
  // The next panel uses the same ids in the same parent. GetDlgItem could otherwise return a
  // control of the first panel and the check below would look at the wrong one.
  for (int id : {701, 702, 703, 704, 705, 707}) DestroyWindow(GetDlgItem(parent_, id));

  // Without the command the choice is off.
  q7::EnableCommand(q7::GetCommandProcessor(kSession), UINT(names->scriptCommand), FALSE);
  const HWND without = CreateWindowExA(0, "Q7commandlist32", "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, parent_,
                                       HMENU(INT_PTR(700)), nullptr, nullptr);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(parent_, 702)));
  DestroyWindow(without);
  // The command belongs to the session and not to this panel, so it is switched on again before
  // the test ends.
  q7::EnableCommand(q7::GetCommandProcessor(kSession), UINT(names->scriptCommand), TRUE);
  for (const std::string& name : {first, second, std::string{folder} + "notes.txt"}) DeleteFileA(name.c_str());
}

TEST_F(ControlsTest, MousePickerKeepsItsChoiceInHiddenRadioButtons) {
  constexpr DWORD kTwoButtons = 0x80;
  const HWND mouse = Make("Q7radiobitmap32", 0, "", 592);
  // As with the radio box, the id 592 brings buttons from 390 upwards. They are real buttons of
  // the parent, so a dialog can read and set the choice with the usual calls.
  for (int id : {390, 391, 392}) ASSERT_NE(GetDlgItem(parent_, id), nullptr) << id;
  vcSetStyle(mouse, kTwoButtons);
  RECT size;
  GetClientRect(mouse, &size);
  EXPECT_EQ(size.right, 82) << "the control takes its pictures' size";
  // When the system's mouse buttons are swapped, the picture's left button stands for the second
  // choice, so the expected ids change places.
  const bool leftHanded = GetSystemMetrics(SM_SWAPBUTTON) != 0;
  // A click on the left button's region (13, 0)-(43, 30).
  SendMessageA(mouse, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
  SendMessageA(mouse, WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
  const int left = leftHanded ? 391 : 390;
  EXPECT_EQ(IsDlgButtonChecked(parent_, left), BST_CHECKED);
  // The right button, then the space bar, which moves on and checks the next button.
  SendMessageA(mouse, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
  SendMessageA(mouse, WM_LBUTTONUP, 0, MAKELPARAM(50, 10));
  const int right = leftHanded ? 390 : 391;
  EXPECT_EQ(IsDlgButtonChecked(parent_, right), BST_CHECKED);
  SendMessageA(mouse, WM_KEYDOWN, VK_SPACE, 0);
  SendMessageA(mouse, WM_KEYUP, VK_SPACE, 0xC0000001);
  // With two buttons shown, 391 is the last choice when the system's buttons are not swapped. The
  // space bar then goes back to 390 and passes over 392.
  EXPECT_EQ(IsDlgButtonChecked(parent_, 390), BST_CHECKED) << "after the last button comes the first";
  EXPECT_EQ(IsDlgButtonChecked(parent_, 391), BST_UNCHECKED);
  // Checking a hidden button from outside moves the picture's choice; a click outside every region does nothing.
  CheckRadioButton(parent_, 390, 392, 391);
  // The point (2, 60) is in none of the button regions, so the choice made by CheckRadioButton
  // stays.
  SendMessageA(mouse, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 60));
  SendMessageA(mouse, WM_LBUTTONUP, 0, MAKELPARAM(2, 60));
  EXPECT_EQ(IsDlgButtonChecked(parent_, 391), BST_CHECKED);
  SendMessageA(mouse, 1128, 0, 0);
  EXPECT_EQ(GetDlgItem(parent_, 390), nullptr) << "its hidden buttons go with message 1128";
  DestroyWindow(mouse);
}

TEST_F(ControlsTest, KeyCapCheckBoxTogglesOnReleaseAndSpace) {
  constexpr DWORD kKeyCaps = 0x200;
  const HWND key = Make("Q7checkbox32", BS_AUTOCHECKBOX, "Key", 301);
  vcSetStyle(key, kKeyCaps);
  EXPECT_EQ(SendMessageA(key, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SendMessageA(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(key, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  // The press alone doesn't toggle: the second press, released at x = 500 and so far outside the
  // 120 pixels, leaves the box checked.
  EXPECT_EQ(SendMessageA(key, BM_GETCHECK, 0, 0), BST_CHECKED) << "released inside";
  SendMessageA(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(key, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
  EXPECT_EQ(SendMessageA(key, BM_GETCHECK, 0, 0), BST_CHECKED) << "released outside";
  SendMessageA(key, WM_KEYDOWN, VK_SPACE, 0);
  SendMessageA(key, WM_KEYUP, VK_SPACE, 0xC0000001);
  EXPECT_EQ(SendMessageA(key, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SendMessageA(key, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageA(key, BM_GETCHECK, 0, 0), BST_CHECKED);
  DestroyWindow(key);
}

// Ctrl+N and Ctrl+P as the edit field gets them: the character with the control key down.
void ControlChar(HWND edit, char c) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  // SetKeyboardState changes the key table of this thread, which the edit field on the same thread
  // reads. The control key is let go again afterwards, or later characters would count as
  // commands.
  SetKeyboardState(keys);
  SendMessageA(edit, WM_CHAR, WPARAM(c), 1);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
}

std::string EditText(HWND edit) {
  char text[512] = "";
  GetWindowTextA(edit, text, sizeof text);
  return text;
}

TEST_F(ControlsTest, HistoryComboCompletesCommandNamesAfterThePrefixAndAnyOtherKeyEndsTheRound) {
  const HWND combo = Make("Q7cmdhisteditcombo32", CBS_DROPDOWN, "", 704);
  // Finds the combo's own edit field by a point inside it. If the answer is the combo itself,
  // there is no child at that place.
  const HWND edit = ChildWindowFromPoint(combo, POINT{3, 3});
  ASSERT_NE(edit, combo);
  // Control characters are numbered by their letter: N is the 14th and P the 16th.
  constexpr char kNext = 14, kPrevious = 16;
  SetWindowTextA(edit, "Session.Set");
  // Each key gives the next name that begins with the typed text. After the last name the typed
  // text itself comes back, and then the round begins again.
  for (const char* expected :
       {"Session.SetNumber", "Session.SetSettingsPassword", "Session.SetText", "Session.Set", "Session.SetNumber"}) {
    ControlChar(edit, kNext);
    EXPECT_EQ(EditText(edit), expected);
  }
  SetWindowTextA(edit, "Session.Set");
  // Setting the window text doesn't end a round, but a typed character does. The "x" is sent for
  // this effect alone, and the text is put back afterwards.
  SendMessageA(edit, WM_CHAR, 'x', 1);
  SetWindowTextA(edit, "Session.Set");
  ControlChar(edit, kPrevious);
  EXPECT_EQ(EditText(edit), "Session.SetText") << "backwards from the last name";
  SetWindowTextA(edit, "Session.Zz");
  SendMessageA(edit, WM_CHAR, 'x', 1);
  SetWindowTextA(edit, "Session.Zz");
  ControlChar(edit, kNext);
  EXPECT_EQ(EditText(edit), "Session.Zz") << "no name begins so";
  SetWindowTextA(edit, "Session.Pass");
  SendMessageA(edit, WM_CHAR, 'x', 1);
  SetWindowTextA(edit, "Session.Pass");
  ControlChar(edit, kNext);
  EXPECT_EQ(EditText(edit), "Session.Pass") << "the commands that take addresses are not offered";

  // A key that the edit field takes without a character, such as Delete, ends the round too.
  SetWindowTextA(edit, "Session.Set");
  SendMessageA(edit, WM_CHAR, 'x', 1);
  SetWindowTextA(edit, "Session.Set");
  ControlChar(edit, kNext);
  ASSERT_EQ(EditText(edit), "Session.SetNumber");
  // With the caret at the start, Delete takes the "S" away. This breaks the "Session." prefix,
  // after which the names are offered.
  SendMessageA(edit, EM_SETSEL, 0, 0);
  SendMessageA(edit, WM_KEYDOWN, VK_DELETE, 1);
  SendMessageA(edit, WM_KEYUP, VK_DELETE, 0xC0000001);
  ASSERT_EQ(EditText(edit), "ession.SetNumber");
  ControlChar(edit, kNext);
  EXPECT_EQ(EditText(edit), "ession.SetNumber") << "a new round finds no prefix to complete after";
  DestroyWindow(combo);
}

int editChanges = 0;
// Counts the combo's change notifications, by which a dialog learns that the line is different.
LRESULT CALLBACK CountEditChanges(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSessionQuery) return SessionTest::kSession;
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_EDITCHANGE) ++editChanges;
  return DefWindowProcA(window, message, wParam, lParam);
}

// Ctrl+A writes the command's statement form over the typed word, with one change notification; in the editions 3
// and 4 of setting 37 the script command takes the core's word for its script in place of the form's arguments.
TEST_F(ControlsTest, HistoryComboWritesTheArgumentTemplate) {
  SetWindowLongPtrA(parent_, GWLP_WNDPROC, LONG_PTR(CountEditChanges));
  ShowWindow(parent_, SW_SHOW);
  const HWND combo = Make("Q7cmdhisteditcombo32", CBS_DROPDOWN, "", 706);
  const HWND edit = ChildWindowFromPoint(combo, POINT{3, 3});
  ASSERT_NE(edit, combo);
  SetFocus(edit);
  ASSERT_EQ(GetFocus(), edit);
  // Ctrl+A arrives as character 1.
  constexpr char kTemplate = 1;
  struct Row {
    LONG edition;
    const char* typed;
    const char* expected;
  };
  for (const Row& row :
       {Row{0, "Session.RunScript", "Session.RunScript(\"file\", \"arguments\")"},
        Row{3, "Session.RunScript", "Session.RunScript /script"},
        Row{4, "Session.RunScript(", "Session.RunScript /script"}, Row{3, "Session.About", "Session.About()"}}) {
    q7::SetNumber(application_, 37, row.edition);
    SetWindowTextA(edit, row.typed);
    // Cleared after SetWindowTextA, so that a notification caused by setting the text isn't
    // counted with that of the key.
    editChanges = 0;
    ControlChar(edit, kTemplate);
    EXPECT_EQ(EditText(edit), row.expected) << row.edition << " " << row.typed;
    EXPECT_EQ(editChanges, 1) << row.typed;
  }
  // Setting 37 belongs to the application object, so it goes back to 0 for whatever uses it next.
  q7::SetNumber(application_, 37, 0);
  DestroyWindow(combo);
  SetWindowLongPtrA(parent_, GWLP_WNDPROC, LONG_PTR(SessionParent));
}

std::vector<int> historyEvents;
// Takes every key of the test's session. FALSE ends the handling of the key, and the value left in
// result answers the message; 7 is merely a number that is easy to recognise.
BOOL WINAPI SwallowHistoryKey(SessionId session, HWND, int event, LRESULT* result) {
  historyEvents.push_back(event);
  if (session != SessionTest::kSession) return TRUE;
  *result = 7;
  return FALSE;
}

TEST_F(ControlsTest, HistoryComboHandsEnterAndEscapeToItsEventProcedureAlsoInADialog) {
  const HWND combo = Make("Q7cmdhisteditcombo32", CBS_DROPDOWN, "", 705);
  const HWND edit = ChildWindowFromPoint(combo, POINT{3, 3});
  ASSERT_NE(edit, combo);
  MSG enter{edit, WM_KEYDOWN, VK_RETURN, 1, 0, {}};
  MSG escape{edit, WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
  // WM_GETDLGCODE with a message asks about this one key. Without DLGC_WANTMESSAGE the dialog
  // manager would use Enter and Escape for the default and cancel buttons.
  EXPECT_FALSE(SendMessageA(edit, WM_GETDLGCODE, VK_RETURN, LPARAM(&enter)) & DLGC_WANTMESSAGE)
      << "without an event procedure the dialog keeps Enter";
  historyEvents.clear();
  checSetEventProc(combo, SwallowHistoryKey);
  // The dialog manager asks the control with focus whether it wants the key before it acts on it itself.
  EXPECT_TRUE(SendMessageA(edit, WM_GETDLGCODE, VK_RETURN, LPARAM(&enter)) & DLGC_WANTMESSAGE);
  EXPECT_TRUE(SendMessageA(edit, WM_GETDLGCODE, VK_ESCAPE, LPARAM(&escape)) & DLGC_WANTMESSAGE);
  EXPECT_EQ(SendMessageA(edit, WM_CHAR, '\r', 1), 7) << "the result word answers the key";
  EXPECT_EQ(SendMessageA(edit, WM_CHAR, 27, 1), 7);
  // Enter is reported as event 0 and Escape as event 1, each once. The dialog-code queries before
  // them didn't call the procedure.
  EXPECT_EQ(historyEvents, (std::vector<int>{0, 1}));
  DestroyWindow(combo);
}

TEST_F(ControlsTest, HistoryComboKeepsTheCaretOnceAfterLosingTheFocus) {
  const HWND combo = Make("Q7cmdhisteditcombo32", CBS_DROPDOWN, "", 703);
  const HWND edit = ChildWindowFromPoint(combo, POINT{3, 3});
  ASSERT_NE(edit, combo);
  SetWindowTextA(edit, "abc");
  SendMessageA(edit, EM_SETSEL, 2, 2);
  // The message is sent directly, so the field reacts as if it had lost the focus, with the caret
  // between "b" and "c", whether it had the focus or not.
  SendMessageA(edit, WM_KILLFOCUS, 0, 0);
  DWORD start = 0;
  SendMessageA(edit, EM_SETSEL, 0, 0);
  SendMessageA(edit, EM_GETSEL, WPARAM(&start), 0);
  EXPECT_EQ(start, 2u) << "the empty selection at 0 is ignored once";
  // The exception is used up by the first request. The same selection sent again is obeyed, so a
  // caller that really wants the caret at the start can still get it there.
  SendMessageA(edit, EM_SETSEL, 0, 0);
  SendMessageA(edit, EM_GETSEL, WPARAM(&start), 0);
  EXPECT_EQ(start, 0u);
  DestroyWindow(combo);
}

}  // namespace
}  // namespace q7dlg::testing
