// The operations of transport.h on host names.
#include <mutex>

#include "base/text.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/transport/socket_table.h"
#include "xserver/core/transport/transport_table.h"

namespace xserver {
namespace {

// An entry stays empty until TransGetHostName first succeeds for its transport.
std::array<std::string, kTransportTypes> ownNames;  // by Transport, as TransGetHostName last gave them

// The libraries answer lookups in storage of their own, which the next lookup overwrites.
std::mutex hostLookupMutex;

std::string& OwnName(Transport transport) { return ownNames[static_cast<int>(transport)]; }

// The address that the settings give this host, or nothing.
std::string ConfiguredOwnAddress(Transport transport) {
  std::string address;
  if (transport == Transport::Loopback) address = StoredSetting(StringSetting::LocalLoopbackAddress);
  if (transport == Transport::Tcp && !StoredSetting(Setting::BindAnyAddress))
    address = StoredSetting(StringSetting::LocalTcpAddress);
  if (transport == Transport::DECnet && !StoredSetting(Setting::DecnetDefaultAddress))
    address = StoredSetting(StringSetting::LocalDecnetAddress);
  // An all-zero address counts as not configured, so the caller goes on with the host's name.
  return address == "0.0.0.0" || address == "0.0" ? "" : address;
}

std::optional<HostEntry> AskLibrary(const std::string& name, Transport transport) {
  const auto hostByName = transportTable.Row(transport).operations.hostByName;
  // Held over both attempts, since each may overwrite the library's storage.
  const std::lock_guard lock{hostLookupMutex};
  std::optional<HostEntry> host = hostByName(name, transport);
  // A TCP name that is not found is tried again up to its first dot, "host" for
  // "host.example.com". A name that begins with a dot gets no second try, as nothing would be left
  // of it.
  const size_t dot = name.find('.');
  if (!host && transport == Transport::Tcp && dot != std::string::npos && dot != 0)
    host = hostByName(name.substr(0, dot), transport);
  return host;
}

// A transport that is down has no library to ask; its callers need not know whether it is up.
SocketLibrary* LibraryIfUp(Transport transport) {
  SocketLibrary* library = socketTable.LibraryOf(transport);
  if (!library) SetTransLastError(SocketError::NetworkDown);
  return library;
}

}  // namespace

// Tries the cheapest source first: a configured address if the name is this host's own, then the
// text read as a number, and the library last. The own name is recognized only after
// TransGetHostName has stored it.
std::optional<HostEntry> TransGetHostByName(const std::string& name, Transport transport) {
  SocketLibrary* library = LibraryIfUp(transport);
  if (!library) return std::nullopt;
  const std::string configured = name == OwnName(transport) ? ConfiguredOwnAddress(transport) : "";
  // Refers to the parameter or to the local string above, and both live until the function
  // returns.
  const std::string& wanted = configured.empty() ? name : configured;
  // This host's own name is a name even when it looks like a number.
  if (wanted != OwnName(Transport::Tcp)) {
    if (const auto address = TransParseAddress(wanted, transport)) {
      const bool decnet = transport == Transport::DECnet;
      // A parsed DECnet address carries its length in the low half, which is dropped here:
      // 0x04050002 becomes 1029.
      return HostEntry{wanted, {decnet ? DecnetAddressOf(*address) : *address}};
    }
  }
  if (std::optional<HostEntry> host = AskLibrary(wanted, transport)) return host;
  const SocketError error = library->LastError();
  // A lookup can fail without the library setting an error, and HostNotFound then keeps the
  // failure from being reported as None.
  FailSocketOperation(error == SocketError::None ? SocketError::HostNotFound : error, SocketOperation::GetHostByName);
  return std::nullopt;
}

std::optional<HostEntry> TransGetHostByAddr(uint32_t address, Transport transport) {
  if (!LibraryIfUp(transport)) return std::nullopt;
  // The same mutex as for lookups by name, because both kinds may share the library's storage.
  const std::lock_guard lock{hostLookupMutex};
  return transportTable.Row(transport).operations.hostByAddress(address, transport);
}

// Also stores the name that TransGetHostByName compares with. If the library fails, the name
// stored earlier stays.
std::optional<std::string> TransGetHostName(Transport transport) {
  SocketLibrary* library = LibraryIfUp(transport);
  if (!library) return std::nullopt;
  const std::optional<std::string> name = transportTable.Row(transport).operations.hostName(transport);
  if (name)
    OwnName(transport) = *name;
  else
    FailSocketOperation(library->LastError(), SocketOperation::GetHostName);
  return name;
}

// A configured directory is returned unchanged. Otherwise the user directory gets a suffix made
// from this host's address, so that hosts with different Internet addresses get different
// directories; TCP/IP takes precedence over DECnet.
std::string GetFontCacheDirectory() {
  const std::string configured = StoredSetting(StringSetting::FontCacheDirectory);
  if (!configured.empty()) return configured;
  const std::string userDirectory = StoredSetting(StringSetting::UserDirectory);
  if (transportStatus.Enabled(Transport::Tcp))
    return userDirectory + base::Format("%08X", transportStatus.internetAddress);
  if (!transportStatus.Enabled(Transport::DECnet)) return userDirectory;
  const unsigned node = transportStatus.decnetAddress;
  // Splits the number into area and node again: 1029 is area 1, node 5, and gives "15".
  return userDirectory + base::Format("%u%u", node >> kDecnetNodeBits, node & ((1u << kDecnetNodeBits) - 1));
}

}  // namespace xserver
