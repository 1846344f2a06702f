// A socket library that is started for each transport that uses it.
#pragma once

#include "xserver/core/transport/socket_library.h"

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
