// Where connections are looked up by name: the connection directory, an INI file with a section for each saved
// connection, and the hosts file, whose lines are an address and its names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "terminal/companions/vcomNGx/settings/connection_settings.h"

namespace terminal::vcom {

std::vector<ConnectionSettings> ListConnections();
// A saved connection, or else a Telnet connection to a host of the hosts file.
std::optional<ConnectionSettings> FindConnection(const std::string& name);
// Saves under the connection's name, without the password.
Error SaveConnection(const ConnectionSettings& settings);
Error DeleteConnection(const std::string& name);

// Makes the settings lead to the saved connection of that name, or else by Telnet to the host of that name.
Error ResolveHost(ConnectionSettings& settings, const std::string& name);

// The user's choice lasts across runs; the empty name stands for the system's hosts file.
bool SetHostsFile(const std::string& path);
std::string HostsFile();
std::vector<std::string> ListHostNames();
// The address that the chosen hosts file has for the name; otherwise the name.
std::string HostAddress(const std::string& name);

}  // namespace terminal::vcom
