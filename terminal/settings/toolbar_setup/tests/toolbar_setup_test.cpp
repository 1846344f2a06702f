#include <algorithm>
#include <cstdlib>

#include "terminal/resources/common_ids.h"
#include "terminal/resources/hotspots_ids.h"
#include "terminal/resources/toolbar_setup_ids.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

using testing::kIdCancel;
using testing::kIdOk;

// TOOLBAR_SETUP_SCREENSHOT names a folder that gets pictures of the dialogs.
void Photograph(const std::string& name) {
  if (const char* folder = std::getenv("TOOLBAR_SETUP_SCREENSHOT"))
    Desktop::Screenshot().SavePng(std::string{folder} + "/" + name);
}

Window OpenSheet(const TerminalProgram& terminal) {
  terminal.Main().Choose("Setup/Toolbars...");
  const Window sheet = Desktop::WaitForDialog("Toolbar Setup");
  WaitFor([&] { return sheet.Item(IDC_TOOLBAR_LIST).Exists(); });
  return sheet;
}

void AddToolbar(const Window& sheet, const std::string& name) {
  const size_t before = sheet.Item(IDC_TOOLBAR_LIST).Items().size();
  sheet.Item(IDC_TOOLBAR_NEW).Click();
  Window question;
  WaitFor([&] { return (question = Desktop::FindAll({testing::kDialogClass}).front()) != sheet; });
  question.Child({.className = "Edit"}).SetText(name);
  question.Item(kIdOk).Click();
  WaitFor([&] { return sheet.Item(IDC_TOOLBAR_LIST).Items().size() == before + 1; }, "the new toolbar");
}

void Close(const Window& dialog, int button) {
  dialog.Item(button).Click();
  dialog.WaitUntilGone();
}

bool Lists(const Window& sheet, const std::string& name) {
  const std::vector<std::string> names = sheet.Item(IDC_TOOLBAR_LIST).Items();
  return std::ranges::find(names, name) != names.end();
}

TEST_F(TerminalTest, OneToolbarSavedAloneComesBackAloneAndTheSessionKeepsItsOwnUntilOk) {
  const TerminalProgram terminal = Start();
  Window sheet = OpenSheet(terminal);
  AddToolbar(sheet, "Mine");
  AddToolbar(sheet, "Other");
  Photograph("toolbars-page.png");
  sheet.Item(IDC_TOOLBAR_SAVE).Click();
  const Window save = Desktop::WaitForDialog("Save As");
  EXPECT_TRUE(save.Item(IDC_SAVE_TOOLBARS_ALL).Checked());
  EXPECT_FALSE(save.Item(IDC_SAVE_TOOLBARS_LIST).Enabled());
  save.Item(IDC_SAVE_TOOLBARS_ONE).Click();
  WaitFor([&] { return save.Item(IDC_SAVE_TOOLBARS_LIST).Enabled(); }, "the list of toolbars");
  save.Item(IDC_SAVE_TOOLBARS_LIST).Select("Mine");
  // OK and Cancel stand in the column of the template's placeholder, as wide as it, OK level with the file list.
  constexpr int kFileList = 0x460;
  const testing::Rect ok = save.Child({.className = "Button", .id = kIdOk}).Frame();
  const testing::Rect place = save.Child({.id = IDC_SAVE_TOOLBARS_BUTTONS_PLACE, .hiddenToo = true}).Frame();
  EXPECT_EQ(ok.x, place.x);
  EXPECT_EQ(ok.width, place.width);
  EXPECT_EQ(save.Child({.className = "Button", .id = kIdCancel}).Frame().width, place.width);
  EXPECT_EQ(ok.y, save.Child({.id = kFileList, .hiddenToo = true}).Frame().y);
  Photograph("save-toolbars.png");
  save.Child({.className = "Edit"}).SetText("mine.ktb");
  save.Command(kIdOk);
  save.WaitUntilGone();
  WaitFor([&] { return UserFolder().Has("mine.ktb"); }, "the toolbar document");
  Close(sheet, kIdCancel);

  sheet = OpenSheet(terminal);
  EXPECT_FALSE(Lists(sheet, "Mine"));
  sheet.Item(IDC_TOOLBAR_OPEN).Click();
  const Window open = Desktop::WaitForDialog("Open");
  open.Child({.className = "Edit"}).SetText("mine.ktb");
  open.Command(kIdOk);
  open.WaitUntilGone();
  WaitFor([&] { return Lists(sheet, "Mine"); }, "the toolbar of the document");
  EXPECT_FALSE(Lists(sheet, "Other"));
  Close(sheet, kIdOk);
}

TEST_F(TerminalTest, TheActionChosenOnTheActionPageIsWhatTheButtonDoes) {
  auto [terminal, host] = StartWithHost();
  const Window sheet = OpenSheet(terminal);
  AddToolbar(sheet, "Mine");
  sheet.Child({.className = "SysTabControl32"}).Select("Buttons");
  sheet.Item(IDC_BUTTON_ADD).Click();
  WaitFor([&] { return sheet.Item(IDC_BUTTON_ACTION).Enabled(); });
  sheet.Child({.className = "SysTabControl32"}).Select("Action");
  WaitFor([&] { return sheet.Item(IDC_CHOOSER_FIELD).Exists(); });
  EXPECT_TRUE(sheet.Item(IDC_CHOOSER_FIELD).Enabled());
  sheet.Item(IDC_CHOOSER_TEXT_KIND).Click();
  sheet.Item(IDC_CHOOSER_FIELD).SetText("hi there");
  Photograph("button-action.png");
  sheet.Item(kIdOk).Click();
  sheet.WaitUntilGone();

  terminal.Main().Activate();
  Desktop::Click(terminal.Main().Child({"tbrk6xToolbar", "Mine"}).ToScreen({20, 12}));
  EXPECT_TRUE(host.ReceiveUntil("hi there").ends_with("hi there"));
}

TEST_F(TerminalTest, TheActionPageChoosesForTheButtonPickedOnIt) {
  auto [terminal, host] = StartWithHost();
  const Window sheet = OpenSheet(terminal);
  AddToolbar(sheet, "Mine");
  sheet.Child({.className = "SysTabControl32"}).Select("Buttons");
  for (const auto& [name, action] : {std::pair{"First", "\"one\""}, std::pair{"Second", "\"two\""}}) {
    sheet.Item(IDC_BUTTON_ADD).Click();
    WaitFor([&] { return sheet.Item(IDC_BUTTON_ACTION).Enabled(); });
    sheet.Item(IDC_BUTTON_TEXT).SetText(name);
    sheet.Item(IDC_BUTTON_ACTION).SetText(action);
  }
  sheet.Child({.className = "SysTabControl32"}).Select("Action");
  WaitFor([&] { return sheet.Item(IDC_CHOOSER_FIELD).Text() == "two"; }, "the second button's action");
  EXPECT_EQ(sheet.Item(IDC_ACTION_BUTTON).Text(), "Second");
  sheet.Item(IDC_ACTION_BUTTON).Select("First");
  WaitFor([&] { return sheet.Item(IDC_CHOOSER_FIELD).Text() == "one"; }, "the first button's action");
  sheet.Item(IDC_CHOOSER_FIELD).SetText("uno");
  Close(sheet, kIdOk);

  terminal.Main().Activate();
  Desktop::Click(terminal.Main().Child({"tbrk6xToolbar", "Mine"}).ToScreen({20, 12}));
  EXPECT_TRUE(host.ReceiveUntil("uno").ends_with("uno"));
}

TEST_F(TerminalTest, WithoutAButtonTheActionPageOffersNothingToChoose) {
  const TerminalProgram terminal = Start();
  const Window sheet = OpenSheet(terminal);
  AddToolbar(sheet, "Empty");
  sheet.Child({.className = "SysTabControl32"}).Select("Action");
  WaitFor([&] { return sheet.Item(IDC_CHOOSER_FIELD).Exists(); });
  WaitFor([&] { return !sheet.Item(IDC_CHOOSER_FIELD).Enabled(); }, "the chooser disabled once the page is painted");
  for (const int id :
       {IDC_CHOOSER_TEXT_KIND, IDC_CHOOSER_COMMANDS_KIND, IDC_ACTION_CATEGORY, IDC_ACTION_ADD, IDC_ACTION_BUTTON})
    EXPECT_FALSE(sheet.Item(id).Enabled()) << id;
  Close(sheet, kIdCancel);
}

TEST_F(TerminalTest, LookingAtTheActionPageChangesNothing) {
  const TerminalProgram terminal = Start();
  const Window sheet = OpenSheet(terminal);
  sheet.Child({.className = "SysTabControl32"}).Select("Action");
  WaitFor([&] { return sheet.Item(IDC_CHOOSER_FIELD).Exists(); });
  EXPECT_FALSE(sheet.Item(IDC_APPLY).Enabled());
  sheet.Item(IDC_CHOOSER_FIELD).SetText("Help");
  WaitFor([&] { return sheet.Item(IDC_APPLY).Enabled(); }, "Apply after a change");
  Close(sheet, kIdCancel);
}

TEST_F(TerminalTest, TheActionPageOffersCommandsByCategoryAndAddsTheChosenOne) {
  const TerminalProgram terminal = Start();
  Window sheet = OpenSheet(terminal);
  AddToolbar(sheet, "Mine");
  sheet.Child({.className = "SysTabControl32"}).Select("Buttons");
  sheet.Item(IDC_BUTTON_ADD).Click();
  WaitFor([&] { return sheet.Item(IDC_BUTTON_ACTION).Enabled(); });
  sheet.Child({.className = "SysTabControl32"}).Select("Action");
  WaitFor([&] { return sheet.Item(IDC_ACTION_CATEGORY).Exists(); });
  const std::vector<std::string> categories = {"File",   "Edit", "Connection", "Setup",       "Script",
                                               "Window", "Help", "VT Keys",    "All Commands"};
  EXPECT_EQ(sheet.Item(IDC_ACTION_CATEGORY).Items(), categories);
  const size_t all = sheet.Item(IDC_ACTION_COMMANDS).Items().size();
  sheet.Item(IDC_ACTION_CATEGORY).Select("Help");
  WaitFor([&] { return sheet.Item(IDC_ACTION_COMMANDS).Items().size() < all; }, "only the help commands");
  sheet.Item(IDC_ACTION_ADD).Click();
  WaitFor([&] { return !sheet.Item(IDC_CHOOSER_FIELD).Text().empty(); }, "the command in the action");
  EXPECT_TRUE(sheet.Item(IDC_CHOOSER_COMMANDS_KIND).Checked());
  const std::string action = sheet.Item(IDC_CHOOSER_FIELD).Text();
  Photograph("button-commands.png");
  sheet.Child({.className = "SysTabControl32"}).Select("Buttons");
  WaitFor([&] { return sheet.Item(IDC_BUTTON_ACTION).Exists(); });
  EXPECT_EQ(sheet.Item(IDC_BUTTON_ACTION).Text(), action);
  Close(sheet, kIdCancel);
}

}  // namespace
}  // namespace terminal
