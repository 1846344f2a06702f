// The commands that talk to the user and to Windows: the program's end, other programs, messages, the display, the
// window and the clipboard.
#include <windows.h>

#include <array>
#include <cstring>
#include <optional>

#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/handles.h"
#include "base/win/window.h"
#include "terminal/common/app_state.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/script_services.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/host_data.h"
#include "terminal/input/executor.h"
#include "terminal/input/input_hooks.h"
#include "terminal/input/model/command_table.h"
#include "terminal/input/model/key_action.h"
#include "terminal/input/paste.h"
#include "terminal/resources/script_ids.h"
#include "terminal/script/commands/commands.h"
#include "terminal/script/commands/program_start.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/interpreter/variables.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/settings/documents/file_prompts.h"

namespace terminal::ycl {
namespace {

constexpr size_t kLongestTitle = 48;
constexpr size_t kLongestArgument = 159;
constexpr char kDefaultTitle[] = "Kesta";

void Exit(Statement& s) {
  if (!s.End()) return;
  UnwindAll();
  ExecuteAction(KeyAction(CommandId::FileExit));
}

void Shutdown(Statement& s) {
  if (!s.End()) return;
  App().state.Set(AppState::Closing);
  Ycl().stop = true;
}

void Display(Statement& s) {
  if (Ycl().waitNesting > 0) return s.Fail(Error::AlreadyWaiting);
  const std::string text = s.Expression();
  if (!s || IsSettingOn(SettingId::QuietDisplay)) return;
  ++Ycl().waitNesting;
  DisplayThroughEmulator(text);
  --Ycl().waitNesting;
  // The text may have scrolled lines into the scroll-back; the scroll bar follows.
  UpdateTerminalSoon();
}

void Alert(Statement& s) {
  const std::string text = s.String();
  if (!s.End() || !IsSettingOn(SettingId::YclAlert)) return;
  Shell().TerminalBeep();
  const HWND active = GetActiveWindow();
  ShowMessage(IDS_YCL_ALERT, {.icon = usek::Icon::Warning, .topmost = true}, {text});
  if (IsWindow(active)) SetActiveWindow(active);
}

struct ButtonWord {
  std::string_view word;
  UINT style;
};
constexpr ButtonWord kButtonWords[] = {{"OK", MB_OK},
                                       {"OK-CANCEL", MB_OKCANCEL},
                                       {"YES-NO", MB_YESNO},
                                       {"YES-NO-CANCEL", MB_YESNOCANCEL},
                                       {"RETRY-CANCEL", MB_RETRYCANCEL},
                                       {"ABORT-RETRY-IGNORE", MB_ABORTRETRYIGNORE}};
constexpr ButtonWord kIconWords[] = {{"NONE", 0},
                                     {"NOTE", MB_ICONINFORMATION},
                                     {"CAUTION", MB_ICONWARNING},
                                     {"STOP", MB_ICONERROR},
                                     {"QUESTION", MB_ICONQUESTION}};

std::string AnswerName(int answer) {
  switch (answer) {
    case IDCANCEL:
      return "CANCEL";
    case IDABORT:
      return "ABORT";
    case IDRETRY:
      return "RETRY";
    case IDIGNORE:
      return "IGNORE";
    case IDYES:
      return "YES";
    case IDNO:
      return "NO";
    default:
      return "OK";
  }
}

std::optional<UINT> AcceptWord(Statement& s, std::span<const ButtonWord> words) {
  for (const ButtonWord& word : words) {
    if (s.Accept(word.word)) return word.style;
  }
  return std::nullopt;
}

void MessageBoxCommand(Statement& s) {
  std::optional<UINT> buttons, icon;
  std::optional<std::string> prompt, title;
  std::optional<int> variable;
  std::optional<bool> beep;
  while (s.More()) {
    if (s.Accept("BUTTONS")) {
      const auto style = AcceptWord(s, kButtonWords);
      if (s.Require(style.has_value())) s.Once(buttons, *style);
    } else if (s.Accept("ICON")) {
      const auto style = AcceptWord(s, kIconWords);
      if (s.Require(style.has_value())) s.Once(icon, *style);
    } else if (const auto style = AcceptWord(s, kButtonWords)) {
      s.Once(buttons, *style);
    } else if (const auto iconStyle = AcceptWord(s, kIconWords)) {
      s.Once(icon, *iconStyle);
    } else if (s.Accept("PROMPT")) {
      s.Once(prompt, HostToLocal(s.String()));
    } else if (s.Accept("TITLE")) {
      s.Once(title, HostToLocal(s.String().substr(0, kLongestTitle)));
    } else if (s.Accept("BEEP")) {
      s.Once(beep, true);
    } else {
      s.Once(variable, s.Variable());
    }
  }
  s.Require(prompt.has_value());
  if (!s.End()) return;
  const UINT style = buttons.value_or(MB_OK) | icon.value_or(MB_ICONINFORMATION);
  if (beep) MessageBeep(icon.value_or(MB_ICONINFORMATION));
  const HWND active = GetActiveWindow();
  const int answer = MessageBoxA(MainWindow(), prompt->c_str(), title.value_or(kDefaultTitle).c_str(), style);
  if (IsWindow(active)) SetActiveWindow(active);
  if (variable) SetStringVariable(*variable, AnswerName(answer));
}

constexpr size_t kLongestInput = 80;
constexpr size_t kLongestPrompt = 80;

struct InputBox {
  std::string prompt;
  std::string title;
  std::string text;  // the default going in, the answer coming out
  int limit = static_cast<int>(kLongestInput);
  LPCSTR icon = IDI_QUESTION;
};

INT_PTR CALLBACK InputBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* box = reinterpret_cast<InputBox*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      box = reinterpret_cast<InputBox*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      SetWindowTextA(dialog, box->title.empty() ? kDefaultTitle : box->title.c_str());
      SetDlgItemTextA(dialog, IDC_YCL_INPUT_PROMPT, box->prompt.c_str());
      const HWND edit = GetDlgItem(dialog, IDC_YCL_INPUT_TEXT);
      SendMessageA(edit, EM_LIMITTEXT, box->limit, 0);
      SetWindowTextA(edit, box->text.substr(0, box->limit).c_str());
      SendMessageA(edit, EM_SETSEL, 0, -1);
      const HICON icon = box->icon ? LoadIconA(nullptr, box->icon) : nullptr;
      SendDlgItemMessageA(dialog, IDC_YCL_INPUT_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
      win::CentreWindow(dialog);
      SetFocus(edit);
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        std::array<char, kLongestInput + 1> text{};
        GetDlgItemTextA(dialog, IDC_YCL_INPUT_TEXT, text.data(), static_cast<int>(text.size()));
        box->text = text.data();
        EndDialog(dialog, 1);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

LPCSTR IconOfStyle(UINT style) {
  switch (style) {
    case MB_ICONINFORMATION:
      return IDI_INFORMATION;
    case MB_ICONWARNING:
      return IDI_WARNING;
    case MB_ICONERROR:
      return IDI_ERROR;
    case MB_ICONQUESTION:
      return IDI_QUESTION;
    default:
      return nullptr;
  }
}

// A command that stands for a character while ACCEPT reads the keyboard; none for the others.
std::optional<char> CharacterOfCommand(CommandId command) {
  constexpr int kNumericEnter = 146;
  switch (command) {
    case CommandId::Return:
    case CommandId::VtEnter:
    case CommandId::DGEnter:
      return '\r';
    case CommandId::EscKey:
      return '\x1B';
    case CommandId::VtComma:
      return ',';
    case CommandId::VtDecimal:
      return '.';
    case CommandId::VtMinus:
      return '-';
    case CommandId::Tab:
      return '\t';
    default:
      break;
  }
  const int id = static_cast<int>(command);
  if (id == kNumericEnter) return '\r';
  if (id >= static_cast<int>(CommandId::Vt0) && id <= static_cast<int>(CommandId::Vt9))
    return static_cast<char>('0' + id - static_cast<int>(CommandId::Vt0));
  return std::nullopt;
}

// The line that ACCEPT edits: typed characters up to the limit, the cursor keys and rubbing out.
class AcceptLine {
 public:
  explicit AcceptLine(size_t limit) : limit_(limit) {}

  // False for a key that the line refuses.
  bool AcceptEditKey(const Keystroke& key) {
    if (!key.IsCommand()) {
      if (key.character < ' ' || position_ >= limit_) return false;
      if (IsSettingOn(SettingId::InsertMode) && position_ < text_.size()) {
        text_.insert(position_, 1, static_cast<char>(key.character));
        if (text_.size() > limit_) text_.resize(limit_);
      } else {
        if (position_ >= text_.size()) text_.resize(position_ + 1, ' ');
        text_[position_] = static_cast<char>(key.character);
      }
      ++position_;
      return true;
    }
    switch (key.command) {
      case CommandId::CursorRight:
        if (position_ >= limit_) return false;
        ++position_;
        if (position_ > text_.size()) text_.resize(position_, ' ');
        return true;
      case CommandId::CursorLeft:
        if (position_ == 0) return false;
        text_.resize(--position_);
        return true;
      case CommandId::VtBackArrow:
      case CommandId::VtNotBackArrow:
        if (position_ == 0) return false;
        text_.erase(--position_, 1);
        return true;
      // A CR that does not end the input is echoed as a new line and not stored.
      case CommandId::Return:
      // The clipboard and clear-display commands pass; number 76 names no command in this program.
      case CommandId::EditCopy:
      case CommandId::EditClearDisplay:
      case CommandId::EditPaste:
      case CommandId::CopyAndPaste:
        return true;
      default:
        return false;
    }
  }

  bool Full() const { return position_ >= limit_; }
  std::string Text() const { return text_.substr(0, limit_); }

 private:
  size_t limit_;
  std::string text_;
  size_t position_ = 0;
};

// ACCEPT: what the user types, up to a terminator, into a string variable. The keys stay on this side of the
// connection, and are echoed on the screen unless NOECHO asks otherwise.
void Accept(Statement& s) {
  if (Ycl().waitNesting > 0) return s.Fail(Error::AlreadyWaiting);
  // What is typed is echoed at the cursor, so the user must see it.
  ScrollCursorIntoView();
  Ycl().found = false;
  std::optional<int64_t> deadline;
  if (const auto time = s.TryTime()) deadline = TickDeadline(*time);
  std::optional<int> variable, limit, terminator;
  std::optional<bool> noEcho;
  std::optional<std::string> until;  // empty: until the line is full
  while (s.More()) {
    if (s.Accept("LIMIT")) {
      s.Once(limit, std::max(1, s.Integer(0, static_cast<int>(kLongestInput))));
    } else if (s.Accept("NOECHO")) {
      s.Once(noEcho, true);
    } else if (s.Accept("TERMINATOR")) {
      s.Once(terminator, s.Variable());
    } else if (s.Accept("UNTIL")) {
      s.Once(until, s.Accept("FULL") ? std::string{} : s.String());
    } else {
      s.Once(variable, s.Variable());
    }
  }
  s.Require(variable.has_value());
  if (!s.End()) return;
  ++Ycl().waitNesting;
  const std::optional<ScopedSetting> quiet =
      noEcho ? std::optional<ScopedSetting>(std::in_place, SettingId::QuietDisplay, true) : std::nullopt;
  const ScopedSetting local{SettingId::Online, false};
  const base::ScopedValue availability{Availability().overridden, true};
  if (terminator) SetStringVariable(*terminator, {});
  AcceptLine line{static_cast<size_t>(limit.value_or(static_cast<int>(kLongestInput)))};
  const bool full = until && until->empty();
  for (;;) {
    if (deadline && TickDeadlinePassed(*deadline)) break;
    // The pump waits for a message, host data or the next tick, and shows the host's data meanwhile.
    if (Ycl().found || PumpWhileBusy(true)) break;
    if (!PendingKey()) continue;
    Keystroke key = *std::exchange(PendingKey(), std::nullopt);
    if (IsSettingOn(SettingId::EventTrace)) InputUp().TraceKey(key);
    if (key.IsCommand()) {
      if (const auto c = CharacterOfCommand(key.command)) key = Keystroke::OfCharacter(*c, Keystroke::Code::Plain);
    }
    if (!key.IsCommand()) {
      const char c = static_cast<char>(key.character);
      const bool ends = until && !full ? until->find(c) != std::string::npos : c == '\r';
      if (ends) {
        if (terminator) SetStringVariable(*terminator, std::string(1, c));
        Ycl().found = true;
        break;
      }
      if (c == '\r') key = Keystroke{CommandId::Return};
    }
    if (!line.AcceptEditKey(key)) {
      Shell().TerminalBeep();
      continue;
    }
    if (!IsSettingOn(SettingId::QuietDisplay)) ExecuteKeystroke(key, KeySource::Program);
    if (full && line.Full()) {
      Ycl().found = true;
      break;
    }
  }
  --Ycl().waitNesting;
  SetStringVariable(*variable, line.Text());
}

void AcceptBox(Statement& s) {
  std::optional<int> variable, limit;
  std::optional<UINT> icon;
  std::optional<std::string> prompt, title, given;
  std::optional<bool> noEcho, beep;
  while (s.More()) {
    if (s.Accept("LIMIT")) {
      s.Once(limit, std::max(1, s.Integer(0, static_cast<int>(kLongestInput))));
    } else if (s.Accept("NOECHO")) {
      s.Once(noEcho, true);
    } else if (s.Accept("ICON")) {
      const auto style = AcceptWord(s, kIconWords);
      if (s.Require(style.has_value())) s.Once(icon, *style);
    } else if (const auto style = AcceptWord(s, kIconWords)) {
      s.Once(icon, *style);
    } else if (s.Accept("PROMPT")) {
      s.Once(prompt, HostToLocal(s.String().substr(0, kLongestPrompt)));
    } else if (s.Accept("TITLE")) {
      s.Once(title, HostToLocal(s.String().substr(0, kLongestTitle)));
    } else if (s.Accept("BEEP")) {
      s.Once(beep, true);
    } else if (s.Accept("DEFAULT")) {
      s.Once(given, s.String());
    } else {
      s.Once(variable, s.Variable());
    }
  }
  s.Require(variable && prompt && !(noEcho && given && !given->empty()));
  if (!s.End()) return;
  InputBox box{.prompt = *prompt, .title = title.value_or(""), .text = given.value_or("")};
  box.limit = limit.value_or(static_cast<int>(kLongestInput));
  box.icon = IconOfStyle(icon.value_or(MB_ICONQUESTION));
  if (beep) MessageBeep(icon.value_or(MB_ICONQUESTION));
  const HWND active = GetActiveWindow();
  const UINT templateId = noEcho ? IDD_YCL_SECRET_INPUT : IDD_YCL_INPUT;
  const INT_PTR answer = DialogBoxParamA(GetLangInstance(), MAKEINTRESOURCEA(templateId), MainWindow(), InputBoxProc,
                                         reinterpret_cast<LPARAM>(&box));
  if (IsWindow(active)) SetActiveWindow(active);
  if (answer == 1) {
    SetStringVariable(*variable, box.text);
    return;
  }
  SetStringVariable(*variable, {});
  App().commandErrorStatus = CommandStatus{kBoxCancelled};
}

void Foreground(Statement& s) {
  if (!s.End()) return;
  PumpWhileBusy(false);
  ShowTerminalWindow();
}

void Background(Statement& s) {
  std::string title;
  if (s.More()) {
    s.Require(s.Accept("TO"));
    title = s.FileName({.expression = true, .slash = true});
  }
  if (!s.End()) return;
  MinimiseAndActivate(title);
  PumpWhileBusy(false);
}

enum class ClipboardResult { Placed, Busy, Failed };

// The clipboard takes text in the local character set.
ClipboardResult PutOnClipboard(const std::string& text) {
  if (!OpenClipboard(MainWindow())) return ClipboardResult::Busy;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  bool placed = false;
  if (block) {
    if (void* memory = GlobalLock(block)) {
      std::memcpy(memory, text.c_str(), text.size() + 1);
      GlobalUnlock(block);
      placed = SetClipboardData(CF_TEXT, block) != nullptr;
    }
    if (!placed) GlobalFree(block);
  }
  CloseClipboard();
  return placed ? ClipboardResult::Placed : ClipboardResult::Failed;
}

// A clipboard that another program holds open leaves it as it was, which is no error of the script's; a text that
// could not be placed on it is.
void CopyClip(Statement& s) {
  const std::string text = s.String();
  if (!s.End()) return;
  if (PutOnClipboard(HostToLocal(text)) == ClipboardResult::Failed) s.FailAtRuntime();
}

void Paste(Statement& s) {
  // The edit command runs now, rather than after the script, whose own pump would refuse it; a restriction on the
  // command still holds.
  if (s.AtEnd()) {
    const base::ScopedValue availability{Availability().overridden, true};
    ExecuteCommandId(CommandId::EditPaste, KeySource::Program);
    return;
  }
  const std::string text = s.String();
  if (s.End()) StartPaste(text);
}

// The command counts as available although a script runs; a restriction still holds. It runs now, since a command
// left for the main loop would reach the script's own pump, which refuses it.
void MClear(Statement& s) {
  if (!s.End()) return;
  const base::ScopedValue availability{Availability().overridden, true};
  ExecuteCommandId(CommandId::EditClearAll, KeySource::Program);
}

struct WindowState {
  std::string_view word;
  std::optional<int> show;
};
constexpr WindowState kWindowStates[] = {
    {"NORMAL", SW_SHOWNORMAL},           {"MINIMIZED", SW_SHOWMINIMIZED}, {"MAXIMIZED", SW_SHOWMAXIMIZED},
    {"MINNOACTIVE", SW_SHOWMINNOACTIVE}, {"BACKGROUND", std::nullopt},    {"EXCLUSIVE", std::nullopt},
};

// What SHELL has read: the program as written, the argument text (each word after one blank) and how to start it.
struct ShellTerms {
  std::optional<std::string> program;
  bool askForProgram = false;
  std::string arguments;
  bool argumentsCut = false;  // a word did not fit, and neither do the words after it
  ProgramStart start;
};

// One argument word as written; a quoted word keeps its blanks.
std::string ArgumentWord(Statement& s) {
  const std::string_view rest = s.Rest();
  size_t end = 0;
  if (rest[0] == '"') end = rest.find('"', 1);
  end = end == std::string_view::npos ? rest.size() : rest.find_first_of(kBlanks, end);
  const std::string word{rest.substr(0, end)};
  s.Seek(s.Position() + word.size());
  s.Seek(s.Text().size() - base::TrimLeft(s.Rest(), kBlanks).size());
  return word;
}

bool ReadShellWord(Statement& s, ShellTerms& terms) {
  for (const WindowState& state : kWindowStates) {
    if (!s.AcceptAlone(state.word)) continue;
    if (state.show) terms.start.showState = *state.show;
    return true;
  }
  if (s.AcceptAlone("NOWAIT")) {
    terms.start.noWait = true;
  } else if (s.AcceptAlone("FULLSCREEN")) {
    terms.start.startFlags |= STARTF_RUNFULLSCREEN;
  } else if (!terms.program) {
    terms.program = s.FileName({.expression = true, .slash = false});
    terms.askForProgram = s.Braced() && terms.program->empty();
  } else {
    // The arguments end at the last word that fits the command line.
    const std::string word = ArgumentWord(s);
    if (terms.arguments.size() + 1 + word.size() > kLongestArgument) terms.argumentsCut = true;
    if (!terms.argumentsCut) terms.arguments += " " + word;
  }
  return static_cast<bool>(s);
}

std::optional<std::string> FindOnSearchPath(const std::string& name) {
  std::array<char, MAX_PATH> found{};
  const DWORD length =
      SearchPathA(nullptr, name.c_str(), nullptr, static_cast<DWORD>(found.size()), found.data(), nullptr);
  if (length == 0 || length >= found.size() || win::FolderExists(found.data())) return std::nullopt;
  return std::string{found.data(), length};
}

// As written, then as a program of each kind that the command interpreter would find.
std::optional<std::string> FindProgram(const std::string& name) {
  for (const char* extension : {"", ".COM", ".EXE", ".BAT"}) {
    if (auto path = FindOnSearchPath(name + extension)) return path;
  }
  return std::nullopt;
}

std::string CommandInterpreter() {
  const std::string name = App().state.Has(AppState::WindowsNt) ? "cmd.exe" : "command.com";
  return FindOnSearchPath(name).value_or(name);
}

// SHELL: another program, or the command interpreter for what only it can run: batch files, redirection, and names
// that are not found as programs. A console program is waited for unless NOWAIT is given.
void ShellCommand(Statement& s) {
  ShellTerms terms;
  while (s.More()) {
    if (!ReadShellWord(s, terms)) return;
  }
  if (!s.End()) return;
  if (terms.askForProgram) {
    FileRequest request{.subtype = FileSubtype::Program, .mask = "*.exe"};
    request.texts = {.title = LoadLangString(IDS_YCL_SHELL_TITLE),
                     .button = LoadLangString(IDS_RUN_SCRIPT_BUTTON),
                     .kind = PromptKind::Program};
    if (!RunOpenFileDialog(request)) return;
    terms.program = request.name;
  }
  terminal::Shell().DrainIdleWork();
  const std::string program = terms.program.value_or("");
  std::optional<std::string> path;
  if (program.empty()) {
    path = CommandInterpreter();
  } else if (terms.arguments.find_first_of("<>|") == std::string::npos) {
    path = FindProgram(program);
  }
  if (!path || base::EndsWithIgnoringCase(*path, ".BAT")) {
    const std::string name = path.value_or(program);
    // The outer quotes are the interpreter's to take off, so that a quoted path keeps its own.
    const bool quote = name.find_first_of(kBlanks) != std::string::npos;
    terms.arguments = quote ? " /c \"\"" + name + "\"" + terms.arguments + "\"" : " /c " + name + terms.arguments;
    path = CommandInterpreter();
  }
  terms.start.program = *path;
  terms.start.arguments = terms.arguments;
  DWORD systemError = ERROR_SUCCESS;
  if (!ShellStartProgram(terms.start, systemError)) {
    // The start has told the user why.
    Ycl().errorReported = true;
    return s.FailAtRuntime();
  }
  if (terms.start.noWait && terms.start.showState == SW_SHOWMINNOACTIVE) SetFocus(MainWindow());
}

}  // namespace

void InstallProgramCommands() {
  SetHandlers({
      {Command::Exit, Exit},
      {Command::Shutdown, Shutdown},
      {Command::Display, Display},
      {Command::Alert, Alert},
      {Command::Message, MessageBoxCommand},
      {Command::Accept, Accept},
      {Command::AcceptBox, AcceptBox},
      {Command::Foreground, Foreground},
      {Command::Background, Background},
      {Command::CopyClip, CopyClip},
      {Command::Paste, Paste},
      {Command::MClear, MClear},
      {Command::Shell, ShellCommand},
  });
}

}  // namespace terminal::ycl
