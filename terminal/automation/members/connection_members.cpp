// Members that connect, disconnect and start further sessions.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/module.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/companions/vcomNGx/connection.h"
#include "terminal/companions/vcomNGx/modem.h"
#include "terminal/companions/vcomNGx/settings/settings_text.h"
#include "terminal/connect/connection/connect_commands.h"
#include "terminal/connect/connection/connection_items.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/resources/connection_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/shell/frame/new_session.h"

namespace terminal::automation {
namespace {

using vcom::Error;

struct ErrorMapping {
  Error error;
  AutomationError raised;
};
// What the communications library's statuses become; any other is a connection error.
constexpr ErrorMapping kConnectionErrors[] = {
    {Error::Cancelled, AutomationError::AbortedByUser},
    {Error::UnknownType, AutomationError::InvalidConnectionValue},
    {Error::InvalidValue, AutomationError::InvalidConnectionValue},
    {Error::MissingValue, AutomationError::InvalidConnectionValue},
    {Error::UnknownKeyword, AutomationError::InvalidConnectionKeyword},
    {Error::ValueReadOnly, AutomationError::ConnectionValueReadOnly},
    {Error::TypeReadOnly, AutomationError::ConnectionTypeReadOnly},
    {Error::DirectoryNotFound, AutomationError::CantFindConnectionDir},
    {Error::DirectoryNotWritable, AutomationError::CantWriteConnectionDir},
    {Error::KeywordNotForType, AutomationError::InvalidKeywordForType},
    {Error::NoNumber, AutomationError::InvalidConnectionKeyword},
    // The status characters "A", "B" and "C" of the library's table, which this library does not give.
    {static_cast<Error>('A'), AutomationError::InvalidConnectionValue},
    {static_cast<Error>('B'), AutomationError::InvalidConnectionKeyword},
    {static_cast<Error>('C'), AutomationError::InvalidConnectionValue},
};

int ConnectionStatusToError(Error error) {
  if (error == Error::None) return 0;
  const auto row = std::ranges::find(kConnectionErrors, error, &ErrorMapping::error);
  if (row != std::end(kConnectionErrors)) return static_cast<int>(row->raised);
  // The error itself stays for ConnectionError and ConnectionErrorMessage.
  RecordConnectionError(error);
  return static_cast<int>(AutomationError::ConnectionError);
}

bool TransferServerActive() { return App().state.HasAny(AppState::ScriptServer | AppState::AutomationServer); }

int ConnectByName(const std::optional<std::string>& name) {
  if (TransferServerActive()) return static_cast<int>(AutomationError::VantorelBusy);
  if (IsConnected()) return static_cast<int>(AutomationError::AlreadyConnected);
  // The connect pumps messages; meanwhile another connect is refused.
  const base::ScopedValue attempt{App().connectAttempts, App().connectAttempts + 1};
  BindConnectionToWindow();
  // A modem connection needs a modem device, unless the newer dialer chooses one itself.
  if (CurrentConnection().Transport() == vcom::Transport::Modem && !IsSettingOn(SettingId::UseModemDialerV5)) {
    std::string device;
    int chosen = vcom::ChooseModemDevice(MainWindow(), true, device);
    if (chosen == 0 && device.empty()) {
      ShowMessage(IDS_NO_MODEM_DEVICE, kError);
      chosen = vcom::ChooseModemDevice(MainWindow(), false, device);
    }
    if (chosen < 0 || device.empty()) return ConnectionStatusToError(Error::ModemUnavailable);
  }
  if (name && !name->empty()) {
    if (const Error set = CurrentConnection().SetText(vcom::Property::Name, *name); set != Error::None)
      return ConnectionStatusToError(set);
  }
  const bool byName = name && !name->empty();
  const Error error = ConnectTransport(byName ? ConnectRequest::ByName : ConnectRequest::CurrentSettings);
  if (error != Error::None) return ConnectionStatusToError(error);
  // The new connection's time-outs start from now.
  ResetConnectionTimers();
  RefreshConnectionStatus();
  if (App().connectPrompt) {
    RunConnectScript();
    RefreshConnectionStatus();
  }
  return 0;
}

void Connect(Call& call) {
  std::optional<std::string> name;
  if (!call.IsLeftOut(0)) {
    name = OptionalText(call, 0);
    if (!name) return call.Raise(AutomationError::TypeMismatch);
  }
  if (const int error = ConnectByName(name)) call.Raise(error);
}

void ConnectTemplate(Call& call) {
  const auto options = OptionalInteger(call, 1, 0);
  if (!options) return call.Raise(AutomationError::TypeMismatch);
  if (*options != 0 && *options != 1) return call.Raise(AutomationError::InvalidArgument);
  if (call.IsLeftOut(0) && *options != 0) return call.Raise(AutomationError::InvalidArgument);
  // Options 1 connects without asking the user and without the connect script.
  const base::ScopedValue prompting(App().connectPrompt, *options != 1);
  Connect(call);
}

void Disconnect(Call& call) {
  if (TransferServerActive()) return call.Raise(AutomationError::VantorelBusy);
  if (!IsConnected()) return call.Raise(AutomationError::NotConnected);
  DisconnectSession(&CurrentConnection(), vcom::DisconnectMode::ThisConnection, false);
}

void DropDtr(Call& call) {
  if (TransferServerActive()) return call.Raise(AutomationError::VantorelBusy);
  if (!IsConnected()) return call.Raise(AutomationError::NotConnected);
  DropDtrLine();
}

// The modem's line is taken while a dial, an answer or a hang-up talks to it; a nested call must not break in.
bool ModemLineInUse() { return !vcom::IsModemLineFree(); }

// How a modem request ended is no error of the member: the connection's error shows it, as a failed connect does.
void RunModemRequest(vcom::Error (*request)(const vcom::ModemCall&), vcom::ModemCall& call) {
  call.connection = &CurrentConnection();
  if (const Error error = request(call); error != Error::None) RecordConnectionError(error);
  // The status line told how to stop the request while it ran.
  RefreshConnectionStatus();
}

void Hangup(Call& call) {
  if (TransferServerActive()) return call.Raise(AutomationError::VantorelBusy);
  if (!IsConnected()) return call.Raise(AutomationError::NotConnected);
  if (ModemLineInUse()) return call.Raise(AutomationError::MethodNotValid);
  // A network connection has no modem: hanging up ends it.
  if (!vcom::IsModemTransport(CurrentConnection())) return HangUp();
  vcom::ModemCall modem;
  RunModemRequest(vcom::HangUpModem, modem);
}

void CloseAllConnections(Call& call) {
  if (TransferServerActive()) return call.Raise(AutomationError::VantorelBusy);
  if (!IsConnected()) return;
  if (const Error closed = CloseConnection(); closed != Error::None) return call.Raise(ConnectionStatusToError(closed));
  DisconnectSession(nullptr, vcom::DisconnectMode::All, false);
}

void ConnectionSetting(Call& call) {
  std::string value;
  if (const Error error = vcom::ReadNamedSetting(CurrentConnection(), call.Text(0), value); error != Error::None)
    return call.Raise(ConnectionStatusToError(error));
  call.ReturnText(value);
}

void SuspendConnection(Call& call) {
  if (TransferServerActive()) return call.Raise(AutomationError::VantorelBusy);
  if (!IsConnected()) return call.Raise(AutomationError::NotConnected);
  const vcom::PortHandle port = HostPort();
  if (const Error closed = CloseConnection(); closed != Error::None) return call.Raise(ConnectionStatusToError(closed));
  App().portRestored = false;
  call.ReturnLong(static_cast<long>(port));
}

void ResumeConnection(Call& call) {
  if (TransferServerActive()) return call.Raise(AutomationError::VantorelBusy);
  if (IsConnected()) return call.Raise(AutomationError::AlreadyConnected);
  const auto port = static_cast<vcom::PortHandle>(call.Long(0));
  // Only a port that is open but held by no connection is a suspended one.
  if (!vcom::IsPortKnown(port) || vcom::IsPortAttached(port)) return call.Raise(AutomationError::InvalidArgument);
  OpenConnection(port);
  if (!IsConnected()) call.Raise(AutomationError::ConnectionError);
}

void ReadConnectionSettings(Call& call) { call.ReturnText(vcom::FullSettingsText(CurrentConnection())); }

void WriteConnectionSettings(Call& call) {
  if (const Error error = vcom::ApplySettings(CurrentConnection(), call.NewText()); error != Error::None)
    return call.Raise(ConnectionStatusToError(error));
  ResetConnectionTimers();
}

void ReadConnectionType(Call& call) { call.ReturnText(CurrentConnection().Text(vcom::Property::Type)); }

void WriteConnectionType(Call& call) {
  if (IsConnected()) return call.Raise(AutomationError::ConnectionTypeReadOnly);
  // A profile may fix the type, as it fixes a setting.
  if (!GetSettingItem(SettingId::ConnectionType).flags.Has(SettingFlag::Changeable))
    return call.Raise(AutomationError::ReadOnlyProperty);
  // A new type starts from that transport's defaults: nothing of the old one's settings stays behind.
  vcom::Connection& connection = CurrentConnection();
  connection.ResetSettings();
  if (const Error error = vcom::SetConnectionType(connection, call.NewText()); error != Error::None)
    return call.Raise(ConnectionStatusToError(error));
  ResetConnectionTimers();
}

// The speaker settings of Dial, as scripts give them, in the order of the library's values.
constexpr int kSpeakerModes[] = {2, 3, 1};
constexpr int kSpeakerVolumes[] = {4, 5, 6};

// The index of the value in the list, or nothing.
std::optional<int> IndexIn(std::span<const int> values, int value) {
  const auto found = std::ranges::find(values, value);
  if (found == values.end()) return std::nullopt;
  return static_cast<int>(found - values.begin());
}

// A time-out argument in whole seconds; nothing when it does not convert or is negative.
std::optional<int> OptionalSeconds(Call& call, int index) {
  const auto milliseconds = OptionalMilliseconds(call, index, 0);
  if (!milliseconds || *milliseconds < 0) return std::nullopt;
  return static_cast<int>(std::min<std::int64_t>(*milliseconds / 1000, std::numeric_limits<int>::max()));
}

// Reads the optional arguments of Dial, in their order, into the request: each only when given. The error of the
// first bad one, or nothing.
std::optional<AutomationError> ReadDialArguments(Call& call, vcom::ModemCall& modem) {
  enum Argument { kDescription = 1, kInit, kAnswerTimeout, kRetries, kRetryInterval, kSpeaker, kVolume, kOff, kIgnore };
  const auto given = [&](int index) { return !call.IsLeftOut(index); };
  for (const auto& [index, text] : {std::pair{kDescription, &modem.description}, std::pair{kInit, &modem.initText}}) {
    const auto value = OptionalText(call, index);
    if (!value) return AutomationError::TypeMismatch;
    *text = *value;
  }
  if (given(kAnswerTimeout)) {
    modem.answerTimeoutSeconds = OptionalSeconds(call, kAnswerTimeout);
    if (!modem.answerTimeoutSeconds) return AutomationError::BadTimeArgument;
  }
  if (given(kRetries)) {
    const auto retries = OptionalInteger(call, kRetries, 0);
    if (!retries) return AutomationError::TypeMismatch;
    if (*retries < 0) return AutomationError::InvalidArgument;
    modem.retries = *retries;
  }
  if (given(kRetryInterval)) {
    modem.retryIntervalSeconds = OptionalSeconds(call, kRetryInterval);
    if (!modem.retryIntervalSeconds) return AutomationError::BadTimeArgument;
  }
  if (given(kSpeaker)) {
    const auto mode = OptionalInteger(call, kSpeaker, 0);
    if (!mode) return AutomationError::TypeMismatch;
    const auto index = IndexIn(kSpeakerModes, *mode);
    if (!index) return AutomationError::InvalidArgument;
    modem.speakerMode = static_cast<vcom::SpeakerMode>(*index);
  }
  if (given(kVolume)) {
    const auto volume = OptionalInteger(call, kVolume, 0);
    if (!volume) return AutomationError::TypeMismatch;
    const auto index = IndexIn(kSpeakerVolumes, *volume);
    if (!index) return AutomationError::InvalidArgument;
    modem.volume = static_cast<vcom::SpeakerVolume>(*index);
  }
  for (const auto& [index, flag] :
       {std::pair{kOff, &modem.speakerOffAfterRedial}, std::pair{kIgnore, &modem.ignoreModemErrors}}) {
    const auto value = OptionalBool(call, index, false);
    if (!value) return AutomationError::TypeMismatch;
    *flag = *value;
  }
  return std::nullopt;
}

void Dial(Call& call) {
  if (TransferServerActive()) return call.Raise(AutomationError::VantorelBusy);
  if (!IsConnected()) return call.Raise(AutomationError::NotConnected);
  if (ModemLineInUse()) return call.Raise(AutomationError::MethodNotValid);
  vcom::ModemCall modem;
  if (const auto error = ReadDialArguments(call, modem)) return call.Raise(*error);
  modem.number = call.Text(0);
  RunModemRequest(vcom::Dial, modem);
}

void WaitForCall(Call& call) {
  // A transfer server that holds the port keeps the connection alive too.
  if (!IsConnected() && !TransferServerActive()) return call.Raise(AutomationError::NotConnected);
  vcom::ModemCall modem;
  const auto description = OptionalText(call, 0);
  const auto init = OptionalText(call, 1);
  if (!description || !init) return call.Raise(AutomationError::TypeMismatch);
  modem.description = *description;
  modem.initText = *init;
  RunModemRequest(vcom::WaitForCall, modem);
}

// Line statistics exist for serial transports only.
bool IsSerialTransport(std::string_view name) {
  return (name.size() >= 3 && base::EqualsIgnoringCase(name.substr(0, 3), "COM")) ||
         base::EqualsIgnoringCase(name, "IBM-ACS") || base::EqualsIgnoringCase(name, "INT-14");
}

void GetSerialStatistics(Call& call) {
  // A connection whose transport the library cannot name has no statistics to give.
  const std::string transport = CurrentConnection().Text(vcom::Property::Type);
  if (transport.empty()) {
    call.Raise(AutomationError::OperationFailed);
    return call.ReturnInteger(-1);
  }
  if (!IsSerialTransport(transport)) return call.ReturnInteger(-1);
  const vcom::LineCounters counters = vcom::ReadCounters(HostPort());
  // By WhichStatistic from 1: received, sent, parity errors, overruns, framing errors.
  const std::uint32_t values[] = {counters.received, counters.sent, counters.parityErrors, counters.overruns,
                                  counters.framingErrors};
  const int which = call.Integer(0);
  if (which < 1 || which > static_cast<int>(std::size(values))) {
    call.Raise(AutomationError::InvalidArgument);
    return call.ReturnInteger(-1);
  }
  call.ReturnInteger(static_cast<int>(values[which - 1]));
}

// The session types of NewSession and the ids of the programs that they start.
struct SessionType {
  int type;
  int programId;
};
constexpr int kThisProgram = 2;
constexpr SessionType kSessionTypes[] = {{1, 2}, {4, 4}, {8, 5}, {16, 7}, {32, 6}, {64, 1}};

void NewSession(Call& call) {
  const auto type = OptionalInteger(call, 0, kThisProgram);
  const auto file = OptionalText(call, 1);
  if (!type || !file) return call.Raise(AutomationError::TypeMismatch);
  std::optional<std::string> program;
  if (*type == kThisProgram) {
    program = win::ModulePath();
  } else {
    const auto row = std::ranges::find(kSessionTypes, *type, &SessionType::type);
    if (row == std::end(kSessionTypes)) return call.Raise(AutomationError::InvalidSessionType);
    program = GetProgramNameById(row->programId);
    if (!program) return call.Raise(AutomationError::ProductNotFound);
  }
  if (!StartNewSession(*program, file->empty() ? std::string{} : SettingsArguments(*file), false)) {
    const DWORD why = GetLastError();
    // A start that failed without a reason ran out of memory.
    call.Raise(why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND ? AutomationError::ProductNotFound
               : why == ERROR_SUCCESS || why == ERROR_NOT_ENOUGH_MEMORY   ? AutomationError::OutOfMemory
                                                                          : AutomationError::OperationFailed);
  }
}

constexpr MemberBinding kBindings[] = {
    {Member::Connect, Connect},
    {Member::ConnectTemplate, ConnectTemplate},
    {Member::Disconnect, Disconnect},
    {Member::DropDTR, DropDtr},
    {Member::Hangup, Hangup},
    {Member::CloseAllConnections, CloseAllConnections},
    {Member::ConnectionSetting, ConnectionSetting},
    {Member::NewSession, NewSession},
    {Member::SuspendConnection, SuspendConnection},
    {Member::Dial, Dial},
    {Member::GetSerialStatistics, GetSerialStatistics},
    {Member::WaitForCall, WaitForCall},
    {Member::ConnectionSettings, ReadConnectionSettings, WriteConnectionSettings},
    {Member::ConnectionType, ReadConnectionType, WriteConnectionType},
    {Member::ResumeConnection, ResumeConnection},
};

}  // namespace

void BindConnectionMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
