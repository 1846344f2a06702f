// The dialog object through real dialogs: its operations on focus, default button and numbers, its items bound to the
// core's settings, spin buttons, and its pages in a panel dialog and in a property sheet.
#include "hostsession/dialog/framework/dialog_object.h"

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/containers/pointer_map.h"
#include "hostsession/dialog/tests/framework/framework_ids.h"
#include "hostsession/dialog/tests/session_fixture.h"

namespace q7dlg::testing {
namespace {

constexpr UINT kRunAction = kCustomFirst + 6;
constexpr LPARAM kActionMark = 0x5EED;
constexpr UINT kSetting88 = 88;
constexpr int kMessageTextId = 0xFFFF;  // the text of a message box

std::string Text(HWND dialog, int id) {
  char text[128] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

LONG ButtonType(HWND dialog, int id) { return GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & BS_TYPEMASK; }

// A dialog of this program's templates that, once it is set up, runs the test's action and closes.
class TestDialog : public DialogObject {
 public:
  TestDialog(SessionId session, HWND parent) : DialogObject(session, parent) { resources_ = GetModuleHandleA(nullptr); }
  std::function<void(TestDialog&)> setUp;
  std::function<void(TestDialog&)> action;
  bool ranAction = false;
  bool refuseLeave = false;

 protected:
  void OnInitDialog(HWND window) override {
    DialogObject::OnInitDialog(window);
    if (setUp) setUp(*this);
    if (action) PostMessageA(window, kRunAction, 0, kActionMark);
  }
  // The action comes as one of the private messages, which hand their lParam on.
  INT_PTR OnSlot(int slot, INT_PTR a, INT_PTR b, INT_PTR c) override {
    if (slot == kOnCustomMessage && a == kRunAction && c == kActionMark) {
      ranAction = true;
      action(*this);
      EndDialogWith(IDCANCEL);
      return 1;
    }
    return DialogObject::OnSlot(slot, a, b, c);
  }
  bool ValidateItems() override { return !refuseLeave && DialogObject::ValidateItems(); }
};

class DialogObjectTest : public SessionTest {
 protected:
  void RunItems(std::function<void(TestDialog&)> setUp, std::function<void(TestDialog&)> action) {
    TestDialog dialog{kSession, main_};
    dialog.setUp = std::move(setUp);
    dialog.action = std::move(action);
    EXPECT_EQ(dialog.RunModalById(FW_ITEMS), IDCANCEL);
    EXPECT_TRUE(dialog.ranAction) << "the private message with its lParam reached the dialog";
  }
};

TEST_F(DialogObjectTest, OnlyAPushButtonCountsAsTheDefault) {
  RunItems([](TestDialog& d) { SendMessageA(d.Window(), DM_SETDEFID, 999, 0); },
           [](TestDialog& d) {
             const HWND w = d.Window();
             EXPECT_EQ(d.DefaultButton(), nullptr) << "check box 301 is no default button";
             d.SetDefaultButton(Q7_ID_BUTTON_FIRST + 1);
             EXPECT_EQ(ButtonType(w, Q7_ID_BUTTON_FIRST), BS_AUTOCHECKBOX) << "the check box keeps its kind";
             EXPECT_EQ(ButtonType(w, Q7_ID_BUTTON_FIRST + 1), BS_DEFPUSHBUTTON);
             ASSERT_NE(d.DefaultButton(), nullptr);
             EXPECT_EQ(d.DefaultButton()->Id(), Q7_ID_BUTTON_FIRST + 1);
           });
}

TEST_F(DialogObjectTest, DisablingTheFocusedFieldHandsTheFocusOnAndTheNextPushButtonBecomesDefault) {
  RunItems(nullptr, [](TestDialog& d) {
    const HWND w = d.Window();
    // One field with an item of its own, one without.
    for (const auto& [field, next] : {std::pair{Q7_ID_EDIT_FIRST, FW_GO}, std::pair{FW_PLAIN_EDIT, FW_PLAIN_NEXT}}) {
      SetFocus(GetDlgItem(w, field));
      d.EnableItem(field, false);
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, field))) << field;
      EXPECT_EQ(GetFocus(), GetDlgItem(w, next)) << field;
      EXPECT_EQ(LOWORD(SendMessageA(w, DM_GETDEFID, 0, 0)), next) << field;
      EXPECT_EQ(ButtonType(w, next), BS_DEFPUSHBUTTON) << field;
    }
  });
}

TEST_F(DialogObjectTest, ShowsAndReadsNumbersInTheirRadixes) {
  RunItems(nullptr, [](TestDialog& d) {
    struct Shown {
      int type;
      bool isSigned;
      DWORD value;
      const char* text;
    };
    for (const Shown& row : {Shown{16, false, 255, "0xff"}, Shown{8, false, 8, "010"}, Shown{17, false, 0xABC, "abc"},
                             Shown{10, true, DWORD(-1), "-1"}, Shown{10, false, DWORD(-1), "4294967295"}}) {
      d.ShowNumber(Q7_ID_EDIT_FIRST, row.type, row.isSigned, row.value);
      EXPECT_EQ(Text(d.Window(), Q7_ID_EDIT_FIRST), row.text) << row.type;
    }
    DWORD value = 0;
    SetDlgItemTextA(d.Window(), Q7_ID_EDIT_FIRST, "0x10");
    EXPECT_TRUE(d.ReadNumber(Q7_ID_EDIT_FIRST, 32, 0, false, value, true));
    EXPECT_EQ(value, 16u);
    std::string said;
    SessionTest::WhenDialogShows("Vantorel Host Session", [&said](HWND box) {
      char text[128] = "";
      GetDlgItemTextA(box, kMessageTextId, text, sizeof text);
      said = text;
      SendMessageA(box, WM_COMMAND, IDOK, 0);
    });
    SetDlgItemTextA(d.Window(), Q7_ID_EDIT_FIRST, "12a");
    EXPECT_FALSE(d.ReadNumber(Q7_ID_EDIT_FIRST, 32, 0, false, value, true));
    EXPECT_EQ(said, "12a is not a number.");
  });
}

TEST_F(DialogObjectTest, BoundItemsShowTheSettingsAndStoreWhatTheUserChose) {
  q7::Processor* processor = q7::GetCommandProcessor(kSession);
  q7::SetNumber(application_, UINT(q7::Setting::ProfilePort), 23);
  q7::SetNumber(application_, UINT(q7::Setting::WindowState), 0);
  q7::SetNumber(application_, kSetting88, 4);
  const LONG language = q7::GetNumber(application_, UINT(q7::Setting::UserLanguage));
  std::vector<LPARAM> offered;
  RunItems(
      [](TestDialog& d) {
        d.SetAllowedValues({2, 4, 7});
        d.Item(kSlotCheck)->SetLabel(FW_LABEL);
        d.Item(kSlotCheck)->Bind(UINT(q7::Setting::UserLanguage));
        d.Item(kSlotEdit)->Bind(UINT(q7::Setting::ProfilePort));
        d.Item(kSlotRadio1)->Bind(UINT(q7::Setting::WindowState));
        d.Item(kSlotCombo)->Bind(kSetting88);
      },
      [&](TestDialog& d) {
        const HWND w = d.Window();
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, Q7_ID_CHECK_FIRST))) << "the core allows no change";
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, FW_LABEL))) << "and the label goes with it";
        EXPECT_EQ(Text(w, Q7_ID_EDIT_FIRST), "23");
        EXPECT_EQ(SendDlgItemMessageA(w, Q7_ID_EDIT_FIRST, EM_GETLIMITTEXT, 0, 0), 5) << "the length of 65535";
        EXPECT_EQ(IsDlgButtonChecked(w, Q7_ID_RADIO1_FIRST), BST_CHECKED);
        for (int row = 0; row < SendDlgItemMessageA(w, Q7_ID_COMBO_FIRST, CB_GETCOUNT, 0, 0); ++row) {
          offered.push_back(SendDlgItemMessageA(w, Q7_ID_COMBO_FIRST, CB_GETITEMDATA, row, 0));
        }
        const LRESULT selected = SendDlgItemMessageA(w, Q7_ID_COMBO_FIRST, CB_GETCURSEL, 0, 0);
        EXPECT_EQ(SendDlgItemMessageA(w, Q7_ID_COMBO_FIRST, CB_GETITEMDATA, selected, 0), 4);

        CheckDlgButton(w, Q7_ID_CHECK_FIRST, BST_CHECKED);
        SetDlgItemTextA(w, Q7_ID_EDIT_FIRST, "8080");
        CheckRadioButton(w, Q7_ID_RADIO1_FIRST, Q7_ID_RADIO1_FIRST + 2, Q7_ID_RADIO1_FIRST + 2);
        SendDlgItemMessageA(w, Q7_ID_COMBO_FIRST, CB_SETCURSEL, 0, 0);
        SendMessageA(w, WM_COMMAND, Q7_ID_APPLY_ITEMS, LPARAM(GetDlgItem(w, Q7_ID_OK)));
      });
  q7::FlushCommands(processor);
  EXPECT_EQ(offered, (std::vector<LPARAM>{2, 4})) << "the choices 0 to 4 of the core that the dialog allows";
  EXPECT_EQ(q7::GetNumber(application_, UINT(q7::Setting::ProfilePort)), 8080);
  EXPECT_EQ(q7::GetNumber(application_, UINT(q7::Setting::WindowState)), 2);
  EXPECT_EQ(q7::GetNumber(application_, kSetting88), 2);
  EXPECT_EQ(q7::GetNumber(application_, UINT(q7::Setting::UserLanguage)), language) << "a disabled item stores nothing";
}

// A text refused at its first character stores the setting's minimum, not 0.
TEST_F(DialogObjectTest, ANumberFieldRefusedAtOnceStoresTheMinimum) {
  const UINT setting = UINT(q7::Setting::CommandResult);  // INT32_MIN to INT32_MAX
  q7::SetNumber(application_, setting, 42);
  RunItems([setting](TestDialog& d) { d.Item(kSlotEdit)->Bind(setting); },
           [](TestDialog& d) {
             EXPECT_EQ(Text(d.Window(), Q7_ID_EDIT_FIRST), "42");
             SetDlgItemTextA(d.Window(), Q7_ID_EDIT_FIRST, "x");
             d.CollectItems();
             d.CommitItems();
           });
  EXPECT_EQ(q7::GetNumber(application_, setting), INT32_MIN);
}

// Asking whether a dialog is current leaves the object built last waiting for its own window.
TEST_F(DialogObjectTest, ADoubleClickInTheCommandListInsertsTheCommand) {
  TestDialog dialog{kSession, main_};
  dialog.action = [](TestDialog& d) {
    const HWND w = d.Window();
    const HWND list = GetDlgItem(w, 705);
    ASSERT_NE(list, nullptr);
    const LRESULT row = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("SetNumber"));
    ASSERT_GE(row, 0) << "the list made with the dialog knows its session";
    SendMessageA(list, LB_SETCURSEL, WPARAM(row), 0);
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(705, LBN_DBLCLK), LPARAM(list));
    EXPECT_EQ(Text(w, 703), "SetNumber(setting, value)");
  };
  EXPECT_EQ(dialog.RunModalById(FW_COMMANDS), IDCANCEL);
  EXPECT_TRUE(dialog.ranAction);
}

TEST_F(DialogObjectTest, AskingWhetherADialogIsCurrentAttachesNoPendingObject) {
  RunItems(nullptr, [this](TestDialog& d) {
    const HWND w = d.Window();
    EXPECT_TRUE(d.IsCurrent());
    TestDialog later{kSession, main_};
    WindowMap().RemoveByObject(&d);  // as when the window has left the map
    EXPECT_FALSE(d.IsCurrent());
    EXPECT_EQ(WindowMap().FindObjectByKey(w), nullptr) << "the later object was not given this window";
    EXPECT_EQ(WindowMap().FindKeyByObject(&later), nullptr);
    DialogObject::AttachWindow(&d, w);
  });
}

TEST_F(DialogObjectTest, ASpinButtonStepsTheFieldBeforeIt) {
  RunItems(nullptr, [](TestDialog& d) {
    const HWND w = d.Window();
    const HWND field = GetDlgItem(w, Q7_ID_EDIT_FIRST + 1);
    vcSetStyle(field, vcGetStyle(field) | kStyle2);
    ebSetRange(field, 0, 9);
    SetWindowTextA(field, "5");
    const HWND spin = GetDlgItem(w, Q7_ID_SPIN_FIRST);
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(Q7_ID_SPIN_FIRST, 1), LPARAM(spin));
    EXPECT_EQ(Text(w, Q7_ID_EDIT_FIRST + 1), "6");
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(Q7_ID_SPIN_FIRST, 2), LPARAM(spin));
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(Q7_ID_SPIN_FIRST, 2), LPARAM(spin));
    EXPECT_EQ(Text(w, Q7_ID_EDIT_FIRST + 1), "4");
  });
}

// A background picture that covers the dialog is its background; a smaller one gives the button face instead.
TEST_F(DialogObjectTest, ABackgroundPictureIsPaintedOnlyWhenItCoversTheDialog) {
  MakeSystemObjects(0);
  RunItems(nullptr, [](TestDialog& d) {
    const HWND w = d.Window();
    ShowWindow(w, SW_SHOWNA);  // the action runs before the modal loop shows the dialog
    struct Row {
      int side;
      COLORREF seen;
    };
    for (const Row& row : {Row{2000, RGB(255, 0, 0)}, Row{4, GetSysColor(COLOR_BTNFACE)}}) {
      const HDC screen = GetDC(nullptr);
      const HBITMAP picture = CreateCompatibleBitmap(screen, row.side, row.side);
      const HDC memory = CreateCompatibleDC(screen);
      const HGDIOBJ before = SelectObject(memory, picture);
      const RECT all{0, 0, row.side, row.side};
      const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      FillRect(memory, &all, red);
      DeleteObject(red);
      SelectObject(memory, before);
      DeleteDC(memory);
      ReleaseDC(nullptr, screen);
      d.SetBackgroundBitmap(picture);
      d.Invalidate();
      d.Update();
      const HDC dc = GetDC(w);
      EXPECT_EQ(GetPixel(dc, 2, 2), row.seen) << row.side;
      ReleaseDC(w, dc);
    }
  });
  DeleteSystemObjects();
}

// Two pages of a panel dialog, each a dialog object, that share the items of the panel's own object.
class PagesTest : public DialogObjectTest {
 protected:
  void SetUp() override {
    DialogObjectTest::SetUp();
    owner_ = std::make_unique<TestDialog>(kSession, main_);
    for (auto& page : pages_) {
      page = std::make_unique<TestDialog>(kSession, main_);
      page->SetSharedOwner(owner_.get(), true);
    }
    pages_[0]->setUp = [](TestDialog& d) { d.Item(kSlotEdit)->Bind(UINT(q7::Setting::ProfileHost)); };
    list_ = PanelListInit(FW_FRAME, Frame, 1, FALSE, nullptr, 0);
    ASSERT_NE(list_, nullptr);
    const WORD templates[] = {FW_PAGE1, FW_PAGE2};
    const DWORD captions[] = {FW_CAPTION1, FW_CAPTION2};
    for (int i = 0; i < 2; ++i) {
      const PanelInfo info{
          DWORD(i + 1), templates[i], captions[i], 0, LPARAM(pages_[i].get()), DialogObject::DialogProc, TRUE};
      ASSERT_EQ(AddPanel(list_, 0, &info), 0);
    }
  }
  void TearDown() override {
    EXPECT_TRUE(PanelListTerm(list_));
    for (auto& page : pages_) page.reset();
    owner_.reset();
    DialogObjectTest::TearDown();
  }
  static INT_PTR CALLBACK Frame(HWND, UINT, WPARAM, LPARAM) { return 0; }
  static bool ApplyEnabled(HWND frame) { return IsWindowEnabled(GetDlgItem(frame, Q7_ID_APPLY)) != FALSE; }

  std::unique_ptr<TestDialog> owner_;
  std::unique_ptr<TestDialog> pages_[2];
  PanelList* list_ = nullptr;
};

TEST_F(PagesTest, PagesSetUpLeaveAndShareTheirOwnersItemsWhileApplyFollowsTheUser) {
  q7::SetString(application_, UINT(q7::Setting::ProfileHost), "alpha");
  WhenDialogShows("Pages", [this](HWND frame) {
    EXPECT_EQ(pages_[0]->SetupCount(), 1);
    EXPECT_EQ(owner_->CurrentPage(), pages_[0].get());
    EXPECT_EQ(Text(frame, Q7_ID_EDIT_FIRST), "alpha");
    EXPECT_FALSE(ApplyEnabled(frame));
    SetDlgItemTextA(frame, Q7_ID_EDIT_FIRST, "beta");
    EXPECT_TRUE(ApplyEnabled(frame)) << "a change on the first page";

    pages_[0]->refuseLeave = true;
    EXPECT_NE(SwitchTabs(frame, 2), 0) << "a page that fails its check stays";
    EXPECT_EQ(GetCurrentPanel(frame), 1u);
    pages_[0]->refuseLeave = false;
    EXPECT_EQ(SwitchTabs(frame, 2), 0);
    EXPECT_EQ(GetCurrentPanel(frame), 2u);
    EXPECT_EQ(owner_->CurrentPage(), pages_[1].get());
    EXPECT_EQ(Text(frame, Q7_ID_EDIT_FIRST), "beta") << "the shared item keeps what page 1 collected";
    EXPECT_EQ(q7::GetNumber(application_, UINT(q7::Setting::Busy)), 0);

    SendMessageA(frame, WM_COMMAND, Q7_ID_APPLY, LPARAM(GetDlgItem(frame, Q7_ID_APPLY)));
    EXPECT_FALSE(ApplyEnabled(frame));
    SetDlgItemTextA(frame, Q7_ID_EDIT_FIRST + 1, "gamma");
    EXPECT_TRUE(ApplyEnabled(frame)) << "a change on the second page";
    SendMessageA(frame, WM_COMMAND, IDCANCEL, 0);
  });
  StartPanelDlg(0, GetModuleHandleA(nullptr), main_, list_, 1, TRUE, 0, nullptr);
}

// A page of a property sheet names its owner and dialog object in its page record.
struct SheetOwner : PageOwner {
  HWND sheet = nullptr;
  void TakeSheet(HWND window) override { sheet = window; }
};

TEST_F(DialogObjectTest, APropertySheetPageFindsItsObjectInItsRecord) {
  SheetOwner owner;
  TestDialog page{kSession, main_};
  TestDialog later{kSession, main_};  // built last, so the pending object is not the page
  PageRecord record{};
  record.tellOwner = 1;
  record.owner = &owner;
  record.dialog = &page;
  PROPSHEETPAGEA sheetPage{};
  sheetPage.dwSize = sizeof sheetPage;
  sheetPage.hInstance = GetModuleHandleA(nullptr);
  sheetPage.pszTemplate = MAKEINTRESOURCEA(FW_SHEET_PAGE);
  sheetPage.pfnDlgProc = DialogObject::DialogProc;
  sheetPage.lParam = LPARAM(&record);
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.hwndParent = main_;
  header.pszCaption = "Sheet";
  header.nPages = 1;
  header.ppsp = &sheetPage;
  HWND seen = nullptr;
  WhenDialogShows("Sheet", [&](HWND sheet) {
    seen = sheet;
    EXPECT_EQ(page.SetupCount(), 1);
    EXPECT_NE(page.Item(kSlotEdit), nullptr) << "the page's items are attached";
    EXPECT_EQ(later.SetupCount(), 0);
    SendMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
  });
  PropertySheetA(&header);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(owner.sheet, seen) << "the owner learnt the sheet's window";
}

}  // namespace
}  // namespace q7dlg::testing
