#include "terminal/companions/vcomNGx/connection.h"

#include <algorithm>

#include "base/text.h"
#include "base/win/module.h"
#include "terminal/companions/vcomNGx/dialogs.h"
#include "terminal/companions/vcomNGx/directory.h"
#include "terminal/companions/vcomNGx/environment.h"
#include "terminal/companions/vcomNGx/port_table.h"
#include "terminal/companions/vcomNGx/settings/settings_text.h"
#include "terminal/resources/connection_setup_ids.h"

namespace terminal::vcom {
namespace {

bool TelnetLimitReached() {
  const auto isTelnet = [](PortHandle port) { return PortTypeName(port) == kTelnetConnectionType; };
  return std::ranges::count_if(ListPorts(), isTelnet) >= CurrentEnvironment().limits().telnetSessions;
}

Error OpenLink(ConnectionSettings settings, std::unique_ptr<Link>& link) {
  switch (settings.Transport()) {
    case Transport::Telnet:
      if (TelnetLimitReached()) return Error::SessionLimit;
      settings.SetText(Property::Host, HostAddress(settings.Text(Property::Host)));
      return OpenTelnetLink(settings, link);
    case Transport::Serial:
      // A serial port has one user, so a suspended connection on it gives way.
      OpenPorts().erase(FindSuspendedPort(settings.Text(Property::Type)));
      return OpenSerialLink(settings, link);
    case Transport::Modem:
      return Error::ModemUnavailable;
    default:
      return Error::TransportUnavailable;
  }
}

// An empty name names nothing: every port without a connection name would otherwise match it.
bool IsNamed(PortHandle port, const std::string& name) {
  return !name.empty() && (base::EqualsIgnoringCase(FindPort(port)->settings.Text(Property::Name), name) ||
                           base::EqualsIgnoringCase(ConnectDetails(port), name));
}

}  // namespace

void Connection::AdoptSettings(const ConnectionSettings& settings) {
  const ConnectionSettings before = *this;
  ConnectionSettings::operator=(settings);
  SetText(Property::EmulatorTerminal, before.Text(Property::EmulatorTerminal));
  SetNumber(Property::HostTriggerCharacter, before.Number(Property::HostTriggerCharacter));
  for (const Property told : {Property::Indicator, Property::ProgramKind, Property::ProgramLevel,
                              Property::DialogOptions, Property::ProgramVersion}) {
    SetNumber(told, before.Number(told));
  }
}

Error Connect(HWND owner, Connection& connection, Interaction interaction) {
  if (connection.Transport() == Transport::None) return Error::NotSetUp;
  if (!connection.IsSetUp()) {
    if (interaction == Interaction::None) return Error::NoHostName;
    return RunSetupDialog(owner, connection) == SetupResult::Connected ? Error::None : Error::Cancelled;
  }
  // The connection's port, or kNoPort, is the one that the wait is for until the new one takes its place.
  const PortRequest waiting{connection.port, true};
  const std::string status = win::LoadText(CurrentEnvironment().resources, IDS_CONNECTING) + connection.Description();
  SendRequest(connection.window, Request::DisplayConnectionStatus, owner, status.c_str());
  std::unique_ptr<Link> link;
  if (const Error error = OpenLink(connection, link); error != Error::None) return error;
  link->Configure(connection);
  Close(connection);
  connection.port = AddPort(std::move(link), connection);
  FindPort(connection.port)->attached = true;
  return Error::None;
}

Error ConnectByName(HWND owner, Connection& connection, Interaction interaction, bool connectNow) {
  const auto settings = FindConnection(connection.Text(Property::Name));
  if (!settings) return Error::DirectoryNotFound;
  if (const std::string& file = settings->Text(Property::SettingsFile); !file.empty()) {
    SendRequest(connection.window, Request::LoadSettingsFile, owner, file.c_str());
  }
  connection.AdoptSettings(*settings);
  return connectNow ? Connect(owner, connection, interaction) : Error::None;
}

Error Open(Connection& connection) {
  if (connection.port == kNoPort) return Error::None;
  Port* port = FindPort(connection.port);
  if (!port) return Error::PortUnusable;
  port->attached = true;
  connection.AdoptSettings(port->settings);
  return Error::None;
}

Error Close(Connection& connection) {
  if (Port* port = FindPort(std::exchange(connection.port, kNoPort))) port->attached = false;
  return Error::None;
}

Error Disconnect(const Connection* connection, DisconnectMode mode) {
  bool found = false;
  for (const PortHandle port : ListPorts()) {
    if (mode == DisconnectMode::ThisConnection && port != connection->port) continue;
    if (mode == DisconnectMode::ByName && !IsNamed(port, connection->Text(Property::Name))) continue;
    Trace("closed " + ConnectDetails(port));
    OpenPorts().erase(port);
    found = true;
  }
  return found || mode == DisconnectMode::All ? Error::None : Error::NotConnected;
}

bool ConfirmDisconnect(HWND owner, bool ask) {
  if (!ask || ListPorts().empty()) return true;
  const HMODULE resources = CurrentEnvironment().resources;
  return MessageBoxA(owner, win::LoadText(resources, IDS_CONFIRM_DISCONNECT).c_str(),
                     win::LoadText(resources, IDS_CONNECTION_CAPTION).c_str(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void Reconfigure(const Connection& connection) {
  Port* port = FindPort(connection.port);
  if (!port || port->settings.Text(Property::Type) != connection.Text(Property::Type)) return;
  const ConnectionSettings before = std::exchange(port->settings, connection);
  port->settings.SetText(Property::Host, before.Text(Property::Host));
  port->link->Configure(connection);
}

Error SetConnectionType(Connection& connection, std::string_view name) {
  if (base::EqualsIgnoringCase(name, connection.Text(Property::Type))) return Error::None;
  return connection.IsConnected() ? Error::TypeReadOnly : connection.SetText(Property::Type, name);
}

Error ApplySettings(Connection& connection, std::string_view settingsText) {
  Connection changed = connection;
  if (const Error error = ApplySettingsText(changed, settingsText); error != Error::None) return error;
  const bool sameHost = changed.Text(Property::Host) == connection.Text(Property::Host) &&
                        changed.Number(Property::TelnetPort) == connection.Number(Property::TelnetPort);
  if (!sameHost && connection.IsConnected()) return Error::ValueReadOnly;
  connection = changed;
  Reconfigure(connection);
  return Error::None;
}

}  // namespace terminal::vcom
