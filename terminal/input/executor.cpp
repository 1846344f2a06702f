#include "terminal/input/executor.h"

#include <utility>

#include "base/scope_guard.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/bell.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/host_data.h"
#include "terminal/engine/window/selection.h"
#include "terminal/input/built_in_functions.h"
#include "terminal/input/input_hooks.h"
#include "terminal/input/key_output.h"
#include "terminal/input/model/compose.h"
#include "terminal/resources/input_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

// While a text is being typed, its characters are flushed and painted together.
int typingDepth = 0;

bool Refuse() {
  TerminalBeep();
  return false;
}

// Gives the key that results, or nothing while the second key is awaited or the pair is unknown.
std::optional<Keystroke> Compose(Keystroke key) {
  static std::optional<char> first;
  if (key.IsCommand() || !IsSettingOn(SettingId::ComposeActive)) {
    first.reset();
    if (key.command != CommandId::VtCompose && IsSettingOn(SettingId::ComposeActive))
      SetSettingOff(SettingId::ComposeActive);
    return key;
  }
  if (!first) {
    first = static_cast<char>(key.character);
    return std::nullopt;
  }
  SetSettingOff(SettingId::ComposeActive);
  const bool dec = GetSettingAs<HostCharacterSet>(SettingId::HostCharacterSet) == HostCharacterSet::DecSupplemental;
  const auto composed = ComposeLookup(*std::exchange(first, std::nullopt), static_cast<char>(key.character), dec);
  if (!composed) {
    TerminalBeep();
    return std::nullopt;
  }
  // The table for all sets but DEC's gives Latin-1, which the host's own set may have elsewhere.
  const uint8_t encoded = EncodeCharacter(Engine().translation.GetSets().host, *composed);
  return Keystroke::OfCharacter(dec || encoded == 0 ? *composed : encoded, Keystroke::Code::Host);
}

// A terminal key ends whatever has taken the user away from the cursor. True when there was something.
bool ReturnToCursor() {
  const bool wasAway = ScrollCursorIntoView() | CurrentSelection().has_value();
  if (!wasAway) return false;
  SetScreenHold(false);
  CancelSelection();
  return true;
}

bool MayRunForUser(Keystroke key, const CommandDescriptor& command) {
  if (IsSettingOn(SettingId::EventTrace)) InputUp().TraceKey(key);
  if (!MainWindow() || (IsSettingOn(SettingId::KeyboardLocked) && !command.traits.runsWhileLocked)) return false;
  return !IsIconic(MainWindow()) || key.command == CommandId::FileExit || Refuse();
}

bool RecordKey(Keystroke key) {
  if (!Scripts().IsRecording() || Scripts().recordingSuppressed) return true;
  const bool refused = key.command == CommandId::FileExit && !InputUp().MayExitWhileRecording();
  if (refused) ShowMessage(IDS_EXIT_WHILE_RECORDING, kWarning);
  InputUp().RecordKeyAction(key);
  return !refused;
}

void RingMarginBell() {
  constexpr int kColumnsBeforeMargin = 8;
  const Screen& screen = Engine().screen;
  if (IsSettingOn(SettingId::MarginBell) && screen.Column() == screen.RightLimit() - kColumnsBeforeMargin)
    TerminalBeep();
}

bool PerformKey(Keystroke key) {
  // The recorder may suppress what a command does once it has recorded the command; that ends with the command.
  const base::ScopedValue recordingSuppressed{Scripts().recordingSuppressed, Scripts().recordingSuppressed};
  if (!RecordKey(key)) return false;
  if (key.IsCommand()) return DispatchCommandKind(key.command);
  if (key.character >= ' ') RingMarginBell();
  if (!SendOrEchoCharacter(key.character, key.code)) return false;
  return key.code != Keystroke::Code::Pair || PerformKey(Keystroke::OfCharacter(key.trail, Keystroke::Code::Host));
}

// What a key has sent to the host shows only when it is echoed.
void FinishTyping(bool mayHaveChangedDisplay) {
  if (typingDepth > 0) return;
  FlushChannel(kHostChannel);
  if (mayHaveChangedDisplay || !KeysGoToHost() || IsSettingOn(SettingId::LocalEcho)) UpdateTerminal();
}

void RunScriptItem(const ActionItem& item) {
  using Kind = ActionItem::Kind;
  const bool basic = item.kind == Kind::BasicScript || item.kind == Kind::BasicCommand;
  const ScriptLanguage language = basic ? ScriptLanguage::Basic : ScriptLanguage::Ycl;
  if (!IsSettingOn(basic ? SettingId::EnableBasicLocal : SettingId::EnableYclLocal)) return;
  if (Scripts().IsScriptRunning()) {
    ShowMessage(basic ? IDS_BASIC_ALREADY_RUNNING : IDS_YCL_ALREADY_RUNNING);
  } else if (item.HasArgument()) {
    Scripts().RunScriptFile(language, item.text, item.argument);
  } else {
    Scripts().RunScriptText(language, basic ? item.text : Engine().translation.TranslateLocalToHost(item.text));
  }
}

}  // namespace

void InitCommandExecutor() {
  // The profile lock is a document's to set: a session starts from the table's default.
  ResetSettingToDefault(SettingId::ProfileUnlocked, CurrentSettings(), DefaultSet::BuiltIn);
}

bool ExecuteKeystroke(Keystroke typed, KeySource source) {
  if (typed.IsCommand() && !IsCommandAvailable(typed.command)) return Refuse();
  const std::optional<Keystroke> key = Compose(typed);
  if (!key) return false;
  const CommandDescriptor command = FindCommandDescriptor(key->command);
  const bool usedUp = command.IsTerminalKey() && ReturnToCursor() && key->command == CommandId::VtHoldScreen;
  if (source == KeySource::User && !MayRunForUser(*key, command)) return false;

  const bool done = usedUp || PerformKey(*key);
  FinishTyping(key->IsCommand());
  if (command.IsTerminalKey()) ScrollCursorIntoView();
  return done;
}

void TypeText(std::string_view text, KeySource source) {
  {
    const base::ScopedValue together{typingDepth, typingDepth + 1};
    for (const char c : Engine().translation.TranslateLocalToHost(text)) {
      ExecuteKeystroke(Keystroke::OfCharacter(static_cast<uint8_t>(c), Keystroke::Code::Host), source);
    }
  }
  FinishTyping(false);
}

std::optional<Keystroke>& PendingKey() {
  static std::optional<Keystroke> pending;
  return pending;
}

bool RunPendingKey() {
  const std::optional<Keystroke> key = std::exchange(PendingKey(), std::nullopt);
  if (key) ExecuteKeystroke(*key);
  return key.has_value();
}

void RunActionList(const KeyAction& action, KeySource source) {
  for (const ActionItem& item : action.Items()) {
    if (item.kind == ActionItem::Kind::Text) {
      TypeText(item.text, source);
    } else if (item.kind != ActionItem::Kind::Command) {
      RunScriptItem(item);
    } else if (item.command != CommandId::Character) {
      ExecuteCommandId(item.command, source);
    }
  }
}

void SetKeyInputMode(CommandId id) { PendingKey() = Keystroke{id}; }

bool RunCommandFromAction(CommandId id, bool runNow) {
  SetKeyInputMode(id);
  if (!runNow) return true;
  PendingKey().reset();
  return ExecuteCommandId(id);
}

void ExecuteAction(const KeyAction& action) {
  if (!action.IsSingleCommand()) return RunActionList(action);
  const CommandId id = action.Command();
  if (id == CommandId::Character) return;
  // The button has already changed its look; a toggle that did not run puts it back.
  if (id == CommandId::ToggleConnection) {
    if (!RunCommandFromAction(id, true)) Shell().SetToggleButton(ToggleButton::Connected, IsConnected());
    return;
  }
  // The hotspot sheet tries the mouse commands out at once, since it is open while they are clicked.
  RunCommandFromAction(id, App().mode.Has(AppMode::RestrictedCommands));
}

}  // namespace terminal
