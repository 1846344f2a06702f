/*
 * Runs panel dialogs and template sections in real windows and checks what they do to controls,
 * sizes and pixels. The fixture builds a list of three panels before a test and ends it
 * afterwards. A dialog test registers a handler for the frame's caption first and then calls
 * StartPanelDlg, which returns once the handler has closed the frame; captured locals carry out
 * what the handler saw, and the expectations follow. The section tests skip the frame and work on
 * plain static windows. Two file-wide variables, refuseLeave and onFrameInit, steer the callbacks;
 * both outlive a test, so a test that depends on one sets it itself.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "hostsession/dialog/tests/session_fixture.h"
#include "hostsession/dialog/tests/test_ids.h"

namespace q7dlg::testing {
namespace {

constexpr int kApply = 2007;
// A window procedure is given no context of its own, so the answer to the leave query has to be
// file-wide. While it is true, whichever panel is current refuses to be left.
bool refuseLeave = false;

// A nonzero answer to kPanelQueryLeave keeps the current panel where it is; other messages get 0.
// The panels of these tests share this procedure, so one flag decides for them together.
LRESULT CALLBACK Panel(HWND, UINT message, WPARAM, LPARAM) {
  return message == kPanelQueryLeave && refuseLeave ? 1 : 0;
}

// Holds a lambda that refers to a test's locals, so it must be emptied before that test returns.
std::function<void(HWND)> onFrameInit;

INT_PTR CALLBACK Frame(HWND frame, UINT message, WPARAM, LPARAM) {
  // The emptiness check is needed: calling an empty std::function throws, and most tests here
  // leave it empty.
  if (message == WM_INITDIALOG && onFrameInit) onFrameInit(frame);
  return 0;
}

// Panel ids run from 1 to 3 in template order and are what SwitchTabs and GetCurrentPanel work
// with. The tests may add panels to list_ or restyle it, since a new list is made for each test.
class PanelTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    list_ = PanelListInit(TEST_FRAME, Frame, 1, FALSE, nullptr, 0);
    ASSERT_NE(list_, nullptr);
    const WORD templates[] = {TEST_PANEL1, TEST_PANEL2, TEST_PANEL3};
    const DWORD captions[] = {TEST_CAPTION1, TEST_CAPTION2, TEST_CAPTION3};
    for (int i = 0; i < 3; ++i) {
      // Ids start at 1 because 0 is what GetCurrentPanel answers while no panel is current. For i
      // = 0 this is id 1 with TEST_PANEL1. The explicit DWORD keeps the braces from rejecting a
      // narrowing conversion.
      const PanelInfo info{DWORD(i + 1), templates[i], captions[i], 0, 0, Panel, TRUE};
      ASSERT_EQ(AddPanel(list_, 0, &info), 0);
    }
  }
  void TearDown() override {
    // The list is ended before the session beneath it, the reverse of the order in SetUp.
    EXPECT_TRUE(PanelListTerm(list_));
    SessionTest::TearDown();
  }
  PanelList* list_ = nullptr;
};

TEST(PanelListTest, RefusesMissingTemplateOrCallback) {
  EXPECT_EQ(PanelListInit(0, Frame, 1, FALSE, nullptr, 0), nullptr);
  EXPECT_EQ(PanelListInit(TEST_FRAME, nullptr, 1, FALSE, nullptr, 0), nullptr);
  // A valid address that is no list must be told from a real handle, so a null check alone would
  // not pass this.
  EXPECT_FALSE(PanelListValidate(reinterpret_cast<PanelList*>(&refuseLeave)));
  EXPECT_EQ(GetPanelCount(nullptr), 0u);
}

TEST_F(PanelTest, TypingEnablesApplyAndARefusingPanelHoldsTabsAndOk) {
  // The flag is file-wide and may still be true from a test that ran earlier.
  refuseLeave = false;
  struct Seen {
    // applyBefore starts true and applyAfter false, the opposite of what is expected, so a handler
    // that never ran cannot pass.
    bool applyBefore = true, applyAfter = false, pushKeepsApply = true, refusedSwitch = false, stayedOnOk = false;
    DWORD panelAfterRefusal = 0;
    bool switchedBack = false;
  } seen;
  WhenDialogShows("Panels", [&](HWND frame) {
    seen.applyBefore = IsWindowEnabled(GetDlgItem(frame, kApply));
    // The message is sent, not posted, so its effect on Apply can be read on the next line.
    SendMessageA(frame, WM_COMMAND, MAKEWPARAM(TEST_PANEL_BUTTON, BN_CLICKED),
                 LPARAM(GetDlgItem(frame, TEST_PANEL_BUTTON)));
    seen.pushKeepsApply = !IsWindowEnabled(GetDlgItem(frame, kApply));
    // Setting an edit control's text makes it notify its parent of a change, just as typing does,
    // and that notification is what enables Apply.
    SetDlgItemTextA(frame, TEST_PANEL_EDIT, "typed");
    seen.applyAfter = IsWindowEnabled(GetDlgItem(frame, kApply));
    // The round trip to panel 2 and back succeeds while the panels agree. That shows that the
    // refusal below comes from the flag and not from the switch itself.
    seen.switchedBack = SwitchTabs(frame, 2) == 0 && GetCurrentPanel(frame) == 2 && SwitchTabs(frame, 1) == 0;
    refuseLeave = true;
    seen.refusedSwitch = SwitchTabs(frame, 3) != 0;
    seen.panelAfterRefusal = GetCurrentPanel(frame);
    // OK has to ask the current panel too; with the refusal the frame stays open and visible.
    SendMessageA(frame, WM_COMMAND, IDOK, LPARAM(GetDlgItem(frame, IDOK)));
    seen.stayedOnOk = IsWindow(frame) && IsWindowVisible(frame);
    // Cancel ends the dialog although refuseLeave is still true, so a refusing panel cannot lock
    // the user in.
    SendMessageA(frame, WM_COMMAND, IDCANCEL, LPARAM(GetDlgItem(frame, IDCANCEL)));
  });
  DWORD last = 0;
  // The switch to panel 3 was refused, so the panel reported through last is still 1.
  EXPECT_EQ(StartPanelDlg(0, GetModuleHandleA(nullptr), main_, list_, 1, TRUE, 0, &last), 0);
  EXPECT_FALSE(seen.applyBefore);
  EXPECT_TRUE(seen.pushKeepsApply) << "a push button changes nothing";
  EXPECT_TRUE(seen.applyAfter);
  EXPECT_TRUE(seen.switchedBack);
  EXPECT_TRUE(seen.refusedSwitch);
  EXPECT_EQ(seen.panelAfterRefusal, 1u);
  EXPECT_TRUE(seen.stayedOnOk);
  EXPECT_EQ(last, 1u);
}

// Until the first panel is shown no panel is current: the callback's start sees none, and choosing a tab there asks
// no panel to be left.
TEST_F(PanelTest, NoPanelIsCurrentBeforeTheFirstIsShown) {
  // The fixture's panels carry 0 as their data, so 0x4D read from the frame can come from this
  // panel alone.
  const PanelInfo data{4, TEST_PANEL1, TEST_CAPTION1, 0, 0x4D, Panel, TRUE};
  ASSERT_EQ(AddPanel(list_, 0, &data), 0);
  struct Seen {
    // 99 is neither a panel id nor the expected 0, so each expected 0 must have been written by
    // the callback.
    DWORD panelAtInit = 99;
    LPARAM dataAtInit = 99;
    int switched = 99;
    DWORD shown = 0;
    LPARAM shownData = 0;
  } seen;
  // Set before the dialog starts, so that any query to the initial panel would make the early
  // switch fail.
  refuseLeave = true;
  onFrameInit = [&](HWND frame) {
    seen.panelAtInit = GetCurrentPanel(frame);
    seen.dataAtInit = GetPanelData(frame);
    // Runs while the frame is still initialising. Choosing tab 4 here overrides panel 2, which
    // StartPanelDlg was asked to begin with, and so the handler below finds panel 4 shown.
    seen.switched = SwitchTabs(frame, 4);
  };
  WhenDialogShows("Panels", [&](HWND frame) {
    seen.shown = GetCurrentPanel(frame);
    seen.shownData = GetPanelData(frame);
    refuseLeave = false;
    SendMessageA(frame, WM_COMMAND, IDCANCEL, LPARAM(GetDlgItem(frame, IDCANCEL)));
  });
  DWORD last = 0;
  EXPECT_EQ(StartPanelDlg(0, GetModuleHandleA(nullptr), main_, list_, 2, TRUE, 0, &last), 0);
  // Drops the references to seen before it goes out of scope; a later frame would otherwise call
  // into dead locals.
  onFrameInit = nullptr;
  refuseLeave = false;
  EXPECT_EQ(seen.panelAtInit, 0u);
  EXPECT_EQ(seen.dataAtInit, 0);
  EXPECT_EQ(seen.switched, 0) << "the initial panel, never shown, cannot refuse";
  EXPECT_EQ(seen.shown, 4u);
  EXPECT_EQ(seen.shownData, 0x4D);
  EXPECT_EQ(last, 4u);
  // A value other than 0 shows that the failing call itself resets the result.
  last = 7;
  EXPECT_EQ(StartPanelDlg(0, GetModuleHandleA("kernel32.dll"), main_, list_, 2, TRUE, 0, &last), -1)
      << "a module without the frame";
  EXPECT_EQ(last, 0u) << "no panel was current";
}

TEST_F(PanelTest, SectionsSkipExcludedIdsAndReportTheirArea) {
  // The excluded ids end with a 0.
  const WORD excluded[] = {TEST_PANEL_CHECK, 0};
  int width = 0, height = 0;
  const HWND window =
      CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 300, 200, main_, nullptr, GetModuleHandleA(nullptr), nullptr);
  EXPECT_EQ(
      CreateDlgItems(main_, GetModuleHandleA(nullptr), TEST_PANEL1, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, 0),
      nullptr)
      << "a window without instance gets no controls";
  const HGLOBAL list =
      CreateDlgItems(window, GetModuleHandleA(nullptr), TEST_PANEL1, 0, nullptr, 0, excluded, &width, &height, 0, 0);
  ASSERT_NE(list, nullptr);
  // The list is global memory of the windows in template order, ended by a null handle, with no gap for the
  // excluded item.
  const auto* handles = static_cast<const HWND*>(GlobalLock(list));
  ASSERT_NE(handles, nullptr);
  EXPECT_EQ(handles[1], GetDlgItem(window, TEST_PANEL_EDIT));
  EXPECT_EQ(handles[2], GetDlgItem(window, TEST_PANEL_BUTTON));
  EXPECT_EQ(handles[3], nullptr);
  GlobalUnlock(list);
  // The size comes back in the template's dialog units, not in pixels: the next test converts the
  // same 200 of TEST_PANEL1 to pixels.
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 100);
  EXPECT_NE(GetDlgItem(window, TEST_PANEL_EDIT), nullptr);
  EXPECT_EQ(GetDlgItem(window, TEST_PANEL_CHECK), nullptr);
  RECT damage;
  // The null result alone proves little, as a junk handle gets null as well. The non-empty damage
  // rectangle and the vanished edit show that the controls were really destroyed.
  EXPECT_EQ(DestroyDlgItems(list, &damage), nullptr);
  EXPECT_FALSE(IsRectEmpty(&damage));
  EXPECT_EQ(GetDlgItem(window, TEST_PANEL_EDIT), nullptr);
  EXPECT_EQ(CreateDlgItems(window, GetModuleHandleA(nullptr), 999, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, 0),
            nullptr);
}

TEST_F(PanelTest, SectionsChangeInPlaceAndRefuseForeignHandles) {
  const HMODULE module = GetModuleHandleA(nullptr);
  // Ten pixels square, far smaller than the template, so that the resize by the first change is
  // visible.
  const HWND window = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, main_, nullptr, module, nullptr);
  DlgSection* first = NewDlgSection(TEST_PANEL1, 0, nullptr);
  DlgSection* second = NewDlgSection(TEST_PANEL3, 0, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetDlgSectionID(first), TEST_PANEL1);
  ASSERT_TRUE(ChangeDlgSections(window, module, nullptr, first));
  // A window that is not a dialog converts by the system's dialog base units: 4 to a character's width.
  RECT size;
  GetWindowRect(window, &size);
  // With a base unit of 8, for example, 200 dialog units become 200 * 8 / 4 = 400 pixels.
  EXPECT_EQ(size.right - size.left, MulDiv(200, LOWORD(GetDialogBaseUnits()), 4))
      << "a first change sizes the window to the template";
  RECT edit;
  GetWindowRect(GetDlgItem(window, TEST_PANEL_EDIT), &edit);
  const int unit = LOWORD(GetDialogBaseUnits());
  // Both edges are converted and then subtracted, as a dialog rectangle is mapped edge by edge.
  // With a unit of 8 the edges are 400 and 160, a width of 240.
  EXPECT_EQ(edit.right - edit.left, MulDiv(80 + 120, unit, 4) - MulDiv(80, unit, 4)) << "and its controls alike";
  EXPECT_NE(GetDlgItem(window, TEST_PANEL_EDIT), nullptr);
  EXPECT_TRUE(ChangeDlgSections(window, module, first, first)) << "the same section touches nothing";
  // A size that fits no template: had the next change resized the window again, its width would
  // not still be 50.
  SetWindowPos(window, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(ChangeDlgSectionsNoLockWindowUpdate(window, module, first, second));
  EXPECT_EQ(GetDlgItem(window, TEST_PANEL_EDIT), nullptr);
  EXPECT_NE(GetDlgItem(window, TEST_PANEL_LIST), nullptr);
  GetWindowRect(window, &size);
  EXPECT_EQ(size.right - size.left, 50) << "a section of the same size leaves the window as it is";

  // Handles that no section or list of this library stands behind are refused.
  INT_PTR junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The array is readable and filled with nonzero words, so a handle check may look into it
  // without faulting and still must find no section there.
  auto* bogus = reinterpret_cast<DlgSection*>(junk);
  EXPECT_EQ(GetDlgSectionID(bogus), 0);
  EXPECT_FALSE(ChangeDlgSections(window, module, second, bogus));
  EXPECT_FALSE(ChangeDlgSections(window, module, bogus, first));
  EXPECT_EQ(DeleteDlgSection(bogus), 0);
  // Starts non-empty, so that the empty rectangle checked below must have been written by the
  // refusing call.
  RECT damage{1, 1, 2, 2};
  EXPECT_EQ(DestroyDlgItems(HGLOBAL(junk), &damage), nullptr);
  EXPECT_TRUE(IsRectEmpty(&damage));
  EXPECT_NE(GetDlgItem(window, TEST_PANEL_LIST), nullptr) << "the real section keeps its controls";
  EXPECT_EQ(DeleteDlgSection(first), 0);
  // This section's controls are the ones on the window, and deleting it takes them away, as the
  // last expectation checks.
  EXPECT_EQ(DeleteDlgSection(second), 0);
  EXPECT_EQ(GetDlgItem(window, TEST_PANEL_LIST), nullptr);
}

// The selected tab stands above the others and its outline lies inside the strip: the frame line over its
// caption is drawn, and the other tabs' tops lie lower.
TEST_F(PanelTest, TheSelectedTabsOutlineLiesInsideTheStrip) {
  constexpr int kTabStrip = 2009;
  // With -1 as the start and the not-found value, an unpainted strip fails both expectations
  // below.
  int selectedTop = -1;
  int otherTop = -1;
  ASSERT_TRUE(SetTabStyle(list_, 0)) << "the classic look";
  WhenDialogShows("Panels", [&](HWND frame) {
    const HWND strip = GetDlgItem(frame, kTabStrip);
    RECT area{};
    GetClientRect(strip, &area);
    // Paints at once. Without RDW_UPDATENOW the pixels would be read before the strip had drawn
    // its tabs.
    RedrawWindow(strip, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const HDC dc = GetDC(strip);
    const COLORREF frameColour = GetSysColor(COLOR_WINDOWFRAME);
    // The first line of frame colour from the top, in the middle of the first (selected) and the last tab.
    const auto topAt = [&](int x) {
      for (int y = 0; y < area.bottom; ++y) {
        if (GetPixel(dc, x, y) == frameColour) return y;
      }
      return -1;
    };
    // Three tabs share one row, so a sixth and five sixths of the width fall in the middle of the
    // first and the last. In a strip 300 wide these are x = 50 and x = 250.
    selectedTop = topAt(area.right / 6);
    otherTop = topAt(area.right * 5 / 6);
    ReleaseDC(strip, dc);
    SendMessageA(frame, WM_COMMAND, IDCANCEL, LPARAM(GetDlgItem(frame, IDCANCEL)));
  });
  DWORD last = 0;
  StartPanelDlg(0, GetModuleHandleA(nullptr), main_, list_, 1, TRUE, 0, &last);
  EXPECT_EQ(selectedTop, 0);
  EXPECT_GT(otherTop, selectedTop);
}

// With its rows chosen by itself, the strip keeps twice the caption font's ascent for each row, at its bottom.
TEST_F(PanelTest, AStripOfAutomaticRowsTakesTheHeightOfItsRows) {
  // A row count of -1 lets the strip choose its rows. The fixture's own list has a fixed single
  // row, hence a second list, which this test has to end itself.
  PanelList* automatic = PanelListInit(TEST_FRAME, Frame, -1, FALSE, nullptr, 0);
  ASSERT_NE(automatic, nullptr);
  ASSERT_TRUE(SetTabStyle(automatic, 0)) << "the classic look, whose tabs have a dark top";
  const WORD templates[] = {TEST_PANEL1, TEST_PANEL2, TEST_PANEL3};
  const DWORD captions[] = {TEST_CAPTION1, TEST_CAPTION2, TEST_CAPTION3};
  for (int i = 0; i < 3; ++i) {
    const PanelInfo info{DWORD(i + 1), templates[i], captions[i], 0, 0, Panel, TRUE};
    ASSERT_EQ(AddPanel(automatic, 0, &info), 0);
  }
  int top = -1;
  int height = 0;
  WhenDialogShows("Panels", [&](HWND frame) {
    const HWND strip = GetDlgItem(frame, 2009);
    RECT area{};
    GetClientRect(strip, &area);
    height = area.bottom;
    RedrawWindow(strip, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const HDC dc = GetDC(strip);
    for (int y = 0; y < area.bottom && top < 0; ++y) {
      if (GetPixel(dc, area.right / 6, y) == GetSysColor(COLOR_WINDOWFRAME)) top = y;
    }
    ReleaseDC(strip, dc);
    SendMessageA(frame, WM_COMMAND, IDCANCEL, LPARAM(GetDlgItem(frame, IDCANCEL)));
  });
  DWORD last = 0;
  StartPanelDlg(0, GetModuleHandleA(nullptr), main_, automatic, 1, TRUE, 0, &last);
  EXPECT_TRUE(PanelListTerm(automatic));
  // One row of twice an ascent is lower than the strip of the test's frame.
  EXPECT_GT(top, 0);
  // An ascent of 13 would give a row of 26 pixels; at the bottom of a strip 40 high it starts at
  // 14. The difference is even for any number of such rows.
  EXPECT_EQ((height - top) % 2, 0) << "the row's height is twice the font's ascent";
}

// Does nothing itself, so what the strip draws is decided by the tab style and not by this
// callback.
void WINAPI NoStyling(HWND, LPARAM) {}

// The newer look in 3-D: a highlight line along each tab's top, the unselected tabs' two pixels lower than the
// selected one's, and a dark right edge on every tab.
TEST_F(PanelTest, TheNewerLookLightsTheTopsAndDarkensTheRightEdges) {
  PanelList* styled = PanelListInit(TEST_FRAME, Frame, 1, FALSE, NoStyling, 0);
  ASSERT_NE(styled, nullptr);
  ASSERT_TRUE(SetTabStyle(styled, 1));
  const WORD templates[] = {TEST_PANEL1, TEST_PANEL2, TEST_PANEL3};
  const DWORD captions[] = {TEST_CAPTION1, TEST_CAPTION2, TEST_CAPTION3};
  for (int i = 0; i < 3; ++i) {
    const PanelInfo info{DWORD(i + 1), templates[i], captions[i], 0, 0, Panel, TRUE};
    ASSERT_EQ(AddPanel(styled, 0, &info), 0);
  }
  int selectedTop = -1, otherTop = -1;
  bool darkRightEdge = false;
  WhenDialogShows("Panels", [&](HWND frame) {
    const HWND strip = GetDlgItem(frame, 2009);
    RECT area{};
    GetClientRect(strip, &area);
    RedrawWindow(strip, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const HDC dc = GetDC(strip);
    const auto first = [&](int x, COLORREF colour) {
      for (int y = 0; y < area.bottom; ++y) {
        if (GetPixel(dc, x, y) == colour) return y;
      }
      return -1;
    };
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    // Column 8 lies near the left end of the first tab, which is the selected one.
    selectedTop = first(8, light);
    // The last tab's right edge: the rightmost frame-coloured pixel of the middle line.
    int rightmost = -1;
    for (int x = 0; x < area.right; ++x) {
      if (GetPixel(dc, x, area.bottom / 2) == GetSysColor(COLOR_WINDOWFRAME)) rightmost = x;
    }
    darkRightEdge = rightmost > 0;
    // Ten pixels left of its right edge is still inside the last tab. Without an edge to measure
    // from, the result is -1 and the comparison below fails.
    otherTop = rightmost > 10 ? first(rightmost - 10, light) : -1;
    ReleaseDC(strip, dc);
    SendMessageA(frame, WM_COMMAND, IDCANCEL, LPARAM(GetDlgItem(frame, IDCANCEL)));
  });
  DWORD last = 0;
  StartPanelDlg(0, GetModuleHandleA(nullptr), main_, styled, 1, TRUE, 0, &last);
  EXPECT_TRUE(PanelListTerm(styled));
  EXPECT_EQ(selectedTop, 1);
  // The selected top is at row 1, so the last tab's highlight is expected at row 3.
  EXPECT_EQ(otherTop, selectedTop + 2);
  EXPECT_TRUE(darkRightEdge);
}

}  // namespace
}  // namespace q7dlg::testing
