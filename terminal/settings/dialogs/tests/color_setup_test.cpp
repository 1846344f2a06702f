/*
 * Drives a running terminal program from outside, through its Display Setup sheet, and judges the
 * colour settings by the pixels on the display, the text of the controls and the documents
 * written. A typical test starts a program, opens the Colors page through OpenColorPage, changes
 * something, leaves through Close and then looks at the terminal again. The program paints and
 * answers in its own time, so a result is polled with WaitFor before plain expectations follow it.
 * What the tests pin down is when a change shows, what OK keeps, what Cancel takes back, and
 * whether the session counts as changed at exit.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "terminal/resources/color_setup_ids.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/connection_ids.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/resources/services_ids.h"
#include "terminal/resources/setup_ids.h"
#include "terminal/settings/dialogs/tests/file_menu_documents.h"
#include "terminal/settings/format/section_contents.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

using testing::kIdCancel;
using testing::kIdOk;
using testing::Point;
using testing::Rgb;

// The colours of the session palette that the tests choose, by their numbers.
constexpr int kBlue = 12;
constexpr Rgb kBlueRgb = 0x0000FF;
constexpr Rgb kBlackRgb = 0x000000;
constexpr Rgb kWhiteRgb = 0xFFFFFF;
constexpr Rgb kYellowRgb = 0xFFFF00;

// COLOR_SETUP_SCREENSHOT names a folder that gets pictures of the dialogs.
void Photograph(const std::string& name) {
  // getenv gives null while the variable is unset, and then no picture is taken, so the tests run
  // the same with or without it.
  if (const char* folder = std::getenv("COLOR_SETUP_SCREENSHOT"))
    Desktop::Screenshot().SavePng(std::string{folder} + "/" + name);
}

// Serves the page of attribute colours, which it recognises by its list. With UseAnsiColor on, the
// Colors page is awaited by its red field instead, so those tests open the sheet themselves. The
// wait matters because callers use the page's controls straight away.
Window OpenColorPage(const TerminalProgram& terminal) {
  terminal.Main().Choose("Setup/Display...");
  const Window sheet = Desktop::WaitForDialog("Display Setup");
  sheet.Child({.className = "SysTabControl32"}).Select("Colors");
  WaitFor([&] { return sheet.Item(IDC_ATTRIBUTE_LIST).Exists(); });
  return sheet;
}

// Returns when the dialog is gone, so that a later wait for a dialog of the same title can't find
// the old one. It doesn't suit a click that raises a question first, because the sheet then stays
// open; the linked-document test clicks OK directly for that reason.
void Close(const Window& dialog, int button) {
  dialog.Item(button).Click();
  dialog.WaitUntilGone();
}

// A cell of a colour picker's 4 by 4 grid, which leaves 3 pixels free on every side.
void ClickColor(const Window& picker, int color) {
  // The grid is filled row by row, so color % 4 is the column and color / 4 the row. In a client
  // area of 86 by 86 pixels a cell is (86 - 6) / 4 = 20 wide and high, and colour 12 lies in
  // column 0, row 3: the click goes to (13, 73), the middle of the cell.
  const testing::Rect client = picker.ClientArea();
  const int width = (client.width - 6) / 4;
  const int height = (client.height - 6) / 4;
  Desktop::Click(picker.ToScreen({3 + color % 4 * width + width / 2, 3 + color / 4 * height + height / 2}));
}

// Takes a new picture at each call, so it can be polled in WaitFor. Counts from two calls may come
// from different moments.
size_t CountOnDisplay(const TerminalProgram& terminal, Rgb color) { return terminal.Display().Pixels().Count(color); }

// The cell that a picker shows as chosen: framed in black with a white ring inside, whatever its colour; -1 for none.
int ChosenColor(const Window& picker) {
  // The cell geometry has to stay the same as in ClickColor, or the pixels looked at miss the
  // frame.
  const testing::Image pixels = picker.Pixels();
  const int width = (pixels.width - 6) / 4;
  const int height = (pixels.height - 6) / 4;
  for (int color = 0; color < 16; ++color) {
    const int left = 3 + color % 4 * width;
    const int middle = 3 + color / 4 * height + height / 2;
    // Two neighbouring pixels at the cell's left edge, halfway down, decide. With cells of 20
    // pixels, colour 5 is tested at (23, 33) for black and (24, 33) for white. A black cell
    // without the frame fails on the second pixel, a white one on the first.
    if (pixels.At(left, middle) == kBlackRgb && pixels.At(left + 1, middle) == kWhiteRgb) return color;
  }
  return -1;
}

// Goes through the same change twice, first ended by Cancel and then by OK, so that the live
// preview and the lasting change are told apart.
TEST_F(TerminalTest, ABackgroundChosenForBoldColoursOnlyBoldTextLiveUntilCancelAndForGoodOnOk) {
  auto [terminal, host] = StartWithHost();
  // ESC [1m turns bold on and ESC [0m puts the attributes back, so the line holds both kinds of
  // text. Waiting for the later part means that the bold part has arrived too.
  host.Send("\x1b[1mbold text\x1b[0m plain text\r\n");
  terminal.WaitForText("plain text");
  // The later waits for blue prove something only if the display starts without it.
  ASSERT_EQ(CountOnDisplay(terminal, kBlueRgb), 0u);

  Window sheet = OpenColorPage(terminal);
  const std::vector<std::string> basic = {"Normal", "Bold", "Blink", "Reverse", "Bold Reverse", "Underline"};
  // While editing of all attributes is off, the list offers these six of the sixteen combinations.
  EXPECT_EQ(sheet.Item(IDC_ATTRIBUTE_LIST).Items(), basic);
  sheet.Item(IDC_ATTRIBUTE_LIST).Select("Bold");
  ClickColor(sheet.Item(IDC_ATTRIBUTE_BACKGROUND), kBlue);
  // The sheet is still open here, so the blue is the live preview and not the result of OK.
  WaitFor([&] { return CountOnDisplay(terminal, kBlueRgb) > 0; }, "the bold text on blue");
  Photograph("attribute-colors.png");
  Close(sheet, kIdCancel);
  WaitFor([&] { return CountOnDisplay(terminal, kBlueRgb) == 0; }, "the colours as they were");

  sheet = OpenColorPage(terminal);
  sheet.Item(IDC_ATTRIBUTE_LIST).Select("Bold");
  ClickColor(sheet.Item(IDC_ATTRIBUTE_BACKGROUND), kBlue);
  Close(sheet, kIdOk);
  // Text that arrives after OK has to take the new colour as well, not just the text that was
  // there during the preview.
  host.Send("\x1b[1mmore\x1b[0m\r\n");
  terminal.WaitForText("more");
  WaitFor([&] { return CountOnDisplay(terminal, kBlueRgb) > 0; }, "the bold text on blue");
  // Only the cells of bold text: "bold text" and "more", a few hundred pixels, not the screen.
  EXPECT_LT(CountOnDisplay(terminal, kBlueRgb), CountOnDisplay(terminal, kWhiteRgb) / 4);
}

// Takes the command's way in instead of the menu and chooses no tab, so the list can be visible
// only if the command itself led to that page.
TEST_F(TerminalTest, TheColourSetupCommandOpensTheDisplaySheetAtTheAttributeColourPage) {
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::ColorSetup);
  const Window sheet = Desktop::WaitForDialog("Display Setup");
  EXPECT_TRUE(sheet.Item(IDC_ATTRIBUTE_LIST).Visible());
  EXPECT_EQ(sheet.Item(IDC_ATTRIBUTE_LIST).Text(), "Normal");
  Close(sheet, kIdCancel);
}

// The two programs share nothing but the user folder's files and what the system keeps; the
// colours have to travel in the session document.
TEST_F(TerminalTest, AttributeColoursSavedWithTheSessionComeBackInANewProcess) {
  {
    const TerminalProgram terminal = Start();
    const Window sheet = OpenColorPage(terminal);
    sheet.Item(IDC_ATTRIBUTE_LIST).Select("Bold");
    ClickColor(sheet.Item(IDC_ATTRIBUTE_BACKGROUND), kBlue);
    Close(sheet, kIdOk);
    terminal.SaveAs("colors");
    // The file is awaited before the process is ended, since ending it earlier could leave no
    // document to open.
    WaitFor([&] { return UserFolder().Has("colors.ksw"); }, "the session document");
    // Killed rather than closed, so nothing that a normal exit would write or ask plays a part.
    terminal.Process().Kill();
  }
  // The quotes keep the path one argument on the command line even if it contains spaces.
  auto [terminal, host] = StartWithHost('"' + UserFolder().WindowsPath("colors.ksw") + '"');
  host.Send("\x1b[1mbold\x1b[0m\r\n");
  terminal.WaitForText("bold");
  WaitFor([&] { return CountOnDisplay(terminal, kBlueRgb) > 0; }, "the bold text on blue");
}

// The sample and the list have to stay in step: the keys go to the sample, and the list shows
// which combination they reached.
TEST_F(TerminalTest, TheSampleScreenChoosesTheCombinationFromTheKeyboard) {
  const TerminalProgram terminal = Start();
  const Window sheet = OpenColorPage(terminal);
  // A click on the sample's caption gives it the focus and chooses nothing.
  Desktop::Click(sheet.Item(IDC_ATTRIBUTE_SAMPLE).ToScreen({40, 8}));
  EXPECT_EQ(sheet.Item(IDC_ATTRIBUTE_LIST).Text(), "Normal");
  Desktop::Press(Key::Down);
  // Waiting here keeps the steps apart: the two presses of Up that follow must start from Bold.
  WaitFor([&] { return sheet.Item(IDC_ATTRIBUTE_LIST).Text() == "Bold"; }, "the next combination");
  Desktop::Press(Key::Up);
  Desktop::Press(Key::Up);
  // From Bold the first Up goes to Normal and the second wraps past the top to Underline, the last
  // of the six.
  WaitFor([&] { return sheet.Item(IDC_ATTRIBUTE_LIST).Text() == "Underline"; }, "round to the last");
  Close(sheet, kIdCancel);
}

// Bold, underline, blink and reverse are each on or off, which makes 2 * 2 * 2 * 2 = 16
// combinations, from none of them to all four.
TEST_F(TerminalTest, AllSixteenCombinationsAreOfferedWhenAskedFor) {
  const TerminalProgram terminal = Start();
  const Window sheet = OpenColorPage(terminal);
  sheet.Item(IDC_ATTRIBUTE_EDIT_ALL).Click();
  WaitFor([&] { return sheet.Item(IDC_ATTRIBUTE_LIST).Items().size() == 16; }, "all combinations");
  const std::vector<std::string> items = sheet.Item(IDC_ATTRIBUTE_LIST).Items();
  EXPECT_EQ(items.front(), "Normal");
  EXPECT_EQ(items.back(), "Bold Underline Blink Reverse");
  Photograph("attribute-colors-all.png");
  Close(sheet, kIdOk);

  // The box itself is a setting that OK keeps, so the sheet opened anew starts with the long list.
  const Window again = OpenColorPage(terminal);
  EXPECT_TRUE(again.Item(IDC_ATTRIBUTE_EDIT_ALL).Checked());
  EXPECT_EQ(again.Item(IDC_ATTRIBUTE_LIST).Items().size(), 16u);
  Close(again, kIdCancel);
}

// Unlike the attribute colours, this box is not undone by Cancel, and the session counts as
// changed because of it.
TEST_F(TerminalTest, TheLightScreenShowsAtOnceAndKeepsItsNewValueThroughCancel) {
  const TerminalProgram terminal = Start();
  const auto mostly = [&](Rgb color) {
    // One picture serves for both numbers, so the count and the size belong together. Doubling the
    // count avoids a division: of 100 pixels, 50 are not enough and 51 are.
    const testing::Image pixels = terminal.Display().Pixels();
    return pixels.Count(color) * 2 > pixels.pixels.size();
  };
  ASSERT_TRUE(mostly(kWhiteRgb));
  Window sheet = OpenColorPage(terminal);
  sheet.Item(IDC_ATTRIBUTE_LIGHT_SCREEN).Click();
  WaitFor([&] { return mostly(kBlackRgb); }, "the screen in exchanged colours");
  Close(sheet, kIdCancel);
  // No wait is needed: the black screen was already seen before Cancel, and the point is that it
  // stays.
  EXPECT_TRUE(mostly(kBlackRgb));

  sheet = OpenColorPage(terminal);
  EXPECT_TRUE(sheet.Item(IDC_ATTRIBUTE_LIGHT_SCREEN).Checked());
  Close(sheet, kIdCancel);
  // The change is the session's, and ending the session asks whether to save it.
  terminal.Run(CommandId::ExitConfirmed);
  // The answer Cancel closes the question, and the text returned shows that it was the one about
  // saving. find gives npos when the phrase is absent.
  EXPECT_NE(Desktop::AnswerMessageBox(kIdCancel).find("save your changed settings"), std::string::npos);
}

// The bare name is enough, as the callers then find the file in the user folder. The function
// returns when the dialog has closed, which need not mean that the document is written, so callers
// that save wait for the file as well.
void AnswerFileDialog(const std::string& title, const std::string& name) {
  const Window dialog = Desktop::WaitForDialog(title);
  dialog.Child({.className = "Edit"}).SetText(name);
  dialog.Command(kIdOk);
  dialog.WaitUntilGone();
}

// The colours pass through four states, each seen on the display: blue by choice, default, blue
// from the document, and those from before the sheet was opened.
TEST_F(TerminalTest, ColoursSavedAsADocumentComeBackFromItAfterDefaultsAndCancelUndoesBoth) {
  auto [terminal, host] = StartWithHost();
  host.Send("\x1b[1mbold text\x1b[0m\r\n");
  terminal.WaitForText("bold text");
  const Window sheet = OpenColorPage(terminal);
  sheet.Item(IDC_ATTRIBUTE_LIST).Select("Bold");
  ClickColor(sheet.Item(IDC_ATTRIBUTE_BACKGROUND), kBlue);
  WaitFor([&] { return CountOnDisplay(terminal, kBlueRgb) > 0; }, "the bold text on blue");
  sheet.Item(IDC_ATTRIBUTE_SAVE).Click();
  AnswerFileDialog("Save As", "bluebold.kcr");
  WaitFor([&] { return UserFolder().Has("bluebold.kcr"); }, "the colour document");
  // The scheme takes its name from the file without the extension.
  WaitFor([&] { return sheet.Item(IDC_ATTRIBUTE_SCHEME).Text() == "bluebold"; }, "the scheme named by the file");

  sheet.Item(IDC_DEFAULTS).Click();
  // Defaults does nothing until this question is confirmed.
  const Window question = Desktop::WaitForDialog("Restore Defaults");
  question.Item(kIdOk).Click();
  question.WaitUntilGone();
  WaitFor([&] { return CountOnDisplay(terminal, kBlueRgb) == 0; }, "the default colours");
  EXPECT_EQ(sheet.Item(IDC_ATTRIBUTE_SCHEME).Text(), "");

  // The pickers go on showing the colours of the item chosen, now the document's.
  sheet.Item(IDC_ATTRIBUTE_LIST).Select("Bold");
  // The picker must first be seen off blue; otherwise the later wait for blue could be met by what
  // was left from before the document was opened.
  WaitFor([&] { return ChosenColor(sheet.Item(IDC_ATTRIBUTE_BACKGROUND)) != kBlue; }, "bold's default background");
  sheet.Item(IDC_ATTRIBUTE_OPEN).Click();
  AnswerFileDialog("Open", "bluebold.kcr");
  WaitFor([&] { return CountOnDisplay(terminal, kBlueRgb) > 0; }, "the colours of the document");
  EXPECT_EQ(sheet.Item(IDC_ATTRIBUTE_SCHEME).Text(), "bluebold");
  // Opening a document replaces the colours but must leave the chosen item alone.
  EXPECT_EQ(sheet.Item(IDC_ATTRIBUTE_LIST).Text(), "Bold");
  WaitFor([&] { return ChosenColor(sheet.Item(IDC_ATTRIBUTE_BACKGROUND)) == kBlue; },
          "bold's background of the document");
  // Cancel goes back to the colours from before the sheet, not to those of the last document
  // opened or saved while it was up.
  Close(sheet, kIdCancel);
  WaitFor([&] { return CountOnDisplay(terminal, kBlueRgb) == 0; }, "the colours of the session before");
}

// The explorer-style colour dialogs take the prompts' template: OK and Cancel stand in its column, level with the
// file list.
TEST_F(TerminalTest, TheColourDocumentDialogStandsItsButtonsBesideTheFileList) {
  constexpr int kFileList = 0x460;
  const TerminalProgram terminal = Start();
  const Window sheet = OpenColorPage(terminal);
  sheet.Item(IDC_ATTRIBUTE_SAVE).Click();
  const Window dialog = Desktop::WaitForDialog("Save As");
  const testing::Rect ok = dialog.Child({.className = "Button", .id = kIdOk}).Frame();
  // The placeholder marks the column for the buttons but must not be seen itself, so the search
  // has to include hidden windows.
  const Window placeholder = dialog.Child({.id = IDC_PROMPT_BUTTONS_PLACE, .hiddenToo = true});
  EXPECT_FALSE(placeholder.Visible());
  EXPECT_EQ(ok.x, placeholder.Frame().x);
  // The frames are compared with each other rather than with fixed numbers, so the check holds
  // wherever the dialog appears.
  EXPECT_EQ(ok.y, dialog.Child({.id = kFileList, .hiddenToo = true}).Frame().y);
  EXPECT_EQ(dialog.Child({.className = "Button", .id = kIdCancel}).Frame().x, ok.x);
  Photograph("color-save-dialog.png");
  dialog.Command(kIdCancel);
  dialog.WaitUntilGone();
  Close(sheet, kIdCancel);
}

// Checks the link from both ends: the first session writes its change into the document through
// OK, and a second session reads it from there.
TEST_F(TerminalTest, ColoursLinkedToADocumentNameItInTheCaptionAndOkAsksWhetherTheChangeGoesThere) {
  // Written before the program starts, so that it is in place whenever the program reads it.
  Desktop::WriteRegistry("HKCU\\Software\\Vantorel\\Kesta\\Global Values", "DisplayLinkCheckBox", 1);
  auto [terminal, host] = StartWithHost();
  host.Send("\x1b[1mbold text\x1b[0m\r\n");
  terminal.WaitForText("bold text");
  Window sheet = OpenColorPage(terminal);
  // Without a link the caption is the bare title, which is what the later captions are compared
  // with.
  EXPECT_EQ(sheet.Text(), "Display Setup");
  sheet.Item(IDC_ATTRIBUTE_SAVE).Click();
  AnswerFileDialog("Save As", "linked-colors.kcr");
  WaitFor([&] { return UserFolder().Has("linked-colors.kcr"); }, "the colour document");
  Close(sheet, kIdOk);
  // The last argument is the state of the link box in the dialog: true links the session to the
  // document, false opens it without a link.
  DocumentThroughFileMenu(terminal, CommandId::FileOpen, "Colors", "linked-colors.kcr", true);

  sheet = OpenColorPage(terminal);
  EXPECT_NE(sheet.Text().find("linked-colors"), std::string::npos) << sheet.Text();
  EXPECT_TRUE(sheet.Text().ends_with(" - Display Setup")) << sheet.Text();
  sheet.Item(IDC_ATTRIBUTE_LIST).Select("Bold");
  ClickColor(sheet.Item(IDC_ATTRIBUTE_BACKGROUND), kBlue);
  // Clicked directly and not through Close, because OK brings up a question while the sheet is
  // still there.
  sheet.Item(kIdOk).Click();
  Window question = Desktop::WaitForDialog("Linked Settings");
  Photograph("linked-colors-question.png");
  // Cancel answers the question alone: it calls off the OK and leaves the sheet open with the
  // change in it, so OK can be clicked again below.
  Close(question, kIdCancel);
  EXPECT_TRUE(sheet.Exists());

  sheet.Item(kIdOk).Click();
  question = Desktop::WaitForDialog("Linked Settings");
  // This choice sends the change to the document; the question's OK then lets the sheet's own OK
  // finish.
  question.Item(IDC_LINKED_FILE_SAVE).Click();
  question.Item(kIdOk).Click();
  sheet.WaitUntilGone();
  WaitFor([&] { return CountOnDisplay(terminal, kBlueRgb) > 0; }, "the bold text on blue");

  // The linked document holds the change: another session that links it has the colours.
  auto [next, nextHost] = StartWithHost();
  nextHost.Send("\x1b[1mbold\x1b[0m\r\n");
  next.WaitForText("bold");
  DocumentThroughFileMenu(next, CommandId::FileOpen, "Colors", "linked-colors.kcr", true);
  // This session never had the colour chosen in its sheet, so the blue can come only from the
  // document.
  WaitFor([&] { return CountOnDisplay(next, kBlueRgb) > 0; }, "the bold text on blue in the other session");
}

TEST_F(TerminalTest, AnsiColoursAreChosenLiveGoIntoADocumentAndComeBackFromItAfterDefaults) {
  const TerminalProgram terminal = Start(WithSettings({{SettingId::UseAnsiColor, true}}));
  terminal.Main().Choose("Setup/Display...");
  const Window sheet = Desktop::WaitForDialog("Display Setup");
  sheet.Child({.className = "SysTabControl32"}).Select("Colors");
  // With ANSI colours the page has colour fields and no attribute list, so the red field tells
  // that it is there.
  WaitFor([&] { return sheet.Item(IDC_COLOR_RED).Exists(); });
  sheet.Item(IDC_COLOR_FIRST_CELL + 1).Click();
  const std::string red = sheet.Item(IDC_COLOR_RED).Text();
  // The new value must differ from the current one, or the later checks could not tell changed
  // from standard. A field showing 77 gets 78, any other gets 77.
  const std::string changed = red == "77" ? "78" : "77";
  sheet.Item(IDC_COLOR_RED).SetText(changed);
  sheet.Item(IDC_ATTRIBUTE_SAVE).Click();
  AnswerFileDialog("Save As", "ansi.kcr");
  WaitFor([&] { return UserFolder().Has("ansi.kcr"); }, "the colour document");
  WaitFor([&] { return sheet.Item(IDC_ATTRIBUTE_SCHEME).Text() == "ansi"; }, "the scheme named by the file");
  Photograph("ansi-colors.png");

  sheet.Item(IDC_DEFAULTS).Click();
  const Window question = Desktop::WaitForDialog("Restore Defaults");
  question.Item(kIdOk).Click();
  question.WaitUntilGone();
  // Compared with the value read at the start, so the test needs no knowledge of the standard
  // palette.
  WaitFor([&] { return sheet.Item(IDC_COLOR_RED).Text() == red; }, "the standard colour");
  EXPECT_EQ(sheet.Item(IDC_ATTRIBUTE_SCHEME).Text(), "");

  sheet.Item(IDC_ATTRIBUTE_OPEN).Click();
  AnswerFileDialog("Open", "ansi.kcr");
  WaitFor([&] { return sheet.Item(IDC_COLOR_RED).Text() == changed; }, "the colour of the document");
  EXPECT_EQ(sheet.Item(IDC_ATTRIBUTE_SCHEME).Text(), "ansi");

  // A colour chosen by hue is no longer the scheme's.
  sheet.Item(IDC_CHOOSER_HUE).SetText("200");
  // The name goes as soon as the colours stop matching the document, and the changed red value
  // below shows that the hue really took effect.
  WaitFor([&] { return sheet.Item(IDC_ATTRIBUTE_SCHEME).Text().empty(); }, "the scheme name to go");
  EXPECT_NE(sheet.Item(IDC_COLOR_RED).Text(), changed);
  Close(sheet, kIdCancel);
}

// The colours that the host chose refer to the palette that Defaults replaces, so they go with it.
TEST_F(TerminalTest, TheAnsiPagesDefaultsAlsoResetTheColoursThatTheHostChose) {
  constexpr Rgb kAnsiBlueRgb = 0x000080;
  constexpr Rgb kAnsiGreenRgb = 0x008000;
  auto [terminal, host] = StartWithHost(WithSettings({{SettingId::UseAnsiColor, true}}));
  // ESC [44m sets a blue background. ESC [5n asks for the device status, and the terminal's reply
  // ends in 0n; as input is handled in order, the reply means that everything sent before it has
  // been taken in.
  host.Send("\033[44mblue\033[5n");
  host.ReceiveUntil("0n");
  WaitFor([&] { return CountOnDisplay(terminal, kAnsiBlueRgb) > 0; }, "the host's background");
  // The count to compare with at the end: the word already written stays blue, so zero would be
  // the wrong thing to expect.
  const size_t blue = CountOnDisplay(terminal, kAnsiBlueRgb);
  terminal.Main().Choose("Setup/Display...");
  const Window sheet = Desktop::WaitForDialog("Display Setup");
  sheet.Child({.className = "SysTabControl32"}).Select("Colors");
  WaitFor([&] { return sheet.Item(IDC_COLOR_RED).Exists(); });
  sheet.Item(IDC_DEFAULTS).Click();
  const Window question = Desktop::WaitForDialog("Restore Defaults");
  question.Item(kIdOk).Click();
  question.WaitUntilGone();
  Close(sheet, kIdOk);
  // A green mark after the text shows when the text has been painted.
  host.Send("plain text\033[42m \033[5n");
  host.ReceiveUntil("0n");
  // The status reply says that the text was processed, not that it was painted, so the green cell
  // sent after it is awaited on the display.
  WaitFor([&] { return CountOnDisplay(terminal, kAnsiGreenRgb) > 0; }, "the mark after the text");
  // Had the host's background survived Defaults, the cells of the new text would have added to the
  // count.
  EXPECT_EQ(CountOnDisplay(terminal, kAnsiBlueRgb), blue);
}

TEST_F(TerminalTest, CancelTakesBackTheOptionsOfAColourDocumentOpenedOnTheAnsiPage) {
  const TerminalProgram terminal = Start(WithSettings({{SettingId::UseAnsiColor, true}}));
  terminal.Main().Choose("Setup/Display...");
  const Window sheet = Desktop::WaitForDialog("Display Setup");
  WaitFor([&] { return sheet.Item(IDC_COLOR_RED).Exists(); });
  // A document saved from the ANSI colours holds bold off.
  sheet.Item(IDC_ATTRIBUTE_SAVE).Click();
  AnswerFileDialog("Save As", "ansi.kcr");
  WaitFor([&] { return UserFolder().Has("ansi.kcr"); }, "the colour document");
  sheet.Item(IDC_ATTRIBUTE_OPEN).Click();
  AnswerFileDialog("Open", "ansi.kcr");
  WaitFor([&] { return sheet.Item(IDC_ATTRIBUTE_SCHEME).Text() == "ansi"; }, "the document's colours");
  Close(sheet, kIdCancel);

  // The bold box is on the attribute page, which the Colors tab shows once ANSI colours are off.
  terminal.RunCommandLine("SET USE-ANSI-COLOR NO");
  const Window page = OpenColorPage(terminal);
  // If the document's options had outlived Cancel, the box would be cleared here.
  EXPECT_TRUE(page.Item(IDC_ATTRIBUTE_BOLD).Checked());
  Close(page, kIdCancel);
}

// Finds the two phases of blinking by watching, without relying on the blink rate.
TEST_F(TerminalTest, BlinkingTextBlinksInTheSampleAndShowsAtOnceWhenBlinkingIsSwitchedOff) {
  const TerminalProgram terminal = Start();
  const Window sheet = OpenColorPage(terminal);
  ASSERT_TRUE(sheet.Item(IDC_ATTRIBUTE_BLINK).Checked());
  const Window sample = sheet.Item(IDC_ATTRIBUTE_SAMPLE);
  // The blinking item is black on white while it shows, and all white while it hides.
  size_t least = SIZE_MAX;
  size_t most = 0;
  WaitFor(
      [&] {
        const size_t black = sample.Pixels().Count(kBlackRgb);
        least = std::min(least, black);
        most = std::max(most, black);
        return least < most;
      },
      "the blinking text to hide and show");
  sheet.Item(IDC_ATTRIBUTE_BLINK).Click();
  // The larger count belongs to the phase in which the text shows.
  WaitFor([&] { return sample.Pixels().Count(kBlackRgb) == most; }, "the blinking text shown");
  Close(sheet, kIdCancel);
}

// A box and a colour are both changed, so that Cancel has to take back either kind of change for
// the session to count as unchanged.
TEST_F(TerminalTest, CancelLeavesTheSessionUnchangedSoThatItEndsWithoutAskingToSave) {
  const TerminalProgram terminal = Start();
  const Window sheet = OpenColorPage(terminal);
  sheet.Item(IDC_ATTRIBUTE_UNDERLINE).Click();
  sheet.Item(IDC_ATTRIBUTE_LIST).Select("Reverse");
  ClickColor(sheet.Item(IDC_ATTRIBUTE_FOREGROUND), kBlue);
  Close(sheet, kIdCancel);

  terminal.Run(CommandId::ExitConfirmed);
  // A question about saving would hold the program open, so a plain exit with code 0 shows that
  // none came.
  EXPECT_EQ(terminal.Process().WaitForExit(), 0);
}

// Returns once the question is gone, with the sheet still open. The sheet may take its new values
// a little later, so callers wait for what they expect to see.
void RestoreDefaults(const Window& sheet) {
  sheet.Item(IDC_DEFAULTS).Click();
  const Window question = Desktop::WaitForDialog("Restore Defaults");
  question.Item(kIdOk).Click();
  question.WaitUntilGone();
}

// Gives its tests a session that is already linked to a colour document, so that they begin at the
// point where the link ends.
class LinkedColorsTest : public TerminalTest {
 protected:
  // A session whose colours went into the document of that name, opened again with the link box checked.
  TerminalProgram StartLinkedTo(const std::string& name) const {
    Desktop::WriteRegistry("HKCU\\Software\\Vantorel\\Kesta\\Global Values", "DisplayLinkCheckBox", 1);
    // Not const, unlike the programs in the tests, so that it can be moved out when it is
    // returned.
    TerminalProgram terminal = Start();
    const Window sheet = OpenColorPage(terminal);
    sheet.Item(IDC_ATTRIBUTE_SAVE).Click();
    AnswerFileDialog("Save As", name);
    WaitFor([&] { return UserFolder().Has(name); }, "the colour document");
    Close(sheet, kIdOk);
    // The document must exist by now, which the wait above sees to, and the checked box makes the
    // link.
    DocumentThroughFileMenu(terminal, CommandId::FileOpen, "Colors", name, true);
    return terminal;
  }
};

TEST_F(LinkedColorsTest, DefaultsEndTheLinkToAColourDocumentAndTheCaptionSaysSo) {
  const TerminalProgram terminal = StartLinkedTo("linked.kcr");
  Window sheet = OpenColorPage(terminal);
  ASSERT_TRUE(sheet.Text().starts_with("linked")) << sheet.Text();
  RestoreDefaults(sheet);
  // The name leaves the caption while the sheet is still open, before OK has confirmed anything.
  WaitFor([&] { return sheet.Text() == "Display Setup"; }, "the caption without the document");
  // Close works here because the link is gone: OK has no document to ask about.
  Close(sheet, kIdOk);
  sheet = OpenColorPage(terminal);
  EXPECT_EQ(sheet.Text(), "Display Setup");
  Close(sheet, kIdCancel);
}

// The link is kept in the file system's short form, and the caption still names the file as the user knows it.
TEST_F(LinkedColorsTest, OpeningAColourDocumentWithTheLinkBoxClearedEndsTheLink) {
  // The name is too long for the 8.3 form and has spaces in it, so its short form differs and
  // would show if it reached the caption.
  const TerminalProgram terminal = StartLinkedTo("colours of the session.kcr");
  Window sheet = OpenColorPage(terminal);
  EXPECT_TRUE(sheet.Text().starts_with("colours of the session")) << sheet.Text();
  Close(sheet, kIdCancel);

  // The same document is opened again, so the cleared box is the one thing that differs and must
  // be what ends the link.
  DocumentThroughFileMenu(terminal, CommandId::FileOpen, "Colors", "colours of the session.kcr", false);
  sheet = OpenColorPage(terminal);
  EXPECT_EQ(sheet.Text(), "Display Setup");
  Close(sheet, kIdCancel);
}

// A colour changed earlier and not yet saved stays marked through a later OK that changes nothing.
TEST_F(TerminalTest, OkWithoutAChangeKeepsAnEarlierColourChangeForSaving) {
  const TerminalProgram terminal = Start();
  Window sheet = OpenColorPage(terminal);
  sheet.Item(IDC_ATTRIBUTE_LIST).Select("Reverse");
  ClickColor(sheet.Item(IDC_ATTRIBUTE_FOREGROUND), kBlue);
  Close(sheet, kIdOk);
  sheet = OpenColorPage(terminal);
  // This OK has nothing to apply. It must not take the session back to unchanged, or the colour
  // chosen before would be lost at exit without a question.
  Close(sheet, kIdOk);
  terminal.Run(CommandId::ExitConfirmed);
  EXPECT_NE(Desktop::AnswerMessageBox(kIdCancel).find("save your changed settings"), std::string::npos);
}

// The counterpart of the test before: here nothing was changed earlier, so an OK over all sixteen
// combinations must not mark the session as changed.
TEST_F(TerminalTest, OkWithoutAChangeChangesNothingWhileAllAttributesAreEdited) {
  const TerminalProgram terminal = Start(WithSettings({{SettingId::EditAllAttributes, true}}));
  const Window sheet = OpenColorPage(terminal);
  ASSERT_TRUE(sheet.Item(IDC_ATTRIBUTE_EDIT_ALL).Checked());
  Close(sheet, kIdOk);
  terminal.Run(CommandId::ExitConfirmed);
  EXPECT_EQ(terminal.Process().WaitForExit(), 0);
}

TEST_F(TerminalTest, WhatIsLockedIsGreyAndDefaultsStillTurnUnderliningOn) {
  LoadSettingTable();
  // The document starts from the built-in defaults, and the two settings then put in are the
  // opposite of their defaults, so that Defaults visibly changes both.
  SettingsRecord settings = GetDefaultRecord(DefaultSet::BuiltIn);
  PutSettingValue(SettingId::UnderlineCharacters, false, settings, StoreFlag::Internal);
  PutSettingValue(SettingId::BoldCharacters, true, settings, StoreFlag::Internal);
  DocumentWriter out(DocumentType::Session);
  WriteContents(out, settings);
  // Locks two commands and one setting. The commands grey the Open and Save buttons of the colour
  // page, and the setting greys the underline box.
  WriteContents(out,
                RestrictionContents{{static_cast<int>(CommandId::FileOpen), static_cast<int>(CommandId::FileSaveAs)},
                                    {SettingId::UnderlineCharacters}});
  UserFolder().Write("locked.ksw", base::AsText(out.Finish().value()));

  const TerminalProgram terminal = Start('"' + UserFolder().WindowsPath("locked.ksw") + '"');
  const Window sheet = OpenColorPage(terminal);
  EXPECT_FALSE(sheet.Item(IDC_ATTRIBUTE_UNDERLINE).Enabled());
  EXPECT_FALSE(sheet.Item(IDC_ATTRIBUTE_UNDERLINE).Checked());
  EXPECT_TRUE(sheet.Item(IDC_ATTRIBUTE_BOLD).Enabled());
  // Bold has to be on at this point, or the wait for Defaults to turn it off would pass at once.
  ASSERT_TRUE(sheet.Item(IDC_ATTRIBUTE_BOLD).Checked());
  EXPECT_FALSE(sheet.Item(IDC_ATTRIBUTE_OPEN).Enabled());
  EXPECT_FALSE(sheet.Item(IDC_ATTRIBUTE_SAVE).Enabled());
  // Defaults turn bold off and underlining on; the lock greys the underline box but does not keep it off.
  sheet.Item(IDC_DEFAULTS).Click();
  const Window question = Desktop::WaitForDialog("Restore Defaults");
  question.Item(kIdOk).Click();
  question.WaitUntilGone();
  // Bold turning off is the sign that Defaults has been carried out, after which the underline box
  // can be checked without a wait.
  WaitFor([&] { return !sheet.Item(IDC_ATTRIBUTE_BOLD).Checked(); }, "bold back to its default");
  EXPECT_TRUE(sheet.Item(IDC_ATTRIBUTE_UNDERLINE).Checked());
  EXPECT_FALSE(sheet.Item(IDC_ATTRIBUTE_UNDERLINE).Enabled());
  Close(sheet, kIdCancel);
}

// Expects Normal to be chosen with its white background, as on a fresh page; the wait for 255 also
// makes sure that the fields are filled before a caller types into them.
Window OpenChooser(const Window& sheet) {
  sheet.Item(IDC_ATTRIBUTE_PALETTE).Click();
  const Window chooser = Desktop::WaitForDialog("Palette");
  WaitFor([&] { return chooser.Item(IDC_CHOOSER_RED).Text() == "255"; }, "the white of normal's background");
  return chooser;
}

// Each field corrects itself as text is put in and updates the others, so the expectations follow
// directly; what has to reach the terminal is awaited.
TEST_F(TerminalTest, TheColourChooserKeepsFieldsInRangeAndChangesTheColourLiveUntilCancel) {
  const TerminalProgram terminal = Start();
  Window sheet = OpenColorPage(terminal);
  Window chooser = OpenChooser(sheet);
  // White is hue 0 (blue's), luminance 100 and no saturation.
  EXPECT_EQ(chooser.Item(IDC_CHOOSER_LUMINANCE_FIELD).Text(), "100");
  EXPECT_EQ(chooser.Item(IDC_CHOOSER_SATURATION).Text(), "0");
  // Hue ends at 359, saturation at 100 and red at 255; what lies above is cut to the limit and not
  // refused. At luminance 100 hue and saturation make no difference to the colour, so it is still
  // white when red is typed.
  chooser.Item(IDC_CHOOSER_HUE).SetText("360");
  EXPECT_EQ(chooser.Item(IDC_CHOOSER_HUE).Text(), "359");
  chooser.Item(IDC_CHOOSER_SATURATION).SetText("400");
  EXPECT_EQ(chooser.Item(IDC_CHOOSER_SATURATION).Text(), "100");
  chooser.Item(IDC_CHOOSER_RED).SetText("300");
  EXPECT_EQ(chooser.Item(IDC_CHOOSER_RED).Text(), "255");
  // Pure red: hue 120, luminance 50, full saturation.
  chooser.Item(IDC_CHOOSER_GREEN).SetText("0");
  chooser.Item(IDC_CHOOSER_BLUE).SetText("0");
  // This hue scale starts at blue, which puts red at 120.
  EXPECT_EQ(chooser.Item(IDC_CHOOSER_HUE).Text(), "120");
  EXPECT_EQ(chooser.Item(IDC_CHOOSER_LUMINANCE_FIELD).Text(), "50");
  EXPECT_EQ(chooser.Item(IDC_CHOOSER_SATURATION).Text(), "100");
  chooser.Item(IDC_CHOOSER_GREEN).SetText("255");
  // Red was left at 255, so green at 255 with blue at 0 makes FFFF00.
  WaitFor([&] { return CountOnDisplay(terminal, kYellowRgb) > 0; }, "the background in yellow at once");
  Photograph("color-chooser.png");
  // Alt and the label's letter bring back the colour the cell started with.
  chooser.Activate();
  Desktop::Press({Key::Alt, Key{'O'}});
  WaitFor([&] { return chooser.Item(IDC_CHOOSER_BLUE).Text() == "255"; }, "the starting white");
  WaitFor([&] { return CountOnDisplay(terminal, kYellowRgb) == 0; }, "white in the terminal too");
  // From white, taking out blue alone gives yellow, so one field is enough to have a change for
  // Cancel to undo.
  chooser.Item(IDC_CHOOSER_BLUE).SetText("0");
  WaitFor([&] { return CountOnDisplay(terminal, kYellowRgb) > 0; }, "yellow again");
  Close(chooser, kIdCancel);
  WaitFor([&] { return CountOnDisplay(terminal, kYellowRgb) == 0; }, "white again after Cancel");

  chooser = OpenChooser(sheet);
  chooser.Item(IDC_CHOOSER_BLUE).SetText("0");
  // Both dialogs need OK: the chooser's hands the colour to the sheet, and the sheet's keeps it
  // for the session.
  Close(chooser, kIdOk);
  Close(sheet, kIdOk);
  WaitFor([&] { return CountOnDisplay(terminal, kYellowRgb) > 0; }, "the yellow kept");
  // The whole normal background has changed, so no white is left anywhere on the display.
  EXPECT_EQ(CountOnDisplay(terminal, kWhiteRgb), 0u);
}

// The chooser must keep the typed red, green and blue themselves and not work them out again from
// the rounded hue, luminance and saturation.
TEST_F(TerminalTest, OkKeepsATypedColourThatHueLuminanceAndSaturationOnlyApproximate) {
  const TerminalProgram terminal = Start();
  const Window sheet = OpenColorPage(terminal);
  const Window chooser = OpenChooser(sheet);
  // (200, 100, 50) is hue 139, luminance 49, saturation 59, which give back (196, 97, 54).
  chooser.Item(IDC_CHOOSER_GREEN).SetText("100");
  chooser.Item(IDC_CHOOSER_BLUE).SetText("50");
  chooser.Item(IDC_CHOOSER_RED).SetText("200");
  EXPECT_EQ(chooser.Item(IDC_CHOOSER_HUE).Text(), "139");
  Close(chooser, kIdOk);
  Close(sheet, kIdOk);
  WaitFor([&] { return CountOnDisplay(terminal, 0xC86432) > 0; }, "the typed colour kept");
  // C46136 is (196, 97, 54), the colour that the way through the rounded fields would have given
  // in place of C86432.
  EXPECT_EQ(CountOnDisplay(terminal, 0xC46136), 0u);
}

TEST_F(TerminalTest, TheSpectrumTakesHueAndSaturationFromWhereTheMouseIs) {
  const TerminalProgram terminal = Start();
  const Window sheet = OpenColorPage(terminal);
  const Window chooser = OpenChooser(sheet);
  // The spectrum stands above the OK and Cancel buttons, its left edge in line with OK's.
  const testing::Rect ok = chooser.Item(kIdOk).Frame();
  const testing::Rect cancel = chooser.Item(kIdCancel).Frame();
  // Four pixels in from the left and 24 above OK's top edge, which falls inside the spectrum near
  // its lower left corner, where hue and saturation are both low.
  const Point nearBottomLeft{ok.x + 4, ok.y - 24};
  Desktop::Click(nearBottomLeft);
  // White starts with hue 0, so another value shows that the click was taken.
  WaitFor([&] { return chooser.Item(IDC_CHOOSER_HUE).Text() != "0"; }, "a hue from the spectrum");
  const auto number = [&](int id) { return std::stoi(chooser.Item(id).Text()); };
  // The limits are wide on purpose of the check: low is enough, since the exact numbers depend on
  // the size at which the spectrum is drawn.
  EXPECT_LT(number(IDC_CHOOSER_HUE), 60);
  EXPECT_LT(number(IDC_CHOOSER_SATURATION), 50);
  const int lowHue = number(IDC_CHOOSER_HUE);
  // Dragged up and to the right, far past the top: saturation is full and the hue larger.
  Desktop::MoveMouse(nearBottomLeft);
  Desktop::ButtonDown();
  // The target is at the top of the screen and level with Cancel's right edge. The spectrum has to
  // go on following the mouse outside its own area and hold saturation at 100.
  Desktop::MoveMouse({cancel.x + cancel.width, 0});
  // Awaited before the button is released, so the value is seen to come from the drag itself.
  WaitFor([&] { return chooser.Item(IDC_CHOOSER_SATURATION).Text() == "100"; }, "full saturation at the top");
  Desktop::ButtonUp();
  EXPECT_GT(number(IDC_CHOOSER_HUE), lowHue);
  Close(chooser, kIdCancel);
  Close(sheet, kIdCancel);
}

}  // namespace
}  // namespace terminal
