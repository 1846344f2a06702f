// The message pump of the commands that wait, and what it does with the key or command that the user gives
// meanwhile. The key path leaves that request as the pending key while a script runs; here it is taken and either
// run, kept for ACCEPT, or refused with a beep.
#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "terminal/common/app_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/connection/connect_commands.h"
#include "terminal/engine/window/host_data.h"
#include "terminal/input/built_in_functions.h"
#include "terminal/input/executor.h"
#include "terminal/script/commands/commands.h"
#include "terminal/script/interpreter/interpreter.h"

namespace terminal::ycl {
namespace {

using enum CommandId;

// The keys by which the user steers a running script: output held and let go, and the script broken off.
constexpr std::uint8_t kResumeOutputKey = 17;  // Ctrl-Q
constexpr std::uint8_t kStopOutputKey = 19;    // Ctrl-S
constexpr std::uint8_t kBreakScriptKey = 25;   // Ctrl-Y

// What a script may be interrupted for at any time: the windows, help and the command line.
constexpr CommandId kRunAlways[] = {HelpAboutVantorel, WindowCascade,  CommandWindow, WindowNext,
                                    WindowPrevious,    WindowTile,     HelpContents,  HelpUsingHelp,
                                    CommandLine,       CapsLockToggle, NumLockToggle};
// The typed command line opens on the status line, which the end of a run gives back to its normal mode: it waits
// for the main loop, to open once the script has ended.
constexpr CommandId kAfterTheScript[] = {ShowCommandLine};
constexpr CommandId kHoldsTheScreen[] = {VtHoldScreenClear, VtHoldScreenSet, VtHoldScreen};
constexpr CommandId kExits[] = {ExitAtOnce, ExitConfirmed, FileExit};
// These reset the session, and so end the script, once the user has agreed to leave the connection.
constexpr CommandId kEndTheScript[] = {Defaults, TerminalRecallLastSetup, TerminalReset, StopScript};
constexpr CommandId kInterruptible[] = {TerminalReset, StopScript};

enum class Outcome {
  Handled,   // the pump goes on
  Kept,      // the request stays for the main loop
  Stop,      // the script is to stop
  Leave,     // the pump returns, nothing to stop
  ForAccept  // the request stays for ACCEPT, which reads it
};

bool Listed(std::span<const CommandId> list, CommandId command) { return std::ranges::count(list, command) != 0; }
bool Interruptible() { return !IsSettingOn(SettingId::DisableInterrupt); }
bool IsClosing() { return App().state.HasAny(AppState::Abandoning | AppState::Closing) || App().closePending; }

Outcome Beep() {
  Shell().TerminalBeep();
  return Outcome::Handled;
}

bool RunCommand(CommandId command) {
  if (!FindCommandDescriptor(command).switchedOn) {
    Shell().TerminalBeep();
    return false;
  }
  return DispatchCommandKind(command);
}

Outcome RouteCommand(const Keystroke& key) {
  const CommandId command = key.command;
  if (Listed(kAfterTheScript, command)) return Outcome::Kept;
  if (Listed(kRunAlways, command) || (command >= Window1 && command <= Window16)) {
    RunCommand(command);
    return Outcome::Handled;
  }
  if (Listed(kHoldsTheScreen, command)) {
    if (!Interruptible()) return Beep();
    RunCommand(command);
    return Outcome::Handled;
  }
  if (Listed(kExits, command)) {
    // The exit commands ask to leave the connection first, and then for the exit; the two that confirm ask so
    // themselves.
    if (command == ExitAtOnce && !RequestDisconnect(true)) return Outcome::Handled;
    RunCommand(command);
    return Outcome::Handled;
  }
  if (Listed(kEndTheScript, command)) {
    if (Listed(kInterruptible, command) && !Interruptible()) return Beep();
    if (!RequestDisconnect(true)) return Outcome::Handled;
    RunCommand(command);
    Ycl().stop = true;
    return Outcome::Stop;
  }
  if (Ycl().command == Command::Accept) return Outcome::ForAccept;
  return Beep();
}

Outcome RouteKey(const Keystroke& key) {
  switch (key.character) {
    case kResumeOutputKey:
      SetScreenHold(false);
      return Outcome::Handled;
    case kStopOutputKey:
      if (!Interruptible()) return Beep();
      SetScreenHold(true);
      return Outcome::Handled;
    case kBreakScriptKey:
      if (!Interruptible()) return Beep();
      if (!RequestDisconnect(true)) return Outcome::Handled;
      SetScreenHold(false);
      Ycl().stop = true;
      return Outcome::Stop;
    default:
      break;
  }
  if (Ycl().command == Command::Accept) return Outcome::ForAccept;
  if (Ycl().command != Command::Transmit) return Beep();
  ExecuteKeystroke(key);
  Ycl().keyDuringTransmit = true;
  return Outcome::Handled;
}

Outcome RouteRequest() {
  const Keystroke key = *std::exchange(PendingKey(), std::nullopt);
  // HOLD lets the user work at the terminal: whatever is asked for is done.
  if (Ycl().command == Command::Hold) {
    key.IsCommand() ? RunCommand(key.command) : ExecuteKeystroke(key);
    return Outcome::Leave;
  }
  const Outcome outcome = key.IsCommand() ? RouteCommand(key) : RouteKey(key);
  if (outcome == Outcome::ForAccept || outcome == Outcome::Kept) PendingKey() = key;
  return outcome;
}

}  // namespace

bool PumpWhileBusy(bool block) {
  YclState& ycl = Ycl();
  if (ycl.stop) return true;
  do {
    if (IsClosing()) return true;
    ycl.interrupt = false;
    // While output is held the script waits here for the key that lets it go.
    if (!block && !IsHostDataHeld()) {
      if (!Shell().ShouldYield()) break;
      Shell().IdlePoll(IdleMode::Message);
    } else {
      Shell().IdlePoll(IdleMode::Block);
    }
    if (ycl.stop || IsClosing()) return true;
    // Only a running script's pump takes the request; otherwise it waits for the main loop.
    ycl.interrupt = IsRunning() && PendingKey().has_value();
    if (!ycl.interrupt) continue;
    ycl.interrupt = false;
    switch (RouteRequest()) {
      case Outcome::Stop:
        return true;
      case Outcome::Leave:
        return false;
      case Outcome::ForAccept:
        ycl.interrupt = true;
        return false;
      case Outcome::Kept:
        return ycl.stop || IsClosing();
      case Outcome::Handled:
        break;
    }
  } while (IsHostDataHeld());
  return ycl.stop || IsClosing();
}

}  // namespace terminal::ycl
