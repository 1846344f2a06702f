#include "hostsession/companions/framework/q7rom.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/companions/framework/shell_services.h"

namespace q7 {
namespace {

// Instance ids are process ids; these are made up, so that a test owns its sessions.
constexpr Instance kInstance = 0x7101;

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record_ = OpenSessionRecord("", kInstance);
    ASSERT_NE(record_, nullptr);
    window_ = CreateWindowExA(0, "STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    session_ = CreateSession(kInstance, window_);
    ASSERT_NE(session_, nullptr);
    application_ = GetSettings(kInstance);
    processor_ = GetCommandProcessor(kInstance);
  }
  void TearDown() override {
    DeleteSession(session_);
    CloseSessionRecord(kInstance);
    DestroyWindow(window_);
  }

  SessionRecord* record_ = nullptr;
  HWND window_ = nullptr;
  Session* session_ = nullptr;
  Application* application_ = nullptr;
  Processor* processor_ = nullptr;
};

TEST(SessionRecordTest, ReadsTheProfileAndItsProtectedPassword) {
  constexpr Instance kOther = 0x7102;
  ASSERT_TRUE(StoreProfilePassword("c:\\elsewhere\\guarded.q7p", "Secret"));
  SessionRecord* record = OpenSessionRecord("guarded", kOther);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->format, SessionRecord::kFormat);
  EXPECT_NE(record->ready, 0);
  EXPECT_EQ(record->passwordRequired, 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(record) + 170, "Secret");
  EXPECT_STREQ(record->profileName, "guarded");
  EXPECT_EQ(GetSessionRecord(kOther), record);

  // The password never reaches the file in the clear.
  char folder[MAX_PATH];
  ASSERT_NE(GetUserDirectory(folder, sizeof folder), 0u);
  char stored[512];
  GetPrivateProfileStringA("Session", "Password", "", stored, sizeof stored,
                           (std::string{folder} + "guarded.q7p").c_str());
  EXPECT_NE(std::string{stored}.find_first_not_of("0123456789ABCDEF"), 0u);
  EXPECT_EQ(std::string{stored}.find("Secret"), std::string::npos);
  EXPECT_GT(std::string{stored}.size(), 20u);
  CloseSessionRecord(kOther);
  EXPECT_EQ(GetSessionRecord(kOther), nullptr);
}

TEST_F(CoreTest, PartsOfTheSessionAreFoundByInstance) {
  EXPECT_EQ(GetMainWindow(application_), window_);
  EXPECT_NE(GetResourceModule(kInstance), nullptr);
  ApplicationRecord* names = GetApplicationRecord(kInstance);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(*reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(names) + 4326), int(Command::About));
  EXPECT_EQ(CreateSession(kInstance, window_), nullptr) << "bound twice";
  EXPECT_TRUE(StartSession(session_));
  EXPECT_EQ(GetNumber(application_, UINT(Setting::SessionStarted)), 1);
}

TEST_F(CoreTest, WrongHandlesGiveTheFailureValue) {
  auto* stranger = reinterpret_cast<Application*>(window_);
  EXPECT_EQ(GetSettings(0x9999), nullptr);
  EXPECT_EQ(GetNumber(stranger, UINT(Setting::WindowState)), 0);
  EXPECT_EQ(GetMainWindow(stranger), nullptr);
  EXPECT_FALSE(SetString(stranger, UINT(Setting::ProfileHost), "x"));
  EXPECT_EQ(RunCommand(reinterpret_cast<Processor*>(window_), UINT(Command::Close), 0, 1, nullptr), 0);
  EXPECT_FALSE(StartSession(reinterpret_cast<Session*>(window_)));
  char buffer[8];
  EXPECT_FALSE(GetString(application_, 9999, buffer, sizeof buffer));
  EXPECT_FALSE(GetString(application_, UINT(Setting::WindowState), buffer, sizeof buffer)) << "a number";
}

TEST_F(CoreTest, SettingsKeepTheirKindAndRange) {
  EXPECT_EQ(SetNumber(application_, UINT(Setting::WindowState), 2), 0);
  EXPECT_EQ(SetNumber(application_, UINT(Setting::WindowState), 7), 2) << "the previous value";
  EXPECT_EQ(GetNumber(application_, UINT(Setting::WindowState)), 2) << "clamped to 0..2";

  EXPECT_TRUE(SetString(application_, UINT(Setting::ProfileHost), "host.example"));
  char text[8];
  EXPECT_TRUE(GetString(application_, UINT(Setting::ProfileHost), text, sizeof text));
  EXPECT_STREQ(text, "host.ex") << "cut to the buffer, terminated";

  const uint8_t rectangle[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_TRUE(SetBinary(application_, UINT(Setting::WindowRectangle), rectangle, sizeof rectangle));
  uint8_t back[20]{};
  EXPECT_EQ(GetBinary(application_, UINT(Setting::WindowRectangle), back, sizeof back), 16u);
  EXPECT_EQ(back[15], 16);

  EXPECT_EQ(GetSettingKind(kInstance, UINT(Setting::ProfileHost)), UINT(SettingKind::Text));
  EXPECT_EQ(GetSettingKind(kInstance, 9999), UINT(SettingKind::None));
  LONG high = 0;
  EXPECT_EQ(GetSettingMaximum(kInstance, UINT(Setting::WindowState), &high, nullptr, nullptr), 2);
  EXPECT_EQ(high, 2);
  EXPECT_TRUE(IsSettingRanged(kInstance, UINT(Setting::ProfilePort)));
  EXPECT_FALSE(IsSettingRanged(kInstance, UINT(Setting::WindowState))) << "its values have names";
  EXPECT_FALSE(CanChangeSetting(application_, UINT(Setting::UserLanguage)));
}

std::vector<UINT> seen;
void WINAPI Remember(Application*, UINT setting) { seen.push_back(setting); }

TEST_F(CoreTest, CallbacksRunWhenTheValueChanges) {
  seen.clear();
  ASSERT_TRUE(RegisterSettingCallback(application_, UINT(Setting::Busy), Remember));
  SetNumber(application_, UINT(Setting::Busy), 1);
  SetNumber(application_, UINT(Setting::Busy), 1);
  SetNumber(application_, UINT(Setting::WindowState), 1);
  EXPECT_EQ(seen, std::vector<UINT>{UINT(Setting::Busy)}) << "once, and only for its setting";
  EXPECT_TRUE(UnregisterSettingCallback(application_, UINT(Setting::Busy), Remember));
  SetNumber(application_, UINT(Setting::Busy), 0);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_FALSE(UnregisterSettingCallback(application_, UINT(Setting::Busy), Remember));
}

std::vector<std::string> told;
INT_PTR WINAPI TellText(Instance instance, UINT kind, const char* text) {
  told.push_back(instance == kInstance && kind == 0 ? (text ? text : "(none)") : "(wrong call)");
  return 0;
}

// A container that shows the session hears of each change of what the status line shows, until it takes its routine
// back.
TEST_F(CoreTest, TheStatusTextRoutineHearsWhatTheStatusLineShows) {
  const SessionServices* services = GetSessionServices(kInstance);
  ASSERT_NE(services, nullptr);
  const auto routine = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&TellText));
  EXPECT_FALSE(SetCoreCallback(kInstance, 105, routine));
  EXPECT_FALSE(SetCoreCallback(0x7199, UINT(DocumentCallback::StatusText), routine));
  ASSERT_TRUE(SetCoreCallback(kInstance, UINT(DocumentCallback::StatusText), routine));
  told.clear();
  const UINT_PTR first = PushStatusText(services, kInstance, "Connecting");
  const UINT_PTR second = PushStatusText(services, kInstance, "Copies the selection");
  PushStatusText(services, kInstance, "Copies the selection");  // the same text again: no change
  PopStatusText(services, kInstance, second);                   // the copy still shows it
  PopStatusText(services, kInstance, 0);                        // no such text
  EXPECT_EQ(told, (std::vector<std::string>{"Connecting", "Copies the selection"}));
  told.clear();
  PopStatusText(services, kInstance, second + 1);
  PopStatusText(services, kInstance, first);
  EXPECT_EQ(told, (std::vector<std::string>{"Connecting", "(none)"}));

  ASSERT_TRUE(SetCoreCallback(kInstance, UINT(DocumentCallback::StatusText), nullptr));
  told.clear();
  PopStatusText(services, kInstance, PushStatusText(services, kInstance, "Ready"));
  EXPECT_TRUE(told.empty());
}

std::vector<UINT> ran;
INT_PTR WINAPI Record(Instance instance, UINT command, INT_PTR* words) {
  ran.push_back(command);
  return instance == kInstance ? words[0] + 1 : -1;
}

TEST_F(CoreTest, CommandsRunNowOrFromTheQueue) {
  ran.clear();
  for (UINT id : {900u, 300u, 600u}) ASSERT_TRUE(RegisterCommand(processor_, id, Record));
  INT_PTR words[kCommandWords] = {41};
  EXPECT_EQ(RunCommand(processor_, 600, kOriginDialog, UINT(CommandMode::Now), words), 42);
  EXPECT_EQ(RunCommand(processor_, 300, kOriginDialog, UINT(CommandMode::Queued), words), 1);
  EXPECT_EQ(RunCommand(processor_, 900, kOriginDialog, UINT(CommandMode::Queued), words), 1);
  EXPECT_TRUE(HasPendingCommands(processor_));
  EXPECT_EQ(ran, std::vector<UINT>{600});
  ProcessCommands(processor_, UINT(PumpMode::QueueOnly));
  EXPECT_EQ(ran, (std::vector<UINT>{600, 300, 900}));
  EXPECT_FALSE(HasPendingCommands(processor_));

  EXPECT_EQ(RunCommand(processor_, 777, kOriginDialog, UINT(CommandMode::Now), words), 0);
  EXPECT_EQ(GetCommandError(application_), UINT(CoreError::UnknownCommand));
  EXPECT_TRUE(EnableCommand(processor_, 300, FALSE));
  EXPECT_EQ(RunCommand(processor_, 300, kOriginDialog, UINT(CommandMode::Now), words), 0);
  EXPECT_EQ(GetCommandError(application_), UINT(CoreError::CommandDisabled));

  RunCommand(processor_, 900, kOriginDialog, UINT(CommandMode::Queued), words);
  FlushCommands(processor_);
  EXPECT_FALSE(HasPendingCommands(processor_));
}

INT_PTR WINAPI Stand(Instance, UINT, INT_PTR* words) { return words[0] + 100; }

// A handler that stands in for a command gives back the one that it replaced, which the caller puts back later.
TEST_F(CoreTest, AStandInHandlerGivesBackTheOneItReplaced) {
  ASSERT_TRUE(RegisterCommand(processor_, 610, Record));
  EXPECT_EQ(SetCommandHandler(processor_, 610, Stand), &Record);
  INT_PTR words[kCommandWords] = {1};
  EXPECT_EQ(RunCommand(processor_, 610, kOriginDialog, UINT(CommandMode::Now), words), 101);
  EXPECT_EQ(SetCommandHandler(processor_, 610, Record), &Stand);
  EXPECT_EQ(RunCommand(processor_, 610, kOriginDialog, UINT(CommandMode::Now), words), 2);

  // A command that had none has none again once the stand-in is taken away.
  EXPECT_EQ(SetCommandHandler(processor_, 611, Stand), nullptr);
  EXPECT_EQ(SetCommandHandler(processor_, 611, nullptr), &Stand);
  EXPECT_EQ(RunCommand(processor_, 611, kOriginDialog, UINT(CommandMode::Now), words), 0);
  EXPECT_EQ(GetCommandError(application_), UINT(CoreError::UnknownCommand));
  EXPECT_EQ(SetCommandHandler(nullptr, 611, Stand), nullptr);
}

// A command that closes the session from inside itself, as a user closes the window while a script runs.
INT_PTR WINAPI CloseFromInside(Instance instance, UINT, INT_PTR* words) {
  const ApplicationRecord* names = GetApplicationRecord(instance);
  RunCommand(GetCommandProcessor(instance), names->closeCommand, kOriginOther, UINT(CommandMode::NowOrQueued), nullptr);
  *reinterpret_cast<LONG*>(words[0]) = GetNumber(GetSettings(instance), UINT(Setting::CloseWaiting));
  return 1;
}

TEST_F(CoreTest, ACloseThatWaitsForTheRunningCommandSaysSo) {
  const ApplicationRecord* names = GetApplicationRecord(kInstance);
  ASSERT_TRUE(RegisterCommand(processor_, 901, CloseFromInside));
  LONG waiting = 0;
  INT_PTR words[kCommandWords] = {INT_PTR(&waiting)};
  RunCommand(processor_, 901, kOriginDialog, UINT(CommandMode::Now), words);
  EXPECT_EQ(waiting, 1) << "the close waits in the queue";
  EXPECT_EQ(GetNumber(application_, UINT(Setting::Closing)), 0);
  ProcessCommands(processor_, UINT(PumpMode::QueueOnly));
  EXPECT_EQ(GetNumber(application_, UINT(Setting::Closing)), 1) << "then it runs";
  EXPECT_EQ(GetNumber(application_, UINT(Setting::CloseWaiting)), 0);
  SetNumber(application_, UINT(Setting::Closing), 0);
  RunCommand(processor_, names->closeCommand, kOriginDialog, UINT(CommandMode::NowOrQueued), nullptr);
  EXPECT_EQ(GetNumber(application_, UINT(Setting::CloseWaiting)), 0) << "a close that runs at once waits for nothing";
}

TEST_F(CoreTest, TheCoreCommandsSetAndCloseThroughTheRecord) {
  const ApplicationRecord* names = GetApplicationRecord(kInstance);
  INT_PTR set[kCommandWords] = {INT_PTR(Setting::ProfilePort), 2323};
  RunCommand(processor_, names->setNumberId, kOriginDialog, UINT(CommandMode::NowOrQueued), set);
  EXPECT_EQ(GetCommandError(application_), 0u);
  EXPECT_EQ(GetNumber(application_, UINT(Setting::ProfilePort)), 2323);

  INT_PTR outside[kCommandWords] = {INT_PTR(Setting::ProfilePort), 70000};
  RunCommand(processor_, names->setNumberId, kOriginDialog, UINT(CommandMode::Now), outside);
  EXPECT_EQ(GetCommandError(application_), UINT(CoreError::OutOfRange));
  EXPECT_EQ(GetNumber(application_, UINT(Setting::ProfilePort)), 2323);

  char buffer[16] = "";
  UINT size = sizeof buffer;
  SetString(application_, UINT(Setting::ProfileHost), "alpha");
  INT_PTR get[kCommandWords] = {INT_PTR(Setting::ProfileHost), INT_PTR(buffer), INT_PTR(&size)};
  RunCommand(processor_, names->getTextCommand, kOriginAutomation, UINT(CommandMode::Now), get);
  EXPECT_STREQ(buffer, "alpha");
  EXPECT_EQ(size, 5u);

  EXPECT_EQ(GetNumber(application_, UINT(Setting::Closing)), 0);
  RunCommand(processor_, names->closeCommand, kOriginInternal, UINT(CommandMode::Now), nullptr);
  EXPECT_EQ(GetNumber(application_, UINT(Setting::Closing)), 1);
}

TEST_F(CoreTest, AnUnavailableSettingRefusesItsCommandsAndComesBack) {
  const ApplicationRecord* names = GetApplicationRecord(kInstance);
  constexpr UINT kMask = UINT(Setting::TraceMask);
  EXPECT_EQ(GetSettingState(application_, kMask), UINT(SettingState::Changeable));
  EXPECT_EQ(GetSettingState(application_, UINT(Setting::UserLanguage)), UINT(SettingState::ReadOnly));
  EXPECT_EQ(GetSettingState(application_, 9999), UINT(SettingState::Unknown));
  ASSERT_TRUE(DisableSetting(application_, kMask, FALSE));
  EXPECT_EQ(GetSettingState(application_, kMask), UINT(SettingState::Unavailable));
  EXPECT_FALSE(CanChangeSetting(application_, kMask));
  INT_PTR set[kCommandWords] = {INT_PTR(kMask), 0x1F};
  RunCommand(processor_, names->setNumberId, kOriginAutomation, UINT(CommandMode::Now), set);
  EXPECT_EQ(GetCommandError(application_), UINT(CoreError::Unavailable));
  EXPECT_EQ(GetNumber(application_, kMask), 0);
  char reason[128] = "";
  GetErrorText(kInstance, UINT(CoreError::Unavailable), reason, sizeof reason);
  EXPECT_STREQ(reason, "The setting belongs to a feature that is off for this session.");
  ASSERT_TRUE(DisableSetting(application_, kMask, TRUE));
  RunCommand(processor_, names->setNumberId, kOriginAutomation, UINT(CommandMode::Now), set);
  EXPECT_EQ(GetCommandError(application_), 0u);
  EXPECT_EQ(GetNumber(application_, kMask), 0x1F);
  // A setting that a component serves can be made unavailable before it is known here.
  EXPECT_TRUE(DisableSetting(application_, 427, FALSE));
  EXPECT_EQ(GetSettingState(application_, 427), UINT(SettingState::Unavailable));
  EXPECT_FALSE(DisableSetting(nullptr, kMask, FALSE));
}

// The states are bits: 1 a setting of the session, 2 its feature is off, 4 the core alone sets it.
TEST_F(CoreTest, StatementsOfSettingsThatDoNotChangeAreReportedWithTheirReason) {
  constexpr UINT kMask = UINT(Setting::TraceMask);
  constexpr UINT kLanguage = UINT(Setting::UserLanguage);
  EXPECT_EQ(GetSettingState(application_, kLanguage), 5u);
  ASSERT_TRUE(DisableSetting(application_, kMask, FALSE));
  EXPECT_EQ(GetSettingState(application_, kMask), 3u);

  char note[256] = "";
  const UINT length = ReportSettingStatement(kInstance, kMask, 4090, "TraceMask = 33", note, sizeof note);
  EXPECT_EQ(length, std::strlen(note));
  EXPECT_STREQ(note, "TraceMask = 33 does not run: the setting belongs to a feature that is off for this session.");
  ReportSettingStatement(kInstance, kLanguage, 4096, "SetNumber(UserLanguage, 2)", note, sizeof note);
  EXPECT_STREQ(note, "SetNumber(UserLanguage, 2) does not run: the session sets this value itself.");
  char small[12] = "";
  EXPECT_EQ(ReportSettingStatement(kInstance, kLanguage, 4096, "UserLanguage = 2", small, sizeof small), 11u);
  EXPECT_STREQ(small, "UserLanguag") << "cut to the buffer";
  EXPECT_EQ(ReportSettingStatement(kInstance, kLanguage, 4100, "x", note, sizeof note), 0u) << "no such note";
  EXPECT_STREQ(note, "");
  EXPECT_EQ(ReportSettingStatement(kInstance, 9999, 4090, "x", note, sizeof note), 0u) << "no such setting";
  EXPECT_EQ(ReportSettingStatement(0x7999, kMask, 4090, "x", note, sizeof note), 0u) << "no such session";
  DisableSetting(application_, kMask, TRUE);
}

// A value as statements name it: its choice as one word, True or False for a boolean, else its number; a statement
// written so reads back as the same value.
TEST_F(CoreTest, StatementNamesOfValuesReadBackAsTheirValues) {
  const ApplicationRecord* names = GetApplicationRecord(kInstance);
  ASSERT_NE(names, nullptr);
  const UINT set = UINT(names->setNumberId);
  struct Row {
    Setting setting;
    LONG value;
    const char* name;
    BOOL boolean;
  };
  for (const Row& row : {Row{Setting::ScriptLanguage, 4, "CommandLanguageRecorded", FALSE},
                         Row{Setting::WindowVisible, 0, "Hidden", TRUE}, Row{Setting::ConfirmExit, 1, "True", TRUE},
                         Row{Setting::ProfilePort, 2323, "2323", FALSE}}) {
    const INT_PTR pair[2] = {INT_PTR(row.setting), row.value};
    char text[64] = "";
    EXPECT_EQ(GetValueStatementName(kInstance, set, 1, pair, text, sizeof text), std::strlen(row.name));
    EXPECT_STREQ(text, row.name);
    EXPECT_EQ(IsBooleanSetting(kInstance, set, 1, pair, text), row.boolean) << row.name;
    char statement[128] = "";
    GetSettingStatementName(kInstance, UINT(row.setting), 0, text, sizeof text);
    std::snprintf(statement, sizeof statement, "SetNumber(%s, %s)", text, row.name);
    CommandObject* command = ParseCommandText(kInstance, statement);
    ASSERT_NE(command, nullptr) << statement;
    EXPECT_EQ(GetCommandObjectWord(command, sizeof(INT_PTR)), row.value) << statement;
    FreeCommandObjects(command);
  }
  EXPECT_EQ(ParseCommandText(kInstance, "SetNumber(Port, True)"), nullptr) << "not a boolean";
}

// The file query takes a relative name from the session's current folder and reports what it finds there.
// A file dialog keeps itself open on a name that no file may have.
TEST_F(CoreTest, TheFileNameCheckRefusesEmptyNamesAndWildcards) {
  FileServices* files = GetFileServices(kInstance);
  for (const char* name : {"", "a*.txt", "what?", "a|b", "<x>", "\"q\""})
    EXPECT_TRUE(CheckFileName(files, name)) << name;
  EXPECT_TRUE(CheckFileName(files, nullptr));
  for (const char* name : {"report.txt", "C:\\data\\a b.q7p", "..\\up"})
    EXPECT_FALSE(CheckFileName(files, name)) << name;
  EXPECT_FALSE(CheckFileName(nullptr, "")) << "no services: nothing to check against";
}

TEST_F(CoreTest, TheFileQueryFindsAReadOnlyFileInTheCurrentFolder) {
  FileServices* files = GetFileServices(kInstance);
  ASSERT_NE(files, nullptr);
  char before[MAX_PATH] = "";
  GetCurrentFolder(files, before);
  char temp[MAX_PATH] = "";
  ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
  const std::string folder = std::string{temp} + "q7rom_query";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string file = folder + "\\kept.txt";
  const HANDLE made =
      CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_READONLY, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  CloseHandle(made);
  ASSERT_TRUE(SetCurrentFolder(files, folder.c_str()));
  FileQuery* query = OpenFileQuery(files, "kept.txt");
  ASSERT_NE(query, nullptr);
  EXPECT_TRUE(RunFileQuery(query));
  EXPECT_NE(GetFileQueryAttributes(query) & FILE_ATTRIBUTE_READONLY, 0u);
  CloseFileQuery(query);
  query = OpenFileQuery(files, "missing.txt");
  EXPECT_FALSE(RunFileQuery(query));
  EXPECT_EQ(GetFileQueryAttributes(query), INVALID_FILE_ATTRIBUTES);
  CloseFileQuery(query);
  EXPECT_EQ(OpenFileQuery(nullptr, "kept.txt"), nullptr);
  SetCurrentFolder(files, before);
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(file.c_str());
  RemoveDirectoryA(folder.c_str());
}

TEST_F(CoreTest, ACommandDisabledBeforeItsComponentRegistersItStaysDisabled) {
  ran.clear();
  EXPECT_FALSE(IsCommandEnabled(processor_, 31));
  ASSERT_TRUE(EnableCommand(processor_, 31, FALSE));
  INT_PTR words[kCommandWords] = {1};
  EXPECT_EQ(RunCommand(processor_, 31, kOriginAutomation, UINT(CommandMode::Now), words), 0);
  EXPECT_EQ(GetCommandError(application_), UINT(CoreError::CommandDisabled)) << "not merely unknown";
  EXPECT_EQ(RunCommand(processor_, 31, kOriginAutomation, UINT(CommandMode::Queued), words), 0)
      << "a command without a handler is not queued";
  ASSERT_TRUE(EnableCommand(processor_, 32, TRUE));
  EXPECT_FALSE(IsCommandEnabled(processor_, 32)) << "enabled, but no component serves it";
  ASSERT_TRUE(RegisterCommand(processor_, 31, Record));
  EXPECT_FALSE(IsCommandEnabled(processor_, 31));
  EXPECT_EQ(RunCommand(processor_, 31, kOriginAutomation, UINT(CommandMode::Now), words), 0);
  EXPECT_TRUE(ran.empty());
  ASSERT_TRUE(EnableCommand(processor_, 31, TRUE));
  EXPECT_EQ(RunCommand(processor_, 31, kOriginAutomation, UINT(CommandMode::Now), words), 2);
  EXPECT_EQ(ran, std::vector<UINT>{31});
}

TEST_F(CoreTest, AQueuedTextCommandKeepsItsOwnCopyOfTheText) {
  const ApplicationRecord* names = GetApplicationRecord(kInstance);
  char host[] = "alpha";
  INT_PTR set[kCommandWords] = {INT_PTR(Setting::ProfileHost), INT_PTR(host)};
  ASSERT_EQ(RunCommand(processor_, names->setTextId, kOriginDialog, UINT(CommandMode::Queued), set), 1);
  lstrcpyA(host, "omega");  // the caller's buffer changes before the command runs
  ProcessCommands(processor_, UINT(PumpMode::QueueOnly));
  char text[64] = "";
  GetString(application_, UINT(Setting::ProfileHost), text, sizeof text);
  EXPECT_STREQ(text, "alpha");
}

INT_PTR WINAPI AskWhileRunning(Instance, UINT, INT_PTR* words) {
  return MayEndSession(reinterpret_cast<Processor*>(words[0]));
}

TEST_F(CoreTest, WindowsMayEndTheSessionOnlyWhileNoCommandRuns) {
  EXPECT_TRUE(MayEndSession(processor_));
  ASSERT_TRUE(RegisterCommand(processor_, 901, AskWhileRunning));
  INT_PTR words[kCommandWords] = {INT_PTR(processor_)};
  EXPECT_EQ(RunCommand(processor_, 901, kOriginInternal, UINT(CommandMode::Now), words), FALSE);
  EXPECT_FALSE(MayEndSession(nullptr));
}

TEST_F(CoreTest, TheCursorWaitsWhileTheSessionIsBusy) {
  SetNumber(application_, UINT(Setting::Busy), 1);
  EXPECT_TRUE(SetSessionCursor(kInstance, HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
  EXPECT_FALSE(SetSessionCursor(kInstance, HTCAPTION, WM_MOUSEMOVE)) << "the frame keeps its own cursors";
  SetNumber(application_, UINT(Setting::Busy), 0);
  EXPECT_FALSE(SetSessionCursor(kInstance, HTCLIENT, WM_MOUSEMOVE));
  EXPECT_FALSE(SetSessionCursor(0x7999, HTCLIENT, WM_MOUSEMOVE));
}

// The shell gates caption and border drags on the command that places the main window, and tells it the window's
// new place after a move or a resize.
TEST_F(CoreTest, TheApplicationRecordNamesTheCommandThatPlacesTheWindow) {
  constexpr int32_t kPlaceMainWindow = 119;
  EXPECT_EQ(GetApplicationRecord(kInstance)->moveCommand, kPlaceMainWindow);
}

TEST_F(CoreTest, CommandsTellTheirKind) {
  const ApplicationRecord* names = GetApplicationRecord(kInstance);
  EXPECT_EQ(GetCommandKind(application_, names->aboutCommand), UINT(CommandKind::Action));
  EXPECT_EQ(GetCommandKind(application_, names->setNumberId), UINT(CommandKind::Value));
  EXPECT_EQ(GetCommandKind(application_, names->passThroughCommand), UINT(CommandKind::Internal));
  EXPECT_EQ(GetCommandKind(application_, names->passwordBoxCommand), UINT(CommandKind::Internal));
  EXPECT_NE(names->passwordBoxCommand, int32_t(Command::DdeService)) << "the DDE command has its own number";
  EXPECT_EQ(GetCommandKind(application_, 9999), UINT(CommandKind::Unknown));
  EXPECT_EQ(GetCommandKind(nullptr, names->aboutCommand), UINT(CommandKind::Unknown));
}

std::string WindowText(HWND window) {
  char text[2048] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

TEST_F(CoreTest, HelpShowsItsTopicsAndTheContentsForAnyOther) {
  ASSERT_TRUE(ShowHelpTopic(kInstance, 101));
  const HWND help = FindWindowA("Q7HelpWindow", nullptr);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(WindowText(help), "Vantorel Host Session Help - Opening settings");
  const HWND text = GetDlgItem(help, 101);
  EXPECT_EQ(WindowText(text).rfind("Chooses a settings file for the session to open.", 0), 0u) << WindowText(text);
  EXPECT_NE(WindowText(text).find("\r\n\r\nKeep settings files in one folder"), std::string::npos)
      << "paragraphs stay apart";
  const HWND contents = GetDlgItem(help, 100);
  EXPECT_GT(SendMessageA(contents, LB_GETCOUNT, 0, 0), 10);
  char selected[128] = "";
  SendMessageA(contents, LB_GETTEXT, SendMessageA(contents, LB_GETCURSEL, 0, 0), LPARAM(selected));
  EXPECT_STREQ(selected, "Opening settings");
  for (const char* control : {"Information", "Prompt"}) {
    EXPECT_EQ(SendMessageA(contents, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(control)), LB_ERR)
        << "the texts of controls are no topics of the contents: " << control;
  }

  // The Help menu's command gives no topic, which is the contents; a topic that is not written is too.
  const ApplicationRecord* names = GetApplicationRecord(kInstance);
  INT_PTR words[kCommandWords] = {};
  EXPECT_TRUE(RunCommand(processor_, UINT(Command::Help), kOriginOther, UINT(CommandMode::Now), words));
  EXPECT_EQ(FindWindowA("Q7HelpWindow", nullptr), help) << "one help window";
  EXPECT_EQ(WindowText(help), "Vantorel Host Session Help");
  ASSERT_TRUE(ShowHelpTopic(kInstance, 4242));
  EXPECT_EQ(WindowText(help), "Vantorel Host Session Help");
  EXPECT_TRUE(ValidateCommandParam(kInstance, UINT(Command::Help), 1, words)) << "a topic is no setting";
  EXPECT_NE(names, nullptr);

  // The words are the help file, the topic and a keyword, which names a topic by its title.
  char noFile[] = "", keyword[] = "running a SCRIPT", lost[] = "nothing of that title";
  INT_PTR byKeyword[kCommandWords] = {INT_PTR(noFile), 101, INT_PTR(keyword)};
  EXPECT_TRUE(RunCommand(processor_, UINT(Command::Help), kOriginAutomation, UINT(CommandMode::Now), byKeyword));
  EXPECT_EQ(WindowText(help), "Vantorel Host Session Help - Running a script");
  INT_PTR byTopic[kCommandWords] = {INT_PTR(noFile), 101, INT_PTR(noFile)};
  EXPECT_TRUE(RunCommand(processor_, UINT(Command::Help), kOriginAutomation, UINT(CommandMode::Now), byTopic));
  EXPECT_EQ(WindowText(help), "Vantorel Host Session Help - Opening settings");
  INT_PTR unknown[kCommandWords] = {0, 101, INT_PTR(lost)};
  EXPECT_TRUE(RunCommand(processor_, UINT(Command::Help), kOriginAutomation, UINT(CommandMode::Now), unknown));
  EXPECT_EQ(WindowText(help), "Vantorel Host Session Help");
  char otherFile[] = "c:\\elsewhere\\other.hlp";
  INT_PTR elsewhere[kCommandWords] = {INT_PTR(otherFile), 101, 0};
  EXPECT_FALSE(RunCommand(processor_, UINT(Command::Help), kOriginAutomation, UINT(CommandMode::Now), elsewhere));
  EXPECT_EQ(GetCommandError(application_), UINT(CoreError::BadParameter)) << "the session has no other help";
  EXPECT_EQ(WindowText(help), "Vantorel Host Session Help");
  uint8_t types[kParamTypes];
  ASSERT_EQ(GetCommandParamCount(kInstance, UINT(Command::RunScript), types), 2u) << "a file and its arguments";
  EXPECT_EQ(types[1], uint8_t(ParamType::OptionalText));
  EXPECT_TRUE(ValidateCommandParam(kInstance, UINT(Command::RunScript), 1, words)) << "the arguments may be left out";
  EXPECT_FALSE(ValidateCommandParam(kInstance, UINT(Command::RunScript), 0, words)) << "the file may not";
  ASSERT_EQ(GetCommandParamCount(kInstance, UINT(Command::Help), types), 3u);
  EXPECT_EQ(types[0], uint8_t(ParamType::Text));
  EXPECT_EQ(types[1], uint8_t(ParamType::Number));
  EXPECT_EQ(types[2], uint8_t(ParamType::Text));
  DestroyWindow(help);
  EXPECT_FALSE(ShowHelpTopic(0x7999, 101)) << "no such session";
}

TEST_F(CoreTest, ContextHelpModeEndsWithEscapeOrWhenTheWindowIsLeft) {
  constexpr UINT kMode = UINT(Setting::HelpPending);
  constexpr UINT_PTR kKeyboardTimer = 401;
  BYTE keys[256] = {};
  EXPECT_FALSE(SessionTimer(kInstance, keys)) << "not in the mode";
  EXPECT_FALSE(KillTimer(window_, kKeyboardTimer)) << "no timer without the mode";

  SetNumber(application_, kMode, 1);
  EXPECT_TRUE(KillTimer(window_, kKeyboardTimer)) << "the mode starts the keyboard timer";
  EXPECT_TRUE(SetSessionCursor(kInstance, HTCAPTION, WM_MOUSEMOVE)) << "the help cursor on every part";
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HELP));
  EXPECT_FALSE(SetSessionCursor(kInstance, UINT(HTERROR), WM_LBUTTONDOWN)) << "an error click is the display's";
  keys[VK_SHIFT] = 0x80;
  EXPECT_TRUE(SessionTimer(kInstance, keys)) << "other keys keep the mode";
  EXPECT_TRUE(KillTimer(window_, kKeyboardTimer)) << "and the timer goes on";
  EXPECT_TRUE(SessionTimer(kInstance, nullptr)) << "without a keyboard state";
  keys[VK_ESCAPE] = 0x80;
  EXPECT_FALSE(SessionTimer(kInstance, keys));
  EXPECT_EQ(GetNumber(application_, kMode), 0) << "Escape ends it";
  KillTimer(window_, kKeyboardTimer);
  EXPECT_FALSE(SetSessionCursor(kInstance, HTCAPTION, WM_MOUSEMOVE));

  SetNumber(application_, kMode, 1);
  NoteSessionActivation(kInstance, window_, WA_ACTIVE);
  EXPECT_EQ(GetNumber(application_, kMode), 1);
  NoteSessionActivation(kInstance, window_, WA_INACTIVE);
  EXPECT_EQ(GetNumber(application_, kMode), 0) << "leaving the window ends it";
  NoteSessionActivation(0x7999, window_, WA_INACTIVE);
  EXPECT_FALSE(SessionTimer(0x7999, keys)) << "no such session";
}

TEST_F(CoreTest, ContextHelpShowsTheTextOfTheControlUntilTheNextClick) {
  const HWND dialog =
      CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr, nullptr, nullptr);
  const HWND control = CreateWindowExA(0, "BUTTON", "Copy", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, dialog,
                                       HMENU(INT_PTR(33)), nullptr, nullptr);
  const HWND other = CreateWindowExA(0, "BUTTON", "Picture", WS_CHILD | WS_VISIBLE, 80, 10, 60, 20, dialog,
                                     HMENU(INT_PTR(104)), nullptr, nullptr);
  const DWORD table[] = {104, DWORD(-1), 33, 1233, 0, 0};
  EXPECT_FALSE(ShowContextHelp(kInstance, other, HELP_WM_HELP, table)) << "a control without help";
  EXPECT_EQ(FindWindowA("Q7HelpPopup", nullptr), nullptr);
  ASSERT_TRUE(ShowContextHelp(kInstance, control, HELP_WM_HELP, table));
  const HWND popup = FindWindowA("Q7HelpPopup", nullptr);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(WindowText(popup), "Copies the information shown into the clipboard.");
  RECT under{}, shown{};
  GetWindowRect(control, &under);
  GetWindowRect(popup, &shown);
  EXPECT_GE(shown.top, under.bottom) << "below the control";
  SendMessageA(popup, WM_LBUTTONDOWN, 0, 0);
  EXPECT_FALSE(IsWindow(popup)) << "a click ends it";
  // A key ends it too, and does not reach the control, which has the focus again.
  SetFocus(control);
  ASSERT_TRUE(ShowContextHelp(kInstance, control, HELP_WM_HELP, table));
  const HWND again = FindWindowA("Q7HelpPopup", nullptr);
  EXPECT_EQ(GetFocus(), again);
  SendMessageA(again, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(IsWindow(again));
  EXPECT_EQ(GetFocus(), control);
  EXPECT_FALSE(ShowContextHelp(kInstance, control, 99, table));
  DestroyWindow(dialog);
}

void WINAPI Completed(CommandCompletion* completion) { completion->value = completion->result; }

TEST_F(CoreTest, CommandObjectsRunInOrderAndReportTheirCompletion) {
  ran.clear();
  RegisterCommand(processor_, 400, Record);
  RegisterCommand(processor_, 401, Record);
  INT_PTR words[kCommandWords] = {1};
  CommandObject* first = CreateCommandObject(kInstance, 400, 1, words);
  CommandObject* second = CreateCommandObject(kInstance, 401, 1, words);
  ASSERT_TRUE(SetCommandObjectWord(second, sizeof(INT_PTR) * 0, 9));
  EXPECT_FALSE(SetCommandObjectWord(second, sizeof(INT_PTR) * kCommandWords, 9)) << "past the words";
  EXPECT_FALSE(SetCommandObjectWord(second, 3, 9)) << "inside a word";
  CommandObject* list = AppendCommandObject(AppendCommandObject(nullptr, first), second);
  EXPECT_EQ(nextCmd(list), second);
  EXPECT_EQ(GetCommandObjectId(nextCmd(list)), 401u);
  // The shell finds this step by its name.
  const auto named = reinterpret_cast<decltype(&nextCmd)>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("Q7ROM.dll"), "_nextCmd")));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named(list), second);
  EXPECT_EQ(GetCommandObjectWord(second, 0), 9);
  CommandCompletion completion{Completed, 0, FALSE, 0};
  ASSERT_TRUE(AttachCommandCompletion(second, &completion));
  ASSERT_TRUE(QueueCommandObject(processor_, kOriginAutomation, list));
  ProcessCommands(processor_, UINT(PumpMode::QueueOnly));
  EXPECT_EQ(ran, (std::vector<UINT>{400, 401}));
  EXPECT_TRUE(completion.done);
  EXPECT_EQ(completion.value, 10);
}

TEST_F(CoreTest, ParametersOfTheCoreCommandsAreChecked) {
  uint8_t types[kParamTypes];
  EXPECT_EQ(GetCommandParamCount(kInstance, UINT(Command::GetText), types), 3u);
  EXPECT_EQ(types[1], uint8_t(ParamType::TextBuffer));
  EXPECT_EQ(types[3], uint8_t(ParamType::None));
  const INT_PTR good[kCommandWords] = {INT_PTR(Setting::ProfileHost), INT_PTR("x")};
  const INT_PTR bad[kCommandWords] = {9999, 0};
  EXPECT_TRUE(ValidateCommandParam(kInstance, UINT(Command::SetText), 0, good));
  EXPECT_TRUE(ValidateCommandParam(kInstance, UINT(Command::SetText), 1, good));
  EXPECT_FALSE(ValidateCommandParam(kInstance, UINT(Command::SetText), 0, bad));
  EXPECT_FALSE(ValidateCommandParam(kInstance, UINT(Command::SetText), 1, bad));
  EXPECT_FALSE(ValidateCommandParam(kInstance, UINT(Command::SetText), 2, good)) << "no third parameter";
}

TEST_F(CoreTest, TheQuitMessageEndsTheSession) {
  PostQuitMessage(0);
  ProcessCommands(processor_, UINT(PumpMode::Session));
  EXPECT_EQ(GetNumber(application_, UINT(Setting::Closing)), 1);
  MSG message;
  EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "left for the caller's loop";
}

TEST_F(CoreTest, StringsAndMessagesComeFromTheResourceModule) {
  char text[128];
  EXPECT_GT(LoadCoreString(kInstance, Q7_GROUP_SHELL, 211, text, sizeof text), 0u);
  EXPECT_EQ(LoadCoreString(kInstance, 999, 1, text, sizeof text), 0u);
  EXPECT_STREQ(text, "");
  EXPECT_GT(GetErrorText(kInstance, 4915, text, sizeof text), 0u);
  EXPECT_EQ(LoadCoreString(kInstance, Q7_GROUP_SHELL, 211, text, 1), 0u);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(ShowCoreMessage(kInstance, nullptr, nullptr), 0);
}

std::string& ShownMessage() {
  static std::string shown;
  return shown;
}

BOOL CALLBACK ReadMessageBox(HWND window, LPARAM) {
  char name[16] = "";
  GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, "#32770") != 0) return TRUE;
  constexpr int kMessageText = 0xFFFF;
  char text[256] = "";
  GetDlgItemTextA(window, kMessageText, text, sizeof text);
  ShownMessage() = text;
  PostMessageA(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

void CALLBACK AnswerMessageBox(HWND, UINT, UINT_PTR timer, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), ReadMessageBox, 0);
  if (!ShownMessage().empty()) KillTimer(nullptr, timer);
}

// Several texts take the places of the message's %s in turn.
TEST_F(CoreTest, AMessageTakesSeveralTextsInTurn) {
  const UINT_PTR inserts[] = {UINT_PTR("Work"), UINT_PTR("C:\\Q7WIN.EXE"), UINT_PTR("C:\\Desk\\Work.lnk")};
  ShownMessage().clear();
  SetTimer(nullptr, 0, 50, AnswerMessageBox);
  ShowCoreMessage(kInstance, nullptr, FormatCoreMessage(4, 61, MB_OK, UINT(std::size(inserts)), UINT_PTR(inserts), 0));
  EXPECT_EQ(ShownMessage(), "The shortcut Work to C:\\Q7WIN.EXE could not be made as C:\\Desk\\Work.lnk.");
}

// The entries by which the shell reads a text, a number and a long text of the session by number.
TEST_F(CoreTest, TheCallbackTableCarriesTheCoresTextNumberAndLongText) {
  using TextEntry = void(WINAPI*)(Instance, int, char*, int*);
  using NumberEntry = void(WINAPI*)(Instance, int, int*);
  FARPROC* table = GetCallbackTable(kInstance);
  ASSERT_NE(table, nullptr);
  const auto text = reinterpret_cast<TextEntry>(reinterpret_cast<void (*)()>(table[UINT(CallbackSlot::CoreText)]));
  const auto number =
      reinterpret_cast<NumberEntry>(reinterpret_cast<void (*)()>(table[UINT(CallbackSlot::CoreNumber)]));
  const auto longText = reinterpret_cast<TextEntry>(reinterpret_cast<void (*)()>(table[UINT(CallbackSlot::LongText)]));
  ASSERT_NE(text, nullptr);
  ASSERT_NE(number, nullptr);
  ASSERT_NE(longText, nullptr);

  // A text by its number, group * 1000 + number, as error texts are found.
  char buffer[261] = {};
  int length = sizeof buffer;
  text(kInstance, Q7_CORE_STRING(Q7_GROUP_SHELL, 1), buffer, &length);
  EXPECT_STREQ(buffer, "Vantorel Host Session");
  EXPECT_EQ(length, 21);
  char small[9] = {};
  length = sizeof small;
  text(kInstance, Q7_CORE_STRING(Q7_GROUP_SHELL, 1), small, &length);
  EXPECT_STREQ(small, "Vantorel");
  length = sizeof buffer;
  text(kInstance, Q7_CORE_STRING(Q7_GROUP_SHELL, 999), buffer, &length);
  EXPECT_EQ(length, 0);

  // A number setting by its id, also one that has no property of its own; 0 for a text or no setting.
  SetNumber(application_, UINT(Setting::CommandResult), 23);
  int value = -1;
  number(kInstance, int(Setting::CommandResult), &value);
  EXPECT_EQ(value, 23);
  number(kInstance, int(Setting::ProfileHost), &value);
  EXPECT_EQ(value, 0);

  // A help topic's text. A room too small leaves the buffer empty and gives the length that the text needs.
  constexpr char kTitleBar[] =
      "The title bar names the session. Drag it to move the window; double-click it to maximize or restore the window.";
  std::vector<char> room(8, 'x');
  length = 7;
  longText(kInstance, 81, room.data(), &length);
  EXPECT_EQ(room[0], 0);
  ASSERT_EQ(length, int(sizeof kTitleBar - 1));
  room.assign(size_t(length) + 1, 'x');
  longText(kInstance, 81, room.data(), &length);
  EXPECT_STREQ(room.data(), kTitleBar);
  length = 7;
  longText(kInstance, 9999, room.data(), &length);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(room[0], 0);
}

// The core reports the product's modules that the process has loaded, from its own folder, for the module listing.
TEST_F(CoreTest, TheCallbackTableReportsTheProductsLoadedModules) {
  using ModulesEntry = char*(WINAPI*)(Instance);
  FARPROC* table = GetCallbackTable(kInstance);
  ASSERT_NE(table, nullptr);
  const auto modules = reinterpret_cast<ModulesEntry>(reinterpret_cast<void (*)()>(table[UINT(CallbackSlot::Modules)]));
  ASSERT_NE(modules, nullptr);
  char* list = modules(kInstance);
  ASSERT_NE(list, nullptr);
  std::vector<std::string> names;
  for (const char* name = list; *name; name += std::strlen(name) + 1) names.emplace_back(name);
  MiscFree(list);
  const auto has = [&names](const char* wanted) {
    for (const std::string& name : names) {
      if (_stricmp(name.c_str(), wanted) == 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("Q7ROM.dll"));
  EXPECT_TRUE(has("Q7MISC.dll"));
  EXPECT_FALSE(has("kernel32.dll")) << "a system library is no module of the product";
}

TEST(InstanceTableTest, ThisProcessIsNoOtherInstance) {
  ASSERT_NE(OpenSessionRecord("", GetCurrentProcessId()), nullptr);
  EXPECT_EQ(CountInstances(1), 0u);
  UINT count = 7;
  InstanceList* list = ListInstances(0, &count, nullptr);
  EXPECT_EQ(count, 0u);
  FreeInstanceList(list);
  CloseSessionRecord(GetCurrentProcessId());
}

TEST(SupportLibraryTest, MemoryAndPlatform) {
  auto* block = static_cast<char*>(MiscAllocate(16, TRUE));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[15], 0);
  block = static_cast<char*>(MiscResize(block, 4096));
  ASSERT_NE(block, nullptr);
  MiscFree(block);
  MiscFree(nullptr);
  EXPECT_TRUE(MiscIsNewLook());
  EXPECT_EQ(MiscPlatformKind(), UINT(PlatformKind::WindowsNt));
  char path[MAX_PATH];
  EXPECT_TRUE(MiscFileBesideModule(nullptr, "kernel32.dll", "mouse.ini", path, sizeof path));
  EXPECT_NE(std::string{path}.find("mouse.ini"), std::string::npos);
  EXPECT_FALSE(MiscFileBesideModule(nullptr, "no-such-module.dll", "x", path, sizeof path));
  HMODULE module = nullptr;
  EXPECT_NE(MiscLoadLibrary("no-such-library.dll", 0, &module), 0u);
  EXPECT_EQ(module, nullptr);
  EXPECT_EQ(MiscOpenFile("c:\\no\\such\\file", 1), nullptr);
}

TEST_F(CoreTest, ACommandTextGivesTheCommandWithItsWordsOnlyWhereTheParametersTakeThem) {
  CommandObject* command = ParseCommandText(kInstance, " Session.SetText(203, \"a \\\"b\\\" (c)\")");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(GetCommandObjectId(command), UINT(Command::SetText));
  EXPECT_EQ(GetCommandObjectWord(command, 0), 203);
  EXPECT_STREQ(reinterpret_cast<const char*>(GetCommandObjectWord(command, sizeof(INT_PTR))), "a \"b\" (c)");
  FreeCommandObjects(command);
  command = ParseCommandText(kInstance, "SetNumber(0x5B, -1)");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(GetCommandObjectWord(command, 0), 91);
  EXPECT_EQ(GetCommandObjectWord(command, sizeof(INT_PTR)), -1);
  FreeCommandObjects(command);
  for (const char* refused :
       {"GetText(40, 1234, 5678)", "PasswordBox(1, 2, 3, 4)", "PassThrough(4, 40, 1234)", "SetNumber(91, \"x\")",
        "SetNumber(91, 7x)", "SetNumber(91, 7", "Unknown(1)", "SetText(203, \"open"}) {
    EXPECT_EQ(ParseCommandText(kInstance, refused), nullptr) << refused;
  }
  command = ParseCommandText(kInstance, "About");
  EXPECT_NE(command, nullptr) << "a command without arguments";
  FreeCommandObjects(command);
}

// The statements that the setting dialogs show run as they stand: a setting by its name, a value by the name of its
// setting's choice.
TEST_F(CoreTest, ACommandTextNamesSettingsAndTheirValues) {
  struct Row {
    const char* text;
    INT_PTR setting;
    INT_PTR value;
  };
  for (const Row& row : {Row{"Session.SetNumber(Port, 2323)", 91, 2323},
                         Row{"SetNumber(windowstate, Maximized)", 29, 2}, Row{"SetNumber(WindowState, 1)", 29, 1}}) {
    CommandObject* command = ParseCommandText(kInstance, row.text);
    ASSERT_NE(command, nullptr) << row.text;
    EXPECT_EQ(GetCommandObjectWord(command, 0), row.setting) << row.text;
    EXPECT_EQ(GetCommandObjectWord(command, sizeof(INT_PTR)), row.value) << row.text;
    FreeCommandObjects(command);
  }
  for (const char* refused :
       {"SetNumber(Nowhere, 1)", "SetNumber(Port, Maximized)", "SetNumber(91, Normal)", "Help(Port)"}) {
    EXPECT_EQ(ParseCommandText(kInstance, refused), nullptr) << refused;
  }
}

}  // namespace
}  // namespace q7
