/*
 * Drives the terminal program through its windows: a test opens the dialog by its command, clicks
 * and types in it, and judges by the state line, the chooser's fields, what the host receives or
 * what a reopened dialog shows. The program runs in its own process, so a test waits for the
 * visible effect of a step where the next one depends on it. Points on the picture are meant for
 * the three-button mouse, with which the dialog opens, except for one click made after that box is
 * switched off.
 */
#include <algorithm>
#include <cstdlib>

#include "terminal/resources/hotspots_ids.h"
#include "terminal/resources/mouse_map_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/resources/services_ids.h"
#include "terminal/settings/format/section_contents.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

using testing::Key;

class MouseMapDialogTest : public TerminalTest {
 protected:
  static Window OpenDialog(const TerminalProgram& terminal) {
    terminal.Run(CommandId::MouseMapSetup);
    return Desktop::WaitForDialog("Mouse Mapping");
  }

  // A point of the three-button picture, from its top-left corner.
  static testing::Point OnPicture(const Window& dialog, int x, int y) {
    const testing::Rect place = dialog.Item(IDC_MOUSE_PICTURE).Frame();
    return {place.x + x, place.y + y};
  }

  // A session document whose key and mouse maps come from the document "linked.kkm".
  std::string WithLinkedKeyMap() const {
    LoadSettingTable();
    DocumentWriter linked(DocumentType::KeyMap);
    WriteContents(linked, KeyMapContents{});
    UserFolder().Write("linked.kkm", base::AsText(linked.Finish().value()));
    DocumentWriter out(DocumentType::Session);
    WriteContents(out, GetDefaultRecord(DefaultSet::BuiltIn));
    // The link holds the path in the form that the program opens, not the bare name that the test
    // writes with.
    out.WriteLinkSection(static_cast<SectionKind>(DocumentKind::KeyMap), UserFolder().WindowsPath("linked.kkm"));
    UserFolder().Write("session.ksw", base::AsText(out.Finish().value()));
    // Quoted, so that a path with spaces stays one argument on the program's command line.
    return '"' + UserFolder().WindowsPath("session.ksw") + '"';
  }

  // The middle of the left-hand and right-hand bands of the three-button picture.
  static constexpr testing::Point kLeftBand{18, 30};
  // x = 54 lies in the band from 48 up to 61 and y = 30 in the rows from 12 up to 55. Both points
  // have to follow if the bands in the dialog are changed.
  static constexpr testing::Point kRightBand{54, 30};
};

// MOUSE_MAP_SCREENSHOT names a folder that gets a picture of the dialog.
void Photograph(const std::string& name) {
  // Without the variable no picture is taken.
  if (const char* folder = std::getenv("MOUSE_MAP_SCREENSHOT"))
    Desktop::Screenshot().SavePng(std::string{folder} + "/" + name);
}

// Follows one action all the way: held keys pick the event, Set and OK store the action, and a
// click on the display with the same keys sends it to the host.
TEST_F(MouseMapDialogTest, AClickWithHeldKeysChoosesTheEventAndSetStoresTheAction) {
  auto [terminal, host] = StartWithHost();
  const Window dialog = OpenDialog(terminal);
  EXPECT_NE(dialog.Item(IDC_MOUSE_STATE).Text().find("Left Button"), std::string::npos);

  Desktop::KeyDown(Key::Control);
  Desktop::KeyDown(Key::Shift);
  // The keys go down before the click because the dialog looks at them while it handles the click.
  // GetKeyState gives their state as of that message, so they can be released without waiting.
  Desktop::Click(OnPicture(dialog, kLeftBand.x, kLeftBand.y));
  Desktop::KeyUp(Key::Shift);
  Desktop::KeyUp(Key::Control);
  WaitFor([&] { return dialog.Item(IDC_MOUSE_STATE).Text().starts_with("Ctrl+Shift+Left Button"); },
          "the held keys in the event's name");
  EXPECT_TRUE(dialog.Item(IDC_MOUSE_CTRL).Checked());
  EXPECT_TRUE(dialog.Item(IDC_MOUSE_SHIFT).Checked());
  EXPECT_FALSE(dialog.Item(IDC_MOUSE_ALT).Checked());
  // Showing the event's action fills the chooser's fields, and that must not count as an edit.
  EXPECT_FALSE(dialog.Item(IDC_MOUSE_SET).Enabled());

  // An action composed for one event stays in the chooser when another is chosen, and Set stores it there.
  dialog.Item(IDC_CHOOSER_TEXT_KIND).Click();
  dialog.Item(IDC_CHOOSER_FIELD).SetText("x");
  WaitFor([&] { return dialog.Item(IDC_MOUSE_SET).Enabled(); }, "Set to follow the composed action");
  // No keys are held now, so the click changes the button and leaves Ctrl and Shift toggled on.
  Desktop::Click(OnPicture(dialog, kRightBand.x, kRightBand.y));
  WaitFor([&] { return dialog.Item(IDC_MOUSE_STATE).Text().starts_with("Ctrl+Shift+Right Button"); },
          "the right button");
  EXPECT_TRUE(dialog.Item(IDC_MOUSE_SET).Enabled());
  EXPECT_EQ(dialog.Item(IDC_CHOOSER_FIELD).Text(), "x");
  Desktop::Click(OnPicture(dialog, kLeftBand.x, kLeftBand.y));
  // The modifier buttons toggle under the pointer: off, and on again.
  Desktop::Click(dialog.Item(IDC_MOUSE_CTRL).ToScreen({5, 5}));
  // The action is still unstored here, so the toggles carry it from event to event just as the
  // picture does.
  WaitFor([&] { return dialog.Item(IDC_MOUSE_STATE).Text().starts_with("Shift+Left Button"); }, "Ctrl to go off");
  Desktop::Click(dialog.Item(IDC_MOUSE_CTRL).ToScreen({5, 5}));
  WaitFor([&] { return dialog.Item(IDC_MOUSE_STATE).Text().starts_with("Ctrl+Shift+Left Button"); }, "Ctrl again");
  Photograph("mouse_map.png");
  dialog.Item(IDC_MOUSE_SET).Click();
  // Set is disabled again once the edit is stored, which makes it the sign to wait for.
  WaitFor([&] { return !dialog.Item(IDC_MOUSE_SET).Enabled(); }, "the action to be stored");
  dialog.Item(testing::kIdOk).Click();
  dialog.WaitUntilGone();

  const Window display = terminal.Display();
  // The main window is brought to the front so that the keys and the click reach the display.
  terminal.Main().Activate();
  Desktop::KeyDown(Key::Control);
  Desktop::KeyDown(Key::Shift);
  Desktop::Click(display.ToScreen({20, 20}));
  Desktop::KeyUp(Key::Shift);
  Desktop::KeyUp(Key::Control);
  EXPECT_EQ(host.Receive(1), "x");
}

TEST_F(MouseMapDialogTest, TheDoubleClickBoxMapsTheDoubleClick) {
  auto [terminal, host] = StartWithHost();
  const Window dialog = OpenDialog(terminal);
  dialog.Item(IDC_MOUSE_DOUBLE_CLICK).SetChecked(true);
  dialog.Item(IDC_CHOOSER_TEXT_KIND).Click();
  dialog.Item(IDC_CHOOSER_FIELD).SetText("d");
  WaitFor([&] { return dialog.Item(IDC_MOUSE_SET).Enabled(); }, "Set to follow the composed action");
  dialog.Item(testing::kIdOk).Click();  // stores the composed action without Set
  dialog.WaitUntilGone();

  terminal.Main().Activate();
  Desktop::DoubleClick(terminal.Display().ToScreen({20, 20}));
  // If the first click of the pair sent anything, it would arrive before the "d" and the
  // comparison would fail.
  EXPECT_EQ(host.Receive(1), "d");
}

// The question is answered both ways: Cancel keeps the dialog open, and OK leaves it and drops the
// changes.
TEST_F(MouseMapDialogTest, CancelAfterAChangeAsksAndTheMapStaysAsItWas) {
  auto [terminal, host] = StartWithHost();
  Window dialog = OpenDialog(terminal);
  dialog.Item(IDC_MOUSE_SHIFT).SetChecked(true);
  dialog.Item(IDC_CHOOSER_TEXT_KIND).Click();
  dialog.Item(IDC_CHOOSER_FIELD).SetText("q");
  WaitFor([&] { return dialog.Item(IDC_MOUSE_SET).Enabled(); }, "Set to follow the composed action");
  // Set moves the action into the pending list, so the question below comes from there and not
  // from an unstored edit.
  dialog.Item(IDC_MOUSE_SET).Click();

  dialog.Item(testing::kIdCancel).Click();
  EXPECT_NE(Desktop::AnswerMessageBox(testing::kIdCancel).find("not stored"), std::string::npos);
  EXPECT_TRUE(dialog.Exists());
  dialog.Item(testing::kIdCancel).Click();
  Desktop::AnswerMessageBox(testing::kIdOk);
  dialog.WaitUntilGone();

  // Reopened, the event shows its earlier action and nothing is pending.
  dialog = OpenDialog(terminal);
  dialog.Item(IDC_MOUSE_SHIFT).SetChecked(true);
  EXPECT_NE(dialog.Item(IDC_CHOOSER_FIELD).Text(), "q");
  // No question is answered here: with nothing pending the dialog has to close at once, and a
  // message box would keep it open until the wait fails.
  dialog.Item(testing::kIdCancel).Click();
  dialog.WaitUntilGone();
}

// The right button serves here because it has a default action that can be cleared and brought
// back, while its double click has none.
TEST_F(MouseMapDialogTest, ClearDefaultAndResetChangeThePendingActions) {
  const TerminalProgram terminal = Start();
  const Window dialog = OpenDialog(terminal);
  Desktop::Click(OnPicture(dialog, kRightBand.x, kRightBand.y));
  WaitFor([&] { return dialog.Item(IDC_MOUSE_STATE).Text() == "Right Button: Commands"; }, "the right button");
  // Read from the dialog instead of being written down here, so the test does not depend on which
  // command is the default.
  const std::string builtIn = dialog.Item(IDC_CHOOSER_FIELD).Text();
  EXPECT_FALSE(builtIn.empty());

  dialog.Item(IDC_MOUSE_CLEAR).Click();
  WaitFor([&] { return dialog.Item(IDC_MOUSE_STATE).Text() == "Right Button: no action"; }, "the cleared action");
  EXPECT_EQ(dialog.Item(IDC_CHOOSER_FIELD).Text(), "");
  EXPECT_FALSE(dialog.Item(IDC_MOUSE_CLEAR).Enabled());
  // Chosen again, the cleared event still has no action.
  Desktop::Click(OnPicture(dialog, kLeftBand.x, kLeftBand.y));
  // Going to another event and back makes the dialog read the cleared action from the pending list
  // again.
  WaitFor([&] { return dialog.Item(IDC_MOUSE_STATE).Text().starts_with("Left Button"); }, "the left button");
  Desktop::Click(OnPicture(dialog, kRightBand.x, kRightBand.y));
  WaitFor([&] { return dialog.Item(IDC_MOUSE_STATE).Text() == "Right Button: no action"; }, "the cleared action");

  dialog.Item(IDC_MOUSE_DEFAULT).Click();
  WaitFor([&] { return dialog.Item(IDC_CHOOSER_FIELD).Text() == builtIn; }, "the default action");

  // Cleared once more, so that the reset has something visible to bring back.
  dialog.Item(IDC_MOUSE_CLEAR).Click();
  WaitFor([&] { return dialog.Item(IDC_CHOOSER_FIELD).Text().empty(); }, "the cleared action");
  dialog.Item(IDC_MOUSE_RESET).Click();
  EXPECT_NE(Desktop::AnswerMessageBox(testing::kIdOk).find("default"), std::string::npos);
  WaitFor([&] { return dialog.Item(IDC_CHOOSER_FIELD).Text() == builtIn; }, "every default back");

  // An event without a default keeps saying that it has no action, and has nothing to clear.
  dialog.Item(IDC_MOUSE_DOUBLE_CLICK).SetChecked(true);
  WaitFor([&] { return dialog.Item(IDC_MOUSE_STATE).Text() == "Right Button: no action"; }, "the double click");
  // The default stored here does nothing, so the dialog has to treat the event as one without an
  // action even though something was just stored.
  dialog.Item(IDC_MOUSE_DEFAULT).Click();
  EXPECT_EQ(dialog.Item(IDC_MOUSE_STATE).Text(), "Right Button: no action");
  EXPECT_FALSE(dialog.Item(IDC_MOUSE_CLEAR).Enabled());

  dialog.Item(testing::kIdCancel).Click();
  EXPECT_NE(Desktop::AnswerMessageBox(testing::kIdOk).find("not stored"), std::string::npos);
  dialog.WaitUntilGone();
}

// The chooser shows the command of the action among its category's commands; a command chosen in the list takes the
// place of the selected text of the field, and a display name typed there is read as its command.
TEST_F(MouseMapDialogTest, TheChooserListsTheCommandsOfACategory) {
  const TerminalProgram terminal = Start();
  Window dialog = OpenDialog(terminal);
  WaitFor([&] { return dialog.Item(IDC_CHOOSER_CATEGORY).Text() == "Mouse"; }, "the left button's category");
  EXPECT_EQ(dialog.Item(IDC_CHOOSER_HELP).Text(), "Selects the text that the mouse is dragged over.");
  EXPECT_EQ(dialog.Item(IDC_CHOOSER_FIELD).Text(), "MouseSelect");

  dialog.Item(IDC_CHOOSER_CATEGORY).Select("Edit");
  const auto listed = [&](const std::string& name) {
    // Compares whole entries, so that "Copy" and "Copy Table" are told apart.
    const std::vector<std::string> items = dialog.Item(IDC_CHOOSER_COMMAND_LIST).Items();
    return std::ranges::find(items, name) != items.end();
  };
  WaitFor([&] { return listed("Copy Table"); }, "the edit commands");
  Photograph("chooser.png");
  EXPECT_FALSE(listed("Select"));
  // The list shows display names while the field takes command names, so choosing "Copy" has to
  // give "EditCopy".
  dialog.Item(IDC_CHOOSER_COMMAND_LIST).Select("Copy");
  WaitFor([&] { return dialog.Item(IDC_CHOOSER_FIELD).Text() == "EditCopy"; }, "the chosen command");
  EXPECT_EQ(dialog.Item(IDC_CHOOSER_HELP).Text(), "Copies the selection to the clipboard.");

  dialog.Item(IDC_CHOOSER_FIELD).SetText("Paste");
  dialog.Item(IDC_MOUSE_SET).Click();
  WaitFor([&] { return !dialog.Item(IDC_MOUSE_SET).Enabled(); }, "the action to be stored");
  dialog.Item(testing::kIdOk).Click();
  dialog.WaitUntilGone();
  // Opened anew to see what was really stored: the display name "Paste" was typed, and the command
  // "EditPaste" has to come back.
  dialog = OpenDialog(terminal);
  WaitFor([&] { return dialog.Item(IDC_CHOOSER_FIELD).Text() == "EditPaste"; }, "the stored command");
  dialog.Item(testing::kIdCancel).Click();
  dialog.WaitUntilGone();
}

// The mouse's own setting counts when it is any value of four bytes.
TEST_F(MouseMapDialogTest, WithSwappedButtonsTheRightHandButtonIsThePrimaryOne) {
  // The program reads this key through HKEY_USERS and the user's SID; HKCU is another view of the
  // same data.
  constexpr char kMouseKey[] = "HKCU\\Control Panel\\Microsoft Input Devices\\Mouse";
  Desktop::WriteRegistry(kMouseKey, "PrimaryButton", 3, true);
  const TerminalProgram terminal = Start();
  const Window untyped = OpenDialog(terminal);
  Desktop::Click(OnPicture(untyped, kLeftBand.x, kLeftBand.y));
  WaitFor([&] { return untyped.Item(IDC_MOUSE_STATE).Text().starts_with("Right Button"); }, "the left-hand button");
  untyped.Item(testing::kIdCancel).Click();
  untyped.WaitUntilGone();

  // Written while the program is running. The dialog reads the button layout whenever it opens, so
  // no restart is needed.
  Desktop::WriteRegistry(kMouseKey, "PrimaryButton", 3);
  const Window dialog = OpenDialog(terminal);
  Desktop::Click(OnPicture(dialog, kLeftBand.x, kLeftBand.y));
  WaitFor([&] { return dialog.Item(IDC_MOUSE_STATE).Text().starts_with("Right Button"); }, "the left-hand button");
  Desktop::Click(OnPicture(dialog, kRightBand.x, kRightBand.y));
  WaitFor([&] { return dialog.Item(IDC_MOUSE_STATE).Text().starts_with("Left Button"); }, "the right-hand button");

  // The two-button picture exchanges its halves in the same way.
  dialog.Item(IDC_MOUSE_THREE_BUTTONS).SetChecked(false);
  // The point lies in the left-hand band of the two-button picture, x from 14 up to 46. In the
  // three-button picture it would hit the middle band, x from 30 up to 43, so the expected text
  // also shows that the picture was switched.
  Desktop::Click(OnPicture(dialog, 30, 15));
  WaitFor([&] { return dialog.Item(IDC_MOUSE_STATE).Text().starts_with("Right Button"); }, "the left-hand half");
  Photograph("two_buttons.png");
  dialog.Item(testing::kIdCancel).Click();
  dialog.WaitUntilGone();
}

// A script file and its macro are stored as one item and shown again in the script's fields.
TEST_F(MouseMapDialogTest, ABasicScriptIsChosenWithItsMacro) {
  const TerminalProgram terminal = Start();
  Window dialog = OpenDialog(terminal);
  dialog.Item(IDC_CHOOSER_SCRIPT_KIND).Click();
  // The second field comes with the script kind, so it has to be there before it is filled.
  WaitFor([&] { return dialog.Item(IDC_CHOOSER_SECOND).Visible(); }, "the macro's field");
  EXPECT_EQ(dialog.Item(IDC_CHOOSER_SECOND_LABEL).Text(), "Macro:");
  dialog.Item(IDC_CHOOSER_FIELD).SetText("run.bas");
  dialog.Item(IDC_CHOOSER_SECOND).SetText("Go");
  WaitFor([&] { return dialog.Item(IDC_MOUSE_SET).Enabled(); }, "Set to follow the composed action");
  dialog.Item(IDC_MOUSE_SET).Click();
  WaitFor([&] { return dialog.Item(IDC_MOUSE_STATE).Text() == "Left Button: BASIC script"; }, "the stored script");
  dialog.Item(testing::kIdOk).Click();
  dialog.WaitUntilGone();

  dialog = OpenDialog(terminal);
  WaitFor([&] { return dialog.Item(IDC_CHOOSER_FIELD).Text() == "run.bas"; }, "the script's file");
  EXPECT_EQ(dialog.Item(IDC_CHOOSER_SECOND).Text(), "Go");
  // The kind has to come back from the stored action too, not just the two texts.
  EXPECT_TRUE(dialog.Item(IDC_CHOOSER_SCRIPT_KIND).Checked());
  dialog.Item(testing::kIdCancel).Click();
  dialog.WaitUntilGone();
}

// Browse chooses the script file with its macro. The mouse map offers no command language, so the dialog offers
// BASIC scripts alone; the command language may be chosen again afterwards.
TEST_F(MouseMapDialogTest, BrowseChoosesABasicScriptWithItsMacro) {
  UserFolder().Write("run.nbs", "Sub Main\r\nEnd Sub\r\n");
  const TerminalProgram terminal = Start();
  const Window dialog = OpenDialog(terminal);
  dialog.Item(IDC_CHOOSER_SCRIPT_KIND).Click();
  WaitFor([&] { return dialog.Item(IDC_CHOOSER_BROWSE).Visible(); }, "the browse button");
  dialog.Item(IDC_CHOOSER_BROWSE).Click();
  constexpr int kTypeList = 0x0470;
  // The list may still be empty when the dialog is found, so the entries are read once there are
  // some.
  const auto typesOf = [&](const Window& chooser) {
    const Window types = chooser.Child({.className = "ComboBox", .id = kTypeList});
    WaitFor([&] { return !types.Items().empty(); }, "the type list");
    return types.Items();
  };
  Window choose = Desktop::WaitForDialog("Choose Script");
  for (const std::string& type : typesOf(choose)) EXPECT_FALSE(type.starts_with("Command-language")) << type;
  // The id tells the two edit fields apart: the one looked up with it takes the macro, and the one
  // looked up by class alone takes the file name.
  choose.Child({"Edit", {}, IDC_SCRIPT_ARGUMENTS}).SetText("Go");
  choose.Child({.className = "Edit"}).SetText("run.nbs");
  choose.Command(testing::kIdOk);
  choose.WaitUntilGone();
  // The file dialog may give a full path, so just the end is compared.
  WaitFor([&] { return dialog.Item(IDC_CHOOSER_FIELD).Text().ends_with("run.nbs"); }, "the chosen file");
  EXPECT_EQ(dialog.Item(IDC_CHOOSER_SECOND).Text(), "Go");
  // A file chosen with Browse counts as an edit in the same way as typed text.
  EXPECT_TRUE(dialog.Item(IDC_MOUSE_SET).Enabled());
  dialog.Item(testing::kIdCancel).Click();
  // Set was not pressed, so the unstored edit alone has to be enough for the question.
  EXPECT_TRUE(Desktop::AnswerMessageBox(testing::kIdOk).starts_with("The mouse mapping has changes"));
  dialog.WaitUntilGone();

  // Opens the script dialog for another purpose, to show that the mouse map's restriction does not
  // outlast its own use of it.
  terminal.Run(CommandId::RunScript);
  choose = Desktop::WaitForDialog("Run Script");
  const std::vector<std::string> types = typesOf(choose);
  EXPECT_TRUE(std::ranges::any_of(types, [](const std::string& type) { return type.starts_with("Command-language"); }));
  choose.Command(testing::kIdCancel);
  choose.WaitUntilGone();
}

// A line of commands names the word that is no command; a BASIC text that does not compile shows the engine's error.
// Neither is stored.
TEST_F(MouseMapDialogTest, AWrongCommandOrBasicTextIsRefused) {
  const TerminalProgram terminal = Start();
  const Window dialog = OpenDialog(terminal);
  // The first word is a command and the second is not: one wrong word refuses the whole line.
  dialog.Item(IDC_CHOOSER_FIELD).SetText("EditCopy frobnicate");
  WaitFor([&] { return dialog.Item(IDC_MOUSE_SET).Enabled(); }, "Set to follow the composed action");
  dialog.Item(IDC_MOUSE_SET).Click();
  EXPECT_NE(Desktop::AnswerMessageBox().find("frobnicate is neither a command"), std::string::npos);
  // A refusal leaves the edit marked as unstored, so the text can be corrected and Set pressed
  // again.
  EXPECT_TRUE(dialog.Item(IDC_MOUSE_SET).Enabled());

  dialog.Item(IDC_CHOOSER_KIND_LIST).Select("BASIC");
  dialog.Item(IDC_CHOOSER_FIELD).SetText("x = \"open");
  dialog.Item(IDC_MOUSE_SET).Click();
  // The wording belongs to the engine, so the test asks just for some text.
  EXPECT_FALSE(Desktop::AnswerMessageBox().empty());
  EXPECT_TRUE(dialog.Item(IDC_MOUSE_SET).Enabled());
  // The corrected text is stored from the same open dialog, without choosing the event or the kind
  // again.
  dialog.Item(IDC_CHOOSER_FIELD).SetText("x = 1");
  dialog.Item(IDC_MOUSE_SET).Click();
  WaitFor([&] { return dialog.Item(IDC_MOUSE_STATE).Text() == "Left Button: BASIC"; }, "the stored BASIC text");
  dialog.Item(testing::kIdCancel).Click();
  Desktop::AnswerMessageBox(testing::kIdOk);
  dialog.WaitUntilGone();
}

// The mouse map offers no command-language kind. A change saved into the linked document leaves the session unchanged,
// so that leaving asks nothing.
TEST_F(MouseMapDialogTest, AChangeSavedToTheLinkedDocumentLeavesTheSessionUnchanged) {
  const TerminalProgram terminal = Start(WithLinkedKeyMap());
  const std::string before = UserFolder().Read("linked.kkm").value_or("");
  const Window dialog = OpenDialog(terminal);
  EXPECT_EQ(dialog.Item(IDC_CHOOSER_KIND_LIST).Items(), (std::vector<std::string>{"Commands", "BASIC"}));
  dialog.Item(IDC_CHOOSER_TEXT_KIND).Click();
  dialog.Item(IDC_CHOOSER_FIELD).SetText("m");
  WaitFor([&] { return dialog.Item(IDC_MOUSE_SET).Enabled(); }, "Set to follow the composed action");
  // OK without Set: OnOk stores the edit, commits it and then asks, because the session has a
  // linked document.
  dialog.Item(testing::kIdOk).Click();
  const Window question = Desktop::WaitForDialog("Linked Settings");
  question.Item(IDC_LINKED_FILE_SAVE).Click();
  question.Item(testing::kIdOk).Click();
  dialog.WaitUntilGone();
  // A read that fails counts as unchanged, so the wait goes on until the new content can be read.
  WaitFor([&] { return UserFolder().Read("linked.kkm").value_or(before) != before; }, "the linked document saved");

  // Saving to the linked document has to clear the mouse map's modified mark. Otherwise leaving
  // would ask a question that nobody answers here, and the process would not end.
  terminal.Run(CommandId::FileExit);
  EXPECT_EQ(terminal.Process().WaitForExit(), 0);
}

}  // namespace
}  // namespace terminal
