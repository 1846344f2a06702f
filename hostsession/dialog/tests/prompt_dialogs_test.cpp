/*
 * Opens the library's password, exit, download, trace, file and About dialogs, answers them as a
 * user would, and checks results, stored settings and files. A test registers a handler for a
 * caption with WhenDialogShows before it makes the call that opens the window; the call returns
 * once the handler's answer has ended the dialog, and captured locals bring out what was seen.
 * Where windows follow one another, AnswerInTurn and ActInTurn register the next handler before
 * they act on the present window. File dialogs get their input through ChooseName, and PartControl
 * finds the controls that a kind adds. Settings and temporary files are shared state, so many
 * tests put them back at the end.
 */
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/dialog/framework/dialog_ids.h"
#include "hostsession/dialog/standard/file_request.h"
#include "hostsession/dialog/tests/session_fixture.h"

namespace q7dlg::testing {
namespace {

using PromptTest = SessionTest;

// Fills the first edit field and then sends the notification that a click on the button would
// send. Being sent, the command is handled before this function returns.
void Type(HWND dialog, const char* password, int button) {
  SetDlgItemTextA(dialog, Q7_ID_EDIT_FIRST, password);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(dialog, button)));
}

TEST_F(PromptTest, PasswordCheckIgnoresCaseAndCountsCancelAsRefused) {
  struct Row {
    const char* typed;
    int button;
    int answer;
  };
  // The last row types the right password and cancels, so the 0 comes from the button and not from
  // the text.
  for (const Row& row :
       {Row{"SECRET", IDOK, 1}, Row{"secret", IDOK, 1}, Row{"x", IDOK, 0}, Row{"Secret", IDCANCEL, 0}}) {
    WhenDialogShows("Session Password", [row](HWND dialog) { Type(dialog, row.typed, row.button); });
    EXPECT_EQ(checkUserPasswordDlg(kSession), row.answer) << row.typed;
  }
  // No handler is registered here, because the answer must come without any window being shown.
  EXPECT_EQ(checkUserPasswordDlg(0x9999), 0) << "no client for that session";
}

// The measuring dialog ends itself once it has measured, whoever runs it; the guard ends one left open.
constexpr INT_PTR kLeftOpen = 99;

BOOL CALLBACK EndOpenDialog(HWND window, LPARAM) {
  // The names of other window classes may be cut to 15 characters here, which does no harm: the
  // class sought has 6.
  char name[16] = "";
  GetClassNameA(window, name, sizeof name);
  // #32770 is the system's class for dialogs. The result 99 differs from IDOK, so a dialog that
  // failed to end itself fails the test instead of blocking it.
  if (std::string{name} == "#32770") EndDialog(window, kLeftOpen);
  return TRUE;
}

// Runs from the message loop of the open dialog itself, which dispatches the timer while
// DialogBoxParamA has not yet returned.
void CALLBACK EndOpenDialogs(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), EndOpenDialog, 0); }

TEST_F(PromptTest, TheFontMeasuringProcedureEndsItsDialog) {
  // Armed before the dialog opens, because the next call blocks until the dialog has ended.
  const UINT_PTR guard = SetTimer(nullptr, 0, 3000, EndOpenDialogs);
  EXPECT_EQ(DialogBoxParamA(q7::GetResourceModule(kSession), "TESTFONT", main_, testFontProc, 0), IDOK);
  // A timer left running would later end a dialog of some other test.
  KillTimer(nullptr, guard);
}

std::string StoredPassword(const char* profile) {
  // Opens the profile under an instance of its own, apart from kSession, so that the stored
  // password is looked at and not the running session's record.
  constexpr q7::Instance kReader = 0x7202;
  const q7::SessionRecord* record = q7::OpenSessionRecord(profile, kReader);
  const std::string password = record ? record->password : "<none>";
  q7::CloseSessionRecord(kReader);
  return password;
}

class SettingsPasswordTest : public SessionTest {
 protected:
  // One window of the sequence: the caption to wait for, the text to type and the button to press.
  struct Answer {
    const char* caption;
    const char* typed;  // null for a message box
    int button;
  };
  static constexpr const char* kBox = "Settings Password";
  static constexpr const char* kMessage = "Vantorel Host Session";

  // Each answer goes to the next window of its caption that shows, in order.
  static void AnswerInTurn(std::vector<Answer> answers) {
    // Ends the recursion; the last answer has registered nothing after it.
    if (answers.empty()) return;
    const Answer next = answers.front();
    answers.erase(answers.begin());
    // Captured by value, since this function has long returned when the window shows.
    WhenDialogShows(next.caption, [next, answers](HWND dialog) {
      // The next handler has to be in place before this window is answered, because the answer may
      // bring up the next window at once.
      AnswerInTurn(answers);
      if (next.typed) SetDlgItemTextA(dialog, Q7_ID_EDIT_FIRST, next.typed);
      // Posted, so that this handler has returned before the dialog acts on the button and closes.
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(next.button, BN_CLICKED), 0);
    });
  }

  // Goes through the command processor as a command of the session does, and at once rather than
  // through the queue. The result is 1 when the password was changed and 0 when it was not.
  static INT_PTR Run() {
    return q7::RunCommand(q7::GetCommandProcessor(kSession), UINT(q7::Command::SetSettingsPassword), q7::kOriginOther,
                          UINT(q7::CommandMode::Now), nullptr);
  }
};

TEST_F(SettingsPasswordTest, ChangesOnlyAfterTheCurrentOneAndTwoEqualNewOnes) {
  // The current password is accepted in another case; then the new one is given twice.
  AnswerInTurn({{kBox, "SECRET", IDOK}, {kBox, "Fresh", IDOK}, {kBox, "Fresh", IDOK}});
  EXPECT_EQ(Run(), 1);
  // The running session's record has to change as well as the profile, which the next line reads.
  EXPECT_STREQ(q7::GetSessionRecord(kSession)->password, "Fresh");
  EXPECT_EQ(StoredPassword("dialogs"), "Fresh") << "the profile keeps it for the next start";

  struct Row {
    std::vector<Answer> answers;
    const char* why;
  };
  // By now "Secret" is the old password and counts as wrong, while "fresh" matches "Fresh"
  // regardless of case. The first two rows end in a message box with null for the typed text; the
  // cancelled one ends without a message.
  for (const Row& row :
       {Row{{{kBox, "Secret", IDOK}, {kMessage, nullptr, IDOK}}, "the current password is wrong"},
        Row{{{kBox, "fresh", IDOK}, {kBox, "One", IDOK}, {kBox, "Two", IDOK}, {kMessage, nullptr, IDOK}},
            "the new ones differ"},
        Row{{{kBox, "fresh", IDOK}, {kBox, "One", IDCANCEL}}, "cancelled"}}) {
    AnswerInTurn(row.answers);
    EXPECT_EQ(Run(), 0) << row.why;
    // A failed change must leave the profile as it was, whichever step it stopped at.
    EXPECT_EQ(StoredPassword("dialogs"), "Fresh") << row.why;
  }

  AnswerInTurn({{kBox, "FRESH", IDOK}, {kBox, "", IDOK}, {kBox, "", IDOK}});
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(StoredPassword("dialogs"), "") << "an empty password removes it";
  // Removing the password must also clear the record's flag.
  EXPECT_EQ(q7::GetSessionRecord(kSession)->passwordRequired, 0);
}

// The caption and the prompt are the caller's, empty when it gives none.
TEST_F(PromptTest, PasswordBoxHandsBackTheTypedTextAndShowsTheCallersTexts) {
  const q7::ApplicationRecord* names = q7::GetApplicationRecord(kSession);
  ASSERT_NE(names, nullptr);
  struct Row {
    const char* prompt;
    const char* title;
    const char* caption;
    const char* shownPrompt;
  };
  // The second row passes null for both texts, and its window is then waited for by an empty
  // caption.
  for (const Row& row :
       {Row{"Password for host A:", "Host A", "Host A", "Password for host A:"}, Row{nullptr, nullptr, "", ""}}) {
    // Eight bytes hold seven characters and the terminator, so "longer than eight" comes back as
    // "longer " with its trailing blank.
    char typed[8] = "";
    UINT size = sizeof typed;
    // A command's arguments travel as pointer-sized words, in this order: prompt, title, buffer
    // and the address of the buffer's size.
    INT_PTR arguments[4] = {INT_PTR(row.prompt), INT_PTR(row.title), INT_PTR(typed), INT_PTR(&size)};
    std::string prompt;
    WhenDialogShows(row.caption, [&prompt](HWND dialog) {
      char text[64] = "";
      GetDlgItemTextA(dialog, Q7_ID_TEXT1, text, sizeof text);
      prompt = text;
      Type(dialog, "longer than eight", IDOK);
    });
    EXPECT_EQ(_execCommandMethod(kSession, UINT(names->passwordBoxCommand), arguments), IDOK) << row.caption;
    EXPECT_EQ(prompt, row.shownPrompt);
    EXPECT_STREQ(typed, "longer ") << "cut to the caller's size, terminated";
  }
}

// The exit dialog's check box is bound to the setting: it shows it, and OK stores it where Cancel does not.
TEST_F(PromptTest, ExitDialogStoresItsCheckBoxOnOkOnly) {
  const UINT setting = UINT(q7::Setting::ConfirmExit);
  q7::SetNumber(application_, setting, 1);
  // Cancel comes first and must leave the setting at 1. Only then does the OK round find the box
  // checked, and it ends with the setting at 0.
  for (const int button : {IDCANCEL, IDOK}) {
    int shown = -1;
    WhenDialogShows("End Session", [&shown, button](HWND dialog) {
      // The state is read before the box is cleared, so shown holds what the dialog took from the
      // setting.
      shown = int(IsDlgButtonChecked(dialog, Q7_ID_CHECK_FIRST));
      CheckDlgButton(dialog, Q7_ID_CHECK_FIRST, BST_UNCHECKED);
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(dialog, button)));
    });
    EXPECT_EQ(exitDialog(kSession), button);
    EXPECT_EQ(shown, BST_CHECKED) << button;
    EXPECT_EQ(q7::GetNumber(application_, setting), button == IDOK ? 0 : 1) << button;
  }
}

TEST_F(PromptTest, DownloadPromptRemembersTheChoiceWhenNotAskedAgain) {
  WhenDialogShows("File Download", [](HWND dialog) {
    // With this box cleared the prompt stores the choice made; the second of the two radio buttons
    // is stored as 1.
    CheckDlgButton(dialog, Q7_ID_CHECK_FIRST, BST_UNCHECKED);
    CheckRadioButton(dialog, Q7_ID_RADIO1_FIRST, Q7_ID_RADIO1_FIRST + 1, Q7_ID_RADIO1_FIRST + 1);
    SendMessageA(dialog, WM_COMMAND, IDOK, LPARAM(GetDlgItem(dialog, IDOK)));
  });
  EXPECT_EQ(browserDownloadPromptDlg(kSession, main_, "report.pdf"), 0);
  EXPECT_EQ(q7::GetNumber(application_, UINT(q7::Setting::DownloadChoice)), 1);
}

TEST_F(PromptTest, ClosePromptAnswersOneForTheFirstButton) {
  // The prompt appears under the title of its owner window, so the owner is renamed to a caption
  // that the handlers can wait for.
  SetWindowTextA(main_, "Host A");
  WhenDialogShows("Host A", [](HWND dialog) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(301, BN_CLICKED), LPARAM(GetDlgItem(dialog, 301)));
  });
  EXPECT_EQ(browserClosePromptDlg(kSession, main_), 1);
  WhenDialogShows("Host A", [](HWND dialog) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(302, BN_CLICKED), LPARAM(GetDlgItem(dialog, 302)));
  });
  // Button 302 is answered with 0, where 301 gave 1.
  EXPECT_EQ(browserClosePromptDlg(kSession, main_), 0);
}

TEST_F(PromptTest, LastFileClassIsTheLastPositionWithThatCode) {
  EXPECT_EQ(setLastFileClass(client_, 18, 1), 0) << "class code 1 stands first in kind 18";
  // Positions count from 0, so code 36 is found in the sixth place of kind 0. An unknown code, an
  // unknown kind and a null client are each answered with -1.
  EXPECT_EQ(setLastFileClass(client_, 0, 36), 5);
  EXPECT_EQ(setLastFileClass(client_, 0, 999), -1);
  EXPECT_EQ(setLastFileClass(client_, 99, 1), -1);
  EXPECT_EQ(setLastFileClass(nullptr, 0, 1), -1);
  EXPECT_FALSE(getCommandFileName(nullptr, 1, nullptr, nullptr));
  // A client that was never made, or is gone, is refused before anything of it is read.
  INT_PTR junk[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Readable memory that is no client. Each entry point must detect that by itself, including the
  // delete, which has to leave the array alone.
  auto* bogus = reinterpret_cast<VDIALOGCLIENT*>(junk);
  FileRequest request{};
  EXPECT_EQ(fileNameDialog(bogus, 1, &request, 0), 0);
  EXPECT_FALSE(getCommandFileName(bogus, 1, nullptr, nullptr));
  EXPECT_EQ(setLastFileClass(bogus, 1, 2), -1);
  deleteVDIALOGCLIENT(bogus);
}

// The enumeration passes one value through to the callback, here the address of the counter. TRUE
// keeps the enumeration going.
BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

int ThreadWindows() {
  int count = 0;
  // Covers the thread's top-level windows, which is what a dialog left open would be; child
  // windows are not counted.
  EnumThreadWindows(GetCurrentThreadId(), CountWindow, LPARAM(&count));
  return count;
}

// Windows are counted; Wine answers 0 for the count of GDI objects, so those go uncounted here.
TEST_F(PromptTest, OpeningAndClosingEachDialogLeavesNoWindowBehind) {
  const q7::ApplicationRecord* names = q7::GetApplicationRecord(kSession);
  q7::Processor* processor = q7::GetCommandProcessor(kSession);
  const auto run = [processor](int command) {
    // The same words go with each of the three commands run this way. The password box takes its
    // prompt, title, buffer and size from them, and the words after these four are 0.
    char buffer[64] = "";
    UINT size = sizeof buffer;
    INT_PTR words[q7::kCommandWords] = {INT_PTR("Host password:"), INT_PTR("Password"), INT_PTR(buffer),
                                        INT_PTR(&size)};
    q7::RunCommand(processor, UINT(command), q7::kOriginDialog, UINT(q7::CommandMode::Now), words);
  };
  SetWindowTextA(main_, "Host A");
  struct Row {
    const char* caption;
    std::function<void()> open;
  };
  const HWND owner = main_;
  const Row rows[] = {
      {"Session Password", [] { checkUserPasswordDlg(kSession); }},
      {"End Session", [] { exitDialog(kSession); }},
      {"File Download", [owner] { browserDownloadPromptDlg(kSession, owner, "report.pdf"); }},
      {"Host A", [owner] { browserClosePromptDlg(kSession, owner); }},
      {"About Vantorel Host Session", [] { helpAboutVantorel(kSession, 0); }},
      {"View Setup Settings", [&] { run(names->viewSetupSettingsCommand); }},
      {"Internal Trace", [&] { run(names->startTraceCommand); }},
      {"Password", [&] { run(names->passwordBoxCommand); }},
  };
  for (const Row& row : rows) {
    const auto once = [&row] {
      WhenDialogShows(
          row.caption, [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0); }, 1);
      row.open();
    };
    // The first opening is left out of the comparison, so windows that are made once and then kept
    // do not count as left behind.
    once();
    const int windows = ThreadWindows();
    // A hundred rounds turn a leak of one window per opening into a difference of 100.
    for (int i = 0; i < 100; ++i) once();
    EXPECT_EQ(ThreadWindows(), windows) << row.caption;
  }
  q7::FlushCommands(processor);
}

TEST_F(PromptTest, TraceDialogListsTheCommandsRunAndQueuesThem) {
  const q7::ApplicationRecord* names = q7::GetApplicationRecord(kSession);
  q7::Processor* processor = q7::GetCommandProcessor(kSession);
  // The words of a set-number command: the setting, then the value 23.
  INT_PTR port[q7::kCommandWords] = {INT_PTR(q7::Setting::ProfilePort), 23};
  q7::RunCommand(processor, UINT(names->setNumberCommand), q7::kOriginDialog, UINT(q7::CommandMode::Now), port);
  // Run twice on purpose, so that the trace has at least two commands to list.
  q7::RunCommand(processor, UINT(names->setNumberCommand), q7::kOriginDialog, UINT(q7::CommandMode::Now), port);
  int rows = 0;
  WhenDialogShows("Internal Trace", [&rows](HWND dialog) {
    rows = treeGetCount(GetDlgItem(dialog, Q7_ID_LIST_FIRST));
    SendMessageA(dialog, WM_COMMAND, IDOK, LPARAM(GetDlgItem(dialog, IDOK)));
  });
  q7::RunCommand(processor, UINT(names->startTraceCommand), q7::kOriginDialog, UINT(q7::CommandMode::Now), nullptr);
  EXPECT_GE(rows, 2) << "every node the core reports, the two set commands at least";
  EXPECT_TRUE(q7::HasPendingCommands(processor)) << "OK queues the recorded commands";
  // The port is set to another value directly, so that the 23 read below can only come from
  // running the queued commands.
  q7::SetNumber(application_, UINT(q7::Setting::ProfilePort), 99);
  q7::ProcessCommands(processor, UINT(q7::PumpMode::QueueOnly));
  EXPECT_EQ(q7::GetNumber(application_, UINT(q7::Setting::ProfilePort)), 23)
      << "the queued statement sets the port with its own value again";
}

// Types a name into the system's file dialog and presses its OK button.
void ChooseName(HWND dialog, const std::string& name);
std::string TempFolder();

// With no name typed, tracing to a file starts from the default pattern and lets the user name the file.
TEST_F(PromptTest, TraceToFileWithoutANameAsksForOneAndWritesTheTrace) {
  const q7::ApplicationRecord* names = q7::GetApplicationRecord(kSession);
  q7::Processor* processor = q7::GetCommandProcessor(kSession);
  INT_PTR port[q7::kCommandWords] = {INT_PTR(q7::Setting::ProfilePort), 23};
  q7::RunCommand(processor, UINT(names->setNumberCommand), q7::kOriginDialog, UINT(q7::CommandMode::Now), port);
  const std::string file = TempFolder() + "q7-internal.rit";
  // A file left by an earlier run would otherwise pass for the one written here.
  DeleteFileA(file.c_str());
  std::string offered, field;
  WhenDialogShows("Internal Trace", [&](HWND dialog) {
    // Registered before the button is pressed, since that press is what brings up the file dialog.
    WhenDialogShows("Save As", [&, dialog](HWND save) {
      char typed[MAX_PATH] = "";
      GetDlgItemTextA(dialog, Q7_ID_EDIT_FIRST, typed, sizeof typed);
      field = typed;
      GetDlgItemTextA(save, 0x480, typed, sizeof typed);
      // Depending on its style, the system's file dialog keeps the name in an edit field (0x480)
      // or in a combo box (0x47c). An empty answer from the first means that the second has to be
      // asked.
      if (!typed[0]) GetDlgItemTextA(save, 0x47c, typed, sizeof typed);
      offered = typed;
      // Typed without an extension; the test then looks for the name with .rit added.
      ChooseName(save, TempFolder() + "q7-internal");
    });
    // Posted, because the button opens a dialog of its own and a sent message would hold this
    // handler until that one had closed.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(302, BN_CLICKED), LPARAM(GetDlgItem(dialog, 302)));
  });
  q7::RunCommand(processor, UINT(names->startTraceCommand), q7::kOriginDialog, UINT(q7::CommandMode::Now), nullptr);
  EXPECT_EQ(field, "*.rit") << "the empty name field takes the default name first";
  EXPECT_EQ(offered, "*.rit");
  const HANDLE written = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(written, INVALID_HANDLE_VALUE) << file;
  char text[512] = "";
  DWORD read = 0;
  // One byte is left for the terminator. The search below uses the count read, not a terminator.
  ReadFile(written, text, sizeof text - 1, &read, nullptr);
  CloseHandle(written);
  EXPECT_NE(std::string(text, read).find("SetNumber"), std::string::npos) << std::string(text, read);
  DeleteFileA(file.c_str());
  q7::FlushCommands(processor);
}

TEST_F(PromptTest, OneClientPerSession) {
  // SessionTest has already made a client for this session. The second request gets null, and the
  // first client stays the session's.
  EXPECT_EQ(newVDIALOGCLIENT(kSession, main_), nullptr);
  EXPECT_EQ(getDialogClient(kSession), client_);
  EXPECT_NE(getNormalControlFont(), nullptr);
  EXPECT_NE(getGDIObjects()->faceBrush, nullptr);
  // The order of bytes in a COLORREF is red, green, blue, so this is pure blue.
  EXPECT_EQ(getGDIObjects()->palette[3], RGB(0, 0, 255));
}

// Types a name into the system's file dialog and presses its OK button.
void ChooseName(HWND dialog, const std::string& name) {
  constexpr int kNameCombo = 0x47c, kNameEdit = 0x480;
  // Both ids are set since the dialog has one or the other, depending on its style; setting the
  // text of a control that is not there changes nothing.
  SetDlgItemTextA(dialog, kNameCombo, name.c_str());
  SetDlgItemTextA(dialog, kNameEdit, name.c_str());
  // Posted, so that the calling handler can finish, and its locals stay valid, before the dialog
  // closes.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDOK)));
}

std::string TempFolder() {
  char folder[MAX_PATH] = "";
  // The path returned ends with a backslash, so file names are appended to it directly.
  GetTempPathA(sizeof folder, folder);
  return folder;
}

TEST_F(PromptTest, SavedNamesTakeTheFilterExtensionUnlessTheyHaveOne) {
  struct Row {
    const char* typed;
    const char* expected;
  };
  const std::string folder = TempFolder();
  // The first name gets the filter's extension; the second keeps .txt although the filter's is
  // .q7p.
  for (const Row& row : {Row{"session", "session.q7p"}, Row{"session.txt", "session.txt"}}) {
    WhenDialogShows("Save Settings", [&](HWND dialog) { ChooseName(dialog, folder + row.typed); });
    char name[MAX_PATH] = "";
    DWORD saveResult = 0;
    ASSERT_TRUE(getCommandFileName(client_, 1, name, &saveResult)) << row.typed;
    EXPECT_EQ(std::string{name}, folder + row.expected);
    // The dialog hands back a name and creates no file, so running the test again meets the same
    // empty place.
    EXPECT_EQ(saveResult, 1u) << "no file was there to replace";
  }
  // The extension is the chosen filter's, not the first one's.
  ASSERT_EQ(setLastFileClass(client_, 1, 2), 1);
  WhenDialogShows("Save Settings As", [&](HWND dialog) { ChooseName(dialog, folder + "keys"); });
  FileRequest request{};
  // Class code 2 is the second filter of kind 1, and its extension .map goes onto the bare name.
  ASSERT_EQ(fileNameDialog(client_, 1, &request, 0), 1);
  EXPECT_EQ(std::string{request.fileName}, folder + "keys.map");
  EXPECT_EQ(request.classCode, 2u);
}

// The next dialog of a kind starts with the file type last chosen in it, in the folder last used for that type.
TEST_F(PromptTest, TheNextDialogOfAKindStartsWithTheLastTypeAndItsFolder) {
  constexpr int kFileTypes = 0x470;
  const std::string folder = TempFolder() + "q7-maps";
  CreateDirectoryA(folder.c_str(), nullptr);
  // Starts from the first type, so that the second one can be remembered only from the choice made
  // in the dialog.
  ASSERT_EQ(setLastFileClass(client_, 1, 1), 0);
  WhenDialogShows("Save Settings As", [&](HWND dialog) {
    const HWND types = GetDlgItem(dialog, kFileTypes);
    SendMessageA(types, CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL changes the selection without notifying anyone. The dialog has to be told
    // separately, or it would go on using the first filter.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kFileTypes, CBN_SELENDOK), LPARAM(types));
    ChooseName(dialog, folder + "\\keys");
  });
  FileRequest request{};
  ASSERT_EQ(fileNameDialog(client_, 1, &request, 0), 1);
  EXPECT_EQ(std::string{request.fileName}, folder + "\\keys.map");
  std::string type, shown;
  WhenDialogShows("Save Settings As", [&](HWND dialog) {
    char text[MAX_PATH] = "";
    GetDlgItemTextA(dialog, kFileTypes, text, sizeof text);
    type = text;
    SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof text, LPARAM(text));
    shown = text;
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDCANCEL)));
  });
  // A cleared request, so the type and folder of the second dialog cannot come from the first
  // one's answer.
  request = FileRequest{};
  EXPECT_EQ(fileNameDialog(client_, 1, &request, 0), 0);
  EXPECT_EQ(type, "Keyboard maps (*.map)");
  // Windows paths differ in case without naming another folder, so the comparison ignores case.
  EXPECT_TRUE(base::EqualsIgnoringCase(shown, folder)) << shown;
  RemoveDirectoryA(folder.c_str());
}

// A class without a folder of its own starts in the session's current folder.
TEST_F(PromptTest, FileDialogStartsInTheSessionsFolder) {
  char start[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof start, start);
  const std::string folder = TempFolder() + "q7-session-folder";
  CreateDirectoryA(folder.c_str(), nullptr);
  ASSERT_TRUE(q7::SetCurrentFolder(q7::GetFileServices(kSession), folder.c_str()));
  // Puts the process's own current directory back to where it was. The folder that the dialog
  // shows can then come only from the session.
  SetCurrentDirectoryA(start);
  std::string shown;
  WhenDialogShows("Open Help File", [&shown](HWND dialog) {
    char path[MAX_PATH] = "";
    SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof path, LPARAM(path));
    shown = path;
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDCANCEL)));
  });
  FileRequest request{};
  EXPECT_EQ(fileNameDialog(client_, 10, &request, 0), 0);
  EXPECT_TRUE(base::EqualsIgnoringCase(shown, folder)) << shown;
  RemoveDirectoryA(folder.c_str());
}

// In the newer look the font-file dialog offers the .fnt files too.
TEST_F(PromptTest, FontFileDialogOffersTheNewerLooksFilter) {
  constexpr int kFileTypes = 0x470;
  std::string shown;
  WhenDialogShows("Open Font File", [&shown](HWND dialog) {
    char text[128] = "";
    // A combo box's window text is its selected entry, here the description of the filter in use.
    GetDlgItemTextA(dialog, kFileTypes, text, sizeof text);
    shown = text;
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDCANCEL)));
  });
  FileRequest request{};
  EXPECT_EQ(fileNameDialog(client_, 9, &request, 0), 0);
  EXPECT_EQ(shown, "Font files (*.fon;*.fnt;*.ttf)");
}

// EnumChildWindows also visits children of children. The arguments field sits in a part nested
// inside the file dialog, where GetDlgItem, which looks at direct children, would not find it.
BOOL CALLBACK FindArguments(HWND child, LPARAM found) {
  constexpr int kArguments = 231;
  if (GetDlgCtrlID(child) != kArguments) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  // FALSE ends the enumeration at the first match.
  return FALSE;
}

// Copies the text instead of the handle; the caller must pass a buffer of at least 256 bytes.
BOOL CALLBACK FindPlaceText(HWND child, LPARAM text) {
  constexpr int kPlaceText = 210;
  if (GetDlgCtrlID(child) != kPlaceText) return TRUE;
  GetWindowTextA(child, reinterpret_cast<char*>(text), 256);
  return FALSE;
}

TEST_F(PromptTest, RunScriptHandsBackTheTypedArguments) {
  const std::string script = TempFolder() + "run.q7s";
  // An open dialog expects a file that exists, so an empty one is made first.
  CloseHandle(CreateFileA(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  WhenDialogShows("Run Script", [&](HWND dialog) {
    HWND custom = nullptr;
    EnumChildWindows(dialog, FindArguments, LPARAM(&custom));
    ASSERT_NE(custom, nullptr) << "the arguments field";
    char shown[64] = "";
    GetWindowTextA(custom, shown, sizeof shown);
    EXPECT_STREQ(shown, "first");
    SetWindowTextA(custom, "one two");
    ChooseName(dialog, script);
  });
  FileRequest request{};
  // Six bytes hold "first" and its terminator. The typed "one two" needs eight, so the dialog
  // cannot simply write into this block. It must come from MiscAllocate, because the field is both
  // handed in and handed back, and the caller frees what it finds there afterwards.
  request.argumentText = static_cast<char*>(q7::MiscAllocate(6, TRUE));
  strcpy(request.argumentText, "first");
  ASSERT_EQ(fileNameDialog(client_, 2, &request, 0), 1);
  EXPECT_EQ(std::string{request.fileName}, script);
  ASSERT_NE(request.argumentText, nullptr);
  EXPECT_STREQ(request.argumentText, "one two");
  EXPECT_EQ(request.classCode, 8u) << "the scripts class";
  q7::MiscFree(request.argumentText);
  DeleteFileA(script.c_str());
}

// A control of the file dialog's own part, found by its id.
HWND PartControl(HWND dialog, int id) {
  // Carries the id into the callback and the window back out; found stays null when no control
  // matches.
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM context) {
        auto* s = reinterpret_cast<Search*>(context);
        // Direct children of the top-level window are passed over. They belong to the system's
        // dialog, whose ids could coincide with those of the added part.
        if (GetDlgCtrlID(child) != s->id || GetParent(child) == GetAncestor(child, GA_ROOT)) return TRUE;
        s->found = child;
        return FALSE;
      },
      LPARAM(&search));
  return search.found;
}

// BM_CLICK makes the button behave as if clicked, including a check box's change of state and the
// notice to its parent. It is sent, so the effects can be read on return.
void Press(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }

TEST_F(PromptTest, OpeningSettingsKeepsTheChoiceOfOneFolder) {
  constexpr UINT kOnePlace = UINT(q7::Setting::SettingsInOnePlace);
  const std::string settings = TempFolder() + "one.q7p";
  CloseHandle(CreateFileA(settings.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  q7::SetNumber(application_, kOnePlace, 0);
  // In the first round the box is disabled and the setting stays 0. In the second it is enabled,
  // gets pressed and is stored as 1. So the expected setting equals offered both times.
  for (const LONG offered : {0, 1}) {
    q7::SetNumber(application_, UINT(q7::Setting::OnePlaceOffered), offered);
    bool enabled = false, checked = true;
    WhenDialogShows("Open Settings", [&](HWND dialog) {
      const HWND box = PartControl(dialog, 205);
      ASSERT_NE(box, nullptr);
      enabled = IsWindowEnabled(box) != FALSE;
      checked = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
      if (enabled) Press(box);
      ChooseName(dialog, settings);
    });
    FileRequest request{};
    ASSERT_EQ(fileNameDialog(client_, 0, &request, 0), 1);
    EXPECT_EQ(enabled, offered == 1);
    EXPECT_FALSE(checked) << "the box starts as the setting is";
    EXPECT_EQ(q7::GetNumber(application_, kOnePlace), offered) << "OK stores the box";
  }
  // The setting would otherwise carry over to whatever uses this application object next.
  q7::SetNumber(application_, kOnePlace, 0);
  DeleteFileA(settings.c_str());
}

// A recording can run without a file: the Record button takes OK's place and ends the dialog itself.
INT_PTR WINAPI ServedByAComponent(q7::Instance, UINT, INT_PTR*) { return 1; }

TEST_F(PromptTest, RecordingWithoutAFileEndsThroughTheRecordButton) {
  // Without a recorder in the session nothing can be recorded, with a file or without.
  bool offeredWithout = true, recordHidden = false, stacked = false;
  WhenDialogShows("Record Script", [&](HWND dialog) {
    // No command of a recorder is registered yet, so the box for recording without a file must be
    // disabled.
    offeredWithout = IsWindowEnabled(PartControl(dialog, 224)) != FALSE;
    recordHidden = !IsWindowVisible(PartControl(dialog, 200));
    RECT ok, cancel;
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    GetWindowRect(GetDlgItem(dialog, IDCANCEL), &cancel);
    // Equal left edges and a top at or below the bottom of OK mean that the two buttons share one
    // column.
    stacked = ok.left == cancel.left && cancel.top >= ok.bottom;
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDCANCEL)));
  });
  FileRequest cancelled{};
  fileNameDialog(client_, 4, &cancelled, 0);
  EXPECT_FALSE(offeredWithout);
  EXPECT_TRUE(recordHidden) << "Record stands in for OK only without a file";
  EXPECT_TRUE(stacked) << "Cancel below OK, in its column";
  const q7::ApplicationRecord* names = q7::GetApplicationRecord(kSession);
  q7::Processor* processor = q7::GetCommandProcessor(kSession);
  // Registering a handler for both the record and the pause command is what makes the session
  // count as having a recorder.
  ASSERT_TRUE(q7::RegisterCommand(processor, UINT(names->recordCommand), ServedByAComponent));
  ASSERT_TRUE(q7::RegisterCommand(processor, UINT(names->pauseRecordCommand), ServedByAComponent));

  bool okShown = true, recordShown = false, keysOffered = false;
  WhenDialogShows("Record Script", [&](HWND dialog) {
    // Checking the no-file box hides OK and shows Record in its place, which the next lines read
    // directly.
    Press(PartControl(dialog, 224));
    okShown = IsWindowVisible(GetDlgItem(dialog, IDOK)) != FALSE;
    recordShown = IsWindowVisible(PartControl(dialog, 200)) != FALSE;
    keysOffered = IsWindowEnabled(PartControl(dialog, 221)) != FALSE;
    // Nothing further is posted here: Record must close the dialog itself, and fileNameDialog must
    // still return 1.
    Press(PartControl(dialog, 200));
  });
  FileRequest request{};
  ASSERT_EQ(fileNameDialog(client_, 4, &request, 0), 1) << "the dialog ended itself";
  EXPECT_FALSE(okShown);
  EXPECT_TRUE(recordShown);
  EXPECT_TRUE(keysOffered) << "a recording without a file takes in keys too";
  EXPECT_EQ(request.options[0], 1u) << "no-file mode";
  EXPECT_EQ(request.options[6], 1u) << "ended itself";
  EXPECT_EQ(request.options[7], 0u);
  EXPECT_STREQ(request.fileName, "") << "no file is named";

  // The next recording starts in no-file mode; Pause ends it too, and a name typed before it is handed back.
  const std::string folder = TempFolder();
  bool startsWithoutFile = false;
  WhenDialogShows("Record Script", [&](HWND dialog) {
    // The mode chosen in the previous dialog is remembered, though the request that goes in is a
    // new one.
    startsWithoutFile = SendMessageA(PartControl(dialog, 224), BM_GETCHECK, 0, 0) == BST_CHECKED;
    // A second press clears the box again, so that the name typed next counts.
    Press(PartControl(dialog, 224));
    SetDlgItemTextA(dialog, 0x47c, (folder + "logon").c_str());
    SetDlgItemTextA(dialog, 0x480, (folder + "logon").c_str());
    // Pause ends the dialog without OK. The typed name still has to come back with the script
    // extension, as if OK had been pressed.
    Press(PartControl(dialog, 220));
  });
  request = FileRequest{};
  ASSERT_EQ(fileNameDialog(client_, 4, &request, 0), 1);
  EXPECT_TRUE(startsWithoutFile);
  EXPECT_EQ(request.options[0], 0u);
  EXPECT_EQ(request.options[3], 1u) << "paused";
  EXPECT_EQ(std::string{request.fileName}, folder + "logon.q7s");
  EXPECT_EQ(request.classCode, 8u);
}

// With a recorder in the session a recording offers what it takes in, for scripts alone, and can become the
// session's script.
TEST_F(PromptTest, ARecordingCanBecomeTheSessionsScriptWhileTheSessionHasARecorder) {
  const q7::ApplicationRecord* names = q7::GetApplicationRecord(kSession);
  q7::Processor* processor = q7::GetCommandProcessor(kSession);
  ASSERT_TRUE(q7::RegisterCommand(processor, UINT(names->recordCommand), ServedByAComponent));
  ASSERT_TRUE(q7::RegisterCommand(processor, UINT(names->pauseRecordCommand), ServedByAComponent));
  const std::string script = TempFolder() + "session.q7s";
  // With the file gone no question about replacing it comes up, for which this test has no
  // handler.
  DeleteFileA(script.c_str());
  bool offered = false, offeredForOthers = true;
  WhenDialogShows("Record Script", [&](HWND dialog) {
    offered = IsWindowEnabled(PartControl(dialog, 225)) != FALSE;
    // The second file type is no script; back on the first the choice is offered again.
    constexpr int kFileTypes = 0x470;
    const HWND types = GetDlgItem(dialog, kFileTypes);
    SendMessageA(types, CB_SETCURSEL, 1, 0);
    // Sent by hand since CB_SETCURSEL gives no notice; the part learns of the other file type from
    // this message.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kFileTypes, CBN_SELENDOK), LPARAM(types));
    offeredForOthers = IsWindowEnabled(PartControl(dialog, 225)) != FALSE;
    SendMessageA(types, CB_SETCURSEL, 0, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kFileTypes, CBN_SELENDOK), LPARAM(types));
    // Possible only after the return to the first type, because the box is disabled for the
    // second.
    Press(PartControl(dialog, 225));
    ChooseName(dialog, script);
  });
  FileRequest request{};
  ASSERT_EQ(fileNameDialog(client_, 4, &request, 0), 1);
  EXPECT_TRUE(offered);
  EXPECT_FALSE(offeredForOthers);
  char text[MAX_PATH] = "";
  q7::GetString(application_, UINT(q7::Setting::ScriptFile), text, sizeof text);
  // The setting takes the full path, exactly as it was typed.
  EXPECT_EQ(std::string{text}, script);
}

TEST_F(PromptTest, TraceDialogsOfferOkOnlyWhileTheirCommandIsAvailable) {
  const q7::ApplicationRecord* names = q7::GetApplicationRecord(kSession);
  q7::Processor* processor = q7::GetCommandProcessor(kSession);
  struct Row {
    const char* title;
    int kind;
    bool enable;
    bool ok;
  };
  const Row rows[] = {
      {"Save Trace", 5, true, true},
      {"Save Trace", 5, false, false},
      {"Play Back Trace", 6, true, false},  // no player serves this session
  };
  for (const Row& row : rows) {
    q7::EnableCommand(processor, UINT(names->saveTraceCommand), row.enable);
    // Starts as the opposite of what is expected, so a handler that never ran fails the row.
    bool ok = !row.ok;
    WhenDialogShows(row.title, [&ok](HWND dialog) {
      ok = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDCANCEL)));
    });
    FileRequest request{};
    EXPECT_EQ(fileNameDialog(client_, row.kind, &request, 0), 0);
    EXPECT_EQ(ok, row.ok) << row.title << (row.enable ? "" : ", its command off");
  }
  // The second row left the command as it should not stay; it is enabled again for later use.
  q7::EnableCommand(processor, UINT(names->saveTraceCommand), TRUE);
}

// The choice of playing back into the window reaches the session through the command table's option command.
TEST_F(PromptTest, APlaybackSetsWhetherItPlaysIntoTheWindow) {
  const q7::ApplicationRecord* names = q7::GetApplicationRecord(kSession);
  // Without a handler for the playback command OK would be disabled and the dialog could not be
  // confirmed.
  ASSERT_TRUE(
      q7::RegisterCommand(q7::GetCommandProcessor(kSession), UINT(names->playbackTraceCommand), ServedByAComponent));
  const UINT setting = UINT(q7::Setting::PlaybackToWindow);
  q7::SetNumber(application_, setting, 1);
  const std::string trace = TempFolder() + "logon.trc";
  CloseHandle(CreateFileA(trace.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  bool ok = false;
  WhenDialogShows("Play Back Trace", [&](HWND dialog) {
    ok = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
    // The box starts checked because the setting is 1, so one press clears it and OK stores 0.
    Press(PartControl(dialog, 240));
    ChooseName(dialog, trace);
  });
  FileRequest request{};
  ASSERT_EQ(fileNameDialog(client_, 6, &request, 0), 1);
  EXPECT_TRUE(ok) << "a player serves the session";
  EXPECT_EQ(q7::GetNumber(application_, setting), 0) << "the cleared box";
  EXPECT_EQ(request.classCode, 31u);
  DeleteFileA(trace.c_str());
}

TEST_F(PromptTest, PlayingBackIntoTheWindowFollowsItsSettingWhileTheSettingIsAvailable) {
  const UINT setting = UINT(q7::Setting::PlaybackToWindow);
  q7::SetNumber(application_, setting, 1);
  for (const bool available : {true, false}) {
    // Despite the function's name, TRUE here leaves the setting available and FALSE takes it away,
    // as the enabled state expected below shows.
    q7::DisableSetting(application_, setting, available);
    bool checked = false, enabled = !available;
    WhenDialogShows("Play Back Trace", [&](HWND dialog) {
      const HWND box = PartControl(dialog, 240);
      ASSERT_NE(box, nullptr);
      checked = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
      enabled = IsWindowEnabled(box) != FALSE;
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDCANCEL)));
    });
    FileRequest request{};
    fileNameDialog(client_, 6, &request, 0);
    // An unavailable setting still shows its value: the box stays checked and is merely disabled.
    EXPECT_TRUE(checked);
    EXPECT_EQ(enabled, available);
  }
  q7::DisableSetting(application_, setting, TRUE);
}

TEST_F(PromptTest, EveryKindWithAPartOfItsOwnShowsIt) {
  struct Row {
    const char* title;
    int kind;
    int control;
  };
  for (const Row& row : {Row{"Open Settings", 0, 205}, Row{"Record Script", 4, 224}, Row{"Play Back Trace", 6, 240}}) {
    bool shown = false;
    WhenDialogShows(row.title, [&](HWND dialog) {
      const HWND control = PartControl(dialog, row.control);
      // A control that exists but is hidden does not count; the kind's part must really be on
      // view.
      shown = control && IsWindowVisible(control);
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDCANCEL)));
    });
    FileRequest request{};
    fileNameDialog(client_, row.kind, &request, 0);
    EXPECT_TRUE(shown) << row.title;
  }
  // These dialog templates are looked up by name in the resource module, so a template that was
  // renamed or dropped is noticed here without opening it.
  for (const char* name : {"R32FILEOPEN", "R32FILEEDITSCRIPT", "R32FILEOPENRECSAVE", "R32FILESAVE",
                           "R32FILEPLAYBACKTRACE", "R32PCSFILEOPEN", "R32STDFILEOPEN"}) {
    EXPECT_NE(FindResourceA(GetModuleHandleA("Q7ROM.dll"), name, RT_DIALOG), nullptr) << name;
  }
}

// Context help on a control that a kind adds shows that control's own text.
TEST_F(PromptTest, ContextHelpOnAKindsControlShowsItsOwnText) {
  std::string shown;
  WhenDialogShows("Record Script", [&shown](HWND dialog) {
    const HWND keys = PartControl(dialog, 221);
    // Filled in as the system does for F1 or a click with the question mark: the kind of context,
    // the control's id and its window. The context id and the mouse position are left at 0.
    HELPINFO help{sizeof help, HELPINFO_WINDOW, 221, keys, 0, {0, 0}};
    // Goes to the control's parent, the added part, and not to the file dialog around it.
    SendMessageA(GetParent(keys), WM_HELP, 0, LPARAM(&help));
    if (const HWND popup = FindWindowA("Q7HelpPopup", nullptr)) {
      char text[256] = "";
      GetWindowTextA(popup, text, sizeof text);
      shown = text;
      // The popup is a window of its own and would otherwise stay open after the file dialog.
      DestroyWindow(popup);
    }
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDCANCEL)));
  });
  FileRequest request{};
  fileNameDialog(client_, 4, &request, 0);
  EXPECT_EQ(shown, "When it is checked, the keys are recorded as they are typed.");
}

TEST_F(PromptTest, TheHelpButtonOfAFileDialogShowsTheHelpOfItsKind) {
  constexpr int kHelpButton = 0x40e;
  std::string shown;
  WhenDialogShows("Run Script", [&shown](HWND dialog) {
    SendMessageA(GetDlgItem(dialog, kHelpButton), BM_CLICK, 0, 0);
    if (const HWND help = FindWindowA("Q7HelpWindow", nullptr)) {
      char caption[128] = "";
      GetWindowTextA(help, caption, sizeof caption);
      shown = caption;
      // Closed here, so that a later search for this window class does not find an old one.
      DestroyWindow(help);
    }
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDCANCEL)));
  });
  FileRequest request{};
  // Kind 8 shares the caption "Run Script" with kind 2, so the handler's caption does not tell
  // them apart; the number here does.
  EXPECT_EQ(fileNameDialog(client_, 8, &request, 0), 0);
  EXPECT_EQ(shown, "Vantorel Host Session Help - Running a script with arguments");
}

TEST_F(PromptTest, SavedSettingsGetAShortcutInTheChosenFolder) {
  const std::string folder = TempFolder() + "q7 shortcuts";
  // The folder must be absent at the start, since the test also checks that saving creates it.
  RemoveDirectoryA(folder.c_str());
  ASSERT_EQ(setLastFileClass(client_, 1, 1), 0);
  // The two settings work together: 465 switches the shortcut on and 466 names the folder it goes
  // to.
  q7::SetNumber(application_, 465, 1);
  q7::SetString(application_, 466, folder.c_str());
  WhenDialogShows("Save Settings As", [&](HWND dialog) {
    char place[256] = "";
    // The dialog shows the shortcut's place in one of its added controls. The search is for the
    // folder's name alone, since a long path may be shown in another form.
    EnumChildWindows(dialog, FindPlaceText, LPARAM(place));
    EXPECT_NE(std::string{place}.find("q7 shortcuts"), std::string::npos) << place;
    ChooseName(dialog, TempFolder() + "linked");
  });
  FileRequest request{};
  ASSERT_EQ(fileNameDialog(client_, 1, &request, 0), 1);
  EXPECT_EQ(std::string{request.fileName}, TempFolder() + "linked.q7p");
  const std::string shortcut = folder + "\\linked.lnk";
  EXPECT_NE(GetFileAttributesA(shortcut.c_str()), INVALID_FILE_ATTRIBUTES) << "the folder was made and holds it";
  DeleteFileA(shortcut.c_str());
  RemoveDirectoryA(folder.c_str());
  q7::SetNumber(application_, 465, 0);
}

// Each action goes to the next window of its caption that shows, in order.
void ActInTurn(std::vector<std::pair<std::string, std::function<void(HWND)>>> actions) {
  // Ends the recursion when the last action has been taken.
  if (actions.empty()) return;
  // A copy of the first entry, which the next line erases from the list.
  auto [caption, action] = actions.front();
  actions.erase(actions.begin());
  SessionTest::WhenDialogShows(caption.c_str(), [action, actions](HWND window) {
    // The following handler is registered first, because the action may open or uncover the next
    // window before it returns.
    ActInTurn(actions);
    action(window);
  });
}

std::string MessageText(HWND box) {
  // A message box gives its text control this id, so the text can be read like that of any dialog
  // item.
  constexpr int kMessageText = 0xFFFF;
  char text[512] = "";
  GetDlgItemTextA(box, kMessageText, text, sizeof text);
  return text;
}

// Posts a click, so that the handler has returned before the window acts on it.
void PostButton(HWND window, int button) {
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(window, button)));
}

// A file that is there is replaced only when the user says so. A log can be added to instead; any other file is
// only replaced, and No keeps the dialog open for another name.
TEST_F(PromptTest, AFileIsReplacedOnlyWhenTheUserSaysSo) {
  constexpr const char* kMessage = "Vantorel Host Session";
  constexpr int kSaveSettings = 1, kSaveLog = 17;
  struct Row {
    // chosen is the expected result of fileNameDialog, and saveResult tells how the file may be
    // written. For present.log, No gives 1 and 1, an accepted name to be added to; for
    // present.q7p, No gives 0 and 0.
    int kind;
    const char* caption;
    const char* file;
    int answer;
    int chosen;
    DWORD saveResult;
    const char* question;
  };
  const Row rows[] = {
      {kSaveSettings, "Save Settings As", "present.q7p", IDNO, 0, 0, " already exists. Replace it?"},
      {kSaveSettings, "Save Settings As", "present.q7p", IDYES, 1, 2, " already exists. Replace it?"},
      {kSaveLog, "Save Log", "present.log", IDNO, 1, 1, " already exists. Yes replaces it, No adds to its end."},
      {kSaveLog, "Save Log", "present.log", IDYES, 1, 2, " already exists. Yes replaces it, No adds to its end."},
      {kSaveLog, "Save Log", "present.log", IDCANCEL, 0, 0, " already exists. Yes replaces it, No adds to its end."},
  };
  for (const Row& row : rows) {
    const std::string present = TempFolder() + row.file;
    // An empty file is enough: the question depends on its existence, not on its contents.
    CloseHandle(CreateFileA(present.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    std::string question;
    bool stillOpen = false;
    ActInTurn({{row.caption, [&](HWND dialog) { ChooseName(dialog, present); }},
               {kMessage,
                [&](HWND box) {
                  question = MessageText(box);
                  PostButton(box, row.answer);
                }},
               {row.caption, [&](HWND dialog) {
                  // Reached only when the file dialog is still there after the question, which is
                  // exactly when nothing was chosen.
                  stillOpen = true;
                  PostButton(dialog, IDCANCEL);
                }}});
    FileRequest request{};
    EXPECT_EQ(fileNameDialog(client_, row.kind, &request, 0), row.chosen) << row.caption << " " << row.answer;
    EXPECT_EQ(question, present + row.question);
    EXPECT_EQ(stillOpen, row.chosen == 0) << row.caption << " " << row.answer;
    EXPECT_EQ(request.saveResult, row.saveResult) << "2 replaces the file, 1 adds to it";
    // Puts an empty handler in place of the third action. Where the answer closed the dialog that
    // action is still waiting, and it would otherwise catch the next row's dialog of the same
    // caption.
    WhenDialogShows("", {});
    DeleteFileA(present.c_str());
  }
}

// A shortcut that cannot be written says so, names it, and keeps the dialog open.
TEST_F(PromptTest, AShortcutThatCannotBeWrittenIsReported) {
  const std::string notAFolder = TempFolder() + "q7 not a folder";
  // A plain file stands where the shortcut folder should be, so the folder cannot be made and the
  // shortcut cannot be written.
  CloseHandle(CreateFileA(notAFolder.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_EQ(setLastFileClass(client_, 1, 1), 0);
  q7::SetNumber(application_, 465, 1);
  q7::SetString(application_, 466, notAFolder.c_str());
  std::string report;
  ActInTurn({{"Save Settings As", [](HWND dialog) { ChooseName(dialog, TempFolder() + "unlinked"); }},
             {"Vantorel Host Session",
              [&report](HWND box) {
                report = MessageText(box);
                PostButton(box, IDOK);
              }},
             {"Save Settings As", [](HWND dialog) { PostButton(dialog, IDCANCEL); }}});
  FileRequest request{};
  // Saving is not confirmed while the shortcut fails: the dialog comes back, and the cancel makes
  // the result 0.
  EXPECT_EQ(fileNameDialog(client_, 1, &request, 0), 0);
  char program[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string target = program;
  // Keeps the program's folder with its backslash and replaces the file name: C:\bin\tests.exe
  // becomes C:\bin\Q7WIN.EXE.
  target = target.substr(0, target.rfind('\\') + 1) + "Q7WIN.EXE";
  EXPECT_EQ(report, "The shortcut unlinked to " + target + " could not be made as " + notAFolder + "\\unlinked.lnk.")
      << "the title, the target and the shortcut";
  WhenDialogShows("", {});
  // With the shortcut switched off again, later saves do not try to write one.
  q7::SetNumber(application_, 465, 0);
  DeleteFileA(notAFolder.c_str());
}

// A choice of the shortcut options puts the folder that the framework gives for it into the folder field.
TEST_F(PromptTest, ShortcutOptionsOfferTheFrameworksFolders) {
  ASSERT_EQ(setLastFileClass(client_, 1, 1), 0);
  std::string chosen;
  // This press opens the options dialog from inside the handler. Its own handler is already
  // registered by ActInTurn, and can answer it while this press is still being handled.
  ActInTurn({{"Save Settings As", [](HWND dialog) { Press(PartControl(dialog, 211)); }},
             {"Shortcut Options",
              [&chosen](HWND options) {
                // The press fills the folder field at once, so the field can be read before the
                // options are cancelled.
                Press(GetDlgItem(options, 381));
                char folder[MAX_PATH] = "";
                GetDlgItemTextA(options, 340, folder, sizeof folder);
                chosen = folder;
                PostButton(options, IDCANCEL);
              }},
             {"Save Settings As", [](HWND dialog) { PostButton(dialog, IDCANCEL); }}});
  FileRequest request{};
  EXPECT_EQ(fileNameDialog(client_, 1, &request, 0), 0);
  char desktop[MAX_PATH] = "";
  // The expected folder is asked of the framework and not written out, since it differs between
  // machines and users.
  ASSERT_NE(q7::GetShortcutFolder(kSession, UINT(q7::ShortcutFolder::Desktop), desktop, sizeof desktop), 0u);
  EXPECT_EQ(chosen, desktop);
  WhenDialogShows("", {});
}

// Each missing module is reported at once, in the message of its kind, with the help of missing modules at hand.
TEST_F(PromptTest, MissingModulesAreReportedOneByOne) {
  std::vector<std::string> reports;
  bool helpOffered = false;
  // Used for both messages. helpOffered is overwritten each time and so describes the last one
  // read.
  const auto read = [&](HWND box) {
    reports.push_back(MessageText(box));
    helpOffered = GetDlgItem(box, IDHELP) != nullptr;
    PostButton(box, IDOK);
  };
  ActInTurn({{"Vantorel Host Session", read}, {"Vantorel Host Session", read}});
  // The list of names ends with a null pointer.
  const char* const missing[] = {"no-such-module.dll", "NBNOWHERE.DLL", nullptr};
  EXPECT_FALSE(checkModulesExistence(kSession, main_, TRUE, missing));
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "The module no-such-module.dll cannot be found.");
  // Found at position 0 means that the message begins with this sentence; more text may follow it.
  EXPECT_EQ(reports[1].find("The BASIC engine's module NBNOWHERE.DLL cannot be found."), 0u) << reports[1];
  EXPECT_TRUE(helpOffered);
}

// Whatever filter opens settings, the type of the file goes back, the plain one where no host type claims it.
TEST_F(PromptTest, OpeningSettingsHandsBackTheirTypeUnderEveryFilter) {
  const std::string keys = TempFolder() + "keys.map";
  CloseHandle(CreateFileA(keys.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  // Selects the second filter, so that the file is opened through something other than the
  // settings filter.
  ASSERT_EQ(setLastFileClass(client_, 0, 2), 1);
  WhenDialogShows("Open Settings", [&keys](HWND dialog) { ChooseName(dialog, keys); });
  FileRequest request{};
  ASSERT_EQ(fileNameDialog(client_, 0, &request, 0), 1);
  EXPECT_EQ(request.classCode, 2u);
  // The extension .map belongs to no host type, so the plain type 5 comes back, while classCode
  // still tells which filter was chosen.
  EXPECT_EQ(request.settingsFileType, 5u);
  DeleteFileA(keys.c_str());
}

// While the session lists files by host type, the settings filter takes the host types' extensions, the type of a
// typed name decides whether settings may be kept in one folder, and the chosen file's type goes back.
TEST_F(PromptTest, OpeningSettingsRecognisesTheHostTypeOfTheFile) {
  // Written in upper case, unlike the filter's *.w32, to show that the type is recognised
  // regardless of case.
  const std::string display = TempFolder() + "branch.W32";
  CloseHandle(CreateFileA(display.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  q7::SetNumber(application_, UINT(q7::Setting::HostTypeList), 1);
  q7::SetNumber(application_, UINT(q7::Setting::OnePlaceOffered), 1);
  ASSERT_EQ(setLastFileClass(client_, 0, 1), 0);
  bool offeredForDisplay = true, offeredForPlain = false;
  std::string filter;
  WhenDialogShows("Open Settings", [&](HWND dialog) {
    constexpr int kFilterCombo = 0x470, kNameCombo = 0x47c;
    char text[256] = "";
    SendDlgItemMessageA(dialog, kFilterCombo, CB_GETLBTEXT, 0, LPARAM(text));
    filter = text;
    // The name field is an extended combo box, and its inner edit control has to be asked for by
    // message.
    const HWND edit = HWND(SendDlgItemMessageA(dialog, kNameCombo, CBEM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr);
    const HWND onePlace = PartControl(dialog, 205);
    // Imitates real typing: all but the last character are set, the caret goes to the end, and the
    // last one arrives as a keystroke. The calls below thus produce other.w32 and other.q7p, and
    // the box is read after each completed name.
    const auto type = [edit](const char* start, char last) {
      SetWindowTextA(edit, start);
      SendMessageA(edit, EM_SETSEL, 0x7fff, 0x7fff);
      SendMessageA(edit, WM_CHAR, WPARAM(last), 0);
    };
    type("other.w3", '2');
    offeredForDisplay = IsWindowEnabled(onePlace);
    type("other.q7", 'p');
    offeredForPlain = IsWindowEnabled(onePlace);
    // Replaces the names typed above; the file type handed back belongs to this file.
    ChooseName(dialog, display);
  });
  FileRequest request{};
  ASSERT_EQ(fileNameDialog(client_, 0, &request, 0), 1);
  EXPECT_EQ(filter, "Session settings (*.q7p;*.w32;*.ws;*.5wd;*.p32;*.vtp)");
  EXPECT_FALSE(offeredForDisplay) << "a display session's settings";
  EXPECT_TRUE(offeredForPlain);
  EXPECT_EQ(request.settingsFileType, 2u) << "the 3270 display type, whatever the case of its extension";
  // The setting changes the filters of later settings dialogs, so it is switched off again.
  q7::SetNumber(application_, UINT(q7::Setting::HostTypeList), 0);
  DeleteFileA(display.c_str());
}

TEST_F(PromptTest, AboutSelectorSwitchesToTheModuleList) {
  constexpr int kSelector = 33, kFirstList = 98, kModuleList = 99;
  WhenDialogShows("About Vantorel Host Session", [](HWND dialog) {
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kFirstList)));
    EXPECT_GT(SendDlgItemMessageA(dialog, kFirstList, LB_GETCOUNT, 0, 0), 0) << "system information";
    const HWND selector = GetDlgItem(dialog, kSelector);
    SendMessageA(selector, CB_SETCURSEL, 1, 0);
    // Changing the selection by message sends no notice, so the dialog is told as if the user had
    // picked the entry.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kSelector, CBN_SELCHANGE), LPARAM(selector));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kFirstList)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kModuleList)));
    EXPECT_GT(SendDlgItemMessageA(dialog, kModuleList, LB_GETCOUNT, 0, 0), 0) << "the program's modules";
    // The core reports the framework's modules as loaded, and each is listed once all the same.
    int cores = 0;
    // Looks through the whole list instead of stopping at the first match, because a second entry
    // is what the test wants to rule out.
    for (int row = 0; row < int(SendDlgItemMessageA(dialog, kModuleList, LB_GETCOUNT, 0, 0)); ++row) {
      char text[512] = "";
      SendDlgItemMessageA(dialog, kModuleList, LB_GETTEXT, WPARAM(row), LPARAM(text));
      // The blank before the tab belongs to the listed text, as it does in the other About lines.
      if (std::string_view{text}.starts_with("Q7ROM.DLL \t")) ++cores;
    }
    EXPECT_EQ(cores, 1);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  helpAboutVantorel(kSession, 0);
}

// The line of the About dialog's system information that starts with the text.
std::string AboutInformationLine(std::string_view start) {
  constexpr int kFirstList = 98;
  std::string line;
  SessionTest::WhenDialogShows("About Vantorel Host Session", [&line, start](HWND dialog) {
    const int rows = int(SendDlgItemMessageA(dialog, kFirstList, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
      char text[512] = "";
      SendDlgItemMessageA(dialog, kFirstList, LB_GETTEXT, WPARAM(row), LPARAM(text));
      // The matching text is copied out because the list box goes away with the dialog. If no line
      // matches, the result stays empty and the caller's comparison fails.
      if (std::string_view{text}.starts_with(start)) line = text;
    }
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  helpAboutVantorel(SessionTest::kSession, 0);
  return line;
}

// The processor is named by its type; a type that the names do not cover, such as a 64-bit one, is unknown.
TEST_F(PromptTest, AboutNamesTheProcessorByItsType) {
  const std::string line = AboutInformationLine("Processor:");
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  // The expected text holds only for a type that has no name, so on other processors there is
  // nothing to compare.
  if (system.dwProcessorType != PROCESSOR_AMD_X8664) GTEST_SKIP() << "only a 64-bit processor is checked here";
  EXPECT_EQ(line, "Processor: \t(unknown)") << "the list puts a blank before each tab";
}

// The free memory is the machine's free physical memory and page file, each counted once.
TEST_F(PromptTest, AboutShowsTheFreeMemoryOfTheMachine) {
  const std::string line = AboutInformationLine("Free memory:");
  // The structure's size must be filled in first, or the system call fails.
  MEMORYSTATUSEX machine{sizeof machine};
  ASSERT_TRUE(GlobalMemoryStatusEx(&machine));
  long long shown = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "Free memory:\t%lld KB", &shown), 1) << line;
  // On Windows NT the free room of the page file holds the free physical memory too.
  const long long free = (long long)(machine.ullAvailPageFile / 1024);
  EXPECT_LE(shown, (long long)(machine.ullTotalPageFile / 1024)) << "no more than the machine has";
  // Free memory changes between the dialog's reading and this one, so a tenth is allowed either
  // way: with 8,000,000 KB free, 800,000 KB. Counting the physical memory a second time would
  // usually exceed that.
  EXPECT_NEAR(double(shown), double(free), double(free) / 10) << line;
}

// A session of another edition, registered to someone other than the user.
class EditionTest : public SessionTest {
 protected:
  void SetUp() override {
    // The keys must be in the profile before the base class starts the session, which reads them
    // there.
    WriteKey("ProductVariant", "2");
    WriteKey("ProductKind", "2");
    WriteKey("Owner", "Ada Lovelace");
    SessionTest::SetUp();
  }
  void TearDown() override {
    // The session ends first; then the keys are removed, so that the other fixtures get a profile
    // without them.
    SessionTest::TearDown();
    // A null value makes the system delete the key instead of leaving it empty.
    for (const char* key : {"ProductVariant", "ProductKind", "Owner"}) WriteKey(key, nullptr);
  }
  static void WriteKey(const char* key, const char* value) {
    char folder[MAX_PATH] = "";
    ASSERT_NE(q7::GetUserDirectory(folder, sizeof folder), 0u);
    // The folder is taken to end with a separator, so the file name follows it directly. The name
    // is that of the profile the fixture's session uses.
    const std::string profile = std::string{folder} + "dialogs.q7p";
    WritePrivateProfileStringA("Session", key, value, profile.c_str());
  }
};

// The title and the owner that the About dialog of that caption shows.
std::pair<std::string, std::string> AboutTexts(q7::Instance session, const char* caption) {
  constexpr int kTitle = 460, kOwner = 463;
  std::pair<std::string, std::string> texts;
  SessionTest::WhenDialogShows(caption, [&texts](HWND dialog) {
    // One buffer serves both controls, so the title is copied into the pair before the owner is
    // read over it.
    char text[128] = "";
    GetDlgItemTextA(dialog, kTitle, text, sizeof text);
    texts.first = text;
    GetDlgItemTextA(dialog, kOwner, text, sizeof text);
    texts.second = text;
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  helpAboutVantorel(session, 0);
  return texts;
}

TEST_F(EditionTest, TheAboutDialogNamesTheEditionAndItsOwner) {
  // The caption changes with the edition too; waiting for it under this name is already part of
  // the check.
  const auto [title, owner] = AboutTexts(kSession, "About Vantorel Host Session Lite");
  EXPECT_EQ(title, "Vantorel Host Session Lite for Windows NT");
  EXPECT_EQ(owner, "Ada Lovelace");
}

TEST_F(PromptTest, TheAboutDialogOfTheHostSessionNamesTheUser) {
  char user[256] = "";
  // Goes in as the room in the buffer; the call writes the length of the name back into it.
  DWORD size = sizeof user;
  GetUserNameA(user, &size);
  EXPECT_EQ(AboutTexts(kSession, "About Vantorel Host Session"),
            std::make_pair(std::string{"Vantorel Host Session for Windows NT"}, std::string{user}));
}

// The module names of a listing, without their lines' other columns.
std::vector<std::string> ListedModules(int flag) {
  // The listing allocates the text and leaves it to the caller, who frees it with MiscFree once
  // the names have been copied out.
  char* text = nullptr;
  listModuleVersions(flag, &text);
  std::vector<std::string> names;
  // The text is a run of terminated strings in pairs: the line, then a second string that is not
  // needed here. An empty string where a line should start ends it, and a null pointer yields no
  // names.
  for (const char* at = text; at && *at;) {
    const std::string line = at;
    // Takes what stands before the first tab. A line without a tab is kept whole, since substr
    // accepts npos as a length.
    names.push_back(line.substr(0, line.find('\t')));
    at += line.size() + 1;
    // Steps over the second string of the pair. Without this it would be taken for another
    // module's line.
    at += strlen(at) + 1;
  }
  q7::MiscFree(text);
  return names;
}

TEST_F(EditionTest, TheFrameworkAloneListsItsOwnModules) {
  const auto programs = ListedModules(0);
  // Compares the whole list, so an additional module or another order fails as well as a missing
  // one.
  EXPECT_EQ(programs, (std::vector<std::string>{"Q7ROM.DLL", "Q7MISC.DLL", "Q7DIALOG.DLL"}))
      << "the core reports the framework's own modules, each listed once";
  const auto system = ListedModules(1);
  EXPECT_EQ(std::ranges::count(system, "OLEAUT32.DLL"), 0) << "the framework needs no automation";
  EXPECT_EQ(std::ranges::count(system, "OLE32.DLL"), 1);
}

// The listing asks the served session's core for the modules it uses besides the built-in names.
char* WINAPI ReportKernel(q7::Instance) {
  // The literal's own terminator follows the written one, which gives the empty string that ends
  // the list: 12 characters and two terminators, 14 bytes.
  constexpr char kReported[] = "kernel32.dll\0";
  // A new block for each call, from the framework's allocator; this function keeps no pointer to
  // it.
  auto* list = static_cast<char*>(q7::MiscAllocate(sizeof kReported, FALSE));
  if (list) std::memcpy(list, kReported, sizeof kReported);
  return list;
}

TEST_F(PromptTest, TheProgramListingTakesInTheModulesTheSessionReports) {
  // Shows that the module is not among the built-in names, so the 1 below must come from the
  // callback.
  EXPECT_EQ(std::ranges::count(ListedModules(0), "KERNEL32.DLL"), 0);
  // The step through void (*)() makes the conversion between unrelated function types explicit and
  // keeps compilers from warning about it.
  ASSERT_TRUE(q7::InstallCallback(kSession, UINT(q7::CallbackSlot::Modules),
                                  reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(ReportKernel))));
  EXPECT_EQ(std::ranges::count(ListedModules(0), "KERNEL32.DLL"), 1);
}

TEST_F(PromptTest, TheHostSessionListsItsAutomationModule) {
  // The counterpart to EditionTest, whose edition lists no OLEAUT32.DLL: here it appears, and
  // once.
  EXPECT_EQ(std::ranges::count(ListedModules(1), "OLEAUT32.DLL"), 1);
}

BOOL CALLBACK ChooseSelectedPart(HWND child, LPARAM) {
  constexpr int kPart = 349, kReplace = 350;
  // Selects the second entry, which comes back as scopeChoice 1.
  if (GetDlgCtrlID(child) == kPart) SendMessageA(child, CB_SETCURSEL, 1, 0);
  if (GetDlgCtrlID(child) == kReplace) SendMessageA(child, BM_SETCHECK, BST_UNCHECKED, 0);
  // Continues after a match, because two different controls are to be changed in one pass.
  return TRUE;
}

TEST_F(PromptTest, SavingTheDisplayHandsBackItsChoices) {
  WhenDialogShows("Save Display", [](HWND dialog) {
    EnumChildWindows(dialog, ChooseSelectedPart, 0);
    ChooseName(dialog, TempFolder() + "screen");
  });
  FileRequest request{};
  ASSERT_EQ(fileNameDialog(client_, 7, &request, 0), 1);
  EXPECT_EQ(std::string{request.fileName}, TempFolder() + "screen.txt");
  EXPECT_EQ(request.displayChoice, 0u) << "plain text";
  EXPECT_EQ(request.scopeChoice, 1u) << "the selected part";
  // The field records that the box was cleared, so an unchecked box gives 1.
  EXPECT_EQ(request.box350Clear, 1u) << "keep the file's contents";
}

}  // namespace
}  // namespace q7dlg::testing
