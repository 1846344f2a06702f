// What the program as a whole is doing: its state and mode words and the requests that wait for the main loop.
// Everything runs on one thread, so nothing here is locked.
#pragma once

#include <cstdint>
#include <string>

#include "terminal/common/flags.h"

namespace terminal {

enum class AppState : std::uint32_t {
  CommandLineRuns = 0x1,
  CommandLineTyped = 0x2,
  HostCommandRuns = 0x4,
  Hold = 0x8,  // a script's HOLD is in effect
  Transfer = 0x10,
  TransferDialog = 0x20,
  TransferRuns = 0x40,
  ScriptServer = 0x80,       // a transfer server started by the command language holds the connection
  AutomationServer = 0x100,  // the same, started through the automation object
  Starting = 0x200,
  ExitStatementRuns = 0x400,
  WindowCreating = 0x800,  // one of the program's own top-level windows is being made
  WindowClosing = 0x1000,  // and one is being closed
  Resetting = 0x2000,
  ConnectionSetupDeferred = 0x4000,
  OlderFileLoading = 0x8000,
  HostDataPending = 0x20000,
  Abandoning = 0x40000,  // memory is exhausted or the end was ordered: no question is asked any more
  Closing = 0x200000,
  ToolbarsShown = 0x400000,  // clear while toolbars are being rebuilt
  CommandsLocked = 0x800000,
  Busy = 0x1000000,  // the wait cursor shows
  CommandLineReentry = 0x4000000,
  AutomationCall = 0x8000000,
  DocumentLoading = 0x10000000,
  DocumentSaving = 0x20000000,
  WindowsNt = 0x80000000,
};
TERMINAL_FLAGS(AppStateFlags, AppState);

inline constexpr AppStateFlags kTransferServerStates = AppState::ScriptServer | AppState::AutomationServer;
inline constexpr AppStateFlags kCommandsLockedStates = AppState::CommandsLocked | AppState::Transfer;

enum class AppMode : std::uint32_t {
  Windows95 = 0x1,
  NewShell = 0x2,
  InternalChange = 0x4,  // settings are stored without range check and change handler
  Embedded = 0x8,        // a document object in a container
  ShownInPlace = 0x10,
  PrimaryVerbDone = 0x20,
  ContainerOpens = 0x40,    // the container carries out its command OLECMDID_OPEN
  MarkingSuspended = 0x80,  // changes do not mark the settings document as modified
  PrivateContainer = 0x100,
  DocumentRefused = 0x200,
  RestrictedCommands = 0x400,
};
TERMINAL_FLAGS(AppModeFlags, AppMode);

// The command language's status of the running command, which the file code sets too.
enum class CommandStatus : int {
  Success = 0,
  ReadFailed = 2,
  TooManyTimeouts = 3,
  HostFailed = 4,
  Cancelled = 5,
  AbortedByHost = 9,
  FileNotFound = 10,  // also: an open dialog was cancelled
  TransferFailed = 11,
  ReadOnlyFile = 13,
  TooManyErrors = 14,
  SaveCancelled = 15,
  CannotCreate = 15,
  CannotStartHost = 16,
  TransferCancelled = 17,
  FileExists = 18,
  Failed = 19,
  LinkFailed = 23,
  NotNewer = 24,
  NoFilesToSend = 25,
  FirstConnectionError = 250,  // the communications library's error is added
  NoFilesToCopy = 12048,
  CopyNeedsFolder = 12398,
};

struct Application {
  AppStateFlags state;
  AppModeFlags mode;

  bool closePending = false;       // the idle step is to post WM_CLOSE; waits stop
  bool closeRequested = false;     // it has been posted
  bool endSession = false;         // Windows is to be shut down once the program has closed
  bool askBeforeClosing = true;    // while connected
  int yieldSkipCount = 0;          // this many calls of ShouldYield answer no
  bool terminalSheetOpen = false;  // the terminal setup sheet runs

  bool connectAfterOpen = true;          // a loaded document may connect
  bool connectionOnCommandLine = false;  // documents then leave the connection alone
  // A connect by name may ask the user, and the connect script runs once connected; cleared for a connect that must
  // not prompt.
  bool connectPrompt = true;
  int connectAttempts = 0;               // raised while a connect request runs
  bool portRestored = false;             // a transfer server has given the session's port back
  bool documentConnectDeferred = false;  // the document server left a connect for the main loop
  CommandStatus commandErrorStatus = CommandStatus::Success;

  std::string commandLine;
  std::string settingsFile;    // the session document last opened or saved
  std::string toolbarFile;     // the toolbar document last opened
  std::string lastChosenFile;  // proposed again by the file dialogs
};

inline Application& App() {
  static Application application;
  return application;
}

}  // namespace terminal
