// Opening, closing, suspending and resuming host connections, and the conversations of the DDE client.
#include <optional>
#include <utility>

#include "base/text.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/vcomNGx/directory.h"
#include "terminal/connect/connection/connect_commands.h"
#include "terminal/connect/connection/connection_items.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/engine/emulator.h"
#include "terminal/script/commands/commands.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/interpreter/variables.h"
#include "terminal/script/script_up.h"
#include "terminal/settings/dialogs/small_dialogs.h"

namespace terminal::ycl {
namespace {

using vcom::Property;

constexpr int kMostSessionNumber = 255;
constexpr size_t kLongestDdeCommand = 161;
constexpr size_t kShortDdeAnswer = 10;

void LeaveStatus(vcom::Error error) {
  if (error != vcom::Error::None)
    App().commandErrorStatus =
        static_cast<CommandStatus>(static_cast<int>(CommandStatus::FirstConnectionError) + static_cast<int>(error));
}

struct ConnectTerms {
  std::optional<std::string> host, transport, baud, parity, password, session, port, node, destination;
  bool binary = false;
  bool sendBreak = false;
  bool askPassword = false;  // the password was written "{}"
};

std::optional<int> Digits(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return base::ParseNumber(*text);
}

// The session takes the settings at once; the password is asked for until the host takes it. "{}" asks even
// where the statement's errors are forgiven: the user wrote it so as to be asked.
void ConnectAskingPassword(const vcom::ConnectionSettings& settings) {
  CurrentConnection().AdoptSettings(settings);
  vcom::Error result = vcom::Error::BadPassword;
  while (result == vcom::Error::BadPassword) {
    if (!AskConnectionText()) return LeaveStatus(vcom::Error::Cancelled);
    const ScopedFlags reentry{App().state, AppState::CommandLineReentry};
    result = CheckConnectAllowed();
  }
  LeaveStatus(result);
}

// Two settings name the same connection when their transports and hosts are the same.
bool SameConnection(const vcom::ConnectionSettings& a, const vcom::ConnectionSettings& b) {
  return base::EqualsIgnoringCase(a.Text(Property::Type), b.Text(Property::Type)) &&
         base::EqualsIgnoringCase(a.Text(Property::Host), b.Text(Property::Host));
}

void Connect(Statement& s) {
  // What is open is put aside first: it stays to be resumed, and is taken up again when the statement names it.
  const bool wasConnected = IsConnected();
  const vcom::PortHandle previous = HostPort();
  App().state.Clear(AppState::CommandLineReentry);
  CloseConnection();
  vcom::ConnectionSettings settings = CurrentConnection();
  ConnectTerms terms;
  const struct {
    const char* word;
    std::optional<std::string> ConnectTerms::*slot;
  } kWords[] = {{"USING", &ConnectTerms::transport},  {"BAUD", &ConnectTerms::baud},
                {"PARITY", &ConnectTerms::parity},    {"PASSWORD", &ConnectTerms::password},
                {"SESSION#", &ConnectTerms::session}, {"PORT", &ConnectTerms::port},
                {"NODE", &ConnectTerms::node},        {"DESTINATION", &ConnectTerms::destination}};
  while (s.More()) {
    bool taken = false;
    for (const auto& [word, slot] : kWords) {
      if (taken || !s.AcceptAlone(word)) continue;
      taken = true;
      s.Require(s.More());
      if (slot == &ConnectTerms::password) terms.askPassword = s.Rest().starts_with("{}");
      s.Once(terms.*slot, s.WordValue());
    }
    if (taken) continue;
    // A word that stands alone may stand once, as the words with values may.
    if (s.AcceptAlone("BINARY")) {
      s.Require(!std::exchange(terms.binary, true));
    } else if (s.AcceptAlone("BREAK")) {
      s.Require(!std::exchange(terms.sendBreak, true));
    } else {
      s.Once(terms.host, s.WordValue());
    }
  }
  const auto session = Digits(terms.session);
  const auto port = Digits(terms.port);
  s.Require(!terms.session || (session && *session >= 1 && *session <= kMostSessionNumber));
  s.Require(!terms.port || port.has_value());
  if (!terms.transport) s.Require(terms.host && !terms.baud && !terms.parity && !terms.password);
  std::optional<int> baud, parity;
  if (terms.baud) s.Require((baud = FindConnectionEnumValue(SettingId::Baud, *terms.baud)).has_value());
  if (terms.parity) s.Require((parity = FindConnectionEnumValue(SettingId::DataBitsParity, *terms.parity)).has_value());
  if (!s.End()) return;

  if (!terms.transport) {
    // A name alone: the directory or the hosts file says how to reach it, and a name that neither knows is wrong.
    settings.SetText(Property::Name, *terms.host);
    settings.SetText(Property::Host, {});
    settings.SetText(Property::Type, {});
    const auto found = vcom::FindConnection(*terms.host);
    if (!s.Require(found.has_value())) return;
    if (wasConnected && previous != vcom::kNoPort && SameConnection(*found, CurrentConnection())) {
      const ScopedSetting quiet{SettingId::QuietDisplay, true};
      LeaveStatus(OpenConnection(previous));
      return;
    }
    CurrentConnection().AdoptSettings(settings);
    const ScopedFlags reentry{App().state, AppState::CommandLineReentry};
    LeaveStatus(CheckConnectAllowed(ConnectRequest::ByName));
    return;
  }
  if (settings.SetText(Property::Type, base::ToUpper(*terms.transport)) != vcom::Error::None ||
      settings.Transport() == vcom::Transport::None) {
    return s.Fail(Error::UnknownTransport);
  }
  settings.SetText(Property::Name, {});
  settings.SetText(Property::Login, {});
  settings.SetText(Property::Host, terms.host.value_or(""));
  if (baud) settings.SetNumber(Property::Baud, *baud);
  if (parity) settings.SetNumber(Property::DataFormat, *parity);
  if (terms.node) settings.SetText(Property::LatNode, base::ToUpper(*terms.node));
  if (port) settings.SetNumber(Property::TelnetPort, *port);
  if (terms.destination) settings.SetText(Property::LatDestinationPort, base::ToUpper(*terms.destination));
  if (terms.binary) settings.SetNumber(Property::TelnetBinary, 1);
  if (terms.sendBreak) settings.SetNumber(Property::TelnetBreak, 1);
  if (session) settings.SetNumber(Property::SessionNumber, *session);
  settings.SetText(Property::Password, terms.askPassword ? "" : terms.password.value_or(""));
  if (!terms.password) CurrentConnection().SetText(Property::Password, {});
  if (terms.askPassword) return ConnectAskingPassword(settings);
  // The same connection as the one open before is taken up again rather than made anew.
  if (wasConnected && previous != vcom::kNoPort && SameConnection(settings, CurrentConnection())) {
    const ScopedSetting quiet{SettingId::QuietDisplay, true};
    LeaveStatus(OpenConnection(previous));
    return;
  }
  CurrentConnection().AdoptSettings(settings);
  const ScopedFlags reentry{App().state, AppState::CommandLineReentry};
  LeaveStatus(CheckConnectAllowed());
}

std::optional<vcom::PortHandle> ParseConnectionHandle(const std::string& text) {
  const auto number = base::ParseNumber(text);
  if (!number || !vcom::IsPortKnown(*number)) return std::nullopt;
  return *number;
}

void CloseConnectionCommand(Statement& s) {
  if (s.AcceptAlone("ALL")) {
    if (!s.End()) return;
    CloseConnection();
    DisconnectSession(nullptr, vcom::DisconnectMode::All, s.showMessages);
    return;
  }
  const std::optional<std::string> name = s.More() ? std::optional(s.WordValue()) : std::nullopt;
  if (!s.End()) return;
  if (!name) {
    DisconnectSession(&CurrentConnection(), vcom::DisconnectMode::ThisConnection, s.showMessages);
    return;
  }
  vcom::Connection other;
  if (const auto port = ParseConnectionHandle(*name)) {
    if (*port == HostPort()) {
      DisconnectSession(&CurrentConnection(), vcom::DisconnectMode::ThisConnection, s.showMessages);
      return;
    }
    other.port = *port;
    DisconnectSession(&other, vcom::DisconnectMode::ThisConnection, s.showMessages);
    return;
  }
  other.SetText(Property::Name, *name);
  DisconnectSession(&other, vcom::DisconnectMode::ByName, s.showMessages);
}

void SuspendConnection(Statement& s) {
  if (!s.End()) return;
  const vcom::Error error = CloseConnection();
  if (error != vcom::Error::None) ReportConnectionError(error);
  LeaveStatus(error);
}

void ResumeConnection(Statement& s) {
  const std::string name = s.WordValue();
  s.Require(!name.empty());
  if (!s.End()) return;
  vcom::PortHandle port = ParseConnectionHandle(name).value_or(vcom::kNoPort);
  if (port == vcom::kNoPort) port = vcom::FindSuspendedPort(name);
  // A name that no suspended connection has changes nothing.
  if (port != vcom::kNoPort) LeaveStatus(OpenConnection(port));
}

void Disconnect(Statement& s) {
  if (s.End()) DropDtrLine();
}

// DDE: each operation leaves its own status and shows its own messages.
void DdeInitiate(Statement& s) {
  const std::string service = s.String();
  const std::string topic = s.String();
  const int variable = s.Variable();
  s.Require(!service.empty() || !topic.empty());
  if (!s.End()) return;
  const auto conversation = ScriptUp().DdeInitiate(service, topic);
  SetStringVariable(variable, std::to_string(conversation.value_or(-1)));
}

void DdeAdvise(Statement& s) {
  const int conversation = s.Integer();
  const std::string item = s.String();
  const int variable = s.Variable();
  if (s.End()) ScriptUp().DdeAdvise(conversation, item, variable);
}

void DdeUnadvise(Statement& s) {
  const int conversation = s.Integer();
  const std::string item = s.String();
  if (s.End()) ScriptUp().DdeUnadvise(conversation, item);
}

void DdeExecute(Statement& s) {
  const int conversation = s.Integer();
  const std::string command = s.String();
  s.Require(command.size() < kLongestDdeCommand + 1);
  if (s.End()) ScriptUp().DdeExecute(conversation, command);
}

void DdePoke(Statement& s) {
  const int conversation = s.Integer();
  const std::string item = s.String();
  const std::string text = s.String();
  if (s.End()) ScriptUp().DdePoke(conversation, item, text);
}

void DdeRequest(Statement& s) {
  const int conversation = s.Integer();
  const std::string item = s.String();
  const int variable = s.Variable();
  if (!s.End()) return;
  auto answer = ScriptUp().DdeRequest(conversation, item);
  if (!answer) return SetStringVariable(variable, {});
  if (answer->size() > VariableLength()) {
    answer->resize(VariableLength());
  } else if (answer->size() < kShortDdeAnswer && answer->size() >= 2 && (*answer)[answer->size() - 2] == '\r') {
    answer->resize(answer->size() - 2);
  }
  SetStringVariable(variable, Engine().translation.TranslateLocalToHost(*answer));
}

void DdeServerTopic(Statement& s) {
  const std::string service = s.String();
  const std::string topic = s.String();
  const int variable = s.Variable();
  if (!s.End()) return;
  SetStringVariable(variable, ScriptUp().DdeQueryServerTopics(service, topic).value_or(""));
}

void DdeTerminate(Statement& s) {
  const int conversation = s.Integer();
  if (s.End()) ScriptUp().DdeTerminate(conversation);
}

void DdeTerminateAll(Statement& s) {
  if (s.End()) ScriptUp().DdeTerminateAll();
}

}  // namespace

void InstallConnectionCommands() {
  SetHandlers({
      {Command::Connect, Connect},
      {Command::CloseConnection, CloseConnectionCommand},
      {Command::SuspendConnection, SuspendConnection},
      {Command::ResumeConnection, ResumeConnection},
      {Command::Disconnect, Disconnect},
      {Command::DdeInitiate, DdeInitiate},
      {Command::DdeAdvise, DdeAdvise},
      {Command::DdeUnadvise, DdeUnadvise},
      {Command::DdeExecute, DdeExecute},
      {Command::DdePoke, DdePoke},
      {Command::DdeRequest, DdeRequest},
      {Command::DdeServerTopic, DdeServerTopic},
      {Command::DdeTerminate, DdeTerminate},
      {Command::DdeTerminateAll, DdeTerminateAll},
  });
}

}  // namespace terminal::ycl
