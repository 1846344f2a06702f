/*
 * Decides which transports can run here and opens and closes them through the rows of the
 * transport table. A probe picks the library for a transport and fills in its row; InitTransports
 * then calls the row's operations to start it, and CloseTransports calls them to stop it. The
 * probe's answer is kept in the row. The layer is set up afresh by the first use, and again after
 * the last open transport was closed.
 */
#include "xserver/core/os/transports.h"

#include <windows.h>

#include <algorithm>

#include "base/enums.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/os/loadable_library.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/transport/socket_table.h"
#include "xserver/core/transport/transport_table.h"

namespace xserver {
namespace {

// Each with the setting that tells the helper programs whether it is available, in the order in which they are
// probed.
constexpr std::pair<Transport, Setting> kTransports[] = {
    {Transport::Tcp, Setting::TcpAvailable},
    {Transport::Loopback, Setting::LoopbackAvailable},
    {Transport::DECnet, Setting::DecnetAvailable},
};

constexpr int kHighestType = kTransportTypes - 1;

bool InMask(Transport transport, unsigned transports) { return (TransportBit(transport) & transports) != 0; }

// DECnet is the one transport whose library depends on the platform: Windows Sockets on NT,
// PATHWORKS elsewhere.
std::optional<Message> Probe(Transport transport) {
  switch (transport) {
    case Transport::Type4:
      return Message::Type4Unavailable;
    case Transport::Type5:
      return Message::Type5Unavailable;
    case Transport::DECnet:
      if (frontendHooks.GetWindowsPlatform() != WindowsPlatform::NT) return ProbePathworksTransport(transport);
      return ProbeWinsockTransport(transport);
    default:
      return ProbeWinsockTransport(transport);
  }
}

// The layer starts afresh: nothing is available, no socket is open, and no library is chosen.
void InitialiseLayer() {
  transportStatus.enabled = 0;
  ResetSocketErrorCounts();
  socketTable.entries = {};
  socketTable.openSockets.clear();
  ResetTransportTable();
  transportTable.initialised = true;
}

// Rebuilt from the open rows instead of clearing single bits, because two transports may share a
// kind, whose bit must stay until both are closed.
void NoteLibraryKinds() {
  transportStatus.libraryKinds = 0;
  for (const TransportRow& row : transportTable.rows) {
    if (row.open) transportStatus.libraryKinds |= 1u << base::ToNumber(row.kind);
  }
}

}  // namespace

// With no buffer, SearchPathA gives the size it would need, so any result but 0 means that the
// file was found.
bool IsOnSearchPath(const char* fileName) { return SearchPathA(nullptr, fileName, nullptr, 0, nullptr, nullptr) != 0; }

std::optional<HostEntry> HostEntryOf(const NodeEntry* node) {
  if (!node) return std::nullopt;
  // The low byte comes first: the bytes 1 and 4 give 1 | 4 << 8 = 1025.
  return HostEntry{node->name, {static_cast<uint32_t>(node->address[0] | node->address[1] << 8)}};
}

std::optional<Message> TransportUnavailable(Transport transport) {
  // An empty mask sets up the layer without opening a transport. InitTransports calls back into
  // this function, but only after the layer is marked as initialised.
  if (!transportTable.initialised) InitTransports(0);
  TransportRow& row = transportTable.Row(transport);
  if (row.availability == kAvailabilityUnknown) {
    const std::optional<Message> reason = Probe(transport);
    // The probe may have filled the row in.
    transportTable.Row(transport).availability = reason ? base::ToNumber(*reason) : kAvailable;
  }
  if (row.availability == kAvailable) return std::nullopt;
  return Message{row.availability};
}

// False means only that all transports are disabled; one that fails to start just loses its
// enabled bit.
bool InitTransports(unsigned transports) {
  if (transportStatus.disabled == kAllTransports) {
    LogMessageToFile(Message::AllTransportsDisabled);
    return false;
  }
  if (!transportTable.initialised) InitialiseLayer();
  for (const auto& [transport, availability] : kTransports) {
    if (!InMask(transport, transports)) continue;
    const bool available = !TransportUnavailable(transport);
    // Stored before the disabled bits are looked at, so the setting tells what the machine offers,
    // not what the user allows.
    StoreSetting(availability, available);
    if (available && (transportStatus.disabled & TransportBit(transport))) ResetTransportTable(transport);
  }
  for (int type = kHighestType; type > 0; --type) {
    const Transport transport{static_cast<uint8_t>(type)};
    TransportRow& row = transportTable.Row(transport);
    // Open transports are passed over, so a later call can add others without starting these
    // twice.
    if (!InMask(transport, transports) || row.open) continue;
    // The kind is tested first, so that a row without a library is not asked to initialise. The
    // operation gives 0 for success.
    if (row.kind == LibraryKind::None || row.operations.initialise(transport) != 0) {
      transportStatus.enabled &= ~TransportBit(transport);
      continue;
    }
    row.open = true;
    transportStatus.libraryName[type] = row.name;
  }
  NoteLibraryKinds();
  return true;
}

void CloseTransports(unsigned transports) {
  for (int type = kHighestType; type > 0; --type) {
    const Transport transport{static_cast<uint8_t>(type)};
    TransportRow& row = transportTable.Row(transport);
    if (!InMask(transport, transports) || !row.open) continue;
    row.operations.close(transport);
    row.open = false;
  }
  NoteLibraryKinds();
  const bool anyOpen = std::ranges::any_of(transportTable.rows, &TransportRow::open);
  // The next InitTransports then resets the table and the sockets; while one transport is open,
  // they must be kept.
  if (!anyOpen) transportTable.initialised = false;
}

}  // namespace xserver
