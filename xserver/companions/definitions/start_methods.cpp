/*
 * Holds one table of offered methods for the whole process, in an order that makes its first entry
 * the default. The table is filled once from the available transports, and all lookups by name or
 * code search only what it offers. Building it must come before the first lookup, because a lookup
 * builds the plain TCP/IP table and later builds change nothing. It is never empty.
 */
#include "xserver/companions/definitions/start_methods.h"

#include <windows.h>

#include <cstdlib>
#include <optional>

#include "base/text.h"
#include "base/win/module.h"

namespace xserver::definitions {
namespace {

constexpr size_t kMostMethods = 10;
constexpr int kKerberosVersionSize = 50;
constexpr int kOldestKerberosMajor = 6;

constexpr StartMethodEntry kAllMethods[] = {
    {StartMethod::Rexec, "REXEC"},          {StartMethod::Rsh, "RSH"},
    {StartMethod::Rlogin, "RLOGIN"},        {StartMethod::Telnet, "TELNET"},
    {StartMethod::PcxServer, "PCX$SERVER"}, {StartMethod::KerberizedTelnet, "KERBERIZED TELNET"},
};

// The optional tells a table that has not been built from one that has.
std::optional<std::vector<StartMethodEntry>>& Table() {
  static std::optional<std::vector<StartMethodEntry>> table;
  return table;
}

void Offer(std::vector<StartMethodEntry>& table, StartMethod code) {
  if (table.size() >= kMostMethods) return;
  for (const StartMethodEntry& entry : kAllMethods)
    if (entry.code == code) table.push_back(entry);
}

}  // namespace

void BuildStartMethodTable(const AvailableTransports& transports, bool kerberos) {
  if (Table()) return;
  std::vector<StartMethodEntry> table;
  if (transports.tcp) {
    // The order of these calls decides the default: TELNET with TCP/IP, PCX$SERVER with DECnet
    // alone, and REXEC when there is neither.
    Offer(table, StartMethod::Telnet);
    if (kerberos) Offer(table, StartMethod::KerberizedTelnet);
    Offer(table, StartMethod::Rexec);
    Offer(table, StartMethod::Rsh);
    Offer(table, StartMethod::Rlogin);
  }
  if (transports.decnet) Offer(table, StartMethod::PcxServer);
  if (table.empty()) Offer(table, StartMethod::Rexec);
  Table() = std::move(table);
}

const std::vector<StartMethodEntry>& StartMethods() {
  if (!Table()) BuildStartMethodTable({}, false);
  return *Table();
}

StartMethod DefaultMethodCode() { return StartMethods().front().code; }

StartMethod MethodCodeByName(const std::string& name) {
  for (const StartMethodEntry& entry : StartMethods())
    if (base::EqualsIgnoringCase(base::Trim(name), entry.name)) return entry.code;
  return DefaultMethodCode();
}

// A code that is not in the table gives the name of the first method, even when the code is a
// known one that is just not offered.
std::string MethodNameByCode(int code) {
  for (const StartMethodEntry& entry : StartMethods())
    if (static_cast<int>(entry.code) == code) return entry.name;
  return StartMethods().front().name;
}

bool ProbeKerberos() {
  if (!win::LoadSuiteLibrary("vscrypto.dll")) return false;
  const win::Library kerberos = win::LoadSuiteLibrary("vskrb5.dll");
  if (!kerberos) return false;
  using VersionFunction = int WINAPI(int, char*);
  auto* version = win::FindExport<VersionFunction>(kerberos, "k5LibVersion");
  // The buffer is one character longer than the size passed on, so a zero remains at its end.
  char text[kKerberosVersionSize + 1] = "";
  if (!version || version(kKerberosVersionSize, text) == 0) return false;
  const std::string_view major = text;
  const size_t dot = major.find('.');
  // The number before the first dot is compared as a number, so "10.2" counts as 10 and passes. A
  // text without a dot is refused.
  return dot != std::string_view::npos && std::atoi(std::string(major.substr(0, dot)).c_str()) >= kOldestKerberosMajor;
}

}  // namespace xserver::definitions
