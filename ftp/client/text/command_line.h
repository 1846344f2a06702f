// The words of the client's command line.
#pragma once

#include <string>
#include <vector>

namespace ftp {

enum class ConnectionMode { None = -1, Plain = 0, Address = 1, ConvertSettings = 2 };

struct ClientCommandLine {
  bool script = false;
  bool log = false;
  ConnectionMode mode = ConnectionMode::None;
  std::string scriptFile;
  std::string site;  // a stored site's name, or an address in the address mode
  std::string settingsFile;
  std::string logFile;
  std::string fileName;  // the plain word that filled no slot
  bool embedding = false;
  bool automation = false;
  bool unregister = false;  // "Unregister" or "Unregserver": remove the registration and end
};

// Switches begin with "/" or "-" and ignore case. A plain word fills every pending slot that is
// still empty; one that fills none is the file name, which names a stored site.
ClientCommandLine ParseClientCommandLine(const std::vector<std::string>& words);

}  // namespace ftp
