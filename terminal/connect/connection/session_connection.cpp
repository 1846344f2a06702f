#include "terminal/connect/connection/session_connection.h"

#include "base/path.h"
#include "base/text.h"
#include "terminal/common/session_state.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/common/ticks.h"
#include "terminal/companions/usek6x/product_registry.h"
#include "terminal/companions/vcomNGx/environment.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connect_hooks.h"
#include "terminal/connect/connection/connection_items.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/script_services.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/connection_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"

namespace terminal {
namespace {

using vcom::Error;
using vcom::Property;

constexpr char kDirectoryFile[] = "vantor.ini";
// The communications library keeps its own values here.
constexpr char kCommunicationsSection[] = "\\Communications";
constexpr UINT kFlashes = 3;
constexpr size_t kMostTypeNameShown = 81;

// In the order of TerminalType. Hosts often lack a description of the later VT models, and the VT220's suits them all.
constexpr std::string_view kHostTerminalNames[] = {"vt52",    "vt102",     "vt220", "vt220", "ansi",
                                                   "scoansi", "viewpoint", "wy50",  "wy60",  "d215"};

vcom::DataFormat& LineCode() {
  static vcom::DataFormat code = vcom::kEightBitFormat;
  return code;
}

bool announceDisconnect = false;
bool transportReady = false;
bool tracingOffKept = false;
int64_t indicatorTick = 0;

vcom::Limits ReadLimits() {
  return {GetSetting(SettingId::NumberOfComPorts), GetSetting(SettingId::CharacterDelayBlockSize),
          GetSetting(SettingId::SessionLimitsTelnet)};
}

void RunScript(const std::string& file, const std::string& arguments) {
  if (file.empty()) return;
  if (App().state.Has(AppState::Hold)) {
    ShowMessage(IDS_CONNECTION_SCRIPT_REFUSED, kWarning);
    return;
  }
  auto language = GetSettingAs<ScriptLanguage>(SettingId::DefaultScriptLanguage);
  if (base::EndsWithIgnoringCase(file, ".ycl")) language = ScriptLanguage::Ycl;
  if (base::EndsWithIgnoringCase(file, ".nbs")) language = ScriptLanguage::Basic;
  Scripts().RunScriptFile(language, file, arguments);
}

void NoteConnectionEnded(bool announce) {
  CurrentConnection().port = vcom::kNoPort;
  if (std::exchange(announceDisconnect, false) && announce) ShowDisconnectMessage();
  Shell().SetStatusField(StatusField::Connection, 0);
}

void ShowIndicator() {
  const auto indicator = GetSettingAs<ConnectionIndicator>(SettingId::ConnectionIndicator);
  if (indicator == ConnectionIndicator::Off || std::exchange(indicatorTick, CurrentTick()) == CurrentTick()) return;
  const vcom::Signals signals = vcom::ReadSignals(HostPort());
  const bool raised[] = {false, signals.clearToSend, signals.dataSetReady, signals.carrier};
  const int value = base::ToNumber(indicator);
  Shell().SetStatusField(StatusField::Connection, raised[value] ? value : 0);
}

}  // namespace

vcom::DataFormat TransferLineCode() { return LineCode(); }

vcom::Connection& CurrentConnection() {
  static vcom::Connection connection;
  return connection;
}

bool CreateSessionConnection() {
  const Error error = vcom::Initialise({GetLangInstance(), base::JoinPath(GetUserDirectory(), kDirectoryFile),
                                        ReadLimits, std::string{usek::kProductKey} + kCommunicationsSection},
                                       LineCode());
  ReportConnectionError(error);
  InstallConnectionItems();
  return error == Error::None;
}

void DestroySessionConnection() {
  const BusyCursor busy;
  CloseConnection();
  vcom::Release();
  Session().receive.Clear();
}

void BindConnectionToWindow() {
  vcom::Connection& connection = CurrentConnection();
  const size_t type = GetSetting(SettingId::TerminalType);
  connection.window = MainWindow();
  connection.SetText(Property::EmulatorTerminal,
                     type < std::size(kHostTerminalNames) ? kHostTerminalNames[type] : "vt220");
  connection.SetNumber(Property::HostTriggerCharacter, GetSetting(SettingId::HostTriggerCharacter));
  connection.SetNumber(Property::Indicator, GetSetting(SettingId::ConnectionIndicator));
  connection.SetNumber(Property::ProgramLevel, vcom::kProgramLevel);
  connection.SetNumber(Property::ProgramKind, vcom::kProgramKind | (Scripts().IsUnattended() ? vcom::kUnattended : 0));
  const bool noDirectory = ConnectUp().IsCommandDisabled(ConnectCommand::ConnectionDirectory);
  connection.SetNumber(Property::DialogOptions, noDirectory ? vcom::kNoDirectoryDialog : 0);
  connection.SetNumber(Property::ProgramVersion, vcom::kProgramVersion);
}

void NotifyTransportReady(bool tracingOff) {
  tracingOffKept = tracingOff;
  if (transportReady) vcom::SetTracingOff(tracingOff);
}

void MarkTransportReady() {
  transportReady = true;
  NotifyTransportReady(tracingOffKept);
}

void ForgetDisconnectAnnouncement() { announceDisconnect = false; }

Error OpenConnection(vcom::PortHandle port) {
  ConnectionNoop();
  vcom::Connection& connection = CurrentConnection();
  CloseConnection();
  connection.port = port;
  BindConnectionToWindow();
  const Error error = vcom::Open(connection);
  if (error == Error::PortUnusable) connection.port = vcom::kNoPort;
  ReportConnectionError(error);
  if (connection.IsConnected()) {
    connection.SetNumber(Property::HostTriggerCharacter, GetSetting(SettingId::HostTriggerCharacter));
    connection.SetNumber(Property::ProgramLevel, vcom::kProgramLevel);
    ShowConnectMessage();
    ResetConnectionTimers();
    SendWindowSize();
  }
  RefreshConnectionStatus();
  return error;
}

Error CloseConnection(vcom::Connection& connection) {
  ConnectionNoop();
  const Error error = vcom::Close(connection);
  RefreshConnectionStatus();
  return error;
}

bool DisconnectSession(const vcom::Connection* connection, vcom::DisconnectMode mode, bool announce) {
  ConnectionNoop();
  if (!connection) connection = &CurrentConnection();
  if (mode == vcom::DisconnectMode::ThisConnection && connection->port == vcom::kNoPort) return false;
  Error error;
  {
    const BusyCursor busy;
    announceDisconnect |= IsConnected();
    error = vcom::Disconnect(connection, mode);
    if (!IsConnected()) NoteConnectionEnded(announce);
    RefreshConnectionStatus();
  }
  if (error != Error::None) return false;
  RunScript(connection->Text(Property::DisconnectScript), connection->Text(Property::DisconnectScriptArguments));
  return true;
}

void HangUp() {
  announceDisconnect = false;
  if (App().state.Has(AppState::Starting)) return;
  const BusyCursor busy;
  vcom::Disconnect(&CurrentConnection(), vcom::DisconnectMode::ThisConnection);
  NoteConnectionEnded(false);
}

void RunDisconnectString() {
  if (!IsConnected() || CurrentConnection().Text(Property::DisconnectScript).empty()) return;
  DisconnectSession(&CurrentConnection(), vcom::DisconnectMode::ThisConnection, false);
}

void RunConnectScript() {
  if (!IsConnected()) return;
  Scripts().RecordConnect();
  RunScript(CurrentConnection().Text(Property::ConnectScript),
            CurrentConnection().Text(Property::ConnectScriptArguments));
}

// The size is noted even while it is not reported, so that it is right once it is.
void SendWindowSize(const vcom::Connection& connection) {
  vcom::SetWindowSize(connection.port, GetSetting(SettingId::DisplayColumns), GetSetting(SettingId::DisplayRows));
}

void PollConnectionStatus() {
  if (HostPort() == vcom::kNoPort) return;
  if (IsConnected()) return ShowIndicator();
  if (!Session().receive.empty() || App().state.Has(AppState::Transfer)) return;
  announceDisconnect = true;
  NoteConnectionEnded(true);
  RefreshConnectionStatus();
  if (IsSettingOn(SettingId::FlashWindowOnDisconnect) && GetForegroundWindow() != MainWindow()) {
    FLASHWINFO flash{sizeof flash, MainWindow(), FLASHW_ALL, kFlashes, 0};
    FlashWindowEx(&flash);
  }
}

void RefreshConnectionStatus() {
  NoteConnectionState();
  Shell().SetToggleButton(ToggleButton::Connected, IsConnected());
  Shell().SetStatusLineMode(StatusMode::Normal, "");
  Shell().UpdateWindowTitle();
}

void ShowConnectMessage() {
  if (IsSettingOn(SettingId::QuietDisplay)) return;
  InsertHostText(LoadLangString(IDS_CONNECTED_TO, {vcom::ConnectDetails(HostPort())}));
}

void ShowDisconnectMessage() {
  if (IsSettingOn(SettingId::QuietDisplay) || App().state.Has(AppState::Resetting)) return;
  const std::string type = CurrentConnection().Text(Property::Type).substr(0, kMostTypeNameShown);
  InsertHostText(LoadLangString(IDS_CONNECTION_ENDED, {base::ToUpper(type)}));
}

void ReportConnectionError(Error error) {
  if (error == Error::None) return;
  if (Scripts().IsScriptRunning()) {
    App().commandErrorStatus =
        CommandStatus{base::ToNumber(CommandStatus::FirstConnectionError) + base::ToNumber(error)};
    if (!Scripts().TakeCommandErrorReport()) return;
  }
  Shell().TerminalBeep();
  usek::MessageStyle style = kError;
  UINT caption = IDS_PROGRAM_NAME;
  if (error == Error::TransportUnavailable) {
    caption = IDS_TRANSPORT_UNAVAILABLE;
    style.helpContext = IDS_TRANSPORT_UNAVAILABLE;
    style.showHelp = ShowHelpContext;
  }
  usek::ShowMessageBox(DialogOwner(), style, LoadLangString(caption), std::string{vcom::ErrorText(error)});
}

void SignalTransferEvent(HANDLE event, int kind) {
  if (kind != kSetEvent && kind != kFlushThenSetEvent) return;
  if (kind == kFlushThenSetEvent) FlushAllChannels();
  SetEvent(event);
}

void RecordConnectionError(Error error) {
  SetSetting(SettingId::ConnectionError, error);
  SetSettingText(SettingId::ConnectionErrorMessage, vcom::ErrorText(error));
}

}  // namespace terminal
