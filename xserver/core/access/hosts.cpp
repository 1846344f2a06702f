#include "xserver/core/access/hosts.h"

#include <algorithm>
#include <deque>
#include <new>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "xserver/core/access/host_file.h"
#include "xserver/core/connection/connection.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/platform/platform.h"
#include "xserver/core/protocol/server_requests.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/transport/transport.h"
#include "xserver/core/xdmcp/xdmcp.h"

namespace xserver {
namespace {

// As the setting's value: on when the host file names any host.
constexpr int32_t kAutomaticAccessControl = 32000;
constexpr size_t kLongestAddress = 4;
constexpr uint32_t kUnknownOwnAddress = 0xFFFFFFFF;

struct Host {
  HostFamily family;
  std::vector<uint8_t> address;
  bool operator==(const Host&) const = default;
};

using HostList = std::deque<Host>;  // newest first

struct HostAccess {
  HostList ownHosts;
  HostList sessionHosts;  // counted as own hosts for this generation
  HostList admitted;
  int32_t configured = 0;  // setting 1148 as the last reset read it, the automatic value decided
  bool enabled = false;
  bool localHostsEnabled = false;
  bool usingXdmcp = false;
};

HostAccess state;

bool Contains(const HostList& list, const Host& host) { return std::ranges::count(list, host) != 0; }

// True when the host is listed afterwards; false when the list could not grow, which leaves it as it was.
bool NewHost(HostList& list, const Host& host) {
  if (Contains(list, host)) return true;
  try {
    list.push_front(host);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

HostList SelfHosts() {
  HostList hosts = state.sessionHosts;
  hosts.insert(hosts.end(), state.ownHosts.begin(), state.ownHosts.end());
  return hosts;
}

std::optional<Host> ConvertAddr(const SocketAddress& address) {
  const std::vector<uint8_t> bytes(address.HostBytes().begin(), address.HostBytes().end());
  switch (address.Family()) {
    case AddressFamily::Unspecified:
      return Host{HostFamily::Local};
    case AddressFamily::Internet:
      return Host{HostFamily::Internet, bytes};
    case AddressFamily::DECnet:
      return Host{HostFamily::DECnet, bytes};
  }
  return std::nullopt;
}

Host HostAt(uint32_t address, Transport transport) {
  return *ConvertAddr(transport == Transport::DECnet ? SocketAddress::DecnetObject("", static_cast<uint16_t>(address))
                                                     : SocketAddress::Internet(address, 0));
}

bool IsKnownHost(const Host& host) {
  const auto equal = [&](std::span<const uint8_t> address) { return std::ranges::equal(address, host.address); };
  return ForEachHostInFamily(host.family, equal) || Contains(SelfHosts(), host);
}

std::optional<HostEntry> LookUpOwnHost(Transport transport) {
  const std::optional<std::string> name = TransGetHostName(transport);
  return name ? TransGetHostByName(*name, transport) : std::nullopt;
}

void DefineDecnetSelf() {
  const std::optional<HostEntry> own = LookUpOwnHost(Transport::DECnet);
  if (!own) return ReportServerWarning(Message::NoDecnetNode);
  transportStatus.decnetNodeName = own->name;
  transportStatus.decnetAddress = static_cast<uint16_t>(own->addresses.front());
  NewHost(state.ownHosts, HostAt(own->addresses.front(), Transport::DECnet));
}

const char* NameOf(Transport transport) { return transport == Transport::DECnet ? "DECnet" : "TCP"; }

void AdmitHostLines(std::span<const HostLine> lines) {
  const bool warn = state.configured == static_cast<int32_t>(AccessControl::HostsOrAuthorization);
  for (const auto& [transport, name] : lines) {
    if (!transportStatus.Enabled(transport)) continue;
    if (const std::optional<HostEntry> host = TransGetHostByName(name, transport))
      NewHost(state.admitted, HostAt(host->addresses.front(), transport));
    else if (warn)
      ReportWarningMessage(nullptr, Message::HostFileUnknownHost, NameOf(transport), name);
  }
  if (!warn || lines.empty()) return;
  if (state.admitted.empty()) return ReportErrorMessage(nullptr, Message::HostFileNoHosts);
  for (const Transport transport : {Transport::Tcp, Transport::DECnet}) {
    if (!transportStatus.Enabled(transport) && std::ranges::count(lines, transport, &HostLine::transport) != 0)
      ReportWarningMessage(nullptr, Message::HostFileTransportOff, NameOf(transport), NameOf(transport));
  }
}

// An untrusted client may not even list the hosts, so it may not change them or switch checking off either.
bool AuthorizedClient(const ClientRec& client) {
  if (!client.Trusted()) return false;
  if (state.configured == static_cast<int32_t>(AccessControl::Off) || client.osPrivate->authId != kNoAuthorization)
    return true;
  const std::optional<SocketAddress> peer = TransGetPeerName(client.osPrivate->fd);
  const std::optional<Host> host = peer ? ConvertAddr(*peer) : std::nullopt;
  return host && (host->family == HostFamily::Local || IsKnownHost(*host));
}

// The part of a request's address that counts, or nothing when it is malformed.
std::optional<std::span<const uint8_t>> CheckAddr(HostFamily family, std::span<const uint8_t> address) {
  if (family == HostFamily::Internet && address.size() == kLongestAddress) return address;
  base::ByteReader in{address};
  in.Skip(in.U16());
  if (family == HostFamily::DECnet && in && in.Position() <= kLongestAddress) return address.first(in.Position());
  return std::nullopt;
}

Status ProcChangeHosts(ClientRec& client, const ChangeHostsReq& request, std::span<uint8_t> tail) {
  if (!ExactText(tail, request.addressLength)) return BadLength;
  if (request.mode > SetMode::Delete) return client.Fail(BadValue, request.mode);
  if (!AuthorizedClient(client)) return BadAccess;
  const HostFamily family{request.family};
  if (family > HostFamily::Chaos) return client.Fail(BadValue, family);
  const auto address = CheckAddr(family, tail.first(request.addressLength));
  if (!address) return client.Fail(BadValue, request.addressLength);
  const Host host{family, {address->begin(), address->end()}};
  if (request.mode == SetMode::Delete) {
    std::erase(state.admitted, host);
    return Success;
  }
  return NewHost(state.admitted, host) ? Success : BadAlloc;
}

void SwapHostList(std::span<uint8_t> list) {
  while (!list.empty()) {
    HostEntryHeader& header = ListOf<HostEntryHeader>(list).front();
    list = list.subspan(sizeof header + PadToUnit(header.addressLength));
    SwapFields(header);
  }
}

Status ProcListHosts(ClientRec& client, const ListHostsReq&) {
  if (!client.Trusted()) return BadAccess;
  base::ByteWriter list;
  for (const auto& [family, address] : state.admitted) {
    list.Bytes(BytesOf(HostEntryHeader{.family = static_cast<uint8_t>(family),
                                       .addressLength = static_cast<uint16_t>(address.size())}));
    list.Bytes(address).Align(kUnitSize);
  }
  const auto count = static_cast<uint16_t>(state.admitted.size());
  BeginReply(client, ListHostsReply{.enabled = state.enabled, .count = count}, list.Size());
  WriteReplyBytes(client, list.View(), &SwapHostList);
  return Success;
}

Status ProcSetAccessControl(ClientRec& client, const SetAccessControlReq& request) {
  if (request.mode > 1) return client.Fail(BadValue, request.mode);
  if (!AuthorizedClient(client)) return BadAccess;
  state.enabled = request.mode != 0;
  return Success;
}

}  // namespace

AccessControl AccessControlMode() {
  const AccessControl mode{StoredSetting(Setting::AccessControl)};
  if (mode == AccessControl::HostsOrAuthorization || mode == AccessControl::AuthorizationOnly) return mode;
  return AccessControl::Off;
}

bool GetAccessControl() { return state.enabled; }

void ResetHosts() {
  const int32_t setting = StoredSetting(Setting::AccessControl);
  state.configured = setting;
  state.localHostsEnabled = false;
  state.admitted.clear();
  const std::optional<FileContents> file = ReadFileContents(StoredSetting(StringSetting::HostAccessFile));
  const std::vector<HostLine> lines = ParseHostFile(file ? TextOf(file->bytes) : "");
  state.enabled = setting == kAutomaticAccessControl ? !lines.empty() : setting != 0;
  AdmitHostLines(lines);
  if (setting != kAutomaticAccessControl) return;
  state.configured = state.enabled;
  StoreSetting(Setting::AccessControl, state.enabled);
}

void FreeHostList() {
  state.admitted.clear();
  state.sessionHosts.clear();
}

void DefineSelf(int socket, Transport transport) {
  if (transport == Transport::DECnet) return DefineDecnetSelf();
  if (!TransGetSockName(socket)) return;
  if (transport == Transport::Tcp) NewHost(state.ownHosts, HostAt(kLoopbackAddress, transport));
  uint32_t& address = transportStatus.internetAddress;
  if (address == 0) {
    if (const std::optional<HostEntry> own = LookUpOwnHost(transport)) address = own->addresses.front();
  }
  if (address == 0 && transport == Transport::Tcp) {
    LogInformationMessage(Message::NoOwnAddress);  // as XDMCP's warnings are
    address = kUnknownOwnAddress;
  }
  if (address != 0) NewHost(state.ownHosts, HostAt(address, transport));
  if (transport == Transport::Tcp) XdmcpRegisterConnection(address);
}

bool IsOwnInternetAddress(const SocketAddress& peer) {
  const std::optional<Host> host = ConvertAddr(peer);
  if (!host || host->family != HostFamily::Internet) return false;
  const uint32_t own = transportStatus.internetAddress;
  const bool ownKnown = own != 0 && own != kUnknownOwnAddress;
  return *host == HostAt(kLoopbackAddress, Transport::Tcp) || (ownKnown && *host == HostAt(own, Transport::Tcp));
}

void AugmentSelf(const SocketAddress& peer) {
  const std::optional<Host> host = ConvertAddr(peer);
  if (host && host->family != HostFamily::Local && !Contains(state.ownHosts, *host)) NewHost(state.sessionHosts, *host);
}

void EnableLocalHosts() {
  if (state.usingXdmcp) return;
  state.localHostsEnabled = true;
  AddLocalHosts();
}

void DisableLocalHosts() {
  state.localHostsEnabled = false;
  for (const Host& host : SelfHosts()) std::erase(state.admitted, host);
}

void AddLocalHosts() {
  for (const Host& host : SelfHosts()) NewHost(state.admitted, host);
}

void HostAccessUsingXdmcp() {
  state.usingXdmcp = true;
  state.localHostsEnabled = false;
}

bool InvalidHost(const SocketAddress& peer) {
  if (!state.enabled || state.configured == static_cast<int32_t>(AccessControl::Off)) return false;
  const std::optional<Host> host = ConvertAddr(peer);
  if (!host) return true;
  if (host->family != HostFamily::Local) return !IsKnownHost(*host);
  const auto isAdmitted = [](const Host& self) { return Contains(state.admitted, self); };
  return !state.localHostsEnabled && std::ranges::none_of(SelfHosts(), isAdmitted);
}

bool ForEachHostInFamily(HostFamily family, const std::function<bool(std::span<const uint8_t>)>& function) {
  return std::ranges::any_of(state.admitted,
                             [&](const Host& host) { return host.family == family && function(host.address); });
}

void RegisterHostRequests() {
  static constexpr RequestEntry kRequests[] = {
      Handle<ProcChangeHosts>(),
      Handle<ProcListHosts>(),
      Handle<ProcSetAccessControl>(),
  };
  RegisterRequests(kRequests);
}

}  // namespace xserver
