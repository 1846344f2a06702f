// Connection objects: settings, and the port that they have opened. Copying one copies both.
#pragma once

#include <windows.h>

#include "terminal/companions/vcomNGx/port.h"
#include "terminal/companions/vcomNGx/settings/connection_settings.h"

namespace terminal::vcom {

struct Connection : ConnectionSettings {
  PortHandle port = kNoPort;
  HWND window = nullptr;  // receives the library's requests

  bool IsConnected() const { return IsPortKnown(port); }
  // Takes the settings of another connection and keeps the port and what the program has told this one about itself.
  void AdoptSettings(const ConnectionSettings& settings);
  void ResetSettings() { AdoptSettings({}); }
};

// Whether the library may ask the user for what is missing.
enum class Interaction { None, Full, ScriptAllows };

// Opens a new port with the connection's settings; a port that it had is suspended.
Error Connect(HWND owner, Connection& connection, Interaction interaction);
// Takes the settings that the directory or the hosts file has for the connection's name, then connects if asked to.
Error ConnectByName(HWND owner, Connection& connection, Interaction interaction, bool connectNow);

// Attaches the connection to the port that it names, whose settings it takes. Nothing to do without one.
Error Open(Connection& connection);
// Leaves the port open, suspended, and the connection without one.
Error Close(Connection& connection);

enum class DisconnectMode { ThisConnection, ByName, All };

// Closes ports. The connection, which only the mode All can do without, keeps the number of its closed port.
Error Disconnect(const Connection* connection, DisconnectMode mode);

// Asks whether the open connections may be ended, when there are any and `ask` is set.
bool ConfirmDisconnect(HWND owner, bool ask);

// Makes changed settings take effect on the open port.
void Reconfigure(const Connection& connection);
// While connected these refuse to change where the connection leads.
Error SetConnectionType(Connection& connection, std::string_view name);
Error ApplySettings(Connection& connection, std::string_view settingsText);

}  // namespace terminal::vcom
