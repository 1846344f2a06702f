#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsession/dialog/base/messages.h"
#include "hostsession/dialog/framework/dialog_ids.h"
#include "hostsession/dialog/tests/session_fixture.h"

namespace q7dlg::testing {
namespace {

using ViewSetupTest = SessionTest;

// Selects the row of that text as a click would.
void SelectRow(HWND dialog, const std::string& name) {
  const HWND list = GetDlgItem(dialog, Q7_ID_LIST_FIRST);
  const int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    char text[128] = "";
    SendMessageA(list, LB_GETTEXT, row, LPARAM(text));
    if (name != text) continue;
    SendMessageA(list, LB_SETCURSEL, row, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(Q7_ID_LIST_FIRST, LBN_SELCHANGE), LPARAM(list));
    break;
  }
}

void ChangePort(HWND dialog, const char* value, int button) {
  SelectRow(dialog, "Host port");
  SetDlgItemTextA(dialog, Q7_ID_EDIT_FIRST, value);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(dialog, button)));
}

INT_PTR RunViewSetup(q7::Instance session) {
  const q7::ApplicationRecord* names = q7::GetApplicationRecord(session);
  const INT_PTR result = q7::RunCommand(q7::GetCommandProcessor(session), UINT(names->viewSetupSettingsCommand),
                                        q7::kOriginDialog, UINT(q7::CommandMode::Now), nullptr);
  // The dialog ran inside a command, so its writes wait in the queue for the session's pump.
  q7::ProcessCommands(q7::GetCommandProcessor(session), UINT(q7::PumpMode::QueueOnly));
  return result;
}

TEST_F(ViewSetupTest, AChangedNumberReachesTheCoreOnOkOnly) {
  const UINT port = UINT(q7::Setting::ProfilePort);
  q7::SetNumber(application_, port, 23);
  WhenDialogShows("View Setup Settings", [](HWND dialog) { ChangePort(dialog, "2424", IDCANCEL); });
  RunViewSetup(kSession);
  EXPECT_EQ(q7::GetNumber(application_, port), 23) << "Cancel writes nothing";
  WhenDialogShows("View Setup Settings", [](HWND dialog) { ChangePort(dialog, "2424", IDOK); });
  EXPECT_EQ(RunViewSetup(kSession), IDOK);
  EXPECT_EQ(q7::GetNumber(application_, port), 2424);
}

TEST_F(ViewSetupTest, TheSettingsAreListedInTheOrderOfTheirNames) {
  std::vector<std::string> rows;
  WhenDialogShows("View Setup Settings", [&rows](HWND dialog) {
    const HWND list = GetDlgItem(dialog, Q7_ID_LIST_FIRST);
    const int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
      char text[128] = "";
      SendMessageA(list, LB_GETTEXT, row, LPARAM(text));
      rows.emplace_back(text);
    }
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  RunViewSetup(kSession);
  ASSERT_GT(rows.size(), 2u);
  for (size_t row = 1; row < rows.size(); ++row) {
    EXPECT_LE(lstrcmpiA(rows[row - 1].c_str(), rows[row].c_str()), 0) << rows[row - 1] << " before " << rows[row];
  }
}

// The tip of a row, as the list shows it when the pointer rests on the row of that name.
std::string TipOf(HWND dialog, const std::string& name) {
  const HWND list = GetDlgItem(dialog, Q7_ID_LIST_FIRST);
  const int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    char text[128] = "";
    SendMessageA(list, LB_GETTEXT, row, LPARAM(text));
    if (name != text) continue;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(Q7_ID_LIST_FIRST, kListNotifyA), row);
    char tip[512] = "";
    vcGetTipText(list, tip, sizeof tip);
    return tip;
  }
  return "<no row " + name + ">";
}

TEST_F(ViewSetupTest, ARowsTipGivesTheRangeTheReferenceValuesAndTheStatementThatSetsIt) {
  q7::SetNumber(application_, UINT(q7::Setting::ProfilePort), 2323);
  q7::SetString(application_, UINT(q7::Setting::ProfileHost), "alpha");
  std::string port, host, language;
  WhenDialogShows("View Setup Settings", [&](HWND dialog) {
    port = TipOf(dialog, "Host port");
    host = TipOf(dialog, "Host name");
    language = TipOf(dialog, "User language");
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  RunViewSetup(kSession);
  // The value that the profile gave at the start is the core's.
  LONG startPort = 0;
  char startHost[261] = "";
  q7::GetSettingStartValue(kSession, UINT(q7::Setting::ProfilePort), &startPort, nullptr, 0);
  q7::GetSettingStartValue(kSession, UINT(q7::Setting::ProfileHost), nullptr, startHost, sizeof startHost);
  // Until the session writes its profile, the value last saved is the one at the start.
  EXPECT_EQ(port, "Number from 0 to 65535\nDefault: 23, at the start of the session: " + std::to_string(startPort) +
                      ", last saved: " + std::to_string(startPort) + "\nSession.SetNumber(Port, 2323)");
  EXPECT_EQ(host, "Any value the setting accepts\nDefault: \"\", at the start of the session: \"" +
                      std::string{startHost} + "\", last saved: \"" + std::string{startHost} +
                      "\"\nSession.SetText(HostName, \"alpha\")");
  const std::string note = language.substr(language.rfind('\n') + 1);
  EXPECT_EQ(note.rfind("Session.SetNumber(UserLanguage, ", 0), 0u) << "a setting that the session sets: " << note;
  EXPECT_NE(note.find(") does not run: the session sets this value itself."), std::string::npos) << note;
  // The statement runs as it stands.
  q7::CommandObject* command = q7::ParseCommandText(kSession, port.substr(port.rfind('\n') + 1).c_str());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(q7::GetCommandObjectWord(command, 0), INT_PTR(q7::Setting::ProfilePort));
  EXPECT_EQ(q7::GetCommandObjectWord(command, sizeof(INT_PTR)), 2323);
  q7::FreeCommandObjects(command);
}

TEST_F(ViewSetupTest, TheTipOfASettingWhoseFeatureIsOffSaysWhyItsStatementDoesNotRun) {
  constexpr UINT kMask = UINT(q7::Setting::TraceMask);
  ASSERT_TRUE(q7::DisableSetting(application_, kMask, FALSE));
  q7::SetNumber(application_, kMask, 0x21);
  std::string plain, prefixed;
  WhenDialogShows("View Setup Settings", [&plain](HWND dialog) {
    plain = TipOf(dialog, "Kinds of traced events");
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  RunViewSetup(kSession);
  q7::SetString(application_, UINT(q7::Setting::StatementPrefix), "Host.");
  WhenDialogShows("View Setup Settings", [&prefixed](HWND dialog) {
    prefixed = TipOf(dialog, "Kinds of traced events");
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  RunViewSetup(kSession);
  q7::SetString(application_, UINT(q7::Setting::StatementPrefix), "");
  q7::DisableSetting(application_, kMask, TRUE);
  EXPECT_EQ(plain.substr(plain.rfind('\n') + 1),
            "Session.SetNumber(TraceMask, 0x21) does not run: the setting belongs to a feature that is off for this "
            "session.");
  EXPECT_NE(prefixed.find("Default: "), std::string::npos) << prefixed;
  EXPECT_EQ(prefixed.find("does not run"), std::string::npos) << "statements of the session's own prefix: " << prefixed;
}

TEST_F(ViewSetupTest, WithAssignmentsTheTipGivesTheAssignment) {
  q7::SetNumber(application_, UINT(q7::Setting::ProfilePort), 2323);
  q7::SetNumber(application_, UINT(q7::Setting::StatementStyle), 1);
  std::string port;
  WhenDialogShows("View Setup Settings", [&port](HWND dialog) {
    port = TipOf(dialog, "Host port");
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  RunViewSetup(kSession);
  q7::SetNumber(application_, UINT(q7::Setting::StatementStyle), 0);
  const std::string last = port.substr(port.rfind('\n') + 1);
  EXPECT_EQ(last, "Session.Port = 2323");
}

TEST_F(ViewSetupTest, TheSelectedSettingStaysSelectedWhenTheRowsAreShownAsStatements) {
  std::string selected;
  WhenDialogShows("View Setup Settings", [&selected](HWND dialog) {
    SelectRow(dialog, "Host port");
    const HWND mode = GetDlgItem(dialog, Q7_ID_COMBO_FIRST + 1);
    SendMessageA(mode, CB_SETCURSEL, 1, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(Q7_ID_COMBO_FIRST + 1, CBN_SELCHANGE), LPARAM(mode));
    const HWND list = GetDlgItem(dialog, Q7_ID_LIST_FIRST);
    char text[128] = "";
    SendMessageA(list, LB_GETTEXT, SendMessageA(list, LB_GETCURSEL, 0, 0), LPARAM(text));
    selected = text;
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  RunViewSetup(kSession);
  EXPECT_EQ(selected, "Port") << "the name that the statement gives the setting";
}

TEST_F(ViewSetupTest, ASettingWhoseValuesHaveNamesIsChosenFromThem) {
  const UINT state = UINT(q7::Setting::WindowState);
  q7::SetNumber(application_, state, 0);
  std::vector<std::string> names;
  bool numberShown = true;
  WhenDialogShows("View Setup Settings", [&](HWND dialog) {
    SelectRow(dialog, "Window state");
    numberShown = IsWindowVisible(GetDlgItem(dialog, Q7_ID_EDIT_FIRST)) != FALSE;
    const HWND choices = GetDlgItem(dialog, Q7_ID_COMBO_FIRST + 2);
    const int count = int(SendMessageA(choices, CB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
      char text[64] = "";
      SendMessageA(choices, CB_GETLBTEXT, row, LPARAM(text));
      names.emplace_back(text);
      if (names.back() == "Maximized") SendMessageA(choices, CB_SETCURSEL, row, 0);
    }
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDOK)));
  });
  RunViewSetup(kSession);
  EXPECT_FALSE(numberShown);
  EXPECT_EQ(names, (std::vector<std::string>{"Normal", "Minimized", "Maximized"}));
  EXPECT_EQ(q7::GetNumber(application_, state), 2);
}

TEST_F(ViewSetupTest, AValueOutsideTheRangeKeepsTheDialogOpen) {
  const UINT port = UINT(q7::Setting::ProfilePort);
  q7::SetNumber(application_, port, 23);
  bool stayed = false;
  WhenDialogShows("View Setup Settings", [&stayed](HWND dialog) {
    ChangePort(dialog, "70000", IDOK);
    stayed = IsWindowVisible(dialog) != FALSE;
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  RunViewSetup(kSession);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(q7::GetNumber(application_, port), 23);
}

void Click(HWND dialog, int button) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(dialog, button)));
}

std::string ItemText(HWND dialog, int id) {
  char text[261] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

std::vector<std::string> Choices(HWND dialog) {
  const HWND choices = GetDlgItem(dialog, Q7_ID_COMBO_FIRST + 2);
  std::vector<std::string> names;
  for (int row = 0; row < int(SendMessageA(choices, CB_GETCOUNT, 0, 0)); ++row) {
    char text[64] = "";
    SendMessageA(choices, CB_GETLBTEXT, row, LPARAM(text));
    names.emplace_back(text);
  }
  return names;
}

TEST_F(ViewSetupTest, TheTraceMaskIsShownInHexadecimal) {
  q7::SetNumber(application_, UINT(q7::Setting::TraceMask), 0x1F);
  std::string shown;
  WhenDialogShows("View Setup Settings", [&shown](HWND dialog) {
    SelectRow(dialog, "Kinds of traced events");
    shown = ItemText(dialog, Q7_ID_EDIT_FIRST);
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  RunViewSetup(kSession);
  EXPECT_EQ(shown, "0x1F");
}

// What a recording writes is chosen among the styles of the session's script language.
TEST_F(ViewSetupTest, TheRecordingStylesFollowTheScriptLanguage) {
  struct Row {
    LONG language;
    std::vector<std::string> styles;
  };
  const Row rows[] = {
      {1, {"Statements", "Statements and waits", "Statements, waits and keys"}},
      {2, {"Command lines", "Command lines and waits"}},
      {0, {"Statements"}},
  };
  for (const Row& row : rows) {
    q7::SetNumber(application_, UINT(q7::Setting::ScriptLanguage), row.language);
    std::vector<std::string> names;
    WhenDialogShows("View Setup Settings", [&names](HWND dialog) {
      SelectRow(dialog, "What a recording writes");
      names = Choices(dialog);
      SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    RunViewSetup(kSession);
    EXPECT_EQ(names, row.styles) << "language " << row.language;
  }
}

TEST_F(ViewSetupTest, TheTransferBlockMustBeANumberThatTheSessionApproves) {
  const UINT block = UINT(q7::Setting::TransferStatus);
  q7::SetString(application_, block, "4096");
  bool stayed = false;
  WhenDialogShows("View Setup Settings", [&stayed, block](HWND dialog) {
    SelectRow(dialog, "Transfer block size");
    SetDlgItemTextA(dialog, Q7_ID_EDIT_FIRST + 1, "many");
    Click(dialog, IDOK);
    stayed = IsWindowVisible(dialog) != FALSE;
    SetDlgItemTextA(dialog, Q7_ID_EDIT_FIRST + 1, "8192");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(RunViewSetup(kSession), IDOK);
  EXPECT_TRUE(stayed) << "a text that is no number is refused";
  char text[16] = "";
  q7::GetString(application_, block, text, sizeof text);
  EXPECT_STREQ(text, "8192");
}

// The script file is chosen with the run-script dialog, whose arguments go to their own setting.
TEST_F(ViewSetupTest, BrowseChoosesTheScriptAndItsArguments) {
  char folder[MAX_PATH] = "";
  GetTempPathA(sizeof folder, folder);
  const std::string script = std::string{folder} + "Logon.Q7S";
  CloseHandle(CreateFileA(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  q7::SetString(application_, UINT(q7::Setting::ScriptArguments), "first");
  std::string offered, shown;
  WhenDialogShows("View Setup Settings", [&](HWND dialog) {
    SelectRow(dialog, "Script file");
    ASSERT_TRUE(IsWindowVisible(GetDlgItem(dialog, 301))) << "the browse button";
    WhenDialogShows("Run Script", [&](HWND files) {
      constexpr int kArguments = 231, kNameCombo = 0x47c, kNameEdit = 0x480;
      const HWND custom = FindWindowExA(files, nullptr, "#32770", nullptr);
      ASSERT_NE(custom, nullptr);
      offered = ItemText(custom, kArguments);
      SetDlgItemTextA(custom, kArguments, "-x two");
      SetDlgItemTextA(files, kNameCombo, script.c_str());
      SetDlgItemTextA(files, kNameEdit, script.c_str());
      PostMessageA(files, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(files, IDOK)));
    });
    Click(dialog, 301);
    shown = ItemText(dialog, Q7_ID_EDIT_FIRST + 1);
    Click(dialog, IDOK);
  });
  EXPECT_EQ(RunViewSetup(kSession), IDOK);
  DeleteFileA(script.c_str());
  EXPECT_EQ(offered, "first") << "the arguments start as their setting holds them";
  std::string lower = script;
  for (char& c : lower) c = char(tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(shown, lower);
  char text[MAX_PATH] = "";
  q7::GetString(application_, UINT(q7::Setting::ScriptFile), text, sizeof text);
  EXPECT_EQ(std::string{text}, lower);
  q7::GetString(application_, UINT(q7::Setting::ScriptArguments), text, sizeof text);
  EXPECT_STREQ(text, "-x two");
}

}  // namespace
}  // namespace q7dlg::testing
