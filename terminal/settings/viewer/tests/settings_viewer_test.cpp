#include <algorithm>
#include <cctype>

#include "terminal/resources/setup_ids.h"
#include "terminal/resources/viewer_ids.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

using testing::kIdCancel;
using testing::kIdOk;

constexpr unsigned kEmGetPasswordChar = 0x00D2;
// Where the program keeps its own values.
constexpr char kProductKey[] = "HKCU\\Software\\Vantorel\\Kesta\\Kesta";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

Window OpenViewer(const TerminalProgram& terminal) {
  terminal.Main().Choose("Setup/View Settings...");
  const Window viewer = Desktop::WaitForDialog("View Settings");
  WaitFor([&] { return !viewer.Item(IDC_VIEWER_LIST).Items().empty(); }, "the list of settings");
  return viewer;
}

Window ShowSetting(const Window& viewer, const std::string& name) {
  viewer.Item(IDC_VIEWER_LIST).Select(name);
  WaitFor([&] { return Contains(viewer.Item(IDC_VIEWER_DETAILS).Text(), "Current value"); }, "the details");
  return viewer;
}

void Close(const Window& dialog, int button) {
  dialog.Item(button).Click();
  dialog.WaitUntilGone();
}

bool Lists(const Window& viewer, const std::string& name) {
  const auto names = viewer.Item(IDC_VIEWER_LIST).Items();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Answers the prompt that the mode button brings up while Alt is held.
void AnswerModePrompt(const std::string& text) {
  const Window ask = Desktop::WaitForDialog("Listing Mode");
  ask.Child({.className = "Edit"}).SetText(text);
  ask.Item(kIdOk).Click();
  ask.WaitUntilGone();
}

void TypeModeWord(const Window& viewer, const std::string& word) {
  Desktop::KeyDown(testing::Key::Alt);
  viewer.Item(IDC_VIEWER_KEYWORD).Click();
  Desktop::WaitForDialog("Listing Mode");
  Desktop::KeyUp(testing::Key::Alt);
  AnswerModePrompt(word);
}

std::string ScreenRows(const TerminalProgram& terminal) {
  terminal.Main().Choose("Setup/Display...");
  const Window sheet = Desktop::WaitForDialog("Display Setup");
  sheet.Child({.className = "SysTabControl32"}).Select("Screen");
  WaitFor([&] { return sheet.Item(IDC_SCREEN_ROWS).Exists(); });
  const std::string rows = sheet.Item(IDC_SCREEN_ROWS).Text();
  Close(sheet, kIdCancel);
  return rows;
}

TEST_F(TerminalTest, TheViewerShowsASettingsValuesAndLimitsInBothViews) {
  const TerminalProgram terminal = Start(WithSettings({{SettingId::DisplayRows, 30}}));
  const Window viewer = OpenViewer(terminal);
  ShowSetting(viewer, "Display rows");
  const std::string details = viewer.Item(IDC_VIEWER_DETAILS).Text();
  EXPECT_TRUE(Contains(details, "Current value: 30")) << details;
  EXPECT_TRUE(Contains(details, "Default value: 24")) << details;
  EXPECT_TRUE(Contains(details, "24 to 200")) << details;
  EXPECT_EQ(viewer.Item(IDC_VIEWER_NUMBER).Text(), "30");

  viewer.Item(IDC_VIEWER_SCRIPT_NAMES).Click();
  WaitFor(
      [&] {
        const auto names = viewer.Item(IDC_VIEWER_LIST).Items();
        return std::find(names.begin(), names.end(), "DisplayRows") != names.end();
      },
      "the automation names");
  ShowSetting(viewer, "DisplayRows");
  const std::string scriptDetails = viewer.Item(IDC_VIEWER_DETAILS).Text();
  // The script line follows the limits line directly.
  EXPECT_TRUE(Contains(scriptDetails, "\n.DisplayRows = 30\n")) << scriptDetails;
  EXPECT_FALSE(Contains(scriptDetails, "\n\n.DisplayRows")) << scriptDetails;
  Close(viewer, kIdCancel);
}

TEST_F(TerminalTest, TheViewerShowsOnlyChangedSettingsAndHasNoSiteDefaultsWithoutThem) {
  const TerminalProgram terminal = Start(WithSettings({{SettingId::DisplayRows, 30}}));
  const Window viewer = OpenViewer(terminal);
  EXPECT_FALSE(viewer.Item(IDC_VIEWER_NOT_SITE).Enabled());
  EXPECT_TRUE(Contains(viewer.Item(IDC_VIEWER_NOT_SITE).Text(), "none loaded"));
  const size_t all = viewer.Item(IDC_VIEWER_LIST).Items().size();
  viewer.Item(IDC_VIEWER_NOT_BUILT_IN).Click();
  WaitFor([&] { return viewer.Item(IDC_VIEWER_LIST).Items().size() < all; }, "a shorter list");
  const auto changed = viewer.Item(IDC_VIEWER_LIST).Items();
  EXPECT_NE(std::find(changed.begin(), changed.end(), "Display rows"), changed.end());
  EXPECT_EQ(std::find(changed.begin(), changed.end(), "Answerback"), changed.end());
  Close(viewer, kIdCancel);
}

TEST_F(TerminalTest, AnEditInTheViewerReachesTheSessionOnOkOnly) {
  const TerminalProgram terminal = Start();
  Window viewer = OpenViewer(terminal);
  ShowSetting(viewer, "Display rows");
  viewer.Item(IDC_VIEWER_NUMBER).SetText("30");
  Close(viewer, kIdCancel);
  EXPECT_EQ(ScreenRows(terminal), "24");

  viewer = OpenViewer(terminal);
  ShowSetting(viewer, "Display rows");
  // Out of range is not stored.
  viewer.Item(IDC_VIEWER_NUMBER).SetText("500");
  viewer.Item(IDC_VIEWER_LIST).Select("Answerback");
  ShowSetting(viewer, "Display rows");
  EXPECT_EQ(viewer.Item(IDC_VIEWER_NUMBER).Text(), "24");
  viewer.Item(IDC_VIEWER_NUMBER).SetText("30");
  Close(viewer, kIdOk);
  EXPECT_EQ(ScreenRows(terminal), "30");

  viewer = OpenViewer(terminal);
  ShowSetting(viewer, "Display rows");
  viewer.Item(IDC_VIEWER_RESET).Click();
  WaitFor([&] { return viewer.Item(IDC_VIEWER_NUMBER).Text() == "24"; }, "the default");
  Close(viewer, kIdOk);
  EXPECT_EQ(ScreenRows(terminal), "24");
}

// The buttons follow each change of a field, not only its loss of the focus; Reset All also resets what the record
// does not keep for the session.
TEST_F(TerminalTest, TheViewersButtonsFollowEachEditAndResetAllResetsTheShownSetting) {
  const TerminalProgram terminal = Start();
  const Window viewer = OpenViewer(terminal);
  ShowSetting(viewer, "Display rows");
  ASSERT_FALSE(viewer.Item(IDC_VIEWER_RESET).Enabled());
  viewer.Item(IDC_VIEWER_NUMBER).SetText("30");
  WaitFor([&] { return viewer.Item(IDC_VIEWER_RESET).Enabled(); }, "the reset button after the edit");
  EXPECT_TRUE(viewer.Item(IDC_VIEWER_RESTORE).Enabled());

  ShowSetting(viewer, "Confirm exit");
  viewer.Item(IDC_VIEWER_OFF).Click();
  WaitFor([&] { return viewer.Item(IDC_VIEWER_RESTORE).Enabled(); }, "the edited value");
  viewer.Item(IDC_VIEWER_RESET_ALL).Click();
  WaitFor([&] { return viewer.Item(IDC_VIEWER_ON).Checked(); }, "the default of the shown setting");
  Close(viewer, kIdOk);
  EXPECT_NE(Desktop::ReadRegistry(kProductKey, "ConfirmExit"), "0");
  EXPECT_EQ(ScreenRows(terminal), "24");
}

// The automation view names values as the automation interface does.
TEST_F(TerminalTest, TheAutomationViewNamesValuesByTheirScriptConstants) {
  const TerminalProgram terminal = Start();
  const Window viewer = OpenViewer(terminal);
  viewer.Item(IDC_VIEWER_SCRIPT_NAMES).Click();
  WaitFor([&] { return Lists(viewer, "CursorShape"); }, "the automation names");
  ShowSetting(viewer, "CursorShape");
  const auto choices = viewer.Item(IDC_VIEWER_CHOICE).Items();
  EXPECT_NE(std::find(choices.begin(), choices.end(), "vcUnderline"), choices.end());
  EXPECT_TRUE(Contains(viewer.Item(IDC_VIEWER_DETAILS).Text(), ".CursorShape = vcBlock"))
      << viewer.Item(IDC_VIEWER_DETAILS).Text();
  ShowSetting(viewer, "Bell");
  EXPECT_EQ(viewer.Item(IDC_VIEWER_ON).Text(), "True");
  EXPECT_TRUE(Contains(viewer.Item(IDC_VIEWER_DETAILS).Text(), ".Bell = True"))
      << viewer.Item(IDC_VIEWER_DETAILS).Text();
  Close(viewer, kIdCancel);
}

TEST_F(TerminalTest, ATruthValueIsChosenByItsRadioButtonsAndKeptAfterOk) {
  const TerminalProgram terminal = Start();
  Window viewer = OpenViewer(terminal);
  viewer.Item(IDC_VIEWER_SCRIPT_NAMES).Click();
  ShowSetting(viewer, "Bell");
  ASSERT_TRUE(viewer.Item(IDC_VIEWER_ON).Checked());
  viewer.Item(IDC_VIEWER_OFF).Click();
  WaitFor([&] { return viewer.Item(IDC_VIEWER_RESET).Enabled(); }, "a value that differs from the default");
  EXPECT_TRUE(viewer.Item(IDC_VIEWER_RESTORE).Enabled());
  Close(viewer, kIdOk);

  viewer = OpenViewer(terminal);
  viewer.Item(IDC_VIEWER_SCRIPT_NAMES).Click();
  ShowSetting(viewer, "Bell");
  EXPECT_TRUE(viewer.Item(IDC_VIEWER_OFF).Checked());
  EXPECT_FALSE(viewer.Item(IDC_VIEWER_RESTORE).Enabled());
  Close(viewer, kIdCancel);
}

// A setting whose keyword says the opposite of its display name ("dismsgs", "Report errors") is named by its sense.
TEST_F(TerminalTest, AnInverseSettingIsShownByTheSenseOfItsDisplayName) {
  const TerminalProgram terminal = Start();
  const Window viewer = OpenViewer(terminal);
  ShowSetting(viewer, "Report errors");
  const std::string details = viewer.Item(IDC_VIEWER_DETAILS).Text();
  EXPECT_TRUE(Contains(details, "Current value: YES")) << details;
  EXPECT_TRUE(Contains(details, "Default value: YES")) << details;
  EXPECT_EQ(viewer.Item(IDC_VIEWER_OFF).Text(), "YES");
  EXPECT_TRUE(viewer.Item(IDC_VIEWER_OFF).Checked());
  EXPECT_EQ(viewer.Item(IDC_VIEWER_ON).Text(), "NO");
  Close(viewer, kIdCancel);
}

// Settings kept in the registry or by the connection are not in the session's record; the viewer shows their values
// all the same, and leaves them as they are until OK.
TEST_F(TerminalTest, ASettingKeptOutsideTheRecordIsShownAndKeptByTheViewer) {
  const TerminalProgram terminal = Start();
  Window viewer = OpenViewer(terminal);
  ShowSetting(viewer, "Confirm exit");
  EXPECT_TRUE(viewer.Item(IDC_VIEWER_ON).Checked());
  EXPECT_TRUE(Contains(viewer.Item(IDC_VIEWER_DETAILS).Text(), "Current value: " + viewer.Item(IDC_VIEWER_ON).Text()))
      << viewer.Item(IDC_VIEWER_DETAILS).Text();
  viewer.Item(IDC_VIEWER_OFF).Click();
  WaitFor([&] { return viewer.Item(IDC_VIEWER_RESTORE).Enabled(); }, "the session's value to restore");
  ShowSetting(viewer, "Display rows");
  Close(viewer, kIdCancel);
  EXPECT_NE(Desktop::ReadRegistry(kProductKey, "ConfirmExit"), "0");

  viewer = OpenViewer(terminal);
  ShowSetting(viewer, "Confirm exit");
  EXPECT_TRUE(viewer.Item(IDC_VIEWER_ON).Checked()) << "cancelled";
  viewer.Item(IDC_VIEWER_OFF).Click();
  Close(viewer, kIdOk);
  viewer = OpenViewer(terminal);
  ShowSetting(viewer, "Confirm exit");
  EXPECT_TRUE(viewer.Item(IDC_VIEWER_OFF).Checked()) << "after OK";

  // What another program stores meanwhile is not undone by OK.
  Desktop::WriteRegistry(kProductKey, "ConfirmExit", 1u);
  Close(viewer, kIdOk);
  EXPECT_EQ(Desktop::ReadRegistry(kProductKey, "ConfirmExit"), "1");
}

TEST_F(TerminalTest, AOneCharacterSettingIsShownAndEditedAsItsCharacter) {
  const TerminalProgram terminal = Start();
  Window viewer = OpenViewer(terminal);
  // The display names show a text as the command language writes it, the automation names as BASIC does.
  ShowSetting(viewer, "Kermit receive end character");
  EXPECT_TRUE(Contains(viewer.Item(IDC_VIEWER_DETAILS).Text(), "Current value: CR"));
  EXPECT_FALSE(Contains(viewer.Item(IDC_VIEWER_DETAILS).Text(), "Chr$")) << viewer.Item(IDC_VIEWER_DETAILS).Text();
  viewer.Item(IDC_VIEWER_SCRIPT_NAMES).Click();
  ShowSetting(viewer, "KermitReceiveEndCharacter");
  EXPECT_TRUE(Contains(viewer.Item(IDC_VIEWER_DETAILS).Text(), "Current value: Chr$(vcCR)"));
  ShowSetting(viewer, "KermitReceiveStartCharacter");
  EXPECT_TRUE(Contains(viewer.Item(IDC_VIEWER_DETAILS).Text(), "Chr$(1)")) << viewer.Item(IDC_VIEWER_DETAILS).Text();
  // Wider than the field is not stored.
  viewer.Item(IDC_VIEWER_TEXT).SetText("AB");
  ShowSetting(viewer, "DisplayRows");
  ShowSetting(viewer, "KermitReceiveStartCharacter");
  EXPECT_TRUE(Contains(viewer.Item(IDC_VIEWER_DETAILS).Text(), ".KermitReceiveStartCharacter = Chr$(1)"));
  viewer.Item(IDC_VIEWER_TEXT).SetText("A");
  ShowSetting(viewer, "DisplayRows");
  ShowSetting(viewer, "KermitReceiveStartCharacter");
  EXPECT_TRUE(Contains(viewer.Item(IDC_VIEWER_DETAILS).Text(), ".KermitReceiveStartCharacter = \"A\""))
      << viewer.Item(IDC_VIEWER_DETAILS).Text();
  Close(viewer, kIdCancel);
}

TEST_F(TerminalTest, AModeWordTypedWithAltHeldAddsTheSetKeywordToTheDetails) {
  const TerminalProgram terminal = Start();
  const Window viewer = OpenViewer(terminal);
  viewer.Item(IDC_VIEWER_SCRIPT_NAMES).Click();
  ShowSetting(viewer, "DisplayRows");
  ASSERT_FALSE(Contains(viewer.Item(IDC_VIEWER_DETAILS).Text(), "SET DISPLAY-ROWS"));
  TypeModeWord(viewer, "Set");
  WaitFor([&] { return Contains(viewer.Item(IDC_VIEWER_DETAILS).Text(), "SET DISPLAY-ROWS"); }, "the keyword line");
  Close(viewer, kIdCancel);
}

TEST_F(TerminalTest, TheViewerConcealsPasswordsAndAConcealedAnswerback) {
  const TerminalProgram terminal = Start(WithSettings({{SettingId::AnswerbackConcealed, true}}));
  const Window viewer = OpenViewer(terminal);
  ShowSetting(viewer, "Answerback");
  EXPECT_TRUE(Contains(viewer.Item(IDC_VIEWER_DETAILS).Text(), "<concealed>"));
  EXPECT_EQ(viewer.Item(IDC_VIEWER_TEXT).Send(kEmGetPasswordChar), '*');
  Close(viewer, kIdCancel);
}

TEST_F(TerminalTest, TheCodeThatListsEverySettingIsTheSitesOwn) {
  const TerminalProgram terminal = Start();
  const Window viewer = OpenViewer(terminal);
  const size_t named = viewer.Item(IDC_VIEWER_LIST).Items().size();
  TypeModeWord(viewer, "open sesame");
  EXPECT_EQ(viewer.Item(IDC_VIEWER_LIST).Items().size(), named) << "a phrase that is not the code";

  // The code word turns the next phrase into its code, ten bytes written out as escapes.
  TypeModeWord(viewer, "PhraseToKey");
  AnswerModePrompt("open sesame");
  const std::string code = Desktop::Clipboard().value_or("");
  ASSERT_EQ(code.size(), 40u) << code;
  EXPECT_EQ(code.substr(0, 8), "\\x09\\x01");
  for (size_t at = 0; at < code.size(); at += 4) {
    EXPECT_EQ(code.substr(at, 2), "\\x");
    EXPECT_TRUE(std::isxdigit(code[at + 2]) && std::isxdigit(code[at + 3]) && !std::islower(code[at + 2]) &&
                !std::islower(code[at + 3]));
  }

  Desktop::WriteRegistry("HKCU\\Software\\Vantorel\\Kesta\\Debug", "ListingCode", code);
  TypeModeWord(viewer, "open sesame");
  WaitFor([&] { return viewer.Item(IDC_VIEWER_LIST).Items().size() > named; }, "the settings without names");
  // A secret stays hidden when every setting is listed.
  ShowSetting(viewer, "_enablePass = 354");
  EXPECT_TRUE(Contains(viewer.Item(IDC_VIEWER_DETAILS).Text(), "<concealed>"))
      << viewer.Item(IDC_VIEWER_DETAILS).Text();
  Close(viewer, kIdCancel);
}

TEST_F(TerminalTest, TheDisabledListingShowsThePermissionsAndTheCommands) {
  const TerminalProgram terminal = Start();
  const Window viewer = OpenViewer(terminal);
  viewer.Item(IDC_VIEWER_SCRIPT_NAMES).Click();
  WaitFor([&] { return Lists(viewer, "DisplayRows"); }, "the automation names");
  EXPECT_FALSE(Lists(viewer, "HostInitiatedCommands"));
  TypeModeWord(viewer, "Disabled");
  WaitFor([&] { return Lists(viewer, "HostInitiatedCommands"); }, "the permission settings");
  EXPECT_TRUE(Lists(viewer, "Command FileOpen: on"));

  // Only what is switched off, when the listing is of what differs.
  viewer.Item(IDC_VIEWER_NOT_BUILT_IN).Click();
  WaitFor([&] { return !Lists(viewer, "Command FileOpen: on"); }, "no commands that are on");
  TypeModeWord(viewer, "Disabled");
  viewer.Item(IDC_VIEWER_ALL).Click();
  WaitFor([&] { return Lists(viewer, "DisplayRows"); }, "the list without the mode");
  EXPECT_FALSE(Lists(viewer, "HostInitiatedCommands"));
  Close(viewer, kIdCancel);
}

TEST_F(TerminalTest, TheUnsavedListingComparesWithTheDocumentAndNamesTheChangedParts) {
  const TerminalProgram terminal = Start(WithSettings({{SettingId::DisplayRows, 30}}));
  Window viewer = OpenViewer(terminal);
  viewer.Item(IDC_VIEWER_SCRIPT_NAMES).Click();
  viewer.Item(IDC_VIEWER_NOT_BUILT_IN).Click();
  WaitFor([&] { return Lists(viewer, "DisplayRows"); }, "the setting that the document changed");
  TypeModeWord(viewer, "Unsaved");
  WaitFor([&] { return !Lists(viewer, "DisplayRows"); }, "only what differs from the document");

  viewer.Item(IDC_VIEWER_ALL).Click();
  ShowSetting(viewer, "Bell");
  viewer.Item(IDC_VIEWER_OFF).Click();
  viewer.Item(IDC_VIEWER_NOT_BUILT_IN).Click();
  WaitFor([&] { return Lists(viewer, "Bell"); }, "the edited setting");
  Close(viewer, kIdOk);

  viewer = OpenViewer(terminal);
  EXPECT_TRUE(Lists(viewer, ">> Terminal settings changed"));
  EXPECT_FALSE(Lists(viewer, ">> Color settings changed"));
  TypeModeWord(viewer, "Unsaved");
  WaitFor([&] { return !Lists(viewer, ">> Terminal settings changed"); }, "the list without the mode");
  Close(viewer, kIdCancel);
}

TEST_F(TerminalTest, AFolderIsChosenThroughTheBrowseButton) {
  const TerminalProgram terminal = Start();
  const Window viewer = OpenViewer(terminal);
  viewer.Item(IDC_VIEWER_SCRIPT_NAMES).Click();
  ShowSetting(viewer, "Caption");
  EXPECT_FALSE(viewer.Child({.id = IDC_VIEWER_BROWSE, .hiddenToo = true}).Visible()) << "a browse button for a text";
  ShowSetting(viewer, "ScriptFolder");
  WaitFor([&] { return viewer.Item(IDC_VIEWER_BROWSE).Exists(); }, "the browse button");
  viewer.Item(IDC_VIEWER_BROWSE).Click();
  const Window chooser = Desktop::WaitForDialog("Choose Folder");
  chooser.Item(kIdCancel).Click();
  chooser.WaitUntilGone();
  Close(viewer, kIdCancel);
}

TEST_F(TerminalTest, TheConnectionsSettingsAreListedByKeywordWithTheirScriptLines) {
  auto [terminal, host] = StartWithHost();
  const Window viewer = OpenViewer(terminal);
  EXPECT_TRUE(Lists(viewer, "Connection: Host"));
  viewer.Item(IDC_VIEWER_SCRIPT_NAMES).Click();
  WaitFor([&] { return Lists(viewer, "ConnectionSetting Host"); }, "the connection's settings");
  EXPECT_FALSE(Lists(viewer, "ConnectionSetting Password"));
  viewer.Item(IDC_VIEWER_LIST).Select("ConnectionSetting Host");
  WaitFor([&] { return Contains(viewer.Item(IDC_VIEWER_DETAILS).Text(), "If .ConnectionSetting"); }, "the details");
  const std::string details = viewer.Item(IDC_VIEWER_DETAILS).Text();
  EXPECT_TRUE(Contains(details, "Current value: \"127.0.0.1\"")) << details;
  EXPECT_TRUE(Contains(details, "If .ConnectionSetting(\"Host\") = \"127.0.0.1\"")) << details;
  EXPECT_TRUE(Contains(details, ".ConnectionSettings = \"")) << details;
  EXPECT_FALSE(viewer.Child({.id = IDC_VIEWER_TEXT, .hiddenToo = true}).Visible());
  Close(viewer, kIdCancel);
}

}  // namespace
}  // namespace terminal
