// A socket library that is started for each transport that uses it.
#pragma once

#include "xserver/core/transport/socket_table.h"
#include "xserver/core/transport/transport_table.h"

namespace xserver {

class LoadableSocketLibrary : public SocketLibrary {
 public:
  // Why the transport cannot run on this library here, if it cannot.
  virtual std::optional<Message> Probe(Transport transport) const = 0;
  virtual bool Start(Transport transport) = 0;
  virtual void Stop(Transport transport) = 0;
};

LoadableSocketLibrary& WinsockLibrary();
LoadableSocketLibrary& PathworksLibrary();

// The operations that a library puts into the transport table: initialise, close, socket and the host lookups.
template <LoadableSocketLibrary& (*Library)()>
struct TableOperations {
  static int Initialise(Transport transport) {
    transportStatus.enabled &= ~TransportBit(transport);
    if (!Library().Start(transport)) return 1;
    SetTransportLibrary(transport, &Library());
    return 0;
  }
  static int Close(Transport transport) {
    SetTransportLibrary(transport, nullptr);
    Library().Stop(transport);
    return 0;
  }
  static int Socket(SocketKind kind, Transport transport) { return OpenSocket(Library(), kind, transport); }
  static std::optional<HostEntry> HostByName(const std::string& name, Transport transport) {
    return Library().HostByName(name, transport);
  }
  static std::optional<std::string> HostName(Transport transport) { return Library().HostName(transport); }
  static std::optional<HostEntry> HostByAddress(uint32_t address, Transport transport) {
    return Library().HostByAddress(address, transport);
  }
};

// Each gives why the library cannot serve the transport here, or puts the library's operations into the transport's
// row of the transport table and gives nothing.
std::optional<Message> ProbeWinsockTransport(Transport transport);
std::optional<Message> ProbePathworksTransport(Transport transport);

// The DECnet libraries are installed with the network software, anywhere on the search path.
bool IsOnSearchPath(const char* fileName);

// What the node lookups of both DECnet libraries give.
struct NodeEntry {
  char* name;
  int addressType;
  int addressLength;
  unsigned char* address;
};

std::optional<HostEntry> HostEntryOf(const NodeEntry* node);

}  // namespace xserver
