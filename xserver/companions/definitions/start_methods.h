// The remote-execution methods by which a remote X client definition is started, in the order in which they are
// offered, with the names that definition files store.
#pragma once

#include <string>
#include <vector>

namespace xserver::definitions {

enum class StartMethod : int {
  Rexec = 1,
  Rsh = 2,
  Rlogin = 4,
  Telnet = 8,
  PcxServer = 16,
  KerberizedTelnet = 264,  // TELNET with Kerberos
};

struct StartMethodEntry {
  StartMethod code;
  const char* name;
};

struct AvailableTransports {
  bool tcp = true;
  bool decnet = false;
};

// Built once a process; a table that is asked for before it is built is built for TCP/IP alone.
void BuildStartMethodTable(const AvailableTransports& transports, bool kerberos);
const std::vector<StartMethodEntry>& StartMethods();
StartMethod DefaultMethodCode();
// Without regard to case; a name that is not offered gives the first method.
StartMethod MethodCodeByName(const std::string& name);
std::string MethodNameByCode(int code);

// Whether the Kerberos libraries beside the program are there and new enough.
bool ProbeKerberos();

}  // namespace xserver::definitions
