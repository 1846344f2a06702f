// Short texts that describe the machine and the running server, for the About box and the log.
#pragma once

#include <string>
#include <vector>

namespace xserver {

enum class SupportFact {
  ProductVersion = 1,
  ProductTitle = 2,
  BuildDate = 3,
  Processor = 4,
  SystemVersion = 5,
  InternetAddress = 6,
  DecnetAddress = 7,
  Transports = 9,
  SocketsDescription = 10,
  MaxSockets = 11,
  ConnectedClients = 12,
  DefaultVisual = 13,
  DisplayDriver = 14,
  DisplaySize = 15,
  DisplayDepth = 16,
  ScreenSize = 17,
  WindowMode = 18,
  Build = 19,  // the version of the program's file
  UserDirectory = 20,
  TotalMemory = 21,
  AvailableMemory = 22,
  // Windows 95 and 98 only.
  FreeGdiResources = 23,
  FreeUserResources = 24,
  FreeMemory = 25,
};

// Empty for a number that names no fact.
std::string GetSupportInfo(SupportFact fact);

// The protocol trace writes these facts into the header of its files.
void InstallSupportInfo();

// Into the log: what the server is, as it starts; and what it runs on, once the first generation is ready.
void LogStartingFacts();
void LogRunningFacts();

// Lines of a label and a value, separated by a tab; the lines are separated by "|".
std::string BuildNetworkReport();
std::string BuildSystemReport();
// The memory facts of the system report as they are now (Windows NT: total and available memory; Windows 95 and 98:
// free memory, GDI and USER resources), and as the last report showed them.
std::vector<std::string> ReadMemoryFacts();
const std::vector<std::string>& ShownMemoryFacts();
// A line of two blanks, then the open sockets, the open connections and the connections accepted, each line a label
// and a tab before the count of each transport that is up.
std::string BuildNetworkCounterLines();
// The names of the transports that are up, in the order of the counts, separated by "|".
std::string BuildTransportNames();

}  // namespace xserver
