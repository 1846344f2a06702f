/*
 * Decides what a key may do while a transfer holds the line: cancel it, run a command from a short
 * list, or beep. Without a transfer or a pending key it does nothing and leaves the key alone.
 */
#include "terminal/program/window/transfer_keys.h"

#include <algorithm>
#include <utility>

#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/host_transfer/host_transfer.h"
#include "terminal/input/built_in_functions.h"
#include "terminal/input/executor.h"

namespace terminal {
namespace {

using enum CommandId;

constexpr CommandId kHarmless[] = {HelpAboutVantorel, WindowCascade, CommandLine,  CommandWindow, ExitAtOnce,
                                   ExitConfirmed,     WindowTile,    HelpContents, HelpUsingHelp};

}  // namespace

void RunPendingKeyDuringTransfer() {
  if (!IsHostTransferRunning() || !PendingKey()) return;
  // Taking the key empties the slot, so it is handled once, whatever follows.
  CommandId command = std::exchange(PendingKey(), std::nullopt)->command;
  // Plain FileExit is not in the list; as ExitConfirmed it passes.
  if (command == FileExit) command = ExitConfirmed;
  // With QuietStatus on, Cancel does not cancel the transfer and falls through to the beep.
  const bool cancels = command == TerminalRecallLastSetup || command == TerminalReset ||
                       (command == Cancel && !IsSettingOn(SettingId::QuietStatus));
  if (cancels) return CancelHostTransfer();
  if (std::ranges::count(kHarmless, command) == 0 || !FindCommandDescriptor(command).switchedOn)
    return Shell().TerminalBeep();
  RunBuiltInFunction(command);
}

}  // namespace terminal
