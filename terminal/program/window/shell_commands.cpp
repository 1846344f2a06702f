/*
 * Supplies the handlers behind the shell's commands for sessions, connections, windows, toolbars
 * and help. InstallShellCommands enters them in the command table: plain functions from kHandlers,
 * and handlers for whole ranges of ids that work out an index from the id. A connection key that
 * arrives in the middle of host data waits in deferredConnectionKey until RunDeferredConnectionKey
 * is called with that data done. Handlers that call Record also leave their command in a script
 * being recorded.
 */
#include "terminal/program/window/shell_commands.h"

#include <optional>
#include <utility>

#include "base/win/module.h"
#include "terminal/common/app_state.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/vcomNGx/dialogs.h"
#include "terminal/connect/connect_hooks.h"
#include "terminal/connect/connection/connect_commands.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/library_transfer/transfer_commands.h"
#include "terminal/input/executor.h"
#include "terminal/program/window/closing.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/settings/toolbar_setup/toolbar_sheet.h"
#include "terminal/shell/frame/about.h"
#include "terminal/shell/frame/command_states.h"
#include "terminal/shell/frame/default_toolbars.h"
#include "terminal/shell/frame/layout.h"
#include "terminal/shell/frame/menus.h"
#include "terminal/shell/frame/new_session.h"
#include "terminal/shell/frame/session_table.h"
#include "terminal/shell/frame/status_line.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {
namespace {

using enum CommandId;

// The number of ids in Window1 to Window16. Those from Window17 on are a run of their own and are
// counted from there.
constexpr int kFirstRun = 16;

void Record(CommandId command) {
  if (Scripts().IsRecording()) Scripts().RecordCommand(static_cast<int>(command));
}

void ActivateSession(CommandId command) {
  const std::vector<HWND> windows = SessionWindows();
  // Window3 gives index 2, and Window19 gives 16 + 2 = 18, the nineteenth window. An index past
  // the open sessions beeps.
  const auto index = static_cast<size_t>(command >= Window17 ? kFirstRun + (command - Window17) : command - Window1);
  index < windows.size() ? ActivateSessionWindow(windows[index]) : Shell().TerminalBeep();
}

// Switching the connection under the emulator's feet would mix the hosts' data.
std::optional<CommandId> deferredConnectionKey;

void HandleCommandKey(CommandId command) {
  if (App().state.Has(AppState::HostDataPending)) {
    // There is one place to wait in, so a later key replaces an earlier one.
    deferredConnectionKey = command;
    return;
  }
  // The ports are listed when the key is carried out, not when it was pressed, so a deferred key
  // chooses among those suspended by then. Connection3 means index 2, and with just two ports it
  // beeps.
  const std::vector<vcom::PortHandle> ports = SuspendedPorts();
  const auto index = static_cast<size_t>(command - Connection1);
  if (index >= ports.size()) return Shell().TerminalBeep();
  OpenConnection(ports[index]);
}

// Records the key when it is pressed, even if it has to wait. The deferred run calls
// HandleCommandKey directly and so does not record it a second time.
void ConnectionKey(CommandId command) {
  HandleCommandKey(command);
  Record(command);
}

// The exit is asked for only once the connection may end.
void ExitCommand(CommandId command) {
  if (RequestDisconnect(true)) RequestExit(command);
}

// One key serves for both: if PollConnections resumes nothing, the next session window is
// activated. What is recorded is the command that took effect, so that a replay need not make the
// same choice again.
void NextConnection() {
  const bool resumed = PollConnections();
  if (!resumed) ActivateNeighbourSession(1);
  Record(resumed ? ConnectionNext : WindowNext);
}

void SuspendConnection() {
  CloseConnection();
  Record(ConnectionSuspend);
}

void ToggleTheConnection() {
  // Both commands must be switched on, although one of them would do for the present state.
  // Otherwise the key could go one way and not back.
  if (!FindCommandDescriptor(ConnectionConnect).switchedOn || !FindCommandDescriptor(ConnectionClose).switchedOn) {
    MessageBeep(MB_ICONERROR);
  } else if (IsConnected()) {
    ExecuteCommandId(ConnectionClose);
  } else {
    ConnectSession();
  }
}

enum class Arrangement { Cascade, Tile };

// Shows the command window with the terminal: overlapping it, one caption lower, or to its right in the rest of the
// work area, which is halved between them when too little is left.
void ArrangeWithCommandWindow(Arrangement arrangement) {
  Scripts().CreateCommandWindow();
  const HWND commands = ConnectUp().CommandWindow();
  if (!commands) return;
  // A maximized window would give the rectangle of the whole screen, which is no use for placing
  // the other one beside it.
  if (IsZoomed(MainWindow())) ShowWindow(MainWindow(), SW_RESTORE);
  RECT main{};
  RECT work{};
  GetWindowRect(MainWindow(), &main);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  if (arrangement == Arrangement::Cascade) {
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYSIZEFRAME);
    // SWP_NOSIZE makes the two zeros for the size count for nothing.
    SetWindowPos(commands, HWND_TOP, main.left + step, main.top + step, 0, 0, SWP_NOSIZE);
    return;
  }
  constexpr int kLeastShare = 3;
  const int width = work.right - work.left;
  int split = work.left + (main.right - main.left);
  // In a work area 1920 wide, a main window of 800 leaves 1120, more than a third (640), and keeps
  // its width. One of 1400 would leave 520, so the split moves to the middle, at 960.
  if (work.right - split < width / kLeastShare) split = work.left + width / 2;
  SetWindowPos(MainWindow(), nullptr, work.left, work.top, split - work.left, main.bottom - main.top, SWP_NOZORDER);
  SetWindowPos(commands, HWND_TOP, split, work.top, work.right - split, main.bottom - main.top, 0);
}

// A plain function pointer keeps the table constexpr, so the lambdas in it may not capture
// anything. A handler that needs the command's id has to be registered separately.
struct Handler {
  CommandId command;
  void (*run)();
};

// The lambdas fill in fixed arguments. Entries are registered by id, so their order has no
// meaning.
constexpr Handler kHandlers[] = {
    {ConnectionConnect, ConnectSession},
    {ConnectionClose, CloseConnectionCommand},
    {ToggleConnection, ToggleTheConnection},
    {ConnectionSetup, [] { RunConnectionSetup(ConnectionSetupKind::Setup); }},
    {ConnectionDirectoryV5, [] { RunConnectionSetup(ConnectionSetupKind::ConnectionDirectory); }},
    {PhoneDirectoryV5, [] { RunConnectionSetup(ConnectionSetupKind::PhoneDirectory); }},
    {ConnectionSuspend, SuspendConnection},
    {ConnectionNext, NextConnection},
    {ConnectionReset, [] {}},
    {ConnectionStatistics, ShowStatusLineDialog},
    {AdvancedModemConfig, [] { vcom::RunModemDialog(DialogOwner()); }},

    {FileTransfer, [] { RunTransferFileDialog(); }},
    {FileReceive, [] { RunTransferFileDialog(); }},
    {FileTransferSetup, RunTransferSetupDialog},

    {FileNewSession, StartSessionOfSameProgram},
    {NewSession, [] { StartNewSession(win::ModulePath(), {}); }},
    {WindowNext, [] { ActivateNeighbourSession(1); }},
    {WindowPrevious, [] { ActivateNeighbourSession(-1); }},
    {FontGrow, GrowWindowToFit},
    {FontShrink, ShrinkWindowToFit},
    {FontDefault, FitWindowToTerminal},
    {WindowCascade, [] { ArrangeWithCommandWindow(Arrangement::Cascade); }},
    {WindowTile, [] { ArrangeWithCommandWindow(Arrangement::Tile); }},
    {ToolbarSetup, RunToolbarSetup},
    {ShowCommandLine, [] { SetStatusLineMode(StatusMode::CommandLine); }},
    {MousePopupMenu, ShowContextMenu},

    {HelpContents, [] { ShowHelp(GetHelpFilePath(), HELP_FINDER); }},
    {HelpSearch, [] { ShowHelpKeyword({}); }},
    {HelpUsingHelp, [] { WinHelpA(MainWindow(), nullptr, HELP_HELPONHELP, 0); }},
    {HelpTechnicalSupport, [] { ShowHelpKeyword(LoadLangString(IDS_SUPPORT_KEYWORD)); }},
    {HelpCustom, [] { ShowHelp(GetSettingString(SettingId::CustomHelpFile), HELP_FINDER); }},
    {HelpAboutVantorel, ShowSupportInfo},
    {TroubleShootingToolbar, ShowTroubleshootingToolbarDialog},
};

}  // namespace

void RunDeferredConnectionKey() {
  // Processing of host data can be nested. The key then waits until the outermost round has
  // cleared the flag.
  if (App().state.Has(AppState::HostDataPending)) return;
  // The place is emptied before the command runs, so a call from inside it does not run the same
  // key again.
  if (const auto command = std::exchange(deferredConnectionKey, std::nullopt)) HandleCommandKey(*command);
}

void InstallShellCommands() {
  // The table's functions take no argument, so the lambda drops the id that SetCommandHandler's
  // callers pass on.
  for (const auto [command, run] : kHandlers) SetCommandHandler(command, [run](CommandId) { run(); });
  for (const CommandId command : {FileExit, ExitConfirmed}) SetCommandHandler(command, ExitCommand);
  // Goes past ExitCommand, so RequestDisconnect cannot hold this exit up.
  SetCommandHandler(ExitAtOnce, RequestExit);
  SetCommandHandler(Window1, Window16, ActivateSession);
  SetCommandHandler(Window17, Window32, ActivateSession);
  // Connection17 to Connection32 have no handler, and beep: the Connection menu lists sixteen connections.
  SetCommandHandler(Connection1, Connection16, ConnectionKey);
  // The ids count from one and the toolbars from zero: Toolbar3 removes the toolbar with index 2.
  SetCommandHandler(Toolbar1, Toolbar16,
                    [](CommandId command) { RemoveToolbarByIndex(static_cast<size_t>(command - Toolbar1)); });
}

}  // namespace terminal
