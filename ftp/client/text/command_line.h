// The words of the client's command line.
#pragma once

#include <string>
#include <vector>

namespace ftp {

enum class ConnectionMode { None = -1, Plain = 0, Address = 1, ConvertSettings = 2 };
// "P" prints the named document on the default printer, "PT" on the printer named after it, with
// its driver and port; the program then ends.
enum class PrintCommand { None, Print, PrintTo };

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
  PrintCommand print = PrintCommand::None;
  std::string printer;
  std::string driver;
  std::string port;
};

// Switches begin with "/" or "-" and ignore case. A plain word fills every pending slot that is
// still empty; one that fills none is the file name, which names a stored site, except that with a
// print switch it names the document to print, and the words after it the printer.
ClientCommandLine ParseClientCommandLine(const std::vector<std::string>& words);

}  // namespace ftp
