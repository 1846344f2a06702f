#include <windows.h>

#include <gtest/gtest.h>

#include "hostsession/dialog/tests/session_fixture.h"
#include "hostsession/dialog/tests/test_ids.h"

namespace q7dlg::testing {
namespace {

constexpr int kApply = 2007;
bool refuseLeave = false;

LRESULT CALLBACK Panel(HWND, UINT message, WPARAM, LPARAM) {
  return message == kPanelQueryLeave && refuseLeave ? 1 : 0;
}

INT_PTR CALLBACK Frame(HWND, UINT, WPARAM, LPARAM) { return 0; }

class PanelTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    list_ = PanelListInit(TEST_FRAME, Frame, 1, FALSE, nullptr, 0);
    ASSERT_NE(list_, nullptr);
    const WORD templates[] = {TEST_PANEL1, TEST_PANEL2, TEST_PANEL3};
    const DWORD captions[] = {TEST_CAPTION1, TEST_CAPTION2, TEST_CAPTION3};
    for (int i = 0; i < 3; ++i) {
      const PanelInfo info{DWORD(i + 1), templates[i], captions[i], 0, 0, Panel, TRUE};
      ASSERT_EQ(AddPanel(list_, 0, &info), 0);
    }
  }
  void TearDown() override {
    EXPECT_TRUE(PanelListTerm(list_));
    SessionTest::TearDown();
  }
  PanelList* list_ = nullptr;
};

TEST(PanelListTest, RefusesMissingTemplateOrCallback) {
  EXPECT_EQ(PanelListInit(0, Frame, 1, FALSE, nullptr, 0), nullptr);
  EXPECT_EQ(PanelListInit(TEST_FRAME, nullptr, 1, FALSE, nullptr, 0), nullptr);
  EXPECT_FALSE(PanelListValidate(reinterpret_cast<PanelList*>(&refuseLeave)));
  EXPECT_EQ(GetPanelCount(nullptr), 0u);
}

TEST_F(PanelTest, TypingEnablesApplyAndARefusingPanelHoldsTabsAndOk) {
  refuseLeave = false;
  struct Seen {
    bool applyBefore = true, applyAfter = false, pushKeepsApply = true, refusedSwitch = false, stayedOnOk = false;
    DWORD panelAfterRefusal = 0;
    bool switchedBack = false;
  } seen;
  WhenDialogShows("Panels", [&](HWND frame) {
    seen.applyBefore = IsWindowEnabled(GetDlgItem(frame, kApply));
    SendMessageA(frame, WM_COMMAND, MAKEWPARAM(TEST_PANEL_BUTTON, BN_CLICKED),
                 LPARAM(GetDlgItem(frame, TEST_PANEL_BUTTON)));
    seen.pushKeepsApply = !IsWindowEnabled(GetDlgItem(frame, kApply));
    SetDlgItemTextA(frame, TEST_PANEL_EDIT, "typed");
    seen.applyAfter = IsWindowEnabled(GetDlgItem(frame, kApply));
    seen.switchedBack = SwitchTabs(frame, 2) == 0 && GetCurrentPanel(frame) == 2 && SwitchTabs(frame, 1) == 0;
    refuseLeave = true;
    seen.refusedSwitch = SwitchTabs(frame, 3) != 0;
    seen.panelAfterRefusal = GetCurrentPanel(frame);
    SendMessageA(frame, WM_COMMAND, IDOK, LPARAM(GetDlgItem(frame, IDOK)));
    seen.stayedOnOk = IsWindow(frame) && IsWindowVisible(frame);
    SendMessageA(frame, WM_COMMAND, IDCANCEL, LPARAM(GetDlgItem(frame, IDCANCEL)));
  });
  DWORD last = 0;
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

TEST_F(PanelTest, SectionsSkipExcludedIdsAndReportTheirArea) {
  const WORD excluded[] = {TEST_PANEL_CHECK, 0};
  int width = 0, height = 0;
  const HWND window =
      CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 300, 200, main_, nullptr, GetModuleHandleA(nullptr), nullptr);
  EXPECT_EQ(
      CreateDlgItems(main_, GetModuleHandleA(nullptr), TEST_PANEL1, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, 0),
      nullptr)
      << "a window without instance gets no controls";
  ControlList* list =
      CreateDlgItems(window, GetModuleHandleA(nullptr), TEST_PANEL1, 0, nullptr, 0, excluded, &width, &height, 0, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 100);
  EXPECT_NE(GetDlgItem(window, TEST_PANEL_EDIT), nullptr);
  EXPECT_EQ(GetDlgItem(window, TEST_PANEL_CHECK), nullptr);
  RECT damage;
  EXPECT_EQ(DestroyDlgItems(list, &damage), nullptr);
  EXPECT_FALSE(IsRectEmpty(&damage));
  EXPECT_EQ(GetDlgItem(window, TEST_PANEL_EDIT), nullptr);
  EXPECT_EQ(CreateDlgItems(window, GetModuleHandleA(nullptr), 999, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, 0),
            nullptr);
}

TEST_F(PanelTest, SectionsChangeInPlaceAndRefuseForeignHandles) {
  const HMODULE module = GetModuleHandleA(nullptr);
  const HWND window = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, main_, nullptr, module, nullptr);
  DlgSection* first = NewDlgSection(TEST_PANEL1, 0, nullptr);
  DlgSection* second = NewDlgSection(TEST_PANEL3, 0, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetDlgSectionID(first), TEST_PANEL1);
  ASSERT_TRUE(ChangeDlgSections(window, module, nullptr, first));
  RECT size, expected{0, 0, 200, 100};
  MapDialogRect(window, &expected);
  GetWindowRect(window, &size);
  EXPECT_EQ(size.right - size.left, expected.right) << "a first change sizes the window to the template";
  EXPECT_NE(GetDlgItem(window, TEST_PANEL_EDIT), nullptr);
  EXPECT_TRUE(ChangeDlgSections(window, module, first, first)) << "the same section touches nothing";
  SetWindowPos(window, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(ChangeDlgSectionsNoLockWindowUpdate(window, module, first, second));
  EXPECT_EQ(GetDlgItem(window, TEST_PANEL_EDIT), nullptr);
  EXPECT_NE(GetDlgItem(window, TEST_PANEL_LIST), nullptr);
  GetWindowRect(window, &size);
  EXPECT_EQ(size.right - size.left, 50) << "a section of the same size leaves the window as it is";

  // Handles that no section or list of this library stands behind are refused.
  INT_PTR junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  auto* bogus = reinterpret_cast<DlgSection*>(junk);
  EXPECT_EQ(GetDlgSectionID(bogus), 0);
  EXPECT_FALSE(ChangeDlgSections(window, module, second, bogus));
  EXPECT_FALSE(ChangeDlgSections(window, module, bogus, first));
  EXPECT_EQ(DeleteDlgSection(bogus), 0);
  RECT damage{1, 1, 2, 2};
  EXPECT_EQ(DestroyDlgItems(reinterpret_cast<ControlList*>(junk), &damage), nullptr);
  EXPECT_TRUE(IsRectEmpty(&damage));
  EXPECT_NE(GetDlgItem(window, TEST_PANEL_LIST), nullptr) << "the real section keeps its controls";
  EXPECT_EQ(DeleteDlgSection(first), 0);
  EXPECT_EQ(DeleteDlgSection(second), 0);
  EXPECT_EQ(GetDlgItem(window, TEST_PANEL_LIST), nullptr);
}

}  // namespace
}  // namespace q7dlg::testing
