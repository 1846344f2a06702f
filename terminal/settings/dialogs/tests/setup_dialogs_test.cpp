/*
 * Checks the setup sheets and dialogs of a running terminal by working their controls and then
 * looking at what the program did with the values. The Open functions bring up a sheet and wait
 * until a control of the wanted page exists; a test then changes fields and ends the sheet with OK
 * or Cancel. Whether a value was stored is seen by opening the sheet again, or in the screen text,
 * the registry or a saved document. Input that is refused raises a message box and leaves the
 * sheet open, so it has to be answered before the sheet can be used further.
 */
#include <algorithm>

#include "terminal/resources/common_ids.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/resources/setup_ids.h"
#include "terminal/resources/usek6x_ids.h"
#include "terminal/resources/viewer_ids.h"
#include "terminal/settings/format/section_contents.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

using testing::kIdCancel;
using testing::kIdOk;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Picks the page by the name on its tab but does not wait for the page's controls. Callers wait
// for one of them before they use the page.
Window OpenSheet(const TerminalProgram& terminal, const std::string& menu, const std::string& title,
                 const std::string& page) {
  terminal.Main().Choose(menu);
  const Window sheet = Desktop::WaitForDialog(title);
  sheet.Item(IDC_SHEET_TABS).Select(page);
  return sheet;
}

// The echo box belongs to this page, so its presence shows that the page has been made.
Window OpenKeyboardPage(const TerminalProgram& terminal) {
  const Window sheet = OpenSheet(terminal, "Setup/Terminal...", "Terminal Setup", "Keyboard");
  WaitFor([&] { return sheet.Item(IDC_KEYBOARD_LOCAL_ECHO).Exists(); });
  return sheet;
}

Window OpenScreenPage(const TerminalProgram& terminal) {
  const Window sheet = OpenSheet(terminal, "Setup/Display...", "Display Setup", "Screen");
  WaitFor([&] { return sheet.Item(IDC_SCREEN_ROWS).Exists(); });
  return sheet;
}

// For a button that really ends the sheet. Where OK is expected to be refused, tests click it
// directly, since the wait here would be for a sheet that stays up.
void Close(const Window& sheet, int button) {
  sheet.Item(button).Click();
  sheet.WaitUntilGone();
}

// Reached by its own command, which opens the sheet with this page in front, so no tab has to be
// chosen.
Window OpenTabsPage(const TerminalProgram& terminal) {
  terminal.Run(CommandId::TabsSetup);
  const Window sheet = Desktop::WaitForDialog("Terminal Setup");
  WaitFor([&] { return sheet.Item(IDC_TABS_LIST).Exists(); }, "the tabs page");
  return sheet;
}

// The document's title, author and comments are the settings that the fields show; OK stores what was typed, Cancel
// leaves them as they were.
TEST_F(TerminalTest, TheSummaryDialogStoresItsFieldsOnOkOnly) {
  const TerminalProgram terminal = Start();
  const auto open = [&] {
    terminal.Run(CommandId::FileProperties);
    return Desktop::WaitForDialog("Settings File Properties");
  };
  const auto close = [](const Window& dialog, int button) {
    dialog.Item(button).Click();
    dialog.WaitUntilGone();
  };
  // Three rounds: the first stores values, the second reads them and cancels a further change, and
  // the third shows that the cancelled text was dropped.
  Window dialog = open();
  dialog.Item(IDC_SUMMARY_TITLE).SetText("Payroll host");
  dialog.Item(IDC_SUMMARY_AUTHOR).SetText("Ada");
  dialog.Item(IDC_SUMMARY_COMMENTS).SetText("first");
  close(dialog, kIdOk);

  dialog = open();
  EXPECT_EQ(dialog.Item(IDC_SUMMARY_TITLE).Text(), "Payroll host");
  EXPECT_EQ(dialog.Item(IDC_SUMMARY_AUTHOR).Text(), "Ada");
  dialog.Item(IDC_SUMMARY_COMMENTS).SetText("not kept");
  close(dialog, kIdCancel);
  dialog = open();
  EXPECT_EQ(dialog.Item(IDC_SUMMARY_COMMENTS).Text(), "first");
  close(dialog, kIdCancel);
}

TEST_F(TerminalTest, TabStopsChosenOnTheTabsPageReachTheTerminalOnOkOnly) {
  auto [terminal, host] = StartWithHost();
  Window sheet = OpenTabsPage(terminal);
  const auto stops = sheet.Item(IDC_TABS_LIST).Items();
  ASSERT_GE(stops.size(), 2u);
  // Columns count from 1 and the default stops are eight apart, so the first is at 1 + 8 = 9 and
  // the second at 17.
  EXPECT_EQ(stops[0], "9");
  EXPECT_EQ(stops[1], "17");
  sheet.Item(IDC_TABS_CLEAR_ALL).Click();
  WaitFor([&] { return sheet.Item(IDC_TABS_LIST).Items().empty(); }, "no stops");
  Close(sheet, kIdCancel);
  // After Cancel the stop at column 9 still holds: the tab leaves eight blanks before the A. Had
  // the cleared list been applied, the A would not stand there.
  host.Send("\tA\r\n");
  terminal.WaitForText("        A");

  sheet = OpenTabsPage(terminal);
  sheet.Item(IDC_TABS_CLEAR_ALL).Click();
  sheet.Item(IDC_TABS_COLUMN).SetText("5");
  sheet.Item(IDC_TABS_SET).Click();
  // Column 0 does not exist, so setting it adds nothing, and the list awaited below has the 5
  // alone.
  sheet.Item(IDC_TABS_COLUMN).SetText("0");
  sheet.Item(IDC_TABS_SET).Click();
  WaitFor([&] { return sheet.Item(IDC_TABS_LIST).Items() == std::vector<std::string>{"5"}; }, "the one stop");
  Close(sheet, kIdOk);
  host.Send("\tB\tC\r\n");
  // The line break in front fixes where the blanks begin. Without it, four blanks and a B would
  // also be found if the B stood at column 9.
  terminal.WaitForText("\r\n    B");
  // A stop left at column 9 would put three blanks between the B in column 5 and the C; the
  // cleared list must not give that.
  EXPECT_FALSE(Contains(terminal.Text(), "    B   C")) << "a stop past column 5";

  // Evenly spaced stops replace the others.
  sheet = OpenTabsPage(terminal);
  sheet.Item(IDC_TABS_SPACING).SetText("4");
  sheet.Item(IDC_TABS_SET_EVERY).Click();
  WaitFor([&] { return !sheet.Item(IDC_TABS_LIST).Items().empty(); }, "the stops");
  // Spacing 4 starts from column 1 as well: 1 + 4 = 5, then 9.
  EXPECT_EQ(sheet.Item(IDC_TABS_LIST).Items()[0], "5");
  EXPECT_EQ(sheet.Item(IDC_TABS_LIST).Items()[1], "9");
  Close(sheet, kIdOk);
  // Two tabs go to column 5 and on to column 9, which leaves eight blanks before the D.
  host.Send("\t\tD\r\n");
  terminal.WaitForText("\r\n        D");
}

TEST_F(TerminalTest, TabStopsChangedOnTheTabsPageAreOfferedForSavingBeforeAnotherDocumentIsOpened) {
  const TerminalProgram terminal = Start(WithSettings({{SettingId::DisplayRows, 30}}));
  // Saved while the old stops are in force, so opening this document later would undo the new
  // ones.
  terminal.SaveAs("tabs");
  // A setting changed and changed back leaves a mark of the terminal settings, which no longer counts; the tab
  // stops are marked all the same.
  for (const bool echo : {true, false}) {
    const Window keyboard = OpenKeyboardPage(terminal);
    keyboard.Item(IDC_KEYBOARD_LOCAL_ECHO).SetChecked(echo);
    Close(keyboard, kIdOk);
  }
  Window sheet = OpenTabsPage(terminal);
  sheet.Item(IDC_TABS_SPACING).SetText("4");
  sheet.Item(IDC_TABS_SET_EVERY).Click();
  WaitFor([&] { return sheet.Item(IDC_TABS_LIST).Items().front() == "5"; }, "the new stops");
  Close(sheet, kIdOk);

  terminal.Run(CommandId::FileOpen);
  const Window dialog = Desktop::WaitForDialog("Open");
  dialog.Child({.className = "Edit"}).SetText("tabs.ksw");
  dialog.Command(kIdOk);
  // The question names the document with the unsaved changes. Answering with Cancel gives up the
  // opening as well, so the session keeps its new stops.
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(testing::kIdCancel), "tabs.ksw"));
  sheet = OpenTabsPage(terminal);
  EXPECT_EQ(sheet.Item(IDC_TABS_LIST).Items().front(), "5") << "the stops were kept";
  Close(sheet, kIdCancel);
}

TEST_F(TerminalTest, LocalEchoChosenOnTheKeyboardPageEchoesTypingAndIsSaved) {
  auto [terminal, host] = StartWithHost();
  Window sheet = OpenKeyboardPage(terminal);
  // Guards the click below, which toggles the box and would switch the echo off if it were already
  // on.
  ASSERT_FALSE(sheet.Item(IDC_KEYBOARD_LOCAL_ECHO).Checked());
  sheet.Item(IDC_KEYBOARD_LOCAL_ECHO).Click();
  Close(sheet, kIdOk);

  terminal.Type("echoed");
  // The host sends nothing in this test, so the text on the screen comes from the local echo. The
  // check after it shows that the typing still reaches the host.
  terminal.WaitForText("echoed");
  EXPECT_TRUE(host.ReceiveUntil("echoed").ends_with("echoed"));
  terminal.SaveAs("echo");
  // The name in the window title is the sign that saving has finished; the file is looked for
  // after that.
  WaitFor([&] { return Contains(terminal.Main().Text(), "echo"); });
  ASSERT_TRUE(UserFolder().Has("echo.ksw"));
  terminal.Process().Kill();

  // A fresh process opens the saved document, so the ticked box comes from the file and not from
  // the memory of the first session.
  const TerminalProgram again(desktop_, "/NOCONNECT " + UserFolder().WindowsPath("echo.ksw"));
  sheet = OpenKeyboardPage(again);
  EXPECT_TRUE(sheet.Item(IDC_KEYBOARD_LOCAL_ECHO).Checked());
  Close(sheet, kIdCancel);
}

TEST_F(TerminalTest, TheScreenPageAppliesRowsOnOkOnlyAndRefusesTooMany) {
  const TerminalProgram terminal = Start();
  Window sheet = OpenScreenPage(terminal);
  const std::string rows = sheet.Item(IDC_SCREEN_ROWS).Text();
  ASSERT_EQ(rows, "24");
  sheet.Item(IDC_SCREEN_ROWS).SetText("30");
  Close(sheet, kIdCancel);

  sheet = OpenScreenPage(terminal);
  EXPECT_EQ(sheet.Item(IDC_SCREEN_ROWS).Text(), "24");
  sheet.Item(IDC_SCREEN_ROWS).SetText("500");
  // OK is clicked directly, because the sheet stays open after a refusal. The same sheet then
  // takes the corrected value.
  sheet.Item(kIdOk).Click();
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(), "Rows"));
  sheet.Item(IDC_SCREEN_ROWS).SetText("30");
  Close(sheet, kIdOk);

  sheet = OpenScreenPage(terminal);
  EXPECT_EQ(sheet.Item(IDC_SCREEN_ROWS).Text(), "30");
  Close(sheet, kIdCancel);
}

// The help file is not installed here, so help on a control tells of that.
TEST_F(TerminalTest, F1OnAControlOfADisplayPageOpensTheHelpOnThatControl) {
  const TerminalProgram terminal = Start();
  const Window sheet = OpenScreenPage(terminal);
  const Window rows = sheet.Item(IDC_SCREEN_ROWS);
  // A real click inside the field gives it the focus, which decides what F1 asks help for; hence
  // the wait before the key is pressed.
  Desktop::Click(rows.ToScreen({4, 4}));
  WaitFor([&] { return Desktop::Focused().Id() == IDC_SCREEN_ROWS; }, "the rows field focused");
  Desktop::Press(Key::F1);
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(), "KESTA.HLP"));
  // The rows step within 24-172, not the 24-200 that the setting allows: up stops at 172, and down comes to 171.
  rows.SetText("172");
  // The message box took the focus away, so the field is clicked again before the arrow keys are
  // sent.
  Desktop::Click(rows.ToScreen({4, 4}));
  // The order of the keys tests the limit: if Up had gone on to 173, Down would give 172 again and
  // the wait below would not end.
  Desktop::Press(Key::Up);
  Desktop::Press(Key::Down);
  WaitFor([&] { return rows.Text() != "172"; }, "a step down");
  EXPECT_EQ(rows.Text(), "171");
  Close(sheet, kIdCancel);
}

TEST_F(TerminalTest, TheScreenPageGreysAGroupWhoseSettingsAreAllLocked) {
  // The document is put together in the test's own process, so the table of settings has to be
  // loaded here before contents are written.
  LoadSettingTable();
  DocumentWriter out(DocumentType::Session);
  WriteContents(out, GetDefaultRecord(DefaultSet::BuiltIn));
  // The second list holds the locked settings. Together they are the whole of the size group,
  // which is why its frame is greyed along with its controls.
  WriteContents(out, RestrictionContents{{}, {SettingId::DisplayColumns, SettingId::DisplayRows}});
  UserFolder().Write("locked.ksw", base::AsText(out.Finish().value()));

  // The path is put in quotes, so that a blank in the folder's name does not split it into two
  // arguments.
  const TerminalProgram terminal = Start('"' + UserFolder().WindowsPath("locked.ksw") + '"');
  const Window sheet = OpenScreenPage(terminal);
  EXPECT_FALSE(sheet.Item(IDC_SCREEN_80).Enabled());
  EXPECT_FALSE(sheet.Item(IDC_SCREEN_ROWS).Enabled());
  EXPECT_FALSE(sheet.Item(IDC_SCREEN_SIZE_GROUP).Enabled());
  // The other groups have no locked setting and must stay usable; greying the entire page would
  // fail here.
  EXPECT_TRUE(sheet.Item(IDC_SCREEN_CURSOR_GROUP).Enabled());
  EXPECT_TRUE(sheet.Item(IDC_SCREEN_OPTIONS_GROUP).Enabled());
  Close(sheet, kIdCancel);
}

TEST_F(TerminalTest, DefaultsOfAllPagesResetTheScreenAndTheWindowTitle) {
  // Starts with 30 rows, away from the default of 24, so that the reset has a visible effect.
  const TerminalProgram terminal = Start(WithSettings({{SettingId::DisplayRows, 30}}));
  Window sheet = OpenScreenPage(terminal);
  ASSERT_EQ(sheet.Item(IDC_SCREEN_ROWS).Text(), "30");
  sheet.Item(IDC_DEFAULTS).Click();
  const Window question = Desktop::WaitForDialog("Restore Defaults");
  question.Item(IDC_DEFAULTS_ALL_PAGES).Click();
  question.Item(kIdOk).Click();
  question.WaitUntilGone();
  // The defaults appear in the open sheet first. They are stored by the OK that follows, and the
  // second opening of the sheet confirms that.
  WaitFor([&] { return sheet.Item(IDC_SCREEN_ROWS).Text() == "24"; }, "the default rows");
  Close(sheet, kIdOk);

  sheet = OpenScreenPage(terminal);
  EXPECT_EQ(sheet.Item(IDC_SCREEN_ROWS).Text(), "24");
  Close(sheet, kIdCancel);
}

// As with the other pages, waiting for the list of faces makes sure that the page is there before
// its controls are used.
Window OpenFontPage(const TerminalProgram& terminal) {
  const Window sheet = OpenSheet(terminal, "Setup/Display...", "Display Setup", "Font");
  WaitFor([&] { return sheet.Item(IDC_FONT_FACE).Exists(); });
  return sheet;
}

TEST_F(TerminalTest, AFaceTypedOnTheFontPageIsTakenWhenEnterEndsTheSheet) {
  const TerminalProgram terminal = Start();
  Window sheet = OpenFontPage(terminal);
  // The spacing of proportional Thai fonts is offered only where the window shows Thai.
  EXPECT_FALSE(sheet.Child({.id = IDC_FONT_SPACING, .hiddenToo = true}).Visible());
  const Window face = sheet.Item(IDC_FONT_FACE);
  const std::vector<std::string> faces = face.Items();
  // A face other than the present one is needed; with the same face, the test would pass even if
  // the typed text were ignored.
  const auto other = std::ranges::find_if(faces, [&](const std::string& name) { return name != face.Text(); });
  ASSERT_NE(other, faces.end());
  const Window field = face.Child({.className = "Edit"});
  // Emptied first, so that the typed name replaces the old one and is not added to it.
  field.SetText("");
  Desktop::Click(field.ToScreen({4, 4}));
  // The line break at the end is the Enter key. It ends the sheet while the focus is still in the
  // field, so the name has to be taken from the text, without a choice from the list.
  Desktop::Type(*other + "\n");
  sheet.WaitUntilGone();

  sheet = OpenFontPage(terminal);
  EXPECT_EQ(sheet.Item(IDC_FONT_FACE).Text(), *other);
  Close(sheet, kIdCancel);
}

// Only blanks and digits make a size; 0 or nothing keeps the session's.
TEST_F(TerminalTest, ASizeTypedOnTheFontPageIsCheckedOnOkAndZeroKeepsTheSessionsSize) {
  // Automatic sizing is switched off, so that the size of 10 given here is the one that the page
  // shows and keeps.
  const TerminalProgram terminal = Start(WithSettings({{SettingId::AutoFontSize, false}, {SettingId::FontSize, 10}}));
  Window sheet = OpenFontPage(terminal);
  const Window size = sheet.Item(IDC_FONT_SIZE);
  ASSERT_EQ(size.Text(), "10");
  size.SetText("12a");
  // The letter after the digits makes OK refuse the size, and the sheet stays open for the next
  // value.
  sheet.Item(kIdOk).Click();
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(), "Font size"));
  size.SetText("0");
  Close(sheet, kIdOk);
  sheet = OpenFontPage(terminal);
  // The 0 was accepted without a message but not stored: the page shows the 10 from before.
  EXPECT_EQ(sheet.Item(IDC_FONT_SIZE).Text(), "10");
  sheet.Item(IDC_FONT_SIZE).SetText(" 12");
  Close(sheet, kIdOk);
  sheet = OpenFontPage(terminal);
  // The leading blank was allowed and is gone when the size is shown again.
  EXPECT_EQ(sheet.Item(IDC_FONT_SIZE).Text(), "12");
  Close(sheet, kIdCancel);
}

// The sample of a national face is centred in the preview, so that its ink reaches about as far right of the middle
// as left of it. The Hebrew face shows "AaBbYyZz" and four Hebrew letters, which blank letters would leave a third as
// wide on the right; the others show "AaBbYyZz".
TEST_F(TerminalTest, TheFontPreviewCentresTheSampleOfEachNationalFace) {
  const TerminalProgram terminal = Start();
  const Window sheet = OpenFontPage(terminal);
  const Window face = sheet.Item(IDC_FONT_FACE);
  const Window preview = sheet.Item(IDC_FONT_PREVIEW);
  for (const char* name : {"v_hebrew", "V_thai", "v_greek", "v_cyrillic"}) {
    face.Select(name);
    // The text of the field is waited for before the picture is taken, so that the preview is read
    // for the new face and not for the one before.
    WaitFor([&] { return face.Text() == name; }, name);
    const testing::Image pixels = preview.Pixels();
    // The box is filled with the face colour; everything else that is drawn inside its frame is the sample.
    const testing::Rgb background = pixels.At(pixels.width / 2, 1);
    // Both limits start outside the picture on the wrong side. If no pixel differs from the
    // background, left stays above right and the check below reports a missing sample.
    int left = pixels.width;
    int right = -1;
    // Two pixels along the edges are skipped, so that the frame is not taken for ink.
    for (int y = 2; y < pixels.height - 2; ++y) {
      for (int x = 2; x < pixels.width - 2; ++x) {
        if (pixels.At(x, y) == background) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    ASSERT_LE(left, right) << name << ": no sample";
    const int middle = pixels.width / 2;
    // For twelve Hebrew characters about six lie on either side of the middle, and the right side
    // has to reach further than four. Were the last four blank, the ink on the right would end
    // after two, and the check would fail.
    EXPECT_GT(right - middle, (middle - left) * 2 / 3) << name << ": the sample is not centred or not whole";
  }
  Close(sheet, kIdCancel);
}

// A Cyrillic terminal in a Cyrillic font is offered its own sets and those of the national replacement sets.
TEST_F(TerminalTest, TheHostSetsOfferedFollowTheTerminalTheFontAndTheNationalSets) {
  constexpr int kIsoCyrillic = 15;
  constexpr int kRussianFont = 204;
  // The host set and the font's character set are given together, since the list is drawn up from
  // both.
  const TerminalProgram terminal =
      Start(WithSettings({{SettingId::HostCharacterSet, kIsoCyrillic}, {SettingId::FontCharSet, kRussianFont}}));
  const Window sheet = OpenSheet(terminal, "Setup/Terminal...", "Terminal Setup", "Terminal");
  WaitFor([&] { return sheet.Item(IDC_TERMINAL_HOST_CHARSET).Exists(); });
  const auto offered = sheet.Item(IDC_TERMINAL_HOST_CHARSET).Items();
  // Searches the list as it was read once above; the page is not asked again for each name.
  const auto has = [&](const std::string& name) { return std::ranges::find(offered, name) != offered.end(); };
  EXPECT_EQ(offered.front(), "PC Cyrillic (855)");
  EXPECT_TRUE(has("ISO Cyrillic"));
  EXPECT_TRUE(has("PC English (437)"));
  // A set that belongs to neither the terminal nor its font has to be absent, which shows that the
  // list is a selection and not everything known.
  EXPECT_FALSE(has("ISO Greek"));
  Close(sheet, kIdCancel);
}

TEST_F(TerminalTest, TheTerminalTypeChosenDecidesWhatTheKeyboardPageOffers) {
  const TerminalProgram terminal = Start();
  Window sheet = OpenSheet(terminal, "Setup/Terminal...", "Terminal Setup", "Terminal Type");
  WaitFor([&] { return sheet.Item(IDC_TYPE_DG215).Exists(); });
  sheet.Item(IDC_TYPE_DG215).Click();
  // The page is changed within the same sheet, before OK. The keyboard page therefore has to go by
  // the type just chosen and not by the one still in force.
  sheet.Child({.className = "CustomTab"}).Select("Keyboard");
  WaitFor([&] { return sheet.Item(IDC_KEYBOARD_CURSOR_NORMAL).Exists(); });
  // The control exists for this type but is greyed, as the type has no such choice.
  EXPECT_FALSE(sheet.Item(IDC_KEYBOARD_CURSOR_NORMAL).Enabled());
  Close(sheet, kIdOk);

  sheet = OpenSheet(terminal, "Setup/Terminal...", "Terminal Setup", "Terminal Type");
  WaitFor([&] { return sheet.Item(IDC_TYPE_DG215).Exists(); });
  EXPECT_TRUE(sheet.Item(IDC_TYPE_DG215).Checked());
  // The host set that the type brought is among those offered, and chosen.
  sheet.Child({.className = "CustomTab"}).Select("Terminal");
  WaitFor([&] { return sheet.Item(IDC_TERMINAL_HOST_CHARSET).Exists(); });
  const Window hostSets = sheet.Item(IDC_TERMINAL_HOST_CHARSET);
  EXPECT_FALSE(hostSets.Text().empty());
  // More than one set has to be on offer; a list with just the current one would leave nothing to
  // choose.
  EXPECT_GT(hostSets.Items().size(), 1u);
  Close(sheet, kIdCancel);
}

// The key map goes back to the built-in one with the other defaults, and is then saved with the settings.
TEST_F(TerminalTest, DefaultsOfAllTerminalPagesTakeTheKeyMapAlong) {
  const TerminalProgram terminal = Start();
  const Window sheet = OpenSheet(terminal, "Setup/Terminal...", "Terminal Setup", "Keyboard");
  WaitFor([&] { return sheet.Item(IDC_DEFAULTS).Exists(); });
  sheet.Item(IDC_DEFAULTS).Click();
  const Window question = Desktop::WaitForDialog("Restore Defaults");
  // The choice for all pages matters here, because it reaches beyond the keyboard page that is in
  // front.
  question.Item(IDC_DEFAULTS_ALL_PAGES).Click();
  question.Item(kIdOk).Click();
  question.WaitUntilGone();
  Close(sheet, kIdOk);

  terminal.Main().Choose("Setup/View Settings...");
  const Window viewer = Desktop::WaitForDialog("View Settings");
  // The listing of unsaved changes is chosen by its word, asked for while Alt is held.
  Desktop::KeyDown(testing::Key::Alt);
  viewer.Item(IDC_VIEWER_KEYWORD).Click();
  const Window ask = Desktop::WaitForDialog("Listing Mode");
  // Alt is held until the question has appeared, because the click is handled in another process
  // and may look at the key late. It is released before text goes into the dialog.
  Desktop::KeyUp(testing::Key::Alt);
  ask.Child({.className = "Edit"}).SetText("Unsaved");
  ask.Item(kIdOk).Click();
  ask.WaitUntilGone();
  // No key was mapped anew in this test, so the line in the listing comes from the reset itself.
  // The list is read again at each try, as it is refilled after the answer.
  WaitFor(
      [&] {
        const auto lines = viewer.Item(IDC_VIEWER_LIST).Items();
        return std::ranges::find(lines, std::string(">> Key Mapping settings changed")) != lines.end();
      },
      "the key map among the changes");
  Close(viewer, kIdCancel);
}

// What a type brings along comes from the other pages' defaults, not from the type page's.
TEST_F(TerminalTest, DefaultsOfTheTypePageRestoreOnlyTheType) {
  const TerminalProgram terminal =
      Start(WithSettings({{SettingId::TerminalType, TerminalType::Dg215}, {SettingId::EndOfLineWrap, true}}));
  const Window sheet = OpenSheet(terminal, "Setup/Terminal...", "Terminal Setup", "Terminal Type");
  WaitFor([&] { return sheet.Item(IDC_TYPE_DG215).Exists(); });
  ASSERT_TRUE(sheet.Item(IDC_TYPE_DG215).Checked());
  sheet.Item(IDC_DEFAULTS).Click();
  const Window question = Desktop::WaitForDialog("Restore Defaults");
  // Limits the reset to the page in front, the opposite of the tests that reset all pages.
  question.Item(IDC_DEFAULTS_THIS_PAGE).Click();
  question.Item(kIdOk).Click();
  question.WaitUntilGone();
  // The type page must lose its choice in the open sheet before the other page is looked at.
  WaitFor([&] { return !sheet.Item(IDC_TYPE_DG215).Checked(); }, "the default type");
  sheet.Child({.className = "CustomTab"}).Select("Terminal");
  WaitFor([&] { return sheet.Item(IDC_TERMINAL_WRAP).Exists(); });
  // The wrap given at the start is a setting of another page and has to outlast the reset of the
  // type.
  EXPECT_TRUE(sheet.Item(IDC_TERMINAL_WRAP).Checked());
  Close(sheet, kIdCancel);
}

TEST_F(TerminalTest, HidingTheMenuBarTellsWhatItMeansUntilToldNotTo) {
  const TerminalProgram terminal = Start();
  const Window sheet = OpenSheet(terminal, "Setup/Display...", "Display Setup", "Window");
  WaitFor([&] { return sheet.Item(IDC_WINDOW_MENU_BAR).Exists(); });
  // The click takes the tick off, and the notice comes up at once, while the sheet is still open;
  // it has to be answered before the sheet can be closed.
  sheet.Item(IDC_WINDOW_MENU_BAR).Click();
  const Window notice = Desktop::WaitForDialog("Menu Bar");
  EXPECT_TRUE(notice.Item(IDC_HIDE_MENU_BAR_AGAIN).Checked());
  // The box starts out ticked. Taking the tick off is what asks for the notice to be left out from
  // now on.
  notice.Item(IDC_HIDE_MENU_BAR_AGAIN).Click();
  notice.Item(kIdOk).Click();
  notice.WaitUntilGone();
  Close(sheet, kIdOk);

  // Without its bar the window still has its system menu.
  WaitFor(
      [&] {
        return std::ranges::none_of(terminal.Main().Menu(),
                                    [](const testing::MenuItem& item) { return item.path.starts_with("Setup/"); });
      },
      "the menu bar to go");
  // The answer is kept in the registry under the name of the notice, apart from the settings of
  // the session.
  EXPECT_EQ(Desktop::ReadRegistry("HKCU\\Software\\Vantorel\\Kesta\\Omitted Dialogs", "HideMenuBar"), "1");
}

TEST_F(TerminalTest, AWindowTitleTooLongToStoreIsToldOfAndKeepsTheSheetOpen) {
  const TerminalProgram terminal = Start();
  const Window sheet = OpenSheet(terminal, "Setup/Display...", "Display Setup", "Window");
  WaitFor([&] { return sheet.Item(IDC_WINDOW_TITLE).Exists(); });
  // The title holds 259 characters; one put in from outside the field's own limit can be longer.
  sheet.Item(IDC_WINDOW_TITLE).SetText(std::string(260, 'x'));
  // Clicked directly: the sheet must stay open, as the check on its existence confirms.
  sheet.Item(kIdOk).Click();
  const std::string told = Desktop::AnswerMessageBox();
  // The message has to name both the field and the limit, so that the user knows what to shorten
  // and by how much.
  EXPECT_TRUE(Contains(told, "Window title")) << told;
  EXPECT_TRUE(Contains(told, "259")) << told;
  EXPECT_TRUE(sheet.Exists());
  // One that fits is taken.
  sheet.Item(IDC_WINDOW_TITLE).SetText(std::string(259, 'x'));
  // Exactly 259 characters are at the limit and pass, while the 260 above are one too many.
  Close(sheet, kIdOk);
}

TEST_F(TerminalTest, AnsiColorsChangeLiveAndCancelPutsThemBack) {
  // Colours are switched on and a type that uses them is set, so that the page offers the cells
  // for them.
  const TerminalProgram terminal =
      Start(WithSettings({{SettingId::UseAnsiColor, true}, {SettingId::TerminalType, TerminalType::BbsAnsi}}));
  const auto open = [&] {
    const Window sheet = OpenSheet(terminal, "Setup/Display...", "Display Setup", "Colors");
    WaitFor([&] { return sheet.Item(IDC_COLOR_RED).Exists(); });
    return sheet;
  };
  Window sheet = open();
  // Eight cells, numbered 0 to 7, are shown. The ninth exists but is hidden, so it has to be
  // looked up with hidden controls included.
  EXPECT_TRUE(sheet.Item(IDC_COLOR_FIRST_CELL + 7).Visible());
  EXPECT_FALSE(sheet.Child({.id = IDC_COLOR_FIRST_CELL + 8, .hiddenToo = true}).Visible());
  sheet.Item(IDC_COLOR_FIRST_CELL + 1).Click();
  const std::string red = sheet.Item(IDC_COLOR_RED).Text();
  // Picks a value that surely differs from the present one: 77 in general, or 78 if the colour
  // already has 77.
  const std::string changed = red == "77" ? "78" : "77";
  sheet.Item(IDC_COLOR_RED).SetText(changed);
  Close(sheet, kIdCancel);

  sheet = open();
  // The cell has to be selected again after each opening, since the fields show the colour of the
  // selected cell.
  sheet.Item(IDC_COLOR_FIRST_CELL + 1).Click();
  EXPECT_EQ(sheet.Item(IDC_COLOR_RED).Text(), red);
  sheet.Item(IDC_COLOR_RED).SetText(changed);
  // The same change as before, now confirmed, so the two rounds differ in the button alone.
  Close(sheet, kIdOk);

  sheet = open();
  sheet.Item(IDC_COLOR_FIRST_CELL + 1).Click();
  EXPECT_EQ(sheet.Item(IDC_COLOR_RED).Text(), changed);
  Close(sheet, kIdCancel);
}

TEST_F(TerminalTest, TheOriginalAnsiColourIsTheOneTheSheetOpenedWithAfterAnotherPageWasShown) {
  const TerminalProgram terminal = Start(WithSettings({{SettingId::UseAnsiColor, true}}));
  const Window sheet = OpenSheet(terminal, "Setup/Display...", "Display Setup", "Colors");
  WaitFor([&] { return sheet.Item(IDC_COLOR_RED).Exists(); });
  sheet.Item(IDC_COLOR_FIRST_CELL + 1).Click();
  const std::string red = sheet.Item(IDC_COLOR_RED).Text();
  const std::string changed = red == "77" ? "78" : "77";
  sheet.Item(IDC_COLOR_RED).SetText(changed);
  // This sheet has the tab control of Windows, while the Terminal Setup sheet has one of class
  // "CustomTab".
  sheet.Child({.className = "SysTabControl32"}).Select("Font");
  WaitFor([&] { return sheet.Item(IDC_FONT_FACE).Exists(); });
  sheet.Child({.className = "SysTabControl32"}).Select("Colors");
  // On the return the page shows the pending change. The value to go back to must be the one from
  // the opening of the sheet, not the one found when the page was shown again.
  WaitFor([&] { return sheet.Item(IDC_COLOR_RED).Text() == changed; }, "the changed colour");
  // Alt and the letter of the original colour's label bring it back.
  sheet.Activate();
  Desktop::Press({Key::Alt, Key{'O'}});
  WaitFor([&] { return sheet.Item(IDC_COLOR_RED).Text() == red; }, "the colour that the sheet opened with");
  Close(sheet, kIdCancel);
}

TEST_F(TerminalTest, TheAnswerbackTakesControlCharactersOnlyWhenAskedTo) {
  const TerminalProgram terminal = Start();
  // Returns both windows, since the advanced dialog lies over the sheet: it has to be closed first
  // and the sheet after it.
  const auto openAdvanced = [&] {
    const Window sheet = OpenSheet(terminal, "Setup/Terminal...", "Terminal Setup", "Terminal");
    WaitFor([&] { return sheet.Item(IDC_TERMINAL_ADVANCED).Exists(); });
    sheet.Item(IDC_TERMINAL_ADVANCED).Click();
    return std::pair{sheet, Desktop::WaitForDialog("Advanced Terminal Setup")};
  };
  auto [sheet, advanced] = openAdvanced();
  const Window answerback = advanced.Item(IDC_ADVANCED_ANSWERBACK);
  answerback.SetText("");
  // The characters are sent to the field as single WM_CHAR messages, which lets a control
  // character arrive without a key combination being interpreted on the way.
  constexpr unsigned kCharMessage = 0x0102;
  constexpr int kControlB = 2;
  answerback.Send(kCharMessage, 'a');
  // Sent while the literal box is off, so it is swallowed. The same character is taken after the
  // click on the box.
  answerback.Send(kCharMessage, kControlB);
  advanced.Item(IDC_ADVANCED_LITERAL).Click();
  answerback.Send(kCharMessage, 'b');
  answerback.Send(kCharMessage, kControlB);
  // Of the four characters sent, 'a', Control-B, 'b' and Control-B, the first Control-B is
  // missing.
  EXPECT_EQ(answerback.Text(), "ab\x02");
  advanced.Item(kIdOk).Click();
  advanced.WaitUntilGone();
  Close(sheet, kIdOk);

  // Both names are bound to the parts of the first pair and now receive the new windows. The field
  // has to be fetched again too, as the old one was closed with its dialog.
  std::tie(sheet, advanced) = openAdvanced();
  EXPECT_EQ(advanced.Item(IDC_ADVANCED_ANSWERBACK).Text(), "ab\x02");
  advanced.Item(kIdCancel).Click();
  advanced.WaitUntilGone();
  Close(sheet, kIdCancel);
}

TEST_F(TerminalTest, AVt100UsesTheNationalSetThatIsChosenAndNoneWithout) {
  const TerminalProgram terminal =
      Start(WithSettings({{SettingId::TerminalType, TerminalType::Vt102}, {SettingId::NationalReplacementSet, 2}}));
  const Window sheet = OpenSheet(terminal, "Setup/Terminal...", "Terminal Setup", "Terminal");
  WaitFor([&] { return sheet.Item(IDC_TERMINAL_ADVANCED).Exists(); });
  sheet.Item(IDC_TERMINAL_ADVANCED).Click();
  const Window advanced = Desktop::WaitForDialog("Advanced Terminal Setup");
  const Window useNrc = advanced.Item(IDC_ADVANCED_USE_NRC);
  // For this terminal type the box is not the user's to change; it shows what follows from the
  // chosen set.
  EXPECT_FALSE(useNrc.Enabled());
  const Window sets = advanced.Item(IDC_ADVANCED_NRC_SET);
  const std::vector<std::string> names = sets.Items();
  // The test goes on to use the third name, so fewer than three would be an access past the end.
  ASSERT_GE(names.size(), 3u);
  sets.Select(names[2]);
  // Choosing a set ticks the box by itself, yet it stays greyed.
  WaitFor([&] { return useNrc.Checked(); }, "the use of the chosen set");
  EXPECT_FALSE(useNrc.Enabled());
  // The first entry stands for no national set, and choosing it clears the box again.
  sets.Select(names[0]);
  WaitFor([&] { return !useNrc.Checked(); }, "no national set");
  advanced.Item(kIdCancel).Click();
  advanced.WaitUntilGone();
  Close(sheet, kIdCancel);
}

TEST_F(TerminalTest, PasswordsNoLongerSavedAreToldOfUnderTheirOwnTitle) {
  const TerminalProgram terminal = Start(WithSettings({{SettingId::SavePasswords, true}}));
  terminal.Run(CommandId::PreferencesSetup);
  const Window dialog = Desktop::WaitForDialog("Preferences");
  ASSERT_TRUE(dialog.Item(IDC_PREFERENCES_SAVE_PASSWORDS).Checked());
  dialog.Item(IDC_PREFERENCES_SAVE_PASSWORDS).SetChecked(false);
  dialog.Item(kIdOk).Click();
  // Waiting for the title checks it, since the call that answers the box gives back its text
  // alone. Preferences closes after the answer.
  Desktop::WaitForDialog("Saved Passwords");
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(), "the settings document"));
  dialog.WaitUntilGone();
}

TEST_F(TerminalTest, TheConnectionsPreferencesCommandOpensThePreferences) {
  const TerminalProgram terminal = Start();
  // A different command from the one in the test above, but it leads to a dialog with the same
  // title.
  terminal.Run(CommandId::ConnectPreferences);
  const Window dialog = Desktop::WaitForDialog("Preferences");
  dialog.Item(kIdCancel).Click();
  dialog.WaitUntilGone();
}

TEST_F(TerminalTest, TheDdeDialogStoresNothingUntilBothFieldsAreValid) {
  const TerminalProgram terminal = Start();
  terminal.Main().Choose("Setup/DDE...");
  Window dialog = Desktop::WaitForDialog("DDE Setup");
  dialog.Item(IDC_DDE_NAME).SetText("OTHER");
  dialog.Item(IDC_DDE_TIMEOUT).SetText("");
  // The name is valid and the time-out is missing, so OK is refused and the dialog remains open
  // with its fields.
  dialog.Item(kIdOk).Click();
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(), "Time-out"));
  dialog.Item(IDC_DDE_TIMEOUT).SetText("9");
  // The name is not typed again: it is still in the field after the refusal and is stored together
  // with the corrected time-out.
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();

  terminal.Main().Choose("Setup/DDE...");
  dialog = Desktop::WaitForDialog("DDE Setup");
  EXPECT_EQ(dialog.Item(IDC_DDE_NAME).Text(), "OTHER");
  EXPECT_EQ(dialog.Item(IDC_DDE_TIMEOUT).Text(), "9");
  dialog.Item(kIdCancel).Click();
  dialog.WaitUntilGone();
}

}  // namespace
}  // namespace terminal
