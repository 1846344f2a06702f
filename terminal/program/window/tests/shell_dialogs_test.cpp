/*
 * Runs the terminal as a process of its own and works its dialogs from outside, as a user would: a
 * command or a script statement opens a dialog, the test fills in its controls and answers the
 * questions that follow. The results are read from window texts, from the files in the user folder
 * and from what the host's end of the line receives. The program works at its own pace, so a step
 * that depends on an earlier one first waits for a visible sign that it is done.
 */
#include <algorithm>
#include <vector>

#include "terminal/resources/documents_ids.h"
#include "terminal/resources/toolbar_setup_ids.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

using testing::kIdOk;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(TerminalTest, ASavedSessionConnectsWhenItIsOpened) {
  // One listener serves both programs; the second Accept can only be met by a connection that the
  // opened document caused.
  const testing::TcpListener listener;
  const TerminalProgram first = StartConnected(listener.Port());
  testing::TcpConnection line = listener.Accept();
  line.Send("one");
  first.WaitForText("one");
  first.SaveAs("work");
  // The title takes the document's name once it is saved; killing the program earlier could lose
  // the file.
  WaitFor([&] { return Contains(first.Main().Text(), "work"); });
  ASSERT_TRUE(UserFolder().Has("work.ksw"));
  // Killed rather than closed, the program asks nothing and saves nothing more, so the second one
  // has only the document to go by.
  first.Process().Kill();

  const TerminalProgram second(desktop_, UserFolder().WindowsPath("work.ksw"));
  line = listener.Accept();
  line.Send("two");
  second.WaitForText("two");
}

// The save dialog's button says OK and stands in the template's column beside the file list; its summary is of the
// document under the name typed in the dialog.
TEST_F(TerminalTest, TheSaveDialogsSummaryShowsTheNameInTheDialog) {
  const TerminalProgram terminal = Start(WithSettings({}));
  // The title shows the open document, test.ksw, so the dialog has a name to start from that
  // differs from the one typed later.
  WaitFor([&] { return Contains(terminal.Main().Text(), "test"); });
  terminal.Run(CommandId::FileSaveAs);
  const Window save = Desktop::WaitForDialog("Save Settings");
  const Window ok = save.Child({"Button", {}, kIdOk});
  // The button gets its text after the dialog is up, so the text is awaited, not just read.
  WaitFor([&] { return ok.Text() == "OK"; }, "the button's text");
  // The placeholder is a hidden control of the template that marks the column; a search of visible
  // controls alone would miss it.
  const Window placeholder = save.Child({.id = IDC_DOCUMENT_BUTTONS_PLACE, .hiddenToo = true});
  EXPECT_FALSE(placeholder.Visible());
  EXPECT_EQ(ok.Frame().x, placeholder.Frame().x);
  save.Child({.className = "Edit"}).SetText("other");
  save.Item(IDC_SAVE_SUMMARY).Click();
  const Window summary = Desktop::WaitForDialog("Settings File Properties");
  const std::string path = summary.Item(IDC_SUMMARY_PATH).Text();
  // Both halves count: the typed name must be in the path, and the name of the open document must
  // not.
  EXPECT_TRUE(Contains(path, "other") && !Contains(path, "test.ksw")) << path;
  summary.Command(testing::kIdCancel);
  // The summary belongs to the save dialog, so it has to be gone before that one is cancelled.
  summary.WaitUntilGone();
  save.Command(testing::kIdCancel);
}

// The open dialog proposes the document that is open; its buttons stand in the template's column, and its boxes
// start where the file list does.
TEST_F(TerminalTest, TheOpenDialogProposesTheCurrentDocument) {
  const TerminalProgram terminal = Start(WithSettings({}));
  WaitFor([&] { return Contains(terminal.Main().Text(), "test"); });
  terminal.Run(CommandId::FileOpen);
  const Window open = Desktop::WaitForDialog("Open Settings");
  constexpr int kFileList = 0x0460;
  const Window name = open.Child({.className = "Edit"});
  WaitFor([&] { return name.Text() == "test.ksw"; }, "the current document's name");
  const Window placeholder = open.Child({.id = IDC_DOCUMENT_BUTTONS_PLACE, .hiddenToo = true});
  EXPECT_EQ(open.Child({"Button", {}, kIdOk}).Frame().x, placeholder.Frame().x);
  // The list gives the left edge even when it is hidden itself.
  EXPECT_EQ(open.Item(IDC_OPEN_CONNECT).Frame().x, open.Child({.id = kFileList, .hiddenToo = true}).Frame().x);
  open.Command(testing::kIdCancel);
  open.WaitUntilGone();
}

// A script that asks the user for a file to read offers every file; the program's own text files are no better guess.
TEST_F(TerminalTest, AScriptsFileToReadIsChosenAmongAllFiles) {
  const TerminalProgram terminal = Start();
  terminal.RunCommandLine("OPEN \"\" AS 1 INPUT");
  const Window open = Desktop::WaitForDialog("Open File for Reading");
  constexpr int kTypeList = 0x0470;
  const Window types = open.Child({.className = "ComboBox", .id = kTypeList});
  // The list can still be empty when the dialog appears, and front() of an empty vector is
  // undefined.
  WaitFor([&] { return !types.Items().empty(); }, "the type list");
  EXPECT_TRUE(types.Items().front().starts_with("All files")) << types.Items().front();
  open.Command(testing::kIdCancel);
  open.WaitUntilGone();
}

// A session document saved where shortcuts are made gets one in the shortcut folder, unless the box is cleared for
// that save.
TEST_F(TerminalTest, SavingASessionDocumentMakesItsShortcutWhereShortcutsAreMade) {
  UserFolder().MakeFolder("links");
  const TerminalProgram terminal = Start(WithSettings({{SettingId::CreateShortcut, 1}}));
  // Saves under the given name, with a shortcut in the links folder or with the box cleared. It
  // returns only when the document can be read.
  const auto saveAs = [&](const std::string& name, bool shortcut) {
    terminal.Run(CommandId::FileSaveAs);
    const Window save = Desktop::WaitForDialog("Save Settings");
    // A click toggles the box. Clicked before it has taken the setting's value, it could end up
    // checked instead of cleared.
    WaitFor([&] { return save.Item(IDC_SAVE_SHORTCUT).Checked(); }, "the shortcut box to follow the setting");
    if (shortcut) {
      save.Item(IDC_SAVE_SHORTCUT_FOLDER).Click();
      const Window folder = Desktop::WaitForDialog("Shortcut Folder");
      folder.Item(IDC_SHORTCUT_PATH).SetText(UserFolder().WindowsPath("links"));
      folder.Command(kIdOk);
      folder.WaitUntilGone();
      // The box's own text names the folder, which shows that the choice has come back to the save
      // dialog.
      WaitFor([&] { return Contains(save.Item(IDC_SAVE_SHORTCUT).Text(), "links"); }, "the chosen folder");
    } else {
      save.Item(IDC_SAVE_SHORTCUT).Click();
    }
    save.Child({.className = "Edit"}).SetText(name);
    save.Command(kIdOk);
    save.WaitUntilGone();
    // The dialog's closing does not prove that the document is written, so the file itself is
    // awaited.
    WaitFor([&] { return UserFolder().Read(name).has_value(); }, "the document to be saved");
  };
  saveAs("mine.ksw", true);
  WaitFor([&] { return UserFolder().Has("links/mine.lnk"); }, "the shortcut");
  // The setting is still on, so the box starts checked again and a single click clears it for this
  // save.
  saveAs("other.ksw", false);
  EXPECT_FALSE(UserFolder().Has("links/other.lnk"));
}

// A script's file to write is chosen among all files, and is replaced after the system's question, unless the script
// opens it to append: then the program's own question offers appending.
TEST_F(TerminalTest, AScriptsFileToWriteIsReplacedOrAppendedToAsTheScriptAsks) {
  UserFolder().Write("out.txt", "old");
  const TerminalProgram terminal = Start();
  // Runs the statement and confirms out.txt in the dialog it opens. The dialog is returned still
  // open, because the question about the existing file comes next; the caller answers that and
  // then waits for the dialog to go.
  const auto choose = [&](const std::string& statement) {
    terminal.RunCommandLine(statement);
    const Window save = Desktop::WaitForDialog("Open File for Writing");
    constexpr int kTypeList = 0x0470;
    const Window types = save.Child({.className = "ComboBox", .id = kTypeList});
    WaitFor([&] { return !types.Items().empty(); }, "the type list");
    EXPECT_TRUE(types.Items().front().starts_with("All files")) << types.Items().front();
    save.Child({.className = "Edit"}).SetText("out.txt");
    save.Command(kIdOk);
    return save;
  };
  Window save = choose("OPEN \"\" AS 1 OUTPUT");
  // The system's own question, which names no file, unlike the program's.
  const std::string systemAsked = Desktop::AnswerMessageBox(testing::kIdYes);
  EXPECT_TRUE(Contains(systemAsked, "replace") && !Contains(systemAsked, "out.txt")) << systemAsked;
  save.WaitUntilGone();
  terminal.RunCommandLine("WRITE 1 \"new\"");
  // The file is closed before it is read, so that all that was written is in it.
  terminal.RunCommandLine("CLOSE 1");
  WaitFor([&] { return UserFolder().Read("out.txt") == "new"; }, "the file to be replaced");

  save = choose("OPEN \"\" AS 1 OUTPUT APPEND");
  // With APPEND the question is the program's own dialog, found by its title and answered by the
  // button's text.
  const Window question = Desktop::WaitForDialog("Kesta");
  question.Child({"Button", "Append"}).Click();
  save.WaitUntilGone();
  terminal.RunCommandLine("WRITE 1 \"+\"");
  terminal.RunCommandLine("CLOSE 1");
  // The text tells the outcomes apart: appending gives "new+", replacing would leave "+" alone.
  WaitFor([&] { return UserFolder().Read("out.txt") == "new+"; }, "the file to be appended to");
}

// A settings document holds its part whole, so a save over a file that exists can only replace it: the question
// offers no appending, whatever the type.
TEST_F(TerminalTest, SavingAPartDocumentOverAFileOffersOnlyToReplaceIt) {
  UserFolder().Write("bars.ktb", "old");
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::FileSaveAs);
  const Window save = Desktop::WaitForDialog("Save Settings");
  constexpr int kTypeList = 0x0470;
  const Window types = save.Child({.className = "ComboBox", .id = kTypeList});
  WaitFor([&] { return types.Items().size() > 2; }, "the type list");
  // Kept in a variable, since the iterator found below points into it and is compared with its
  // end.
  const std::vector<std::string> items = types.Items();
  const auto toolbars =
      std::ranges::find_if(items, [](const std::string& item) { return item.starts_with("Toolbars"); });
  ASSERT_NE(toolbars, items.end());
  // The type is chosen before the name is typed and confirmed, so that the save is of the toolbars
  // and not of a whole session.
  types.Select(*toolbars);
  save.Child({.className = "Edit"}).SetText("bars.ktb");
  save.Command(kIdOk);
  const Window question = Desktop::WaitForDialog("Kesta");
  std::vector<std::string> answers;
  for (const Window& button : question.FindAll({.className = "Button"})) answers.push_back(button.Text());
  // The whole list is compared, so an Append button would fail the test, as would a change of
  // order.
  EXPECT_EQ(answers, (std::vector<std::string>{"&Replace", "Cancel"}));
  // The button is found without the "&" that marks its Alt key, though its text above includes it.
  question.Child({"Button", "Replace"}).Click();
  save.WaitUntilGone();
  WaitFor([&] { return UserFolder().Read("bars.ktb") != "old"; }, "the toolbars to replace the file");
}

TEST_F(TerminalTest, RefusesAnOlderFileOfAnUnknownFormat) {
  // The length is given because the bytes include nulls: without it the view would end at the
  // first one, after 2 of the 6 bytes.
  UserFolder().Write("old.ksw", std::string_view("\x01\x03\x00\x06\x00\x07", 6));
  const TerminalProgram terminal = Start();
  terminal.Open("old.ksw");
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(), "old.ksw"));
  // After the refusal the title must not name the file, or it would pass for the open document.
  EXPECT_FALSE(Contains(terminal.Main().Text(), "old"));
}

// Follows a button from its making to its use: a new toolbar, a button on it, a faulty action and
// its correction, a click that reaches the host, and the questions at exit.
TEST_F(TerminalTest, ANewToolbarButtonTypesItsTextAndIsOfferedForSaving) {
  auto [terminal, host] = StartWithHost();
  terminal.Main().Choose("Setup/Toolbars...");
  const Window sheet = Desktop::WaitForDialog("Toolbar Setup");
  sheet.Item(IDC_TOOLBAR_NEW).Click();
  Window question;
  // The question for the name has the same window class as the sheet, so it is recognised as the
  // moment when the first dialog found is no longer the sheet.
  WaitFor([&] { return (question = Desktop::FindAll({testing::kDialogClass}).front()) != sheet; });
  question.Child({.className = "Edit"}).SetText("Mine");
  question.Item(kIdOk).Click();
  // Two entries mean that the new toolbar has joined the one already there.
  WaitFor([&] { return sheet.Item(IDC_TOOLBAR_LIST).Items().size() == 2; });
  sheet.Child({.className = "SysTabControl32"}).Select("Buttons");
  sheet.Item(IDC_BUTTON_ADD).Click();
  // The action can be typed only when there is a button to hold it, so the field's enabling shows
  // that the button was added.
  WaitFor([&] { return sheet.Item(IDC_BUTTON_ACTION).Enabled(); });
  sheet.Item(IDC_BUTTON_ACTION).SetText("\"who\" NoSuchCommand");
  sheet.Item(kIdOk).Click();
  // The message names the unknown command, and the sheet stays open with the action still to be
  // corrected.
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(), "NoSuchCommand"));
  sheet.Item(IDC_BUTTON_ACTION).SetText("\"who\" Return");
  sheet.Item(kIdOk).Click();
  sheet.WaitUntilGone();

  // The click goes to a point on the screen, not to a window, so the terminal must be in front to
  // get it.
  terminal.Main().Activate();
  Desktop::Click(terminal.Main().Child({"tbrk6xToolbar", "Mine"}).ToScreen({20, 12}));
  // The quoted part is typed as it stands and Return adds the carriage return, which makes
  // "who\r".
  EXPECT_TRUE(host.ReceiveUntil("who\r").ends_with("who\r"));

  terminal.Run(CommandId::ExitConfirmed);
  // The questions come one after another, and each must be answered before the next appears: first
  // the connection, last the saving of the changed toolbars. No to that one still lets the program
  // end with code 0.
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(kIdOk), "end your connection"));
  Desktop::AnswerMessageBox(kIdOk);
  // Without its first letter the word matches both "Save" and "save".
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(testing::kIdNo), "ave"));
  EXPECT_EQ(terminal.Process().WaitForExit(), 0);
}

}  // namespace
}  // namespace terminal
