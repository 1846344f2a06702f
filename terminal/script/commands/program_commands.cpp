// The commands that talk to the user and to Windows: the program's end, other programs, messages, the display, the
// window and the clipboard.
#include <windows.h>

#include <cstring>

#include "base/text.h"
#include "base/win/handles.h"
#include "terminal/common/app_state.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/script_services.h"
#include "terminal/engine/window/host_data.h"
#include "terminal/input/executor.h"
#include "terminal/input/model/key_action.h"
#include "terminal/input/paste.h"
#include "terminal/script/commands/commands.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/interpreter/variables.h"
#include "terminal/shell/services/app_windows.h"
#include "terminal/shell/services/messages.h"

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
}

void Alert(Statement& s) {
  const std::string text = s.String();
  if (!s.End() || !IsSettingOn(SettingId::YclAlert)) return;
  Shell().TerminalBeep();
  const HWND active = GetActiveWindow();
  ShowMessage(IDS_YCL_ALERT, kWarning, {text});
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
      s.Once(prompt, s.String());
    } else if (s.Accept("TITLE")) {
      s.Once(title, s.String().substr(0, kLongestTitle));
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

// The clipboard takes text in the local character set.
bool PutOnClipboard(const std::string& text) {
  if (!OpenClipboard(MainWindow())) return false;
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
  return placed;
}

void CopyClip(Statement& s) {
  const std::string text = s.String();
  if (!s.End()) return;
  if (!PutOnClipboard(text)) s.FailAtRuntime();
}

void Paste(Statement& s) {
  if (s.AtEnd()) {
    ExecuteAction(KeyAction(CommandId::EditPaste));
    return;
  }
  const std::string text = s.String();
  if (s.End()) StartPaste(text);
}

void MClear(Statement& s) {
  if (s.End()) ExecuteAction(KeyAction(CommandId::EditClearAll));
}

// The program's path is quoted, and an argument too long for the command line fails rather than being dropped.
void Shell(Statement& s) {
  const std::string program = s.FileName({.expression = true, .slash = false});
  std::string arguments{base::TrimLeft(s.Rest(), kBlanks)};
  s.TakeRest();
  if (!s) return;
  if (arguments.size() > kLongestArgument) return s.Fail(Error::TooLong);
  std::string commandLine = "\"" + program + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  STARTUPINFOA startup{.cb = sizeof startup};
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return s.Fail(Error::Runtime);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace

void InstallProgramCommands() {
  SetHandlers({
      {Command::Exit, Exit},
      {Command::Shutdown, Shutdown},
      {Command::Display, Display},
      {Command::Alert, Alert},
      {Command::Message, MessageBoxCommand},
      {Command::Foreground, Foreground},
      {Command::Background, Background},
      {Command::CopyClip, CopyClip},
      {Command::Paste, Paste},
      {Command::MClear, MClear},
      {Command::Shell, Shell},
  });
}

}  // namespace terminal::ycl
