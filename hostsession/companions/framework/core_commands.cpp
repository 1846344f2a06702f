#include "hostsession/companions/framework/core_commands.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "base/byte_writer.h"
#include "base/text.h"
#include "hostsession/companions/framework/help_window.h"
#include "hostsession/companions/framework/profile.h"

namespace q7 {

namespace {

// The value a command stores, or the error that refuses it.
CoreError CheckWritable(const Application& application, uint32_t setting, SettingKind kind) {
  const SettingRow* row = FindSetting(setting);
  if (!row) return CoreError::UnknownSetting;
  if (row->kind != kind) return CoreError::WrongKind;
  switch (StateOf(application, setting)) {
    case SettingState::ReadOnly:
      return CoreError::ReadOnly;
    case SettingState::Unavailable:
      return CoreError::Unavailable;
    case SettingState::Unknown:
    case SettingState::Changeable:
      break;
  }
  return CoreError::None;
}

Application* ApplicationOf(Instance instance) {
  Session* session = FindSession(instance);
  return session ? &session->application : nullptr;
}

INT_PTR Fail(Application& application, CoreError error) {
  application.commandError = UINT(error);
  return 0;
}

INT_PTR WINAPI SetNumberCommand(Instance instance, UINT, INT_PTR* words) {
  Application* application = ApplicationOf(instance);
  if (!application) return 0;
  const uint32_t setting = uint32_t(words[0]);
  if (const CoreError error = CheckWritable(*application, setting, SettingKind::Number); error != CoreError::None) {
    return Fail(*application, error);
  }
  const SettingRow& row = *FindSetting(setting);
  const auto value = int32_t(words[1]);
  if ((row.flags & kRanged) && (value < row.minimum || value > row.maximum)) {
    return Fail(*application, CoreError::OutOfRange);
  }
  const int32_t previous = *application->store.SetNumber(setting, value);
  // The visible setting, set by a command, shows or hides the window at once; the shell's own start-up and exit set
  // the stored value alone.
  if (setting == UINT(Setting::WindowVisible) && application->mainWindow && IsWindow(application->mainWindow)) {
    ShowWindow(application->mainWindow, value ? SW_SHOW : SW_HIDE);
  }
  return previous;
}

INT_PTR WINAPI SetTextCommand(Instance instance, UINT, INT_PTR* words) {
  Application* application = ApplicationOf(instance);
  if (!application) return 0;
  const uint32_t setting = uint32_t(words[0]);
  if (const CoreError error = CheckWritable(*application, setting, SettingKind::Text); error != CoreError::None) {
    return Fail(*application, error);
  }
  const char* text = reinterpret_cast<const char*>(words[1]);
  const std::string_view value = text ? text : "";
  if (value.size() > size_t(FindSetting(setting)->maximum)) return Fail(*application, CoreError::OutOfRange);
  return application->store.SetText(setting, value);
}

INT_PTR WINAPI GetNumberCommand(Instance instance, UINT, INT_PTR* words) {
  Application* application = ApplicationOf(instance);
  if (!application) return 0;
  const auto value = application->store.Number(uint32_t(words[0]));
  auto* out = reinterpret_cast<LONG*>(words[1]);
  if (!value)
    return Fail(*application, FindSetting(uint32_t(words[0])) ? CoreError::WrongKind : CoreError::UnknownSetting);
  if (out) *out = *value;
  return 1;
}

INT_PTR WINAPI GetTextCommand(Instance instance, UINT, INT_PTR* words) {
  Application* application = ApplicationOf(instance);
  if (!application) return 0;
  const auto value = application->store.Text(uint32_t(words[0]));
  if (!value)
    return Fail(*application, FindSetting(uint32_t(words[0])) ? CoreError::WrongKind : CoreError::UnknownSetting);
  auto* buffer = reinterpret_cast<char*>(words[1]);
  auto* size = reinterpret_cast<UINT*>(words[2]);
  if (buffer && size && *size > 0) *size = UINT(base::CopyText({buffer, *size}, *value));
  return 1;
}

using ExitQuestion = int(WINAPI*)(Instance instance);

// A session that shows its window asks the user first, through the exit dialog that the dialog services put in
// the session's callbacks, while its setting says so. A hidden session, as under automation, ends without a word.
bool UserAgreesToEnd(Session& session) {
  if (session.application.store.Number(UINT(Setting::ConfirmExit)).value_or(0) == 0) return true;
  const HWND window = session.application.mainWindow;
  if (!window || !IsWindowVisible(window)) return true;
  const auto ask =
      reinterpret_cast<ExitQuestion>(reinterpret_cast<void (*)()>(session.callbacks[size_t(CallbackSlot::ExitDialog)]));
  return !ask || ask(session.instance) != IDCANCEL;
}

INT_PTR WINAPI CloseCommand(Instance instance, UINT, INT_PTR*) {
  Session* session = FindSession(instance);
  if (!session) return 0;
  session->application.store.SetNumber(UINT(Setting::CloseWaiting), 0);
  if (!UserAgreesToEnd(*session)) return 0;
  session->application.store.SetNumber(UINT(Setting::Closing), 1);
  return 1;
}

INT_PTR WINAPI TraceToFileCommand(Instance instance, UINT, INT_PTR* words) {
  Session* session = FindSession(instance);
  const char* name = reinterpret_cast<const char*>(words[0]);
  if (!session || !name || !*name) return 0;
  const HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(session->application, CoreError::BadParameter);
  for (const auto& [id, text] : session->trace) {
    const std::string line = text + "\r\n";
    DWORD written = 0;
    WriteFile(file, line.data(), DWORD(line.size()), &written, nullptr);
  }
  CloseHandle(file);
  return 1;
}

// The first word names the command; the others are its arguments, handed on as they are. Nothing can tell a number
// from an address in them, so a command that the core knows to take texts or addresses is not handed on.
INT_PTR WINAPI PassThroughCommand(Instance instance, UINT, INT_PTR* words) {
  Session* session = FindSession(instance);
  if (!session || UINT(words[0]) == UINT(Command::PassThrough)) return 0;
  const auto params = CommandParams(UINT(words[0]));
  for (size_t i = 0; i < params.size(); ++i) {
    if (params[i] != ParamType::Number && params[i] != ParamType::Boolean) {
      return Fail(session->application, CoreError(UINT(CoreError::BadParameter) + 1 + i));
    }
  }
  INT_PTR rest[kCommandWords]{};
  std::copy(words + 1, words + kCommandWords, rest);
  return session->processor.commands.Run(UINT(words[0]), kOriginInternal, CommandMode::Now, rest);
}

const char* TextWord(INT_PTR word) { return reinterpret_cast<const char*>(word); }

// Opens the session's help at a topic: the one whose title the keyword names, else the one of the topic number; 0, as
// the Help menu gives it, is the contents. The session carries no help but its own, so another file is refused.
INT_PTR WINAPI HelpCommand(Instance instance, UINT, INT_PTR* words) {
  Session* session = FindSession(instance);
  if (!session) return 0;
  const char* file = TextWord(words[0]);
  if (file && *file) return Fail(session->application, CoreError::BadParameter);
  const char* keyword = TextWord(words[2]);
  UINT topic = UINT(words[1]);
  if (keyword && *keyword) {
    const HelpTopic* titled = SessionHelp().FindByTitle(keyword);
    topic = titled ? titled->number : HelpBook::kContents;
  }
  return ShowHelpTopic(instance, topic);
}

// Queues the command that a statement such as SetNumber(91, 23) names, to run when the session pumps.
INT_PTR WINAPI QueueCommandTextCommand(Instance instance, UINT, INT_PTR* words) {
  Session* session = FindSession(instance);
  if (!session) return 0;
  CommandObject* object = ParseCommandText(instance, reinterpret_cast<const char*>(words[0]));
  if (!object) return Fail(session->application, CoreError::BadParameter);
  return QueueCommandObject(&session->processor, kOriginDialog, object);
}

// Places the main window at (left, top, width, height) and keeps the place as the window's rectangle, (left, top,
// right, bottom). After the user moved the window it is there already; a minimised or maximised window keeps its
// state and only the place is kept.
INT_PTR WINAPI PlaceWindowCommand(Instance instance, UINT, INT_PTR* words) {
  Session* session = FindSession(instance);
  if (!session) return 0;
  const auto left = int32_t(words[0]);
  const auto top = int32_t(words[1]);
  const auto width = int32_t(words[2]);
  const auto height = int32_t(words[3]);
  if (width < 0) return Fail(session->application, CoreError(UINT(CoreError::BadParameter) + 2));
  if (height < 0) return Fail(session->application, CoreError(UINT(CoreError::BadParameter) + 3));
  const HWND window = session->application.mainWindow;
  if (window && IsWindow(window) && !IsIconic(window) && !IsZoomed(window)) {
    RECT now{};
    GetWindowRect(window, &now);
    if (now.left != left || now.top != top || now.right - now.left != width || now.bottom - now.top != height) {
      SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  base::ByteWriter place;
  for (const int32_t value : {left, top, left + width, top + height}) place.I32(value);
  session->application.store.SetBinary(UINT(Setting::WindowRectangle), place.View());
  return 1;
}

// The message that names a file that no part of the session opens.
constexpr UINT kNotOpened = 240;

// Opens a file that a drop or the command line names, by its kind. The components that come with the core open no
// files, so a session that is to show its window says so; one that runs hidden for automation only fails.
INT_PTR WINAPI OpenFileCommand(Instance instance, UINT, INT_PTR* words) {
  Session* session = FindSession(instance);
  if (!session) return 0;
  const char* name = reinterpret_cast<const char*>(words[1]);
  if (!name || !*name) return Fail(session->application, CoreError(UINT(CoreError::BadParameter) + 1));
  const HWND window = session->application.mainWindow;
  if (session->application.store.Number(UINT(Setting::WindowVisible)).value_or(1) != 0) {
    ShowCoreMessage(instance, window,
                    FormatCoreMessage(Q7_GROUP_SHELL, kNotOpened, MB_OK | MB_ICONINFORMATION, 1, UINT_PTR(name), 0));
  }
  return Fail(session->application, CoreError(UINT(CoreError::BadParameter) + 1));
}

// Texts of the settings password command, in the shell's group.
enum PasswordText : UINT {
  kPasswordTitle = 230,
  kCurrentPrompt = 231,
  kNewPrompt = 232,
  kRepeatPrompt = 233,
  kNotThePassword = 234,
  kPasswordsDiffer = 235,
  kNotStored = 236,
};

std::string ShellText(const Session& session, UINT number) {
  char text[256] = "";
  LoadCoreString(session.instance, Q7_GROUP_SHELL, number, text, sizeof text);
  return text;
}

void ShowPasswordMessage(const Session& session, UINT number) {
  const std::string caption = ShellText(session, 1);
  MessageBoxA(session.application.mainWindow, ShellText(session, number).c_str(), caption.c_str(),
              MB_OK | MB_ICONEXCLAMATION);
}

// Asks in the session's password box; nothing when the user cancelled.
std::optional<std::string> AskPassword(Session& session, UINT prompt) {
  const std::string title = ShellText(session, kPasswordTitle);
  const std::string question = ShellText(session, prompt);
  char typed[sizeof SessionRecord::password] = "";
  UINT size = sizeof typed;
  const INT_PTR words[kCommandWords] = {INT_PTR(question.c_str()), INT_PTR(title.c_str()), INT_PTR(typed),
                                        INT_PTR(&size)};
  const UINT box = UINT(session.applicationRecord.passwordBoxCommand);
  if (session.processor.commands.Run(box, kOriginInternal, CommandMode::Now, words) != IDOK) return std::nullopt;
  return std::string{typed};
}

// Changes the password that the session's profile asks for at start: the current one first, when there is one, then
// the new one twice. An empty new password removes it.
INT_PTR WINAPI SetSettingsPasswordCommand(Instance instance, UINT, INT_PTR*) {
  Session* session = FindSession(instance);
  if (!session) return 0;
  SessionRecord& record = session->record;
  if (record.password[0]) {
    const auto current = AskPassword(*session, kCurrentPrompt);
    if (!current) return 0;
    if (!base::EqualsIgnoringCase(*current, record.password)) {
      ShowPasswordMessage(*session, kNotThePassword);
      return 0;
    }
  }
  const auto fresh = AskPassword(*session, kNewPrompt);
  if (!fresh) return 0;
  const auto repeated = AskPassword(*session, kRepeatPrompt);
  if (!repeated) return 0;
  if (*fresh != *repeated) {
    ShowPasswordMessage(*session, kPasswordsDiffer);
    return 0;
  }
  if (!StorePassword(session->profilePath, *fresh)) {
    ShowPasswordMessage(*session, kNotStored);
    return 0;
  }
  base::CopyText(record.password, *fresh);
  record.passwordRequired = fresh->empty() ? 0 : 1;
  return 1;
}

using enum ParamType;
constexpr ParamType kSetNumberParams[] = {Number, Number};
constexpr ParamType kSetTextParams[] = {Number, Text};
constexpr ParamType kGetNumberParams[] = {Number, NumberAddress};
constexpr ParamType kGetTextParams[] = {Number, TextBuffer, NumberAddress};
constexpr ParamType kTraceParams[] = {Text};
constexpr ParamType kQueueParams[] = {Text};
constexpr ParamType kHelpParams[] = {Text, Number, Text};
constexpr ParamType kOpenFileParams[] = {Number, Text};
constexpr ParamType kPlaceParams[] = {Number, Number, Number, Number};
constexpr ParamType kRunScriptParams[] = {Text, OptionalText};
// A prompt, a title, the buffer that receives the typed text and the address of its size.
constexpr ParamType kPasswordBoxParams[] = {OptionalText, OptionalText, TextBuffer, NumberAddress};

struct CoreCommand {
  Command id;
  CommandHandler handler;
  std::span<const ParamType> params;
};

constexpr CoreCommand kCoreCommands[] = {
    {Command::SetNumber, SetNumberCommand, kSetNumberParams},
    {Command::SetText, SetTextCommand, kSetTextParams},
    {Command::GetNumber, GetNumberCommand, kGetNumberParams},
    {Command::GetText, GetTextCommand, kGetTextParams},
    {Command::Close, CloseCommand, {}},
    {Command::PassThrough, PassThroughCommand, {}},
    {Command::TraceToFile, TraceToFileCommand, kTraceParams},
    {Command::SetSettingsPassword, SetSettingsPasswordCommand, {}},
    {Command::QueueCommandText, QueueCommandTextCommand, kQueueParams},
    {Command::Help, HelpCommand, kHelpParams},
    {Command::OpenFile, OpenFileCommand, kOpenFileParams},
    {Command::PlaceWindow, PlaceWindowCommand, kPlaceParams},
};

}  // namespace

void RegisterCoreCommands(Session& session) {
  for (const CoreCommand& command : kCoreCommands) {
    session.processor.commands.Register(UINT(command.id), command.handler);
  }
}

// The commands that components serve, whose words the core knows all the same: it checks them and keeps copies of
// their texts while they wait in the queue.
struct ServedCommand {
  Command id;
  std::span<const ParamType> params;
};

constexpr ServedCommand kServedCommands[] = {
    {Command::RunScript, kRunScriptParams},
    {Command::PasswordBox, kPasswordBoxParams},
};

std::span<const ParamType> CommandParams(UINT command) {
  for (const CoreCommand& row : kCoreCommands) {
    if (UINT(row.id) == command) return row.params;
  }
  for (const ServedCommand& row : kServedCommands) {
    if (UINT(row.id) == command) return row.params;
  }
  return {};
}

bool NamesSetting(UINT command) {
  switch (Command(command)) {
    case Command::SetNumber:
    case Command::SetText:
    case Command::GetNumber:
    case Command::GetText:
      return true;
    default:
      return false;
  }
}

void FillApplicationRecord(Session& session) {
  ApplicationRecord& record = session.applicationRecord;
  record = ApplicationRecord{};
  base::CopyText(record.name, "Q7WIN");
  record.openCommand = int32_t(Command::OpenFile);
  record.closeCommand = int32_t(Command::Close);
  record.setNumberCommand = int32_t(Command::SetNumber);
  record.setTextCommand = int32_t(Command::SetText);
  record.getNumberCommand = int32_t(Command::GetNumber);
  record.getTextCommand = int32_t(Command::GetText);
  record.passThroughCommand = int32_t(Command::PassThrough);
  record.productVariant = int32_t(session.productVariant);
  record.queueCommand = int32_t(Command::QueueCommandText);
  record.saveTraceCommand = int32_t(Command::TraceToFile);
  // This core has no trace player and no script recorder: their commands are the BASIC engine's, which registers
  // them when it comes.
  record.playbackTraceCommand = int32_t(Command::PlayBackTrace);
  record.recordCommand = int32_t(Command::RecordScript);
  record.pauseRecordCommand = int32_t(Command::PauseRecording);
  record.optionCommand = int32_t(Command::SetNumber);
  record.moveCommand = int32_t(Command::PlaceWindow);
  record.exitMode = 0;
  record.aboutCommand = int32_t(Command::About);
  record.setNumberId = int32_t(Command::SetNumber);
  record.setTextId = int32_t(Command::SetText);
  record.scriptCommand = int32_t(Command::RunScript);
  record.startTraceCommand = int32_t(Command::StartInternalTrace);
  record.viewSetupSettingsCommand = int32_t(Command::ViewSetupSettings);
  record.traceToFileCommand = int32_t(Command::TraceToFile);
  record.passwordBoxCommand = int32_t(Command::PasswordBox);
  record.extension = nullptr;
}

}  // namespace q7
