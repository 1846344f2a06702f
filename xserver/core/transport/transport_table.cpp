/*
 * Resets rows of the transport table to their undefined state and supplies the plain operations
 * that a library can put into its row. Those look up the transport's library at each call and pass
 * the request on.
 */
#include "xserver/core/transport/transport_table.h"

#include "xserver/core/report/report.h"
#include "xserver/core/transport/socket_table.h"

namespace xserver {

int TransUndefined() { ReportServerFatalError(Message::UndefinedFunction); }

void ResetTransportTable(Transport transport) {
  for (int type = 0; type < kTransportTypes; ++type) {
    const Transport reset{static_cast<uint8_t>(type)};
    if (transport != Transport::None && reset != transport) continue;
    // A default row has UndefinedOperation in every slot and an unknown availability.
    transportTable.rows[type] = {};
    socketTable.LibraryOf(reset) = nullptr;
    transportStatus.libraryName[type] = Message::NoSocketLibrary;
    transportStatus.enabled &= ~TransportBit(reset);
  }
}

int LibrarySocket(SocketKind kind, Transport transport) {
  // The library pointer is not tested here: it must be set, which TransSocket checks before it
  // calls through the row.
  return OpenSocket(*socketTable.LibraryOf(transport), kind, transport);
}

std::optional<HostEntry> LibraryHostByName(const std::string& name, Transport transport) {
  return socketTable.LibraryOf(transport)->HostByName(name, transport);
}

std::optional<std::string> LibraryHostName(Transport transport) {
  return socketTable.LibraryOf(transport)->HostName(transport);
}

std::optional<HostEntry> LibraryHostByAddress(uint32_t address, Transport transport) {
  return socketTable.LibraryOf(transport)->HostByAddress(address, transport);
}

std::optional<HostEntry> TransReturnZero(uint32_t, Transport) { return std::nullopt; }

}  // namespace xserver
