#include "xserver/core/xdmcp/xdmcp.h"

#include <algorithm>

#include "base/byte_writer.h"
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

struct Authentication {
  std::string name;
  std::string privateData;
  XdmcpAuthenticationProcs procedures;
};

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
  bool addressesOfLastGeneration = false;  // the next registration replaces them
  std::vector<Authentication> authentications;
  std::optional<size_t> selectedAuthentication;
  std::vector<std::string> authorizationNames;  // offered in the Request
  std::string manufacturerDisplayId;
  std::string hostnameAuthData;
  std::vector<SocketAddress> broadcastAddresses;
  SocketAddress queryAddress;
  SocketAddress manager;
  std::vector<WillingHost> willingHosts;

  uint32_t sessionId = 0;
  bool sessionHasCookie = false;
  int sessionSocket = kNoSocket;
};

Display display;

// Whether every byte went out.
bool Send(const XdmcpDatagram& packet, const SocketAddress& receiver) {
  return TransSendTo(display.socket, packet, receiver) == static_cast<int>(packet.size());
}

const Authentication* SelectedAuthentication() {
  return display.selectedAuthentication ? &display.authentications[*display.selectedAuthentication] : nullptr;
}

void SendQuery() {
  if (!frontendHooks.IsStartupTimerPending()) frontendHooks.ShowProgressNotice(Message::XdmcpWaitingForHost);
  std::vector<std::string> names;
  for (const Authentication& authentication : display.authentications) names.push_back(authentication.name);
  if (display.state == Query) {
    Send(QueryPacket(XdmcpOpcode::Query, names), display.queryAddress);
    display.state = CollectQuery;
  } else if (display.state == Indirect) {
    Send(QueryPacket(XdmcpOpcode::IndirectQuery, names), display.queryAddress);
    display.state = CollectIndirectQuery;
  } else {
    for (const SocketAddress& address : display.broadcastAddresses)
      Send(QueryPacket(XdmcpOpcode::BroadcastQuery, names), address);
    display.state = CollectBroadcastQuery;
  }
}

// The state follows only when the whole Request went out; else the time-out sends it again.
void SendRequest(uint16_t number) {
  const Authentication* selected = SelectedAuthentication();
  std::string data;
  if (selected && selected->procedures.generate)
    selected->procedures.generate(selected->privateData, data, XdmcpOpcode::Request);
  const std::vector<std::string_view> authorizationNames(display.authorizationNames.begin(),
                                                         display.authorizationNames.end());
  const RequestContent content{.display = number,
                               .internetAddresses = display.ownAddresses,
                               .authenticationName = selected ? std::string_view{selected->name} : std::string_view{},
                               .authenticationData = data,
                               .authorizationNames = authorizationNames,
                               .manufacturerDisplayId = display.manufacturerDisplayId};
  frontendHooks.CloseProgressNotice();
  if (Send(RequestPacket(content), display.manager)) display.state = AwaitRequestResponse;
}

void SendToManager(const XdmcpDatagram& packet, XdmcpState next) {
  frontendHooks.CloseProgressNotice();
  Send(packet, display.manager);
  display.state = next;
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
    SendRequest(number);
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

void XdmcpSelectHost(const SocketAddress& manager, std::string_view authenticationName) {
  display.manager = manager;
  XdmcpSetAuthentication(authenticationName);
  Advance(StartConnection);
}

// The manager must name the selected authentication, and that must accept the data.
bool XdmcpCheckAuthentication(const ManagerPacket& packet) {
  const Authentication* selected = SelectedAuthentication();
  if (packet.authenticationName != (selected ? std::string_view{selected->name} : std::string_view{})) return false;
  if (!selected) return true;
  const auto validate = selected->procedures.validate;
  return validate && validate(selected->privateData, packet.authenticationData, packet.opcode);
}

void XdmcpAddHost(const SocketAddress& sender, const ManagerPacket& willing) {
  std::vector<WillingHost>& hosts = display.willingHosts;
  const auto isSender = [&](const WillingHost& host) {
    return host.address.InternetAddress() == sender.InternetAddress();
  };
  if (hosts.size() >= kMaxListedHosts || std::ranges::any_of(hosts, isSender)) return;
  hosts.push_back({sender, willing.hostName.substr(0, kLongestHostText), willing.status.substr(0, kLongestHostText),
                   willing.authenticationName.substr(0, kLongestHostText)});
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
  if (!XdmcpCheckAuthentication(accept))
    return XdmcpFatal(Message::XdmcpAuthenticationFailed, accept.authenticationName);
  const Authentication* selected = SelectedAuthentication();
  if (selected && selected->procedures.addAuthorization)
    display.sessionHasCookie =
        selected->procedures.addAuthorization(accept.authorizationName, accept.authorizationData);
  else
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
      return fromManager && XdmcpCheckAuthentication(packet);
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
      return display.state == CollectQuery ? XdmcpSelectHost(sender, packet->authenticationName)
                                           : XdmcpAddHost(sender, *packet);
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

// While the user reads the warning the state says that the server waits for them.
void GiveUp() {
  ClearDeadline();
  frontendHooks.CloseProgressNotice();
  display.state = AwaitUserInput;
  ReportServerWarning(Message::XdmcpTimedOut);
  display.initialState = Off;
  XdmcpStop();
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

// A time-out is taken only at a wakeup where nothing was ready.
void XdmcpWakeupHandler(int result, SocketSet& readable) {
  if (display.state == Off) return;
  if (result > 0) {
    if (readable.Has(display.socket)) {
      readable.Remove(display.socket);
      XdmcpReceivePacket();
    }
    if (display.state == RunSession && !socketSets.clients.Empty())
      display.deadline = GetTimeInMillis() + display.keepAliveSeconds * kMillisPerSecond;
  } else if (display.deadline && MillisBetween(*display.deadline, GetTimeInMillis()) >= 0) {
    display.state == RunSession ? Advance(KeepAlive) : XdmcpTimeout();
  }
}

void RemoveHandlers() { RemoveBlockAndWakeupHandlers(std::exchange(display.handlers, WaitHandlerId::None)); }

void CloseSocket() {
  TransClose(std::exchange(display.socket, kNoSocket));
  display.socketFailed = false;
  RemoveHandlers();
}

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
    XdmcpRegisterAuthorizations();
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
  CloseSocket();
  ResetHosts();
}

void XdmcpFreeData() {
  CloseSocket();
  display.addressesOfLastGeneration = true;
  display.authentications.clear();
  display.selectedAuthentication.reset();
  display.authorizationNames.clear();
  display.manufacturerDisplayId.clear();
}

XdmcpState XdmcpCurrentState() { return display.state; }

const std::vector<WillingHost>& XdmcpWillingHosts() { return display.willingHosts; }

void XdmcpChooseHost(size_t number) {
  const std::vector<WillingHost> hosts = std::exchange(display.willingHosts, {});
  if (number >= 1 && number <= hosts.size())
    return XdmcpSelectHost(hosts[number - 1].address, hosts[number - 1].authenticationName);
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
  if (std::exchange(display.addressesOfLastGeneration, false)) display.ownAddresses.clear();
  display.ownAddresses.push_back(address);
}

void XdmcpRegisterAuthentication(std::string_view name, std::string_view privateData,
                                 const XdmcpAuthenticationProcs& procedures) {
  display.authentications.push_back({std::string(name), std::string(privateData), procedures});
}

void XdmcpSetAuthentication(std::string_view name) {
  const auto found = std::ranges::find(display.authentications, name, &Authentication::name);
  display.selectedAuthentication.reset();
  if (!name.empty() && found != display.authentications.end())
    display.selectedAuthentication = static_cast<size_t>(found - display.authentications.begin());
}

void XdmcpRegisterAuthorizations() {
  display.authorizationNames.clear();
  RegisterAuthorizations();
}

void XdmcpRegisterAuthorization(std::string_view name) { display.authorizationNames.emplace_back(name); }

void XdmcpRegisterManufacturerDisplayID(std::string_view id) { display.manufacturerDisplayId = id; }

std::string_view XdmcpHostnameAuthData() {
  constexpr std::string_view kScheme{"hp-hostname-1", sizeof "hp-hostname-1"};  // with its zero
  if (!display.hostnameAuthData.empty()) return display.hostnameAuthData;
  std::string host = TransGetHostName(Transport::Tcp).value_or("");
  if (const std::optional<HostEntry> entry = TransGetHostByName(host, Transport::Tcp)) host = entry->name;
  base::ByteWriter data{base::ByteOrder::Big};
  data.U16(static_cast<uint16_t>(kScheme.size())).U16(static_cast<uint16_t>(host.size() + 1));
  data.Text(kScheme).Text(host).U8(0);
  display.hostnameAuthData = base::AsText(data.View());
  return display.hostnameAuthData;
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
