/*
 * Opens the listening sockets, one for each transport that works, and turns arriving connections
 * into clients. CreateWellKnownSockets tries TCP first, because its result decides the display
 * number, which the DECnet name uses, and whether a loopback listener is needed. A transport that
 * fails loses its bit in `transportStatus.enabled`, and later steps read that to tell what is
 * left. Afterwards EstablishNewConnections accepts from the listeners that select reported, and
 * Welcome either adds a client or explains the refusal and closes the socket.
 */
#include "xserver/core/connection/listeners.h"

#include <cstdlib>

#include "base/scope_guard.h"
#include "base/text.h"
#include "xserver/core/access/hosts.h"
#include "xserver/core/connection/connection.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/transport/transport.h"

namespace xserver {
namespace {

// Display n listens on this port plus n, so display 2 is on 6002.
constexpr int kFirstTcpPort = 6000;
constexpr int kBindAttempts = 5;
constexpr uint32_t kBindRetrySeconds = 1;
// A session tries displays 0 to 299, which are ports 6000 to 6299.
constexpr int kTerminalServerDisplays = 300;
constexpr int32_t kSetupTimeoutMillis = 60000;
constexpr uint32_t kByteOrderWaitMillis = 200;

// Digits make a number and anything else ends it. Other than four numbers mean any address.
uint32_t ConfiguredTcpAddress() {
  if (SettingOn(Setting::BindAnyAddress)) return kAnyAddress;
  std::string text = ActiveSetting(StringSetting::LocalTcpAddress);
  for (char& character : text) character = base::IsDigit(character) ? character : ' ';
  const auto numbers = base::SplitWords(text);
  uint32_t address = 0;
  for (const std::string_view number : numbers) address = address << 8 | (base::ParseNumber(number).value_or(0) & 0xFF);
  return numbers.size() == sizeof address ? address : kAnyAddress;
}

// With address reuse switched on, a taken port is refused as a lack of rights.
bool PortIsTaken() {
  return TransLastError() == SocketError::AddressInUse || TransLastError() == SocketError::AccessDenied;
}

bool BindDisplay(int socket, uint32_t address) {
  const auto port = static_cast<uint16_t>(kFirstTcpPort + listenerStatus.activeDisplayNumber);
  return TransBind(socket, SocketAddress::Internet(address, port));
}

bool BindFirstFreeDisplay(int socket, uint32_t address) {
  // This is a reference to the shared status, so BindDisplay sees each number tried and the one
  // found stays in force.
  int& display = listenerStatus.activeDisplayNumber;
  for (display = 0; display < kTerminalServerDisplays; ++display) {
    if (BindDisplay(socket, address)) return SetEnvironmentText("ZT_DISPLAY_NUM", std::to_string(display));
    // Any other error would meet the next port as well, so the search ends.
    if (!PortIsTaken()) break;
  }
  return false;
}

bool BindWithRetries(int socket, uint32_t address) {
  // A second listener keeps the display that the first has found.
  if (IsTerminalServerSession() && socketSets.listeners.Empty()) return BindFirstFreeDisplay(socket, address);
  for (int attempt = 1; !BindDisplay(socket, address); ++attempt) {
    // Only a taken port is worth waiting for, as its owner may let go. Five attempts mean at most
    // four sleeps of a second each.
    if (attempt == kBindAttempts || !PortIsTaken()) return false;
    OsSleepSeconds(kBindRetrySeconds);
  }
  return true;
}

void ReportBindFailure(Transport transport) {
  if (!PortIsTaken()) return ReportServerWarning(Message::TcpBindFailed);
  // Transports that failed earlier have already lost their bits, so this is fatal when no other
  // one is left to try or in use.
  if ((transportStatus.enabled & ~TransportBit(transport)) == 0) ReportServerFatalError(Message::AddressInUse);
  ReportServerWarning(Message::AddressInUse);
}

void SetReceiveBuffer(int socket) {
  // A setting of 0 leaves the system's own size.
  if (const int size = ActiveSetting(Setting::ReceiveBufferSize))
    TransSetOption(socket, SocketOption::ReceiveBuffer, size);
}

bool OnWindowsNT() { return frontendHooks.GetWindowsPlatform() == WindowsPlatform::NT; }

bool ListenOnTcp(int socket, Transport transport) {
  // On Windows, reuse can let two sockets bind one port. In a session, where the first bind that
  // succeeds picks the display, it stays off.
  if (!IsTerminalServerSession()) TransSetOption(socket, SocketOption::ReuseAddress, 1);
  uint32_t address = transport == Transport::Loopback ? kLoopbackAddress : ConfiguredTcpAddress();
  bool bound = BindWithRetries(socket, address);
  // The configured address is not one of this host's, so listening goes on with any address.
  // Loopback has no such fallback.
  if (!bound && transport == Transport::Tcp && address != kAnyAddress &&
      TransLastError() == SocketError::AddressNotAvailable) {
    ReportErrorMessage(nullptr, Message::AddressNotLocal);
    address = kAnyAddress;
    bound = BindWithRetries(socket, address);
  }
  if (!bound) {
    ReportBindFailure(transport);
    return false;
  }
  // The address of the TCP listener takes precedence. Loopback records its own only when TCP is
  // off or has failed, since CreateListener clears the bit of a failed transport.
  if (transport == Transport::Tcp || !transportStatus.Enabled(Transport::Tcp)) listenerStatus.boundAddress = address;
  // Accepted sockets inherit the size from the listener here; on other platforms Welcome sets it
  // on each one.
  if (transport == Transport::Tcp && OnWindowsNT()) SetReceiveBuffer(socket);
  if (TransListen(socket, ActiveSetting(Setting::ListenBacklog))) return true;
  ReportServerWarning(Message::TcpListenFailed);
  return false;
}

bool ListenOnDecnet(int socket) {
  // Display 0 gives X$X0. The number must be final by now, so TCP has to have been tried before.
  const std::string object = base::Format("X$X%d", listenerStatus.activeDisplayNumber);
  const bool bound = TransBind(socket, SocketAddress::DecnetObject(object));
  if (bound && TransListen(socket, ActiveSetting(Setting::ListenBacklog))) return true;
  ReportServerWarning(bound ? Message::DecnetListenFailed : Message::DecnetBindFailed);
  return false;
}

void CreateListener(Transport transport) {
  if (!transportStatus.Enabled(transport)) return;
  const int socket = TransSocket(SocketKind::Stream, transport);
  if (socket == kNoSocket) {
    const bool exhausted = TransLastError() == SocketError::TooManySockets;
    // TCP and loopback are reported here only when sockets have run out; for DECnet any failure is
    // reported.
    if (transport == Transport::DECnet || exhausted)
      ReportServerWarning(transport == Transport::DECnet ? Message::DecnetSocketFailed : Message::NoMoreSessions);
  } else if (transport == Transport::DECnet ? ListenOnDecnet(socket) : ListenOnTcp(socket, transport)) {
    TransSetNonBlocking(socket);  // a peer may give up between the select and the accept
    socketSets.listeners.Add(socket);
    return DefineSelf(socket, transport);
  }
  TransClose(socket);
  // Every failure ends up here. The cleared bit tells ReportBindFailure and ListenOnTcp that this
  // transport is out.
  transportStatus.enabled &= ~TransportBit(transport);
}

void CloseStalledClients() {
  const Time now = GetTimeInMillis();
  ForEachClient([now](ClientRec& client) {
    // AddClientConnection sets the time, and it is empty once authorization is decided, so
    // admitted clients are passed over.
    const std::optional<Time> since = client.osPrivate ? client.osPrivate->waitingSince : std::nullopt;
    if (since && MillisBetween(*since, now) >= kSetupTimeoutMillis) CloseDownClient(client);
  });
}

// Tells a client that found no slot why, if it names its byte order in time.
void ErrorConnMax(int socket) {
  constexpr std::string_view kReason = "Maximum number of clients reached";
  SelectSets sets{.read = SocketSet::Of(socket)};
  TransSelect(sets, kByteOrderWaitMillis);
  // All that has arrived is read, since closing a socket with unread input would discard the answer.
  std::array<uint8_t, 1024> received{};
  // Welcome has made the socket non-blocking, so this does not hang if nothing came. The first
  // byte then stays 0, which is neither mark, and no answer is sent.
  TransRead(socket, received);
  const uint8_t byteOrder = received.front();
  if (byteOrder != kLittleEndianMark && byteOrder != kBigEndianMark) return;
  // The length field counts the 33 bytes of the reason alone.
  const ConnSetupPrefix prefix{.reasonLength = kReason.size(), .length = UnitsOf(kReason.size())};
  std::string answer{TextOf(BytesOf(byteOrder == kBigEndianMark ? Swapped(prefix) : prefix))};
  answer += kReason;
  // Three zero bytes follow the reason, so that the answer ends on a unit boundary.
  answer.resize(PadToUnit(answer.size()));
  TransWrite(socket, BytesOfList(answer));
}

void Welcome(int socket) {
  if (!OnWindowsNT()) SetReceiveBuffer(socket);
  // Small replies then leave at once instead of waiting to be joined with later ones. The option
  // belongs to TCP, so DECnet is left out.
  if (TransportOfSocket(socket) != Transport::DECnet) TransSetOption(socket, SocketOption::NoDelay, 1);
  TransSetNonBlocking(socket);
  if (AddClientConnection(socket)) return;
  ErrorConnMax(socket);
  // AddClientConnection has not taken the socket over, so it is closed here once the answer is
  // written.
  TransClose(socket);
}

// True when it is of no use to try the other listeners now.
bool ReportAcceptFailure() {
  constexpr std::pair<SocketError, Message> kWarnings[] = {
      {SocketError::NoBuffers, Message::SocketError10055},
      {SocketError::TooManySockets, Message::NoMoreSessions},
      {SocketError::ConnectionRefused, Message::SocketError10061},
  };
  // Only logged: a box would let any stranger stop every client.
  const base::ScopedValue boxes{messageBoxesEnabled, false};
  for (const auto& [error, message] : kWarnings) {
    // An error outside the table, such as a peer that gave up before the accept, concerns that one
    // connection; the result is false and the next listener gets its turn.
    if (error != TransLastError()) continue;
    ReportServerWarning(message);
    return true;
  }
  return false;
}

}  // namespace

bool IsTerminalServerSession() {
  // The environment is read once, so all callers get the same answer however it changes later.
  static const bool isSession = std::getenv("WINSTATIONNAME") != nullptr;
  return isSession;
}

void CreateWellKnownSockets() {
  // This forgets every socket without closing it, so it belongs before the first connection.
  socketSets = {};
  listenerStatus = {.activeDisplayNumber = ActiveSetting(Setting::DisplayNumber)};
  CreateListener(Transport::Tcp);
  // Not every system lets a port be bound on one address and on all; one socket then serves both.
  const uint32_t bound = listenerStatus.boundAddress;
  // A TCP listener on any address or on the loopback address already takes local clients. One on a
  // single other address does not, nor does one that failed.
  if (socketSets.listeners.Empty() || (bound != kAnyAddress && bound != kLoopbackAddress))
    CreateListener(Transport::Loopback);
  CreateListener(Transport::DECnet);
  if (socketSets.listeners.Empty()) ReportServerFatalError(Message::NoListeningSocket);
  ResetHosts();
}

void OsInit() {
  CreateWellKnownSockets();
  RecordStartTime();
}

void EstablishNewConnections(SocketSet ready) {
  ready &= socketSets.listeners;
  if (ready.Empty()) return;
  // Done before accepting, so that slots held by clients that never finished their setup can go to
  // the new ones. Such clients therefore stay until another connection arrives.
  CloseStalledClients();
  for (const int listener : ready) {
    // One connection is taken from each listener; those still waiting show up in the next select.
    const int socket = TransAccept(listener);
    if (socket != kNoSocket)
      Welcome(socket);
    else if (ReportAcceptFailure())
      break;
  }
  if (frontendState.windowManagerPending) frontendHooks.StartWindowManagerTimer();
}

void RefuseWaitingConnections() {
  for (const int listener : socketSets.listeners) {
    // The loop ends because CreateListener made the listeners non-blocking: with nobody left
    // waiting, the accept fails instead of waiting.
    for (int socket = TransAccept(listener); socket != kNoSocket; socket = TransAccept(listener)) TransClose(socket);
  }
}

}  // namespace xserver
