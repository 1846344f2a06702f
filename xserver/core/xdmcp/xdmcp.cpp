#include "xserver/core/xdmcp/xdmcp.h"

#include <algorithm>

#include "base/text.h"
#include "xserver/core/access/authorization.h"
#include "xserver/core/access/hosts.h"
#include "xserver/core/connection/connection.h"
#include "xserver/core/connection/listeners.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/scheduler/wait_handlers.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/support/nesting.h"
#include "xserver/core/transport/transport.h"
#include "xserver/core/xdmcp/packets.h"

namespace xserver {
namespace {

using enum XdmcpState;

constexpr uint16_t kXdmcpPort = 177;
constexpr std::string_view kDisplayClass = "ZYV_VantorelX";
constexpr size_t kLongestDatagram = 1024;
constexpr size_t kMaxListedHosts = 250;
constexpr size_t kLongestHostText = 64;
constexpr uint32_t kMillisPerSecond = 1000;
constexpr uint32_t kFirstRetransmitSeconds = 2;
constexpr int kMaxRetransmitDoublings = 4;
constexpr int kKeepAliveRetransmits = 4;
constexpr int kSecondsPerRetransmit = 15;  // of the user's time-out
constexpr int kLeastRetransmits = 2;
constexpr uint32_t kFirstKeepAliveSeconds = 180;
constexpr uint32_t kLongestKeepAliveSeconds = 86400;

struct Display {
  XdmcpState state = Off;
  XdmcpState initialState = Off;
  XdmcpState savedMode = Off;
  bool singleSession = false;

  int socket = kNoSocket;
  bool socketFailed = false;
  WaitHandlerId handlers = WaitHandlerId::None;
  int retransmits = 0;
  std::optional<Time> deadline;
  uint32_t keepAliveSeconds = kFirstKeepAliveSeconds;

  std::vector<uint32_t> ownAddresses;
  std::vector<SocketAddress> broadcastAddresses;
  SocketAddress queryAddress;
  SocketAddress manager;
  std::vector<WillingHost> willingHosts;

  uint32_t sessionId = 0;
  bool sessionHasCookie = false;
  int sessionSocket = kNoSocket;
};

Display display;

void Send(const XdmcpDatagram& packet, const SocketAddress& receiver, XdmcpState next) {
  TransSendTo(display.socket, packet, receiver);
  display.state = next;
}

void SendQuery() {
  if (!frontendHooks.IsStartupTimerPending()) frontendHooks.ShowProgressNotice(Message::XdmcpWaitingForHost);
  if (display.state == Query) return Send(QueryPacket(XdmcpOpcode::Query), display.queryAddress, CollectQuery);
  if (display.state == Indirect)
    return Send(QueryPacket(XdmcpOpcode::IndirectQuery), display.queryAddress, CollectIndirectQuery);
  for (const SocketAddress& address : display.broadcastAddresses)
    Send(QueryPacket(XdmcpOpcode::BroadcastQuery), address, CollectBroadcastQuery);
}

void SendToManager(const XdmcpDatagram& packet, XdmcpState next) {
  frontendHooks.CloseProgressNotice();
  Send(packet, display.manager, next);
}

void SetDeadline(uint32_t seconds) {
  display.deadline = GetTimeInMillis() + seconds * kMillisPerSecond;
  InterruptWait();
}

void ClearDeadline() {
  display.deadline.reset();
  display.retransmits = 0;
}

// Sends what the state calls for, if anything, and waits twice as long as the last time.
void XdmcpSendPacket() {
  const auto number = static_cast<uint16_t>(listenerStatus.activeDisplayNumber);
  if (display.state <= Indirect)
    SendQuery();
  else if (display.state == StartConnection)
    SendToManager(RequestPacket(number, display.ownAddresses, kAuthorizationProtocols), AwaitRequestResponse);
  else if (display.state == Manage)
    SendToManager(ManagePacket(display.sessionId, number, kDisplayClass), AwaitManageResponse);
  else if (display.state == KeepAlive)
    SendToManager(KeepAlivePacket(number, display.sessionId), AwaitAliveResponse);
  SetDeadline(kFirstRetransmitSeconds << std::min(display.retransmits, kMaxRetransmitDoublings));
}

void Advance(XdmcpState state) {
  display.state = state;
  XdmcpSendPacket();
}

template <class... Values>
void XdmcpFatal(Message message, const Values&... values) {
  frontendHooks.CloseProgressNotice();
  display.initialState = Off;
  XdmcpStop();
  ReportServerWarning(message, values...);
}

void XdmcpSelectHost(const SocketAddress& manager) {
  display.manager = manager;
  Advance(StartConnection);
}

void XdmcpAddHost(const SocketAddress& sender, const ManagerPacket& willing) {
  std::vector<WillingHost>& hosts = display.willingHosts;
  const auto isSender = [&](const WillingHost& host) {
    return host.address.InternetAddress() == sender.InternetAddress();
  };
  if (hosts.size() >= kMaxListedHosts || std::ranges::any_of(hosts, isSender)) return;
  hosts.push_back({sender, willing.hostName.substr(0, kLongestHostText), willing.status.substr(0, kLongestHostText)});
  if (xdmcpOptions.takeFirstHost) return XdmcpChooseHost(1);
  const Nesting pump{dispatchState.messagePumpDepth};
  frontendHooks.UpdateXdmcpChooser();
  frontendHooks.CloseProgressNotice();
}

// Hands the end of a session to the front end, which closes or resets the server.
void EndSession(bool askBeforeExit) {
  const bool exit = SettingOn(Setting::ExitWithLastClient);
  frontendState.resetConfirmed = !(exit && askBeforeExit);
  if (exit) frontendHooks.PostCloseCommand();
  if (frontendState.resetConfirmed) frontendHooks.PostResetCommand();
}

void XdmcpDeadSession(std::string_view reason) {
  ReportServerWarning(Message::XdmcpSessionDead, reason);
  dispatchState.isItTimeToYield = true;
  if (SettingOn(Setting::ExitWithLastClient) || !SettingOn(Setting::KeepRunningAfterLastClient)) EndSession(true);
  ClearDeadline();
  Advance(display.initialState);
}

void ReceiveAccept(const ManagerPacket& accept) {
  if (!accept.authenticationName.empty())
    return XdmcpFatal(Message::XdmcpAuthenticationFailed, accept.authenticationName);
  display.sessionHasCookie = AddAuthorization(accept.authorizationName, BytesOfList(accept.authorizationData));
  if (!display.sessionHasCookie) AddLocalHosts();
  display.sessionId = accept.sessionId;
  Advance(Manage);
}

void ReceiveAlive(const ManagerPacket& alive) {
  if (!alive.sessionRunning || alive.sessionId != display.sessionId)
    return XdmcpDeadSession("Alive response indicates session dead");
  display.state = RunSession;
  if (desktopHooks.TimeSinceLastInputEvent() > display.keepAliveSeconds * kMillisPerSecond)
    display.keepAliveSeconds = std::min(2 * display.keepAliveSeconds, kLongestKeepAliveSeconds);
  SetDeadline(display.keepAliveSeconds);
}

bool SameHost(const SocketAddress& a, const SocketAddress& b) { return a.InternetAddress() == b.InternetAddress(); }

// Anybody can send a datagram, so each kind counts only when it is awaited, and from whom it is awaited.
bool IsAwaited(const ManagerPacket& packet, const SocketAddress& sender) {
  const bool fromManager = SameHost(sender, display.manager);
  switch (packet.opcode) {
    case XdmcpOpcode::Willing:
      return display.state >= CollectQuery && display.state <= CollectIndirectQuery;
    case XdmcpOpcode::Unwilling:
      return display.state == CollectQuery && SameHost(sender, display.queryAddress);
    case XdmcpOpcode::Accept:
      return fromManager && display.state == AwaitRequestResponse;
    case XdmcpOpcode::Decline:
      return fromManager && packet.authenticationName.empty();
    case XdmcpOpcode::Alive:
      return fromManager && display.state == AwaitAliveResponse;
    default:
      return fromManager && display.state == AwaitManageResponse && packet.sessionId == display.sessionId;
  }
}

void XdmcpReceivePacket() {
  std::array<uint8_t, kLongestDatagram> buffer;
  SocketAddress sender;
  const int size = TransReceiveFrom(display.socket, buffer, sender);
  const auto packet = ParseManagerPacket(std::span(buffer).first(static_cast<size_t>(std::max(size, 0))));
  if (!packet || !IsAwaited(*packet, sender)) return;
  display.retransmits = 0;
  switch (packet->opcode) {
    case XdmcpOpcode::Willing:
      return display.state == CollectQuery ? XdmcpSelectHost(sender) : XdmcpAddHost(sender, *packet);
    case XdmcpOpcode::Unwilling:
      return XdmcpFatal(Message::XdmcpUnwilling);
    case XdmcpOpcode::Accept:
      return ReceiveAccept(*packet);
    case XdmcpOpcode::Decline:
      return XdmcpFatal(Message::XdmcpDeclined, packet->status);
    case XdmcpOpcode::Refuse:
      return Advance(StartConnection);
    case XdmcpOpcode::Failed:
      return XdmcpFatal(Message::XdmcpSessionFailed, packet->status);
    default:
      return ReceiveAlive(*packet);
  }
}

// The state that sends again what this one has had no answer to.
XdmcpState StateToRepeat() {
  switch (display.state) {
    case CollectQuery:
      return Query;
    case CollectBroadcastQuery:
      return Broadcast;
    case CollectIndirectQuery:
      return Indirect;
    case AwaitRequestResponse:
      return StartConnection;
    case AwaitManageResponse:
      return Manage;
    case AwaitAliveResponse:
      return KeepAlive;
    default:
      return display.state;
  }
}

void GiveUp() {
  ClearDeadline();
  XdmcpFatal(Message::XdmcpTimedOut);
  if (SettingOn(Setting::StartWindowManager) && !desktopHooks.LocalWindowManagerActive())
    frontendHooks.StartLocalWindowManager();
}

void XdmcpTimeout() {
  ++display.retransmits;
  if (display.state == AwaitAliveResponse && display.retransmits >= kKeepAliveRetransmits) {
    frontendHooks.CloseProgressNotice();
    ReportServerWarning(Message::XdmcpHostNotResponding);
    Advance(display.initialState);
    return ClearDeadline();
  }
  if (display.retransmits >= xdmcpOptions.timeoutSeconds / kSecondsPerRetransmit + kLeastRetransmits) return GiveUp();
  const bool collecting = display.state == CollectBroadcastQuery || display.state == CollectIndirectQuery;
  const bool choosing = collecting && !display.willingHosts.empty();  // the user may take any time
  if (choosing) ClearDeadline();
  Advance(choosing ? display.state : StateToRepeat());
}

void XdmcpBlockHandler(WaitRequest& wait) {
  if (display.state == Off) return;
  wait.read.Add(display.socket);
  if (!display.deadline) return;
  wait.AdjustWaitForDelay(static_cast<uint32_t>(std::max(MillisBetween(GetTimeInMillis(), *display.deadline) + 1, 0)));
}

void XdmcpWakeupHandler(int result, SocketSet& readable) {
  if (display.state == Off) return;
  if (readable.Has(display.socket)) {
    readable.Remove(display.socket);
    XdmcpReceivePacket();
  }
  if (display.state == RunSession && result > 0 && !socketSets.clients.Empty()) {
    display.deadline = GetTimeInMillis() + display.keepAliveSeconds * kMillisPerSecond;
  } else if (display.state != Off && display.deadline && MillisBetween(*display.deadline, GetTimeInMillis()) >= 0) {
    display.state == RunSession ? Advance(KeepAlive) : XdmcpTimeout();
  }
}

void RemoveHandlers() { RemoveBlockAndWakeupHandlers(std::exchange(display.handlers, WaitHandlerId::None)); }

bool XdmcpGetSocket() {
  if (display.socket != kNoSocket || display.socketFailed) return !display.socketFailed;
  display.socket = TransSocket(SocketKind::Datagram, Transport::Tcp);
  if (display.socket == kNoSocket) {
    display.socketFailed = true;
    ReportServerWarning(Message::XdmcpSocketFailed);
    return false;
  }
  if (!TransSetOption(display.socket, SocketOption::Broadcast, 1)) LogInformationMessage(Message::XdmcpNoBroadcast);
  return TransSetNonBlocking(display.socket);
}

void XdmcpReset() {
  display.state = display.initialState;
  if (display.state == Off) return;
  ClearDeadline();
  if (XdmcpGetSocket()) {
    if (display.state == Broadcast && display.broadcastAddresses.empty()) XdmcpParseBroadcastAddress("", false);
    HostAccessUsingXdmcp();
    RemoveHandlers();
    display.handlers = RegisterBlockAndWakeupHandlers(&XdmcpBlockHandler, &XdmcpWakeupHandler);
    // Before the query, so that the manager's own connection cannot be among them.
    RefuseWaitingConnections();
    XdmcpSendPacket();
  } else {
    display.state = Off;
  }
  if (display.singleSession) display.initialState = Off;
}

bool XdmcpFindManager(const std::string& host) {
  const std::optional<HostEntry> entry = TransGetHostByName(host, Transport::Tcp);
  if (entry)
    display.queryAddress = SocketAddress::Internet(entry->addresses.front(), kXdmcpPort);
  else
    XdmcpFatal(Message::XdmcpUnknownHost, host);
  return entry.has_value();
}

}  // namespace

bool XdmcpOpen(XdmcpState mode, const std::string& host) {
  const bool toOneHost = mode == Query || mode == Indirect;
  if (toOneHost && display.ownAddresses.empty()) {
    ReportServerWarning(Message::XdmcpHostUnreachable);
    return false;
  }
  const bool opened = mode == Broadcast || (toOneHost && XdmcpFindManager(host));
  display.savedMode = display.initialState = opened ? mode : Off;
  if (opened) HostAccessUsingXdmcp();
  return opened;
}

void XdmcpSetConnected(bool restartSessions) {
  display.singleSession = !restartSessions;
  display.initialState = restartSessions ? display.savedMode : Off;
}

bool XdmcpRestartsSessions() { return !display.singleSession; }

void XdmcpRestart() {
  display.willingHosts.clear();
  frontendHooks.CloseXdmcpChooser();
  XdmcpReset();
}

void XdmcpStop() {
  display.state = Off;
  XdmcpFreeData();
  ResetHosts();
}

void XdmcpFreeData() {
  TransClose(std::exchange(display.socket, kNoSocket));
  display.socketFailed = false;
  RemoveHandlers();
}

XdmcpState XdmcpCurrentState() { return display.state; }

const std::vector<WillingHost>& XdmcpWillingHosts() { return display.willingHosts; }

void XdmcpChooseHost(size_t number) {
  const std::vector<WillingHost> hosts = std::exchange(display.willingHosts, {});
  if (number >= 1 && number <= hosts.size()) return XdmcpSelectHost(hosts[number - 1].address);
  RemoveHandlers();
  display.state = Off;
}

void XdmcpRegisterBroadcastAddress(std::optional<uint32_t> address) {
  if (!address)
    display.broadcastAddresses.clear();
  else if (display.broadcastAddresses.size() < kMaxListedHosts)
    display.broadcastAddresses.push_back(SocketAddress::Internet(*address, kXdmcpPort));
}

bool XdmcpParseBroadcastAddress(std::string_view text, bool validateOnly) {
  const std::optional<uint32_t> parsed = ParseBroadcastAddress(text);
  const uint32_t address = parsed.value_or(kAnyAddress);
  const bool malformed = validateOnly ? address == kAnyAddress : !parsed && !base::Trim(text).empty();
  if (malformed) ReportServerWarning(Message::BadBroadcastAddress, text);
  if (validateOnly) return !malformed;
  XdmcpRegisterBroadcastAddress(address != kAnyAddress ? address
                                                       : ClassBroadcastAddress(transportStatus.internetAddress));
  return true;
}

void XdmcpRegisterConnection(uint32_t address) {
  if (std::ranges::count(display.ownAddresses, address) == 0) display.ownAddresses.push_back(address);
}

void XdmcpOpenDisplay(int socket, bool authorized) {
  if (display.state != AwaitManageResponse) return;
  const std::optional<SocketAddress> peer = TransGetPeerName(socket);
  const bool fromManager = peer && peer->Family() == AddressFamily::Internet && SameHost(*peer, display.manager);
  if (!authorized && (display.sessionHasCookie || !fromManager)) return;
  display.state = RunSession;
  display.sessionSocket = socket;
  SetDeadline(display.keepAliveSeconds);
  if (peer && !MitHasCookies()) AugmentSelf(*peer);
}

void XdmcpCloseDisplay(int socket) {
  const bool inSession = display.state == RunSession || display.state == AwaitAliveResponse;
  if (!inSession || socket != display.sessionSocket) return;
  display.state = display.initialState;
  if (!SettingOn(Setting::KeepRunningAfterLastClient) && !dispatchState.Ending()) EndSession(false);
  dispatchState.isItTimeToYield = true;
}

}  // namespace xserver
