#include "terminal/connect/connection/connect_commands.h"

#include "base/enums.h"
#include "terminal/common/session_state.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/companions/vcomNGx/dialogs.h"
#include "terminal/companions/vcomNGx/directory.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connect_hooks.h"
#include "terminal/connect/connection/connection_dialogs.h"
#include "terminal/connect/connection/connection_items.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/connection/library_requests.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/engine/emulator.h"
#include "terminal/resources/connection_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using Kind = ConnectionSetupKind;
using vcom::Error;
using vcom::Property;

Kind deferredKind = Kind::Setup;
bool pollDeferred = false;
size_t pollCounter = 0;

bool ConnectAllowed() { return App().connectAfterOpen; }
StartupAction Startup() { return GetSettingAs<StartupAction>(SettingId::StartupAction); }

void GoOnline() {
  if (IsSettingOn(SettingId::HoldScreen)) SetSettingOff(SettingId::HoldScreen);
  if (!IsSettingOn(SettingId::Online)) SetSettingOn(SettingId::Online);
}

bool MustWait() { return !Session().receive.empty() || IsIconic(MainWindow()); }

bool Defer(Kind kind) {
  const bool starting = App().state.Has(AppState::Starting);
  const bool wait = starting ? kind != Kind::StartupAction && IsIconic(MainWindow()) : MustWait();
  App().state.Set(AppState::ConnectionSetupDeferred, wait);
  deferredKind = kind;
  return wait;
}

void FinishConnecting() {
  SendWindowSize();
  ResetConnectionTimers();
  RefreshConnectionStatus();
  if (IsSettingOn(SettingId::AutoAnswerback)) Engine().SendAnswerback();
  if (ConnectAllowed() && App().connectPrompt) RunConnectScript();
}

// A connect script would be recorded as if the user had typed it. False when the user cancels.
bool SettleConnectScriptWhileRecording() {
  const std::string script = CurrentConnection().Text(Property::ConnectScript);
  if (!script.empty()) {
    const Answer answer = ShowMessage(IDS_DROP_CONNECT_SCRIPT, Question(Buttons::YesNoCancel), {script});
    if (answer == Answer::Cancel) return false;
    if (answer == Answer::Yes) CurrentConnection().SetText(Property::ConnectScript, "");
  }
  Scripts().RecordConnectionSnapshot();
  return true;
}

void RunStartupAction() {
  if (Startup() == StartupAction::Template) {
    const Error error = ConnectTransport(ConnectRequest::CurrentSettings);
    return error == Error::None ? FinishConnecting() : ReportConnectionError(error);
  }
  const bool opensSettings = Startup() == StartupAction::OpenSettings;
  RunConnectionSetup(Startup() == StartupAction::Open ? Kind::ConnectionDirectory
                     : opensSettings                  ? Kind::OpenSettings
                                                      : Kind::Setup);
  BindConnectionToWindow();
}

// Works on a copy, which becomes the session's connection when the user connects with it.
vcom::DirectoryResult RunDirectory(Kind kind) {
  vcom::Connection chosen = CurrentConnection();
  const vcom::DirectoryOptions options{!ConnectUp().IsCommandDisabled(ConnectCommand::ConnectionSetup),
                                       !ConnectUp().IsCommandDisabled(ConnectCommand::FileNewSession)};
  const auto directory = kind == Kind::PhoneDirectory ? vcom::DirectoryKind::Phone : vcom::DirectoryKind::Connections;
  const auto dialogOpen = NoteConnectionDialogOpen();
  const vcom::DirectoryResult result = vcom::RunDirectoryDialog(MainWindow(), chosen, directory, options);
  if (result == vcom::DirectoryResult::NewSession) ConnectUp().FillSessionList(MainWindow(), chosen);
  if (result == vcom::DirectoryResult::Connected) CurrentConnection() = chosen;
  return result;
}

}  // namespace

vcom::Interaction InteractionLevel() {
  if (!Scripts().IsScriptRunning()) return vcom::Interaction::Full;
  return Scripts().IsScriptIdle() ? vcom::Interaction::ScriptAllows : vcom::Interaction::None;
}

void ConnectSession() {
  ConnectionNoop();
  vcom::Connection& connection = CurrentConnection();
  BindConnectionToWindow();
  if (Scripts().IsRecording() && !SettleConnectScriptWhileRecording()) return;
  if (!connection.IsSetUp()) return RunConnectionSetup(Kind::Setup);
  if (connection.IsConnected()) {
    ShowAlreadyConnected();
  } else if (const Error error = vcom::Connect(MainWindow(), connection, InteractionLevel()); error == Error::None) {
    FinishConnecting();
  } else {
    ReportConnectionError(error);
  }
  RefreshConnectionStatus();
  SetFocus(MainWindow());
}

bool RequestDisconnect(bool ask) {
  if (!IsSettingOn(SettingId::DisableExit)) return vcom::ConfirmDisconnect(DialogOwner(), ask);
  if (ask) Shell().TerminalBeep();
  return false;
}

void CloseConnectionCommand() {
  if (!vcom::ConfirmDisconnect(DialogOwner(), IsConnected() && Scripts().IsScriptIdle())) return;
  DisconnectSession(&CurrentConnection(), vcom::DisconnectMode::ThisConnection, true);
  Scripts().RecordStatement("Disconnect");
}

void RunConnectionSetup(Kind kind) {
  if (kind != Kind::StartupAction && !ConnectAllowed()) return;
  ConnectionNoop();
  GoOnline();
  if (Defer(kind)) return;
  if (kind == Kind::StartupAction) return RunStartupAction();
  BindConnectionToWindow();
  if (ConnectUp().IsConnectionDocument()) kind = Kind::Setup;
  if (kind == Kind::OpenSettings) {
    const auto dialogOpen = NoteConnectionDialogOpen();
    return ConnectUp().OpenDocumentCommand();
  }
  if (Scripts().IsRecording()) Scripts().RecordConnectionSnapshot();
  bool connected = false;
  if (kind == Kind::Setup) {
    connected = vcom::RunSetupDialog(MainWindow(), CurrentConnection()) == vcom::SetupResult::Connected;
  } else if (const vcom::DirectoryResult result = RunDirectory(kind); result == vcom::DirectoryResult::NewSession) {
    // The connection went to the new session; this one is left as it was.
    if (Scripts().IsRecording()) Scripts().RecordConnectionSettings();
    return;
  } else {
    connected = result == vcom::DirectoryResult::Connected;
  }
  // What a cancelled dialog leaves records nothing, and the snapshot ends here either way.
  if (Scripts().IsRecording()) Scripts().RecordConnectionSettings();
  if (connected) {
    // A replay that finds no connection has to set one up, as the user did.
    if (Scripts().IsRecording() && !IsConnected())
      Scripts().RecordCommand(base::ToNumber(ConnectCommand::ConnectionSetup));
    return FinishConnecting();
  }
  if (CurrentConnection().Text(Property::Type).empty())
    CurrentConnection().SetText(Property::Type, vcom::kNoConnectionType);
  // Binds anew, re-applies the timers and shows the status, whether or not the dialog changed anything.
  ApplyConnectionSettingChange();
}

bool PollConnections() {
  GoOnline();
  pollDeferred = !Session().receive.empty();
  if (pollDeferred) return false;
  const std::vector<vcom::PortHandle> ports = vcom::ListPorts();
  for (size_t tried = 0; tried < ports.size(); ++tried) {
    const vcom::PortHandle port = ports[pollCounter++ % ports.size()];
    if (port == HostPort() || (vcom::PortState(port) & vcom::kPortUnavailable)) continue;
    OpenConnection(port);
    return true;
  }
  return false;
}

Error CheckConnectAllowed(ConnectRequest request) {
  ConnectionNoop();
  if (App().state.Has(AppState::Resetting)) return Error::None;
  // A connect under way has the port; it pumps messages, through which another may ask.
  if (App().connectAttempts > 0) return Error::PortInUse;
  if (!IsSettingOn(SettingId::Online)) SetSettingOn(SettingId::Online);
  const vcom::Connection& connection = CurrentConnection();
  if (App().state.Has(AppState::Starting)) {
    if (connection.Transport() == vcom::Transport::None && connection.Text(Property::Name).empty()) return Error::None;
    const bool wanted = Startup() == StartupAction::Config || Startup() == StartupAction::OpenSettings;
    if (!Scripts().IsScriptRunning() && !wanted && !ConnectUp().IsConnectionDocument()) return Error::None;
  }
  const Error error = ConnectTransport(request);
  if (error == Error::None) FinishConnecting();
  // A document without a connection is no reason for a message.
  if (error != Error::NotSetUp) ReportConnectionError(error);
  return error;
}

Error ConnectTransport(ConnectRequest request) {
  vcom::Connection& connection = CurrentConnection();
  const BusyCursor busy;
  CloseConnection();
  ForgetDisconnectAnnouncement();
  BindConnectionToWindow();
  const bool fromTemplate = request == ConnectRequest::CurrentSettings && Startup() == StartupAction::Template &&
                            !App().state.Has(AppState::CommandLineReentry);
  if (fromTemplate) connection.SetText(Property::Name, GetSettingString(SettingId::StartupConnection));
  Error error = Error::None;
  if (fromTemplate || request == ConnectRequest::ByName) {
    const vcom::Interaction asking = App().connectPrompt ? InteractionLevel() : vcom::Interaction::None;
    error = vcom::ConnectByName(MainWindow(), connection, asking, ConnectAllowed());
  } else if (ConnectAllowed()) {
    error = vcom::Connect(MainWindow(), connection, InteractionLevel());
  }
  if (error == Error::None) SendWindowSize();
  if (connection.Transport() == vcom::Transport::None) connection.SetText(Property::Type, vcom::kNoConnectionType);
  RefreshConnectionStatus();
  return error;
}

void RunConnectionIdleStep() {
  PollConnectionStatus();
  FlushAllChannels();
  EndBreakWhenDue();
}

void RunDeferredConnectionRequests() {
  if (App().state.Has(AppState::ConnectionSetupDeferred) && !MustWait()) {
    App().state.Clear(AppState::ConnectionSetupDeferred);
    RunConnectionSetup(deferredKind);
  }
  if (pollDeferred) PollConnections();
}

}  // namespace terminal
