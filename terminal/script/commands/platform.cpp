// What the interpreter asks of the program, and the ways by which the program reaches the interpreter.
#include <windows.h>

#include "base/path.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "terminal/common/app_state.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/files/file_commands.h"
#include "terminal/connect/files/file_errors.h"
#include "terminal/connect/script_services.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/host_data.h"
#include "terminal/input/executor.h"
#include "terminal/resources/script_ids.h"
#include "terminal/script/basic/basic_host.h"
#include "terminal/script/basic/script_files.h"
#include "terminal/script/cmdwindow/command_window.h"
#include "terminal/script/commands/commands.h"
#include "terminal/script/eventtrace/event_trace.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/interpreter/keyword_tables.h"
#include "terminal/script/interpreter/variables.h"
#include "terminal/script/recorder/recorder.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"

namespace terminal::ycl {

std::optional<bool> FileCondition(const std::string& name, Statement& s);
std::optional<std::string> ScreenFunction(const std::string& name, Statement& s);
std::optional<int> ScreenFind(Statement& s);

namespace {

constexpr size_t kLargestScript = 65535;
constexpr size_t kLongestConnectionName = 80;

struct CurrentFile {
  std::string name;
  std::string fullName;
} currentFile;

std::string ToHost(std::string_view local) { return Engine().translation.TranslateLocalToHost(local); }
std::string ToLocal(std::string_view host) { return HostToLocal(host); }

void ShowError(Error error, const std::string& argument) {
  ShowMessage(static_cast<UINT>(error), kError, {ToLocal(argument)});
}

std::string ScriptExtension() {
  const std::string extension = LoadLangString(IDS_YCL_EXTENSION);
  return "." + (extension.empty() ? std::string{"ycl"} : extension.substr(0, 4));
}

// The places where a script is looked for, in the order in which they are tried.
std::vector<std::string> ScriptCandidates(const std::string& name, const std::string& callerFolder) {
  // Only a drive or a share makes a name absolute; one that begins with a single backslash is looked for in every
  // folder too.
  const bool drive = name.size() >= 2 && base::IsLetter(name[0]) && name[1] == ':';
  const bool absolute = drive || name.starts_with("\\\\");
  const bool hasExtension = base::ExtensionOf(name).size() > 0;
  std::vector<std::string> folders{""};
  if (!absolute) {
    if (!callerFolder.empty()) folders.push_back(callerFolder);
    folders.push_back(GetUserDirectory());
    if (!App().settingsFile.empty()) folders.emplace_back(base::FolderOf(App().settingsFile));
    if (base::FolderOf(name).empty()) folders.emplace_back(base::FolderOf(win::ModulePath()));
    folders.push_back(LocateProductDir(ProductFolder::Scripts));
  }
  std::vector<std::string> candidates;
  for (const std::string& folder : folders) {
    if (!folder.empty() || candidates.empty()) {
      const std::string path = folder.empty() ? name : base::JoinPath(folder, name);
      candidates.push_back(path);
      if (!hasExtension) candidates.push_back(path + ScriptExtension());
    }
  }
  // The name as given and beside the calling script come before either with the default extension.
  if (!hasExtension && !absolute && !callerFolder.empty()) std::swap(candidates[1], candidates[2]);
  return candidates;
}

// A drive without its medium answers "not ready"; a name on it is not looked for anywhere else.
bool DriveIsReady(const std::string& name) {
  if (name.size() < 2 || name[1] != ':' || !base::IsLetter(name[0])) return true;
  const std::string root = name.substr(0, 2) + "\\";
  const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  const bool ready = GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0) ||
                     GetLastError() != ERROR_NOT_READY;
  SetErrorMode(previousMode);
  return ready;
}

std::optional<ScriptFile> ReadScriptFile(Statement& s, const std::string& name, const std::string& callerFolder,
                                         bool search) {
  if (!DriveIsReady(name)) {
    KeepFileError(s.showMessages, name, filk::FileError::NotReady);
    Ycl().errorReported = true;
    return std::nullopt;
  }
  for (const std::string& path : ScriptCandidates(name, callerFolder)) {
    if (!win::FileExists(path)) continue;
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes) &&
        (attributes.nFileSizeHigh != 0 || attributes.nFileSizeLow > kLargestScript)) {
      App().commandErrorStatus = CommandStatus::Failed;
      s.Fail(Error::ScriptTooLarge);
      return std::nullopt;
    }
    auto bytes = win::ReadWholeFile(path, kLargestScript);
    if (!bytes) {
      // A script that is there but cannot be read (locked, no access) is reported with its file error.
      filk::Checked(false);
      KeepFileError(s.showMessages, name);
      Ycl().errorReported = true;
      return std::nullopt;
    }
    return ScriptFile{win::FullPath(path), std::string(bytes->begin(), bytes->end())};
  }
  if (search) {
    s.errorArgument = name;
    s.Fail(Error::UnknownCommand);
  } else {
    KeepFileError(s.showMessages, name, filk::FileError::NotFound);
    Ycl().errorReported = true;
  }
  return std::nullopt;
}

// A file loop's search: each file is looked for when the loop asks for it, so a file that the loop's statement makes
// may be found too.
class WindowsFileSearch final : public FileSearch {
 public:
  explicit WindowsFileSearch(std::string pattern) : pattern_(std::move(pattern)), folder_(base::FolderOf(pattern_)) {}

  std::optional<std::string> Next() override {
    if (done_) return std::nullopt;
    // The status line tells what is searched for while the search lasts.
    const std::string searching =
        LoadLangString(IDS_YCL_SEARCHING) + " " + LoadLangString(IDS_YCL_SEARCHING_FOR, {pattern_});
    const StatusMode earlier = Shell().SetStatusLineMode(StatusMode::Message, searching);
    const base::ScopeExit restore{[earlier] { Shell().SetStatusLineMode(earlier, {}); }};
    WIN32_FIND_DATAA found{};
    for (bool more = Find(found); more; more = FindNextFileA(search_, &found) != FALSE) {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return base::JoinPath(folder_, found.cFileName);
    }
    done_ = true;
    return std::nullopt;
  }

 private:
  bool Find(WIN32_FIND_DATAA& found) {
    if (search_) return FindNextFileA(search_, &found) != FALSE;
    search_ = win::FindHandle{FindFirstFileA(pattern_.c_str(), &found)};
    return static_cast<bool>(search_);
  }

  std::string pattern_;
  std::string folder_;
  win::FindHandle search_;
  bool done_ = false;
};

std::string Language() {
  switch (PRIMARYLANGID(GetUserDefaultLangID())) {
    case LANG_GERMAN:
      return "GERMAN";
    case LANG_FRENCH:
      return "FRENCH";
    case LANG_JAPANESE:
      return "JAPANESE";
    case LANG_SWEDISH:
      return "SWEDISH";
    default:
      return "ENGLISH";
  }
}

std::optional<std::string> StringFunction(const std::string& name, Statement& s) {
  if (name == "$CODEPAGE") return OemCodePageText();
  if (name == "$DIR") return GetCurrentDirectoryPath();
  if (name == "$FILE") return ToHost(currentFile.name);
  if (name == "$FULLFILE") return ToHost(currentFile.fullName);
  if (name == "$SECONDS") return ElapsedSecondsText();
  if (name == "$WINDOW-HANDLE") return WindowHandleText();
  if (name == "$CONFIG") return App().settingsFile;
  if (name == "$VANTOR") {
    const std::string path = win::ModulePath();
    return path.substr(0, path.find_last_of("/:\\") + 1);
  }
  if (name == "$LANGUAGE") return Language();
  if (name == "$CONNECTION") return CurrentConnection().Text(vcom::Property::Type).substr(0, kLongestConnectionName);
  if (name == "$CONNECTION-HANDLE") return std::to_string(HostPort());
  return ScreenFunction(name, s);
}

std::optional<int> IntegerFunction(const std::string& name, Statement& s) {
  if (name == "SCREENFIND") return ScreenFind(s);
  const Screen& screen = Engine().screen;
  if (name == "ROW") return screen.Row() + screen.Memory().ScrollbackLines();
  if (name == "SROW") return screen.Row();
  if (name == "COLUMN" || name == "SCOLUMN") return screen.Column();
  return std::nullopt;
}

std::optional<bool> ConditionFunction(const std::string& name, Statement& s) {
  if (name == "FGD") return GetForegroundWindow() == MainWindow();
  if (name == "DCD") return IsConnected();
  if (name == "EXIST") {
    s.Expect('(');
    const std::string file = s.FunctionFileName();
    s.Expect(')');
    return s && !win::FindFiles(file).empty();
  }
  return FileCondition(name, s);
}

bool RunText(ScriptLanguage language, std::string_view text) {
  return terminal::RunScriptText(text, language == ScriptLanguage::Ycl ? ScriptKind::Ycl : ScriptKind::Basic);
}

bool PrepareToClose() {
  if (!ConfirmNoTransferRunning()) return false;
  YclState& ycl = Ycl();
  if (ycl.exitStatement.empty()) return true;
  const std::string statement = std::exchange(ycl.exitStatement, {});
  ycl.stop = false;
  ycl.waitNesting = 0;
  const ScopedFlags exiting{App().state, AppState::ExitStatementRuns};
  RunCommandLine(statement);
  return true;
}

// A forced reply is sent even while completion codes are disabled.
void SendHostModeLetter(bool forced) {
  if (!IsConnected() || (IsSettingOn(SettingId::DisableCompletionCodes) && !forced)) return;
  HostChannelWrite(HostModeLetter());
  FlushChannel(kHostChannel);
}

void AnswerHostCommand(std::string_view text, HostCommandKind kind, bool fedLocally) {
  if (!RunHostCommand(text, static_cast<int>(kind), fedLocally).empty())
    SendHostModeLetter(kind == HostCommandKind::ForceReply);
}

}  // namespace

std::string HostToLocal(std::string_view host) {
  std::string local{host};
  for (char& c : local) c = static_cast<char>(Engine().translation.TranslateHostToLocalChar(static_cast<uint8_t>(c)));
  return local;
}

void DisplayThroughEmulator(std::string_view text) {
  if (IsSettingOn(SettingId::QuietDisplay)) return;
  const ScopedSetting eightBit{SettingId::DisplayEightBit, true};
  // What is shown as if the host had sent it goes to the traffic log as received data.
  if (IsSettingOn(SettingId::Trace)) {
    for (const char c : text) Scripts().LogTrafficByte(TraceType::Received, static_cast<uint8_t>(c));
  }
  DisplayLocalText(text);
}

}  // namespace terminal::ycl

namespace terminal {

void InstallCommandLanguage() {
  using namespace ycl;
  PlatformHooks& platform = Platform();
  platform.Pump = [] { return PumpWhileBusy(false); };
  platform.ShowError = ShowError;
  platform.ToHost = ToHost;
  platform.StringFunction = StringFunction;
  platform.IntegerFunction = IntegerFunction;
  platform.ConditionFunction = ConditionFunction;
  platform.ReadScriptFile = ReadScriptFile;
  platform.SearchFiles = [](const std::string& pattern) -> std::shared_ptr<FileSearch> {
    return std::make_shared<WindowsFileSearch>(pattern);
  };
  platform.ChangeDrive = [](const std::string& drive) { return terminal::ChangeDrive(drive); };
  platform.SetCurrentFile = [](const std::string& hostText) {
    currentFile.fullName = ToLocal(hostText);
    currentFile.name = base::FileNameOf(currentFile.fullName);
  };

  platform.ClearXonInject = ClearXonInject;
  // The keyword tables are resources of the program itself.
  KeywordTableHooks& keywords = KeywordTableSource();
  keywords.LoadResource = [](unsigned name) {
    return win::ResourceBytes(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(name),
                              MAKEINTRESOURCEA(kKeywordTableResourceType));
  };
  keywords.Beep = [] { Shell().TerminalBeep(); };
  platform.TraceEndOfScript = [] {
    for (const char c : LoadLangString(IDS_YCL_END_OF_SCRIPT)) TraceEvent(TraceType::Note, static_cast<uint8_t>(c));
  };

  InstallEventTrace();
  InstallCommandWindow();
  InstallRecorder();
  InstallControlFlow();
  InstallHostCommands();
  InstallFileCommands();
  InstallConnectionCommands();
  InstallProgramCommands();
  InstallSettingCommands();
  InstallTransferCommands();
  InstallUtilityCommands();
  InstallKeyCommands();

  ScriptHooks& scripts = Scripts();
  scripts.IsScriptRunning = [] { return IsRunning() || NbIsScriptRunning(); };
  scripts.IsYclRunning = [] { return IsRunning(); };
  scripts.IsUnattended = [] { return !terminal::IsScriptIdle(); };
  scripts.TakeCommandErrorReport = [] {
    if (NbIsScriptRunning() || (IsRunning() && (!Ycl().showMessages || Ycl().errorReported))) return false;
    if (IsRunning()) Ycl().errorReported = true;
    return true;
  };
  scripts.YclPumpWhileBusy = [] { return PumpWhileBusy(false); };
  scripts.StopAllScripts = terminal::StopAllScripts;
  scripts.IsScriptWindowVisible = terminal::IsScriptWindowVisible;
  scripts.GetFileVersionNumber = terminal::GetFileVersionNumber;
  scripts.ClearPendingScriptRequest = [] { SetPendingScriptRequest(std::nullopt); };
  scripts.RunCommandLine = [](std::string_view line) { RunCommandLine(ToHost(line)); };
  scripts.RunScriptText = RunText;
  // Key actions, connection scripts and start-up: a BASIC script goes to the engine, a command-language one through
  // the request, which checks the language, the lengths and clears the selection as the Run Script dialog does.
  scripts.RunScriptFile = [](ScriptLanguage language, std::string_view file, std::string_view arguments) {
    if (language == ScriptLanguage::Basic) return NbRunScriptFile(std::string{file}, std::string{arguments}, true);
    return RunScriptRequest({std::string{file}, ToHost(arguments), ScriptKind::Ycl});
  };
  scripts.CompileBasic = [](std::string_view source, bool report) { return NbCompileScript(source, report); };
  scripts.ChooseScriptForSetting = [](void* owner, ScriptLanguage language, std::string& file, std::string& second) {
    ScriptRequest request{file, second, language == ScriptLanguage::Basic ? ScriptKind::Basic : ScriptKind::Ycl};
    if (!ChooseScriptForSetting(static_cast<HWND>(owner), request, 0)) return false;
    file = request.file;
    second = request.arguments;
    return true;
  };
  scripts.PrepareToClose = PrepareToClose;
  scripts.StopTransferServer = StopTransferServer;
  scripts.MayEndWindowsSession = [] { return NbQueryClose(true); };
  scripts.MayCloseBasicEngine = [] { return NbQueryClose(false); };
  scripts.FreeBasicEngine = NbFreeEngine;
  scripts.KeepEngineDialogOnTop = NbKeepDialogOnTop;
  scripts.EngineRequest = [](unsigned message, std::uintptr_t wParam,
                             std::intptr_t lParam) -> std::optional<std::intptr_t> {
    if (message != NbServiceMessageId()) return std::nullopt;
    return NbServiceRequest(wParam, lParam);
  };
  scripts.TrimStringVariables = TrimStringVariables;
  Engine().hooks.YclHostCommand = AnswerHostCommand;
  Engine().hooks.NbRunHostScript = NbRunHostScript;
  SetCommandHandler(CommandId::RunScript, [](CommandId) { RunScriptDialog(MainWindow()); });
  SetCommandHandler(CommandId::EditScript, [](CommandId) { EditScriptDialog(MainWindow()); });
  SetCommandHandler(CommandId::ScriptEditor, [](CommandId) { ShowScriptWindow(); });
}

}  // namespace terminal
