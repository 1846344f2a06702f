#include "xserver/core/os/transports.h"

#include <windows.h>

#include "base/enums.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/os/loadable_library.h"
#include "xserver/core/settings/settings.h"

namespace xserver {
namespace {

// Each with the setting that tells the helper programs whether it is available.
constexpr std::pair<Transport, Setting> kTransports[] = {
    {Transport::Loopback, Setting::LoopbackAvailable},
    {Transport::DECnet, Setting::DecnetAvailable},
    {Transport::Tcp, Setting::TcpAvailable},
};

unsigned started = 0;

LoadableSocketLibrary& LibraryFor(Transport transport) {
  const bool onNT = frontendHooks.GetWindowsPlatform() == WindowsPlatform::NT;
  return transport == Transport::DECnet && !onNT ? PathworksLibrary() : WinsockLibrary();
}

}  // namespace

bool IsOnSearchPath(const char* fileName) { return SearchPathA(nullptr, fileName, nullptr, 0, nullptr, nullptr) != 0; }

std::optional<HostEntry> HostEntryOf(const NodeEntry* node) {
  if (!node) return std::nullopt;
  return HostEntry{node->name, {static_cast<uint32_t>(node->address[0] | node->address[1] << 8)}};
}

std::optional<Message> TransportUnavailable(Transport transport) {
  if (transport == Transport::Type4) return Message::Type4Unavailable;
  if (transport == Transport::Type5) return Message::Type5Unavailable;
  return LibraryFor(transport).Probe(transport);
}

bool InitTransports(unsigned transports) {
  if (transportStatus.disabled == kAllTransports) {
    LogMessageToFile(Message::AllTransportsDisabled);
    return false;
  }
  if (started == 0) {
    ResetSocketErrorCounts();
    ResetTransportTable();
  }
  for (const auto& [transport, availability] : kTransports) {
    const unsigned bit = TransportBit(transport) & transports & ~started;
    if (bit == 0) continue;
    const bool available = !TransportUnavailable(transport);
    StoreSetting(availability, available);
    if (available && (transportStatus.disabled & bit)) ResetTransportTable(transport);
    LoadableSocketLibrary& library = LibraryFor(transport);
    if (!available || (transportStatus.disabled & bit) || !library.Start(transport)) continue;
    started |= bit;
    transportStatus.libraryName[base::ToNumber(transport)] = library.Name();
    SetTransportLibrary(transport, &library);
  }
  return true;
}

void CloseTransports(unsigned transports) {
  for (const auto& [transport, availability] : kTransports) {
    if (!(TransportBit(transport) & transports & started)) continue;
    SetTransportLibrary(transport, nullptr);
    LibraryFor(transport).Stop(transport);
    started &= ~TransportBit(transport);
  }
}

}  // namespace xserver
