#include "terminal/script/basic/basic_host.h"

#include <oaidl.h>

#include <array>

#include "base/text.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "terminal/common/app_state.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/companions/nb230ex/engine_api.h"
#include "terminal/companions/usek6x/language.h"
#include "terminal/engine/engine_hooks.h"
#include "terminal/input/executor.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/script/basic/host_reply.h"
#include "terminal/script/basic/script_files.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/script_up.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"
#include "terminal/shell/frame/title.h"

namespace terminal {
namespace {

using nb::Slot;

// The library's language variants; the English one is the fallback of all others.
constexpr std::string_view kEngineBase = "NB230";
constexpr int kEngineFailed = 51;
constexpr int kHostScriptFailed = 9999;
constexpr size_t kLongestHostScript = 8192;
constexpr int kOpenNoMemory = 7;
constexpr int kOpenTooMany = -20021;
constexpr int kOpenWrongVersion = -20020;
constexpr DWORD kFileNotFound = 2;
constexpr DWORD kPathNotFound = 3;
constexpr DWORD kLibraryNotFound = 1157;
// The engine's version is read from its US English, Western European block.
constexpr char kEngineVersionText[] = "\\StringFileInfo\\040904E4\\FileVersion";

enum class StopKind { None = 0, Close = 1, EndWindows = 2 };

struct Engine {
  win::Library library;
  nb::EntryTable entries{};
  nb::Session session = 0;
  bool tablesLoaded = false;
  bool stopRequested = false;
  StopKind stopKind = StopKind::None;
  int runningCount = 0;
  int hostScriptDepth = 0;
  bool failedWithoutCode = false;  // the last run failed and the engine named no error
  IDispatch* application = nullptr;
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

template <class Function>
Function Entry(Slot slot) {
  return reinterpret_cast<Function>(TheEngine().entries.slots[static_cast<int>(slot)]);
}

void Report(UINT id, const Inserts& inserts = {}) { ShowMessage(id, kError, inserts); }

std::vector<std::string> EngineNames() {
  std::string first{"EX"};
  // The engine speaks the language of the program's texts.
  switch (PRIMARYLANGID(usek::LibraryLanguage())) {
    case LANG_GERMAN:
      first = "GX";
      break;
    case LANG_FRENCH:
      first = "FX";
      break;
    case LANG_JAPANESE:
      first = "JX";
      break;
    default:
      break;
  }
  std::vector<std::string> names{std::string{kEngineBase} + first + ".DLL"};
  for (const char* variant : {"EX", "FX", "GX", "JX"}) names.push_back(std::string{kEngineBase} + variant + ".DLL");
  return names;
}

// Only the program's folder is searched, never the current folder that scripts may change.
bool Bind(bool report) {
  Engine& engine = TheEngine();
  if (engine.library) return true;
  const BusyCursor busy;
  DWORD error = 0;
  for (const std::string& name : EngineNames()) {
    engine.library = win::LoadSuiteLibrary(name);
    if (engine.library) break;
    if (error == 0 || error == kFileNotFound) error = GetLastError();
  }
  if (!engine.library) {
    const bool missing = error == kFileNotFound || error == kPathNotFound || error == kLibraryNotFound;
    if (report) Report(missing ? IDS_NB_NOT_FOUND : IDS_NB_LOAD_FAILED, {std::to_string(error)});
    return false;
  }
  auto* fill = win::FindExport<nb::GetFunctionPointers>(engine.library.Get(), nb::kGetFunctionPointers);
  const UINT failure = !fill                                                                 ? IDS_NB_EXPORT_MISSING
                       : fill(&engine.entries, static_cast<int>(sizeof engine.entries)) == 0 ? IDS_NB_EXPORT_FAILED
                                                                                             : 0;
  if (failure == 0) return true;
  if (report) Report(failure);
  engine.library.Reset();
  engine.entries = {};
  return false;
}

int WINAPI Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 1;
}

void RequestStop(StopKind kind);

// A command that the user chose while the engine works waits as the pending key; it runs here when its kind may
// run during scripts. The commands that hold the screen or end the program, and Stop Script, need a script that
// may be interrupted. True when it was Stop Script, which ends the script.
bool RunPendingCommand() {
  std::optional<Keystroke>& pending = PendingKey();
  if (!pending || !pending->IsCommand()) return false;
  const Keystroke key = *std::exchange(pending, std::nullopt);
  const bool interruptible = !IsSettingOn(SettingId::DisableInterrupt);
  bool runs = FindCommandDescriptor(key.command).traits.duringScript != DuringScript::Never;
  switch (key.command) {
    case CommandId::VtHoldScreenClear:
    case CommandId::VtHoldScreenSet:
    case CommandId::ExitAtOnce:
    case CommandId::ExitConfirmed:
    case CommandId::FileExit:
    case CommandId::VtHoldScreen:
      runs = runs && interruptible;
      break;
    case CommandId::StopScript:
      if (interruptible) {
        RequestStop(StopKind::None);
        return true;
      }
      runs = false;
      break;
    default:
      break;
  }
  if (runs) {
    ExecuteKeystroke(key);
  } else {
    Shell().TerminalBeep();
  }
  return false;
}

// One step of the program while the engine works; false when the script is to end.
bool YieldPoll(bool fast) {
  Engine& engine = TheEngine();
  for (;;) {
    if (!Shell().ShouldYield()) {
      Shell().IdlePoll(fast ? IdleMode::Block : IdleMode::Message);
      return true;
    }
    if (engine.stopRequested) return false;
    if (App().closePending) {
      if (!engine.stopRequested) {
        engine.stopRequested = true;
        engine.stopKind = StopKind::Close;
      }
      return false;
    }
    Shell().IdlePoll(IdleMode::Message);
    if (RunPendingCommand()) return false;
  }
}

int WINAPI YieldToProgram(int, void* context, int code, int flags) {
  if (!context) return code & 0xFFFF;
  Engine& engine = TheEngine();
  if (engine.stopRequested || !YieldPoll((flags & 1) != 0) || engine.stopRequested) return nb::kYieldAbort;
  return code & 0xFFFF;
}

bool OpenSession(bool report) {
  Engine& engine = TheEngine();
  if (engine.session != 0) return true;
  const BusyCursor busy;
  const auto open = Entry<nb::OpenSessionFunction>(Slot::OpenSession);
  const int result = open ? open(MainWindow(), 0, YieldToProgram, 0, Pump, &engine.session) : -1;
  if (result == 0 && engine.session != 0) {
    if (const auto attach = Entry<nb::AttachHostFunction>(Slot::AttachHost)) attach(engine.session, &engine);
    if (!engine.application) engine.application = ScriptUp().CreateEngineObject();
    if (!engine.application && report) Report(IDS_NB_NO_OBJECT);
    return true;
  }
  engine.session = 0;
  if (report) {
    Report(result == kOpenTooMany        ? IDS_NB_TOO_MANY_SESSIONS
           : result == kOpenWrongVersion ? IDS_NB_WRONG_VERSION
           : result == kOpenNoMemory     ? IDS_NB_NO_MEMORY
                                         : IDS_NB_SESSION_FAILED);
  }
  return false;
}

bool LoadTables(bool report) {
  Engine& engine = TheEngine();
  if (engine.tablesLoaded) return true;
  const BusyCursor busy;
  bool failed = false;
  const base::ByteSpan constants = win::ResourceBytes(win::ThisModule(), "NBCONSTS", "NBCONSTTABLE");
  if (!constants.empty()) {
    int result = 0;
    const auto load = Entry<nb::LoadConstantsFunction>(Slot::LoadConstants);
    failed = !load || load(engine.session, constants.data(), &result) != 0;
  }
  // Without its table of members the engine gets no Application object, but still runs scripts.
  const base::ByteSpan methods = win::ResourceBytes(win::ThisModule(), "NBMETHODS", "NBMETHODSTABLE");
  if (!failed && !methods.empty()) {
    void* type = nullptr;
    const auto load = Entry<nb::LoadMethodsFunction>(Slot::LoadMethods);
    const auto add = Entry<nb::AddObjectFunction>(Slot::AddObject);
    failed = !load || !add || load(engine.session, "Application", methods.data(), nb::kLoadMethodsFlags, &type) != 0 ||
             add(engine.session, "Application", type, reinterpret_cast<void**>(&engine.application)) != 0;
  }
  if (failed) {
    if (report) Report(IDS_NB_SESSION_FAILED);
    return false;
  }
  engine.tablesLoaded = true;
  return true;
}

bool Ready(bool report) { return Bind(report) && OpenSession(report) && LoadTables(report); }

// The engine's own report of the last failure: its number, and whether it has shown it.
std::optional<nb::ErrorBlock> LastError() {
  const auto get = Entry<nb::GetLastErrorFunction>(Slot::GetLastError);
  nb::ErrorBlock block{};
  if (!get || get(TheEngine().session, &block) != 0) return std::nullopt;
  block.text[sizeof block.text - 1] = '\0';
  return block;
}

void BeginRun() {
  Engine& engine = TheEngine();
  ++engine.runningCount;
  Shell().UpdateFrameMenus();
  ScriptUp().SetAutomationStopRequest(false);
  engine.stopRequested = false;
  engine.stopKind = StopKind::None;
}

void EndRun() {
  Engine& engine = TheEngine();
  if (--engine.runningCount > 0) return;
  if (engine.stopKind != StopKind::None) App().closePending = true;
  if (engine.stopKind == StopKind::EndWindows) App().endSession = true;
}

// After a file, the status line waits for every script to end; after a text, only for the BASIC ones.
void Settle(bool basicOnly = false) {
  if (basicOnly ? TheEngine().runningCount == 0 : !Scripts().IsScriptRunning()) {
    Shell().SetStatusField(StatusField::Script, 0);
    Shell().SetStatusLineMode(StatusMode::Normal, {});
  }
  Shell().UpdateFrameMenus();
  ScriptUp().CloseStatusBox();
}

// The result code of a failed run, after telling the user when the engine has not.
int RunFailure(bool report) {
  const auto error = LastError();
  TheEngine().failedWithoutCode = !error || error->number == 0;
  if (!error) return kEngineFailed;
  // A script that the user stopped ends without a box.
  const bool stopped = TheEngine().stopRequested;
  if (!error->alreadyReported && report && !stopped && !IsSettingOn(SettingId::DisableMessages))
    ShowMessage(IDS_NB_SCRIPT_ERROR, kError, {std::to_string(error->number), error->text});
  return error->number != 0 ? error->number : kEngineFailed;
}

// With BASIC switched off nothing runs, and the caller learns so.
template <class Run>
int RunScript(bool report, Run run, bool basicOnly = false) {
  if (!IsSettingOn(SettingId::EnableBasic)) return kScriptsDisabled;
  Shell().SetStatusField(StatusField::Script, 1);
  int result = 0;
  if (!Ready(report)) {
    result = kEngineFailed;
  } else {
    BeginRun();
    if (!run()) result = RunFailure(report);
    EndRun();
  }
  Settle(basicOnly);
  return result;
}

// Only a running script that may be interrupted stops; an automation wait that it is in ends too.
void RequestStop(StopKind kind) {
  Engine& engine = TheEngine();
  if (engine.runningCount == 0 || IsSettingOn(SettingId::DisableInterrupt)) return;
  ScriptUp().SetAutomationStopRequest(true);
  engine.stopRequested = true;
  engine.stopKind = kind;
}

int RunScriptFile(const std::string& file, const std::string& arguments, bool report, int number) {
  return RunScript(report, [&] {
    const std::string path = LocateProductFile(ProductFolder::UserFiles, file).value_or(file);
    const auto run = Entry<nb::RunFileFunction>(Slot::RunFile);
    return run && run(TheEngine().session, path.c_str(), arguments.c_str(), number) != 0;
  });
}

// The program's default screen font, which the engine's windows take too.
constexpr char kDefaultFontFace[] = "v_ansi";
constexpr std::uint32_t kDefaultFontHeight = 12;
constexpr std::uint32_t kDefaultFontWidth = 6;

template <size_t N>
void PutText(char (&field)[N], std::string_view text) {
  base::CopyText(field, text);
}

// Fills in the answer to one request of a kind served here.
void Serve(nb::ServiceRequest kind, nb::ServiceRecord& record) {
  using Request = nb::ServiceRequest;
  switch (kind) {
    case Request::RunScript: {
      record.run.file[sizeof record.run.file - 1] = '\0';
      record.run.arguments[sizeof record.run.arguments - 1] = '\0';
      const std::string file = record.run.file;
      const std::string arguments = record.run.arguments;
      RunScriptFile(file, arguments, true, record.runNumber);
      return;
    }
    case Request::DefaultFont:
      record.fontHeight = kDefaultFontHeight;
      record.freeAfter = kDefaultFontWidth;
      PutText(record.font.face, kDefaultFontFace);
      return;
    case Request::HelpFile:
      PutText(record.text, GetHelpFilePath(HelpFile::Automation));
      return;
    case Request::ErrorText:
      PutText(record.error.text, ScriptUp().LookupErrorMessage(record.errorCode));
      return;
    case Request::ProductName: {
      const std::string name = LoadLangString(IDS_PROGRAM_NAME);
      PutText(record.product.nameAndVersion, name + " " + kProgramVersion);
      PutText(record.text, name);
      return;
    }
    case Request::Stop:
      // The engine's own stop button: no question of interruption.
      TheEngine().stopRequested = true;
      TheEngine().stopKind = StopKind::None;
      return;
    case Request::UserFolder:
      PutText(record.text, GetUserDirectory());
      return;
    case Request::ScriptFolder:
      PutText(record.text, GetSettingString(SettingId::ScriptFolder));
      return;
  }
}

bool IsServedHere(nb::ServiceRequest kind) {
  using Request = nb::ServiceRequest;
  switch (kind) {
    case Request::RunScript:
    case Request::DefaultFont:
    case Request::HelpFile:
    case Request::ErrorText:
    case Request::ProductName:
    case Request::Stop:
    case Request::UserFolder:
    case Request::ScriptFolder:
      return true;
  }
  return false;
}

// Only these requests name their requester; the others leave that field undefined.
bool NamesRequester(nb::ServiceRequest kind) {
  return kind == nb::ServiceRequest::RunScript || kind == nb::ServiceRequest::Stop;
}

bool FreedAfterwards(nb::ServiceRequest kind) {
  using Request = nb::ServiceRequest;
  return kind == Request::RunScript || kind == Request::HelpFile || kind == Request::ErrorText ||
         kind == Request::ProductName || kind == Request::Stop;
}

}  // namespace

int NbRunScriptFile(const std::string& file, const std::string& arguments, bool report) {
  return RunScriptFile(file, arguments, report, 0);
}

UINT NbServiceMessageId() {
  static const UINT message = RegisterWindowMessageA(nb::kServiceMessage);
  return message;
}

// Another program may post this message too, with any number: a request served here is read only from a block that
// holds a whole record, and a script is run or stopped only for a request that names this program's engine.
LRESULT NbServiceRequest(WPARAM kind, LPARAM lParam) {
  const auto block = reinterpret_cast<HGLOBAL>(lParam);
  if (!block || TheEngine().session == 0) return 0;
  const auto request = static_cast<nb::ServiceRequest>(kind);
  if (!IsServedHere(request)) {
    const auto fallback = Entry<nb::DefaultServiceFunction>(Slot::DefaultService);
    return fallback ? fallback(MainWindow(), NbServiceMessageId(), kind, lParam) : 0;
  }
  if (GlobalSize(block) < sizeof(nb::ServiceRecord)) return 0;
  auto* record = static_cast<nb::ServiceRecord*>(GlobalLock(block));
  if (!record) return 0;
  if (NamesRequester(request) && record->requester != &TheEngine()) {
    GlobalUnlock(block);
    return 0;
  }
  Serve(request, *record);
  const bool freeIt = FreedAfterwards(request) && record->freeAfter != 0;
  GlobalUnlock(block);
  if (freeIt) GlobalFree(block);
  return 0;
}

int NbRunScriptText(std::string_view source, bool report) {
  return RunScript(
      report,
      [&] {
        const std::string text{source};
        const auto run = Entry<nb::RunSourceFunction>(Slot::RunSource);
        return run && run(TheEngine().session, text.c_str(), static_cast<int>(text.size())) != 0;
      },
      true);
}

bool NbCompileScriptFile(const std::string& file, bool report, int* resultCode) {
  const BusyCursor busy;
  const auto failed = [resultCode](int code) {
    if (resultCode) *resultCode = code;
    return false;
  };
  if (!Ready(report)) return failed(kEngineFailed);
  const std::string path = LocateProductFile(ProductFolder::UserFiles, file).value_or(file);
  const auto compile = Entry<nb::CompileFileFunction>(Slot::CompileFile);
  if (compile && compile(TheEngine().session, path.c_str(), nb::kCompileFileFlags) != 0) return true;
  const auto error = LastError();
  if (!error) return failed(kEngineFailed);
  if (!error->alreadyReported && report) MessageBoxA(MainWindow(), error->text, "Kesta", MB_OK | MB_ICONERROR);
  if (const auto clear = Entry<nb::ClearErrorFunction>(Slot::ClearError)) clear(TheEngine().session);
  return failed(error->number);
}

bool NbCompileScript(std::string_view source, bool report, int* resultCode) {
  const auto failed = [resultCode](int code) {
    if (resultCode) *resultCode = code;
    return false;
  };
  if (!Ready(report)) return failed(kEngineFailed);
  const std::string text{source};
  const auto compile = Entry<nb::CompileSourceFunction>(Slot::CompileSource);
  if (compile && compile(TheEngine().session, text.c_str(), static_cast<int>(text.size()), nb::kCompileSourceFlags))
    return true;
  const auto error = LastError();
  if (!error) return failed(kEngineFailed);
  if (!error->alreadyReported && report) MessageBoxA(MainWindow(), error->text, "Kesta", MB_OK | MB_ICONERROR);
  return failed(error->number);
}

bool NbEditScript(const std::string& file) {
  if (!Ready(true)) return false;
  const std::string path = LocateProductFile(ProductFolder::UserFiles, file).value_or(file);
  const auto edit = Entry<nb::EditFileFunction>(Slot::EditFile);
  const int error = edit ? edit(TheEngine().session, path.c_str()) : kEngineFailed;
  if (error == 0) return true;
  std::array<char, 128> text{};
  const auto describe = Entry<nb::GetErrorTextFunction>(Slot::GetErrorText);
  if (describe && describe(TheEngine().session, error, text.data(), static_cast<int>(text.size())) != 0) {
    text.back() = '\0';
    MessageBoxA(MainWindow(), text.data(), "Kesta", MB_OK | MB_ICONERROR);
  }
  return false;
}

bool NbIsEngineScript(const std::string& file) {
  if (!Bind(false) || !OpenSession(false)) return false;
  const auto check = Entry<nb::IsScriptFileFunction>(Slot::IsScriptFile);
  return check && check(TheEngine().session, file.c_str(), 0) != 0;
}

std::string NbRunHostScript(const HostScript& script) {
  Engine& engine = TheEngine();
  int result = 0;
  // A script too long for the collection buffer runs in no part.
  if (script.text.size() > kLongestHostScript) {
    result = kHostScriptFailed;
  } else {
    // The script answers the host itself; the pacing handshake that was waiting is dropped.
    ycl::Platform().ClearXonInject();
    ++engine.hostScriptDepth;
    if (!IsSettingOn(SettingId::EnableBasicHost)) {
      result = static_cast<int>(ScriptError::kScriptsDisabled);
    } else {
      engine.failedWithoutCode = false;
      result = NbRunScriptText(script.text, !script.suppressErrors);
      // The host learns of a failure that the engine did not number by a number of its own.
      if (result != 0 && engine.failedWithoutCode) result = kHostScriptFailed;
    }
    --engine.hostScriptDepth;
  }
  if (!script.replyWanted) return {};
  return FormatHostScriptReply(result, script.replyTag, script.appendReturn);
}

bool NbIsScriptRunning() { return TheEngine().runningCount > 0; }
bool NbIsHostScriptRunning() { return TheEngine().hostScriptDepth > 0; }

void NbStopScript() { RequestStop(StopKind::None); }

bool NbStopRequested() { return TheEngine().stopRequested; }

void NbRaiseError(int code) {
  const Engine& engine = TheEngine();
  if (engine.session == 0) return;
  if (const auto raise = Entry<nb::RaiseErrorFunction>(Slot::RaiseError)) raise(engine.session, code);
}

bool NbQueryClose(bool ending) {
  Engine& engine = TheEngine();
  if (engine.session == 0) return true;
  if (engine.runningCount == 0) {
    if (ending) return true;
    const auto canClose = Entry<nb::CanCloseFunction>(Slot::CanClose);
    return !canClose || canClose(engine.session, 0) != 0;
  }
  const HWND popup = GetLastActivePopup(MainWindow());
  if (!IsWindowEnabled(MainWindow()) && popup != MainWindow()) {
    ShowMessage(IDS_NB_DIALOG_OPEN, kWarning);
    SetActiveWindow(popup);
  } else if (ending) {
    if (ShowMessage(IDS_NB_END_WINDOWS_DURING_SCRIPT, Question(Buttons::YesNo)) == Answer::Yes)
      RequestStop(StopKind::EndWindows);
  } else {
    RequestStop(StopKind::Close);
  }
  return false;
}

void NbFreeEngine(bool ending) {
  Engine& engine = TheEngine();
  if (engine.session != 0) {
    if (const auto close = Entry<nb::CloseSessionFunction>(Slot::CloseSession)) close(engine.session, ending ? 1 : 0);
    engine.session = 0;
  }
  // The engine's Application object goes before the library whose session used it.
  ScriptUp().FreeEngineObject();
  engine.application = nullptr;
  engine.library.Reset();
  engine.entries = {};
  engine.tablesLoaded = false;
}

std::optional<int> NbArrayDims(const VARIANT& array) {
  if (!Ready(false)) return std::nullopt;
  const auto info = Entry<nb::ArrayInfoFunction>(Slot::ArrayInfo);
  VARIANT result;
  VariantInit(&result);
  if (!info || info(&array, &result, nb::kArrayDimensionCount) != 0 || V_VT(&result) != VT_I4) return std::nullopt;
  return static_cast<int>(V_I4(&result));
}

std::optional<std::pair<LONG, LONG>> NbArrayBounds(const VARIANT& array) {
  if (!Ready(false)) return std::nullopt;
  const auto bounds = Entry<nb::ArrayBoundsFunction>(Slot::ArrayBounds);
  LONG both[2] = {0, -1};
  if (!bounds || bounds(&array, both, nb::kFirstDimension) != 0) return std::nullopt;
  return std::pair{both[0], both[1]};
}

bool NbArrayElement(const VARIANT& array, LONG index, VARIANT* element) {
  if (!Ready(false)) return false;
  const auto read = Entry<nb::ArrayElementFunction>(Slot::ArrayElement);
  return read && read(&array, index, nb::kOneIndex, element) == 0;
}

HWND NbGetDialogWindow() {
  const auto get = Entry<nb::GetDialogWindowFunction>(Slot::GetDialogWindow);
  return TheEngine().session != 0 && get ? get(TheEngine().session) : nullptr;
}

void NbKeepDialogOnTop() {
  const HWND dialog = NbGetDialogWindow();
  if (!dialog || IsIconic(MainWindow()) || GetWindow(MainWindow(), GW_HWNDNEXT) == dialog) return;
  SetWindowPos(dialog, MainWindow(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

std::optional<std::string> NbGetEngineVersion() {
  const UINT before = SetErrorMode(SEM_FAILCRITICALERRORS);
  std::optional<std::string> version;
  for (const std::string& name : EngineNames()) {
    const win::Library library = win::LoadSuiteLibrary(name);
    if (!library) continue;
    version = win::FileVersionTextAt(win::ModulePath(library.Get()), kEngineVersionText);
    break;
  }
  SetErrorMode(before);
  return version;
}

}  // namespace terminal
