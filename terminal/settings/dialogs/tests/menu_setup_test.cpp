/*
 * Drives the Menu Setup dialog of a running terminal as a user would and compares the dialog's
 * trees with the menus that the main window then has. A test opens the dialog, picks an entry in a
 * tree, presses a button and waits for the tree to change, because the terminal works in a process
 * of its own. OK carries the edits over to the menus and Cancel drops them, so many tests open the
 * dialog a second time to see what was kept. Tree entries are slash-separated paths with the
 * ampersands of their captions, while paths in the main window's menu are written without them.
 */
#include <algorithm>
#include <ranges>

#include "terminal/resources/documents_ids.h"
#include "terminal/resources/hotspots_ids.h"
#include "terminal/resources/menu_setup_ids.h"
#include "terminal/resources/services_ids.h"
#include "terminal/settings/dialogs/tests/file_menu_documents.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

using testing::kIdCancel;
using testing::kIdOk;

// The dialog is found by its title, which gets a document's name in front when the menus are
// linked to one; the lookup has to accept that longer title too.
Window OpenMenuSetup(const TerminalProgram& terminal) {
  terminal.Main().Choose("Setup/Menus...");
  return Desktop::WaitForDialog("Menu Setup");
}

// Waits for the window to go, so that a following OpenMenuSetup cannot pick up the dialog that is
// still closing. It suits a button that ends the dialog at once; where OK first raises a question,
// the test clicks the button itself.
void Close(const Window& dialog, int button) {
  dialog.Item(button).Click();
  dialog.WaitUntilGone();
}

// Reads the menu anew at each call, so it can serve as a condition to wait on. The whole path has
// to match, as in "Edit/Select All".
bool HasMenuItem(const TerminalProgram& terminal, const std::string& path) {
  const auto items = terminal.Main().Menu();
  return std::ranges::any_of(items, [&](const testing::MenuItem& item) { return item.path == path; });
}

// Gives the entries below a popup in tree order, with the parent's part cut off: "&Edit/" turns
// "&Edit/Select &All" into "Select &All". The parent needs its closing slash; without it the popup
// itself would match as well and add an empty entry.
std::vector<std::string> ItemsUnder(const Window& tree, const std::string& parent) {
  std::vector<std::string> found;
  for (const std::string& item : tree.Items())
    if (item.starts_with(parent)) found.push_back(item.substr(parent.size()));
  return found;
}

// An entry without a slash stands on the menu bar itself, be it a popup or a single command.
std::vector<std::string> TopLevel(const Window& tree) {
  std::vector<std::string> found;
  for (const std::string& item : tree.Items())
    if (item.find('/') == std::string::npos) found.push_back(item);
  return found;
}

// The same text stands for a separator in the list of commands and in the trees, so code that
// looks for a real command has to pass over it.
const std::string kSeparator = "-------- Separator --------";

TEST_F(TerminalTest, RemovedMenuItemsLeaveOneSeparatorAndCancelKeepsTheMenus) {
  const TerminalProgram terminal = Start();
  Window dialog = OpenMenuSetup(terminal);
  const Window tree = dialog.Item(IDC_MENU_SETUP_MAIN);
  tree.Select("&Edit/Select &All");
  dialog.Item(IDC_MENU_SETUP_REMOVE).Click();
  // The Edit popup starts with nine entries, so eight are left once the removal has been carried
  // out.
  WaitFor([&] { return ItemsUnder(tree, "&Edit/").size() == 8; });
  Close(dialog, kIdCancel);
  ASSERT_TRUE(HasMenuItem(terminal, "Edit/Select All"));

  dialog = OpenMenuSetup(terminal);
  // The tree has to be fetched again, since the earlier one went away with the dialog that was
  // cancelled.
  const Window again = dialog.Item(IDC_MENU_SETUP_MAIN);
  for (const std::string item : {"&Edit/Select &All", "&Edit/Select &Display"}) {
    again.Select(item);
    dialog.Item(IDC_MENU_SETUP_REMOVE).Click();
    // The next entry is selected after this one has left the tree; otherwise the second removal
    // could meet a tree that is still changing.
    WaitFor([&] {
      const auto items = again.Items();
      return std::ranges::find(items, item) == items.end();
    });
  }
  Close(dialog, kIdOk);
  EXPECT_FALSE(HasMenuItem(terminal, "Edit/Select All"));
  EXPECT_TRUE(HasMenuItem(terminal, "Edit/Clear All"));

  dialog = OpenMenuSetup(terminal);
  // Nine entries less the two removed would be seven, yet six are expected: the separators before
  // and after the removed pair have met, and one of them is dropped.
  const std::vector<std::string> expected = {"&Copy",    "Copy &Table",    "&Paste",
                                             kSeparator, "C&lear Display", "Clea&r All"};
  EXPECT_EQ(ItemsUnder(dialog.Item(IDC_MENU_SETUP_MAIN), "&Edit/"), expected);
  Close(dialog, kIdCancel);
}

TEST_F(TerminalTest, ASeparatorFindsNoPlaceOnTheMenuBarAndListsInsertedThereGetAPopup) {
  const TerminalProgram terminal = Start();
  Window dialog = OpenMenuSetup(terminal);
  const Window tree = dialog.Item(IDC_MENU_SETUP_MAIN);
  const Window commands = dialog.Item(IDC_MENU_SETUP_COMMANDS);
  // With a top-level entry selected, Before and After would insert on the menu bar, where a
  // separator is refused by greying both buttons.
  tree.Select("&Help");
  commands.Select(kSeparator);
  WaitFor([&] { return !dialog.Item(IDC_MENU_SETUP_AFTER).Enabled(); }, "no separator on the menu bar");
  EXPECT_FALSE(dialog.Item(IDC_MENU_SETUP_BEFORE).Enabled());
  for (const std::string& command : {std::string("&Window/Sessions"), std::string("Set&up/&Menus...")}) {
    // Counted before the insertion, so that the wait below sees exactly one more top-level entry,
    // whatever the bar held at first.
    const std::size_t before = TopLevel(tree).size();
    commands.Select(command);
    dialog.Item(IDC_MENU_SETUP_AFTER).Click();
    WaitFor([&] { return TopLevel(tree).size() == before + 1; });
  }
  // The second insertion lands behind the first and not directly behind "&Help", so a new entry
  // becomes the selected one. The six entries ahead of "&Help" are skipped in the comparison.
  const std::vector<std::string> inserted = {"&Help", "Sessions", "&Menus..."};
  EXPECT_TRUE(std::ranges::equal(TopLevel(tree) | std::views::drop(6), inserted));
  Close(dialog, kIdOk);
  WaitFor([&] { return HasMenuItem(terminal, "Menus..."); });

  dialog = OpenMenuSetup(terminal);
  const Window again = dialog.Item(IDC_MENU_SETUP_MAIN);
  const std::vector<std::string> kept = {"&Help", "Sessions", "&Menus..."};
  EXPECT_TRUE(std::ranges::equal(TopLevel(again) | std::views::drop(6), kept));
  // "Sessions" is a list that the program fills, so it was wrapped in a popup of the same name,
  // whose one entry is the list. "&Menus..." is a plain command and stands on the bar by itself.
  EXPECT_EQ(ItemsUnder(again, "Sessions/"), std::vector<std::string>{"Sessions"});
  Close(dialog, kIdCancel);
}

TEST_F(TerminalTest, MenuItemsMoveInAndOutOfPopupsAndTheContextMenuIsEditedApart) {
  const TerminalProgram terminal = Start();
  Window dialog = OpenMenuSetup(terminal);
  const Window tree = dialog.Item(IDC_MENU_SETUP_MAIN);
  tree.Select("&File/&New");
  // Up on the first entry of the first popup takes it out of the popup and puts it on the bar
  // ahead of it.
  dialog.Item(IDC_MENU_SETUP_UP).Click();
  WaitFor([&] { return TopLevel(tree).front() == "&New"; });
  EXPECT_FALSE(dialog.Item(IDC_MENU_SETUP_UP).Enabled());
  // Down does not step over the popup that follows but enters it at the top, which brings the
  // entry back to where it started.
  dialog.Item(IDC_MENU_SETUP_DOWN).Click();
  WaitFor([&] { return TopLevel(tree).front() == "&File"; });
  EXPECT_EQ(ItemsUnder(tree, "&File/").front(), "&New");

  dialog.Item(IDC_MENU_SETUP_CHOICE).Select("Context Menu");
  const Window context = dialog.Item(IDC_MENU_SETUP_CONTEXT);
  // The two trees take turns in the dialog: choosing one menu shows its tree and hides the other.
  WaitFor([&] { return context.Visible() && !tree.Visible(); });
  context.Select("&Copy");
  dialog.Item(IDC_MENU_SETUP_DOWN).Click();
  WaitFor([&] { return TopLevel(context).front() == "&Paste"; });
  Close(dialog, kIdOk);
  EXPECT_TRUE(HasMenuItem(terminal, "File/New"));

  dialog = OpenMenuSetup(terminal);
  // The dialog comes up again with the menu that was chosen last, so the main menu has to be
  // picked before its tree is checked.
  EXPECT_TRUE(dialog.Item(IDC_MENU_SETUP_CONTEXT).Visible());
  EXPECT_EQ(TopLevel(dialog.Item(IDC_MENU_SETUP_CONTEXT)).front(), "&Paste");
  dialog.Item(IDC_MENU_SETUP_CHOICE).Select("Main menu");
  EXPECT_EQ(ItemsUnder(dialog.Item(IDC_MENU_SETUP_MAIN), "&File/").front(), "&New");
  Close(dialog, kIdCancel);
}

TEST_F(TerminalTest, NewMenusAndCommandsAreNamedInTheirItemDialogOrLeftOut) {
  const TerminalProgram terminal = Start();
  const Window dialog = OpenMenuSetup(terminal);
  const Window tree = dialog.Item(IDC_MENU_SETUP_MAIN);
  const Window commands = dialog.Item(IDC_MENU_SETUP_COMMANDS);
  // The complete list is kept, so that the comparison after Cancel would show a leftover entry at
  // whatever place it stood.
  const std::vector<std::string> before = tree.Items();
  tree.Select("&Help");
  commands.Select("New Menu");
  dialog.Item(IDC_MENU_SETUP_AFTER).Click();
  Window item = Desktop::WaitForDialog("Pop-up Menu");
  EXPECT_EQ(item.Item(IDC_MENU_ITEM_CAPTION).Text(), "");
  Close(item, kIdCancel);
  EXPECT_EQ(tree.Items(), before);

  // The cancelled item dialog left both selections as they were, so After can be pressed again
  // without choosing anything anew.
  dialog.Item(IDC_MENU_SETUP_AFTER).Click();
  item = Desktop::WaitForDialog("Pop-up Menu");
  // A caption of blanks counts as none and keeps OK greyed. The wait is needed because the button
  // follows the field with a delay.
  item.Item(IDC_MENU_ITEM_CAPTION).SetText("   ");
  WaitFor([&] { return !item.Item(kIdOk).Enabled(); });
  item.Item(IDC_MENU_ITEM_CAPTION).SetText("&Tools");
  WaitFor([&] { return item.Item(kIdOk).Enabled(); });
  Close(item, kIdOk);
  WaitFor([&] { return TopLevel(tree).back() == "&Tools"; });

  // The new popup is the selected entry by now and is still empty; inserting after it puts the
  // command inside it, as the wait for "&Tools/" shows.
  commands.Select("New Command");
  dialog.Item(IDC_MENU_SETUP_AFTER).Click();
  item = Desktop::WaitForDialog("Menu Item");
  item.Item(IDC_MENU_ITEM_CAPTION).SetText("&Greet");
  item.Item(IDC_CHOOSER_TEXT_KIND).Click();
  item.Item(IDC_CHOOSER_FIELD).SetText("hello");
  WaitFor([&] { return item.Item(kIdOk).Enabled(); });
  Close(item, kIdOk);
  WaitFor([&] { return ItemsUnder(tree, "&Tools/") == std::vector<std::string>{"&Greet"}; });
  tree.Select("&Tools");
  // Edit opens the dialog that fits the entry: "Pop-up Menu" for a popup, "Menu Item" for a
  // command.
  dialog.Item(IDC_MENU_SETUP_EDIT).Click();
  item = Desktop::WaitForDialog("Pop-up Menu");
  EXPECT_EQ(item.Item(IDC_MENU_ITEM_CAPTION).Text(), "&Tools");
  item.Item(IDC_MENU_ITEM_CAPTION).SetText("&Extras");
  Close(item, kIdOk);
  WaitFor([&] { return TopLevel(tree).back() == "&Extras"; });
  Close(dialog, kIdOk);
  // The command went along with its renamed popup, so its path now begins with the new name.
  WaitFor([&] { return HasMenuItem(terminal, "Extras/Greet"); });
}

TEST_F(TerminalTest, AMenuCommandOfTheMenuBarIsRenamedInItsItemDialog) {
  const TerminalProgram terminal = Start();
  const Window dialog = OpenMenuSetup(terminal);
  const Window tree = dialog.Item(IDC_MENU_SETUP_MAIN);
  const std::vector<std::string> file = ItemsUnder(tree, "&File/");
  const auto command = std::ranges::find_if(file, [](const std::string& item) { return item != kSeparator; });
  // Stops the test here if the popup holds nothing but separators, as the iterator is dereferenced
  // next.
  ASSERT_NE(command, file.end());
  tree.Select("&File/" + *command);
  dialog.Item(IDC_MENU_SETUP_EDIT).Click();
  const Window item = Desktop::WaitForDialog("Menu Item");
  EXPECT_EQ(item.Item(IDC_MENU_ITEM_CAPTION).Text(), *command);
  EXPECT_TRUE(item.Item(kIdOk).Enabled());
  item.Item(IDC_MENU_ITEM_CAPTION).SetText("&Renamed");
  Close(item, kIdOk);
  WaitFor([&] { return ItemsUnder(tree, "&File/").front() == "&Renamed"; });
  Close(dialog, kIdOk);
  WaitFor([&] { return HasMenuItem(terminal, "File/Renamed"); });
}

// With a custom help menu configured, an item that runs it takes the menu's name, which cannot be changed there.
TEST_F(TerminalTest, AnItemForTheCustomHelpTakesItsConfiguredName) {
  // Written before the terminal starts, so that the name is already there when the program first
  // looks for it.
  Desktop::WriteRegistry("HKCU\\Software\\Vantorel\\Kesta\\Kesta", "CustomHelpMenuName", "Site Help");
  const TerminalProgram terminal = Start();
  const Window dialog = OpenMenuSetup(terminal);
  const Window tree = dialog.Item(IDC_MENU_SETUP_MAIN);
  tree.Select("&File/" + ItemsUnder(tree, "&File/").front());
  dialog.Item(IDC_MENU_SETUP_EDIT).Click();
  const Window item = Desktop::WaitForDialog("Menu Item");
  const Window caption = item.Item(IDC_MENU_ITEM_CAPTION);
  ASSERT_TRUE(caption.Enabled());
  item.Item(IDC_CHOOSER_COMMANDS_KIND).Click();
  // Naming the command in the field is enough to fix the caption; the wait covers the time until
  // the dialog reacts to the text.
  item.Item(IDC_CHOOSER_FIELD).SetText("HelpCustom");
  WaitFor([&] { return !caption.Enabled(); }, "the caption fixed");
  EXPECT_EQ(caption.Text(), "Site Help");
  // The caption is tied to the command in the field, so another command has to release it.
  item.Item(IDC_CHOOSER_FIELD).SetText("FileOpen");
  WaitFor([&] { return caption.Enabled(); }, "the caption free again");
  Close(item, kIdCancel);
  Close(dialog, kIdCancel);
}

TEST_F(TerminalTest, TheLastPopupOfTheMenuBarCannotMoveDownEvenWhenItIsOpen) {
  const TerminalProgram terminal = Start();
  const Window dialog = OpenMenuSetup(terminal);
  const Window tree = dialog.Item(IDC_MENU_SETUP_MAIN);
  // Selecting an entry inside the popup opens it. Its own entries then follow it in the tree, and
  // they must not be taken for a place further down the bar.
  tree.Select("&Help/" + ItemsUnder(tree, "&Help/").front());
  tree.Select("&Help");
  // Up becoming enabled shows that the dialog has handled the new selection; Down can then be read
  // without a wait of its own.
  WaitFor([&] { return dialog.Item(IDC_MENU_SETUP_UP).Enabled(); });
  EXPECT_FALSE(dialog.Item(IDC_MENU_SETUP_DOWN).Enabled());
  Close(dialog, kIdCancel);
}

TEST_F(TerminalTest, ResetReturnsOnlyTheChosenMenuToItsDefaults) {
  const TerminalProgram terminal = Start();
  Window dialog = OpenMenuSetup(terminal);
  Window tree = dialog.Item(IDC_MENU_SETUP_MAIN);
  // Taken before the first edit, as the yardstick for the main menu after the reset.
  const std::vector<std::string> defaults = TopLevel(tree);
  tree.Select("&File");
  dialog.Item(IDC_MENU_SETUP_REMOVE).Click();
  WaitFor([&] { return TopLevel(tree).front() == "&Edit"; });
  dialog.Item(IDC_MENU_SETUP_CHOICE).Select("Context Menu");
  const Window context = dialog.Item(IDC_MENU_SETUP_CONTEXT);
  context.Select("&Copy");
  dialog.Item(IDC_MENU_SETUP_REMOVE).Click();
  WaitFor([&] { return TopLevel(context).front() == "&Paste"; });
  Close(dialog, kIdOk);
  WaitFor([&] { return !HasMenuItem(terminal, "File/Exit"); });

  dialog = OpenMenuSetup(terminal);
  dialog.Item(IDC_MENU_SETUP_RESET).Click();
  const Window question = Desktop::WaitForDialog("Reset Menus");
  // One box is ticked, for the main menu; the context menu, edited above as well, has to keep its
  // change.
  question.Item(IDC_RESET_MENUS_MAIN).SetChecked(true);
  Close(question, kIdOk);
  // "&Copy" is still missing from the context menu, so "&Paste" remains its first entry after the
  // reset.
  WaitFor([&] { return TopLevel(dialog.Item(IDC_MENU_SETUP_CONTEXT)).front() == "&Paste"; });
  dialog.Item(IDC_MENU_SETUP_CHOICE).Select("Main menu");
  tree = dialog.Item(IDC_MENU_SETUP_MAIN);
  EXPECT_EQ(TopLevel(tree), defaults);
  Close(dialog, kIdOk);
  EXPECT_TRUE(HasMenuItem(terminal, "File/Exit"));
}

TEST_F(TerminalTest, MenusLinkedToADocumentNameItInTheTitleAndOkAsksWhetherTheChangeGoesThere) {
  // Set ahead of the start, because the Open dialog has to offer the link box that
  // DocumentThroughFileMenu ticks further down.
  Desktop::WriteRegistry("HKCU\\Software\\Vantorel\\Kesta\\Global Values", "DisplayLinkCheckBox", 1);
  const TerminalProgram terminal = Start();
  DocumentThroughFileMenu(terminal, CommandId::FileSaveAs, "Menus", "menus.kmu", false);
  WaitFor([&] { return UserFolder().Has("menus.kmu"); }, "the menu document");
  DocumentThroughFileMenu(terminal, CommandId::FileOpen, "Menus", "menus.kmu", true);

  const Window dialog = OpenMenuSetup(terminal);
  EXPECT_NE(dialog.Text().find("menus"), std::string::npos) << dialog.Text();
  EXPECT_TRUE(dialog.Text().ends_with(" - Menu Setup")) << dialog.Text();
  dialog.Item(IDC_MENU_SETUP_MAIN).Select("&Edit/Select &All");
  dialog.Item(IDC_MENU_SETUP_REMOVE).Click();
  // Clicked directly and not through Close, which would wait for a dialog that stays open behind
  // the question.
  dialog.Item(kIdOk).Click();
  Window question = Desktop::WaitForDialog("Linked Settings");
  // Cancelling the question cancels the OK as well: the dialog stays, and the menus of the session
  // are untouched.
  Close(question, kIdCancel);
  EXPECT_TRUE(dialog.Exists());
  EXPECT_TRUE(HasMenuItem(terminal, "Edit/Select All"));

  dialog.Item(kIdOk).Click();
  question = Desktop::WaitForDialog("Linked Settings");
  // Unlinking gives the change to this session and breaks its tie to the document.
  question.Item(IDC_LINKED_FILE_UNLINK).Click();
  question.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  WaitFor([&] { return !HasMenuItem(terminal, "Edit/Select All"); }, "the menus of this session");

  // The document stayed as it was: another session that opens it has the item.
  const TerminalProgram next = Start();
  DocumentThroughFileMenu(next, CommandId::FileOpen, "Menus", "menus.kmu", false);
  WaitFor([&] { return HasMenuItem(next, "File/Exit"); }, "the menus of the document");
  EXPECT_TRUE(HasMenuItem(next, "Edit/Select All"));
}

TEST_F(TerminalTest, ResetGivesTheMenusOfTheSiteDefaultsWhereTheyHaveThem) {
  {
    // A first session makes the document that later serves as the site defaults; it is ended
    // before the second one starts.
    const TerminalProgram site = Start();
    const Window dialog = OpenMenuSetup(site);
    dialog.Item(IDC_MENU_SETUP_MAIN).Select("&Edit/Select &All");
    dialog.Item(IDC_MENU_SETUP_REMOVE).Click();
    Close(dialog, kIdOk);
    WaitFor([&] { return !HasMenuItem(site, "Edit/Select All"); }, "the site's menus");
    site.SaveAs("site");
    WaitFor([&] { return UserFolder().Has("site.ksw"); }, "the site defaults");
    site.Process().Kill();
  }
  // The value points to the finished file and has to be in place before the next terminal starts.
  Desktop::WriteRegistry("HKCU\\Software\\Vantorel\\Kesta\\Kesta", "SiteDefaults",
                         UserFolder().WindowsPath("site.ksw"));
  const TerminalProgram terminal = Start();
  Window dialog = OpenMenuSetup(terminal);
  // The whole popup is removed, so that the reset has something to bring back.
  dialog.Item(IDC_MENU_SETUP_MAIN).Select("&File");
  dialog.Item(IDC_MENU_SETUP_REMOVE).Click();
  Close(dialog, kIdOk);
  WaitFor([&] { return !HasMenuItem(terminal, "File/Exit"); }, "the File menu to go");

  dialog = OpenMenuSetup(terminal);
  dialog.Item(IDC_MENU_SETUP_RESET).Click();
  const Window question = Desktop::WaitForDialog("Reset Menus");
  question.Item(IDC_RESET_MENUS_MAIN).SetChecked(true);
  Close(question, kIdOk);
  Close(dialog, kIdOk);
  WaitFor([&] { return HasMenuItem(terminal, "File/Exit"); }, "the File menu back");
  // This tells the two sources apart: the built-in menus have the item, the site's do not, so the
  // reset took the site's.
  EXPECT_FALSE(HasMenuItem(terminal, "Edit/Select All"));
}

}  // namespace
}  // namespace terminal
