/*
 * Takes a new connection from its first bytes to a running or a refused client.
 * ExpectConnectionPrefix puts a header of the server's own before those bytes, so that
 * ProcInitialConnection and then ProcEstablishConnection handle them like ordinary requests: first
 * for the byte order and full length, then for the decision. ClientAuthorized decides,
 * RefusalReason turns the decision into a text or nothing, and SendConnSetup writes the answer.
 * Between these steps the state lives in the client record and in its connection's authId. The
 * client stays on the set-up vector until PrepareConnSetup gives it the ordinary one.
 */
#include "xserver/core/connection/setup.h"

#include <algorithm>

#include "xserver/core/access/authorization.h"
#include "xserver/core/access/hosts.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/connection.h"
#include "xserver/core/connection/connection_block.h"
#include "xserver/core/connection/request_reader.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/hooks/trace_hooks.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/support/nesting.h"
#include "xserver/core/transport/transport.h"
#include "xserver/core/xdmcp/xdmcp.h"

namespace xserver {
namespace {

// A client connected directly or through a proxy counts on the transport that it came in on, until it closes.
void NoteClientConnected(ClientRec& client) {
  OsCommRec& connection = *client.osPrivate;
  // Remembered in countedOn because Disconnect takes the count back from there, so that both calls
  // name the same transport.
  connection.countedOn = TransportOfSocket(connection.fd);
  IncrementTransportUse(connection.countedOn);
}

constexpr uint8_t kInitialConnection = 1;
constexpr uint8_t kEstablishConnection = 2;
// The length of the reason travels in one byte, so 255 is the most that Refuse can announce.
constexpr size_t kLongestReason = 255;
// Differs from kNoAuthorization, so a client admitted by its host passes the later tests for a
// missing authorization.
constexpr XID kAdmittedByHost = 0;

// The server puts a request header before the prefix, so that the ordinary reader can frame it.
struct ConnectionReq {
  RequestHeader header;
  ConnClientPrefix prefix;
};

// The fixed part tells the byte order and the full length; the request is then read again.
Status ProcInitialConnection(ClientRec& client) {
  auto& [header, prefix] = RequestAs<ConnectionReq>(client);
  if (prefix.byteOrder != kLittleEndianMark && prefix.byteOrder != kBigEndianMark) return CloseClient;
  client.swapped = prefix.byteOrder == kBigEndianMark;
  // The prefix is swapped in place and stays in the server's order, which is why
  // ProcEstablishConnection reads it without swapping.
  if (client.swapped) SwapFields(prefix);
  header.opcode = kEstablishConnection;
  // A name of 18 bytes and data of 16 add 5 and 4 units. Each length has 16 bits and adds at most
  // 16384 units, so the sum still fits the header.
  header.length += UnitsOf(prefix.authNameLength) + UnitsOf(prefix.authDataLength);
  // From here on the client's headers are read in its own byte order, so this one must be put into
  // that order before the request is read again.
  if (client.swapped) SwapFields(header);
  ResetCurrentRequest(client);
  return Success;
}

// The hook gets a copy. Its header length is written anew from requestLength, since the buffer may
// hold it swapped, and everything from dataOffset on is zeroed, so that the authorization data
// stays out of the trace.
void TraceConnectionRequest(ClientRec& client, size_t dataOffset) {
  std::vector<uint8_t> request(client.Request().begin(), client.Request().end());
  ListOf<RequestHeader>(std::span(request)).front().length = static_cast<uint16_t>(client.requestLength);
  std::ranges::fill(std::span(request).subspan(dataOffset), 0);
  traceHooks.TraceConnectionOpen(client, request);
}

Status ProcEstablishConnection(ClientRec& client) {
  const ConnClientPrefix prefix = RequestAs<ConnectionReq>(client).prefix;
  // The name is padded to a whole unit: one of 18 bytes puts the data 20 bytes behind the fixed
  // part.
  const size_t dataOffset = sizeof(ConnectionReq) + PadToUnit(size_t{prefix.authNameLength});
  if (traceHooks.traceRunning) TraceConnectionRequest(client, dataOffset);
  if (prefix.majorVersion != kProtocolMajor || prefix.minorVersion != kProtocolMinor)
    return SendConnSetup(client, FormatMessageString(Message::ProtocolVersionMismatch));

  const std::string_view protocol = TextOf(TailBytes<ConnectionReq>(client).first(prefix.authNameLength));
  const Admission admission =
      ClientAuthorized(client, protocol, client.Request().subspan(dataOffset, prefix.authDataLength));
  // The decision is still open and the Admitted that came back means nothing yet, so no answer is
  // written.
  if (client.clientState == ClientState::CheckingSecurity) {
    client.clientState = ClientState::CheckedSecurity;
    return Success;
  }
  if (client.clientState == ClientState::Authenticating) return Success;
  const std::optional<std::string> reason = RefusalReason(client, admission);
  // FreeRecord clears requestingClient when it frees that client, so comparing addresses tells
  // whether the record still exists without reading it.
  if (clientTable.requestingClient != &client) return Success;  // closed while the user was asked
  return SendConnSetup(client, reason);
}

// The opcodes looked up here come from the header that the server wrote itself, so two handlers
// are enough.
constexpr RequestVector kInitialVector = [] {
  RequestVector vector{};
  vector.fill(&ProcBadRequest);
  vector[kInitialConnection] = &ProcInitialConnection;
  vector[kEstablishConnection] = &ProcEstablishConnection;
  return vector;
}();

constexpr std::string_view kTrustLevelDiffers = "Client trust level differs from that of LBX Proxy";
constexpr std::string_view kLoopbackPrefix = "127.0.0.1";

// A client behind a proxy can be no more trusted than the proxy itself; nothing when its cookie gives it another
// trust level than the proxy's.
std::optional<XID> AuthorizationBehindProxy(const ClientRec& client, XID id) {
  ClientRec* proxy = nullptr;
  ForEachClient([&](ClientRec& other) {
    // A carried client shares the socket of its proxy, so the proxy is the direct connection with
    // the same descriptor.
    if (other.osPrivate && other.osPrivate->direct && other.osPrivate->fd == client.osPrivate->fd) proxy = &other;
  });
  // With no proxy found, even an id from a valid cookie is dropped.
  if (!proxy) return kNoAuthorization;
  // Without a cookie the client stays unauthorized under access control; otherwise it takes over
  // the proxy's id.
  if (id == kNoAuthorization) return GetAccessControl() ? id : proxy->osPrivate->authId;
  if (!securityHooks.SameLevel(*proxy, id)) return std::nullopt;
  return id;
}

// A peer whose address cannot be had counts as not admitted.
bool HostIsAdmitted(int socket) {
  const std::optional<SocketAddress> peer = TransGetPeerName(socket);
  return peer && !InvalidHost(*peer);
}

bool PeerIsThisHost(int socket) {
  const std::optional<SocketAddress> peer = TransGetPeerName(socket);
  return peer && IsOwnInternetAddress(*peer);
}

Admission PolicyForUnauthorizedClients() {
  constexpr Admission kPolicies[] = {Admission::AdmittedAnyway, Admission::AskUser, Admission::Refused};
  const auto policy = static_cast<size_t>(StoredSetting(Setting::UnauthorizedClientPolicy));
  // Settings 0, 1 and 2 pick from the table. Another value gives Admitted, a negative one too,
  // because the cast makes it very large.
  return policy < std::size(kPolicies) ? kPolicies[policy] : Admission::Admitted;
}

bool UserAdmits(const ClientRec& client, const std::string& reason) {
  // Both nestings last until the function returns, and so cover the whole time that the question
  // is open.
  const Nesting pump{dispatchState.messagePumpDepth};
  const Nesting asking{frontendState.openConnectionQuestions};
  // Fetched before the question, because the client may be freed while it is open; nothing reads
  // the client afterwards.
  const std::optional<std::string> peer = ClientPeerAddress(client);
  if (!peer) return AskYesNoMessage(nullptr, Message::AskAdmitClient, reason);
  return AskYesNoMessage(nullptr, Message::AskAdmitClientFrom, reason,
                         FormatMessageString(Message::ClientAddress, *peer));
}

Status Refuse(ClientRec& client, std::string_view reason) {
  // The reason is counted in bytes and again in units: 255 bytes make 64 units. The caller has
  // already cut it to fit.
  const ConnSetupPrefix prefix{.result = SetupResult::Failed,
                               .reasonLength = static_cast<uint8_t>(reason.size()),
                               .length = static_cast<uint16_t>(UnitsOf(reason.size()))};
  if (traceHooks.traceRunning) {
    traceHooks.TraceConnSetupRefused(client, BytesOf(prefix));
    traceHooks.TraceConnSetupRefused(client, BytesOfList(reason));
  }
  WriteConnSetupPrefix(client, prefix);
  WriteToClient(client, BytesOfList(reason));
  // The result is also kept in the client, where CloseClient marks it as one that must be closed.
  return client.noClientException = CloseClient;
}

}  // namespace

bool ExpectConnectionPrefix(ClientRec& client) {
  // The inserted header is in the server's byte order, so swapping must be off while it is read.
  // The earlier values are kept to undo both changes if the insertion fails.
  const bool swapped = std::exchange(client.swapped, false);
  const RequestVector* vector = std::exchange(client.requestVector, &kInitialVector);
  if (InsertFakeRequest(client, BytesOf(RequestHeader{kInitialConnection, 0, UnitsOf(sizeof(ConnectionReq))})))
    return true;
  client.swapped = swapped;
  client.requestVector = vector;
  return false;
}

Admission ClientAuthorized(ClientRec& client, std::string_view protocol, std::span<const uint8_t> data) {
  OsCommRec& connection = *client.osPrivate;
  XID id = CheckAuthorization(protocol, data, client);
  if (client.clientState == ClientState::CheckingSecurity) return Admission::Admitted;  // its next prefix decides
  if (connection.direct) XdmcpOpenDisplay(connection.fd, id != kNoAuthorization);
  if (!connection.direct) {
    const std::optional<XID> behind = AuthorizationBehindProxy(client, id);
    // An empty result means a differing trust level and ends the matter here, whereas
    // kNoAuthorization goes on to the host test below.
    if (!behind) {
      connection.authId = kNoAuthorization;
      connection.waitingSince.reset();
      return Admission::TrustLevelDiffers;
    }
    id = *behind;
  }

  const AccessControl mode = AccessControlMode();
  // Must come before the host test, which may replace kNoAuthorization by kAdmittedByHost and so
  // hide that the client had no valid cookie.
  client.admittedAsLocal = id == kNoAuthorization && connection.direct && PeerIsThisHost(connection.fd);
  if (id == kNoAuthorization && mode != AccessControl::AuthorizationOnly && HostIsAdmitted(connection.fd))
    id = kAdmittedByHost;
  connection.authId = id;
  connection.waitingSince.reset();
  appGroupHooks.AuthorizationDecided(client);
  // Only a client with neither cookie nor admitted host falls under the policy, and with access
  // control off not even that one.
  return id == kNoAuthorization && mode != AccessControl::Off ? PolicyForUnauthorizedClients() : Admission::Admitted;
}

std::optional<std::string> RefusalReason(const ClientRec& client, Admission admission) {
  if (admission == Admission::TrustLevelDiffers) return std::string{kTrustLevelDiffers};
  if (admission == Admission::Refused) return FormatMessageString(Message::ClientRefused);
  if (admission != Admission::AskUser) return std::nullopt;
  const std::string reason = FormatMessageString(Message::ClientNeedsConsent);
  if (UserAdmits(client, reason)) return std::nullopt;
  return reason;
}

XID AuthorizationIDOfClient(const ClientRec& client) {
  if (client.admittedAsLocal || !client.osPrivate) return kNone;
  return client.osPrivate->authId;
}

bool AdmitIfLocal(ClientRec& client) {
  // A proxy's address speaks for every client that it carries, so it is worth nothing where cookies alone count.
  if (AccessControlMode() == AccessControl::AuthorizationOnly) return false;
  const std::optional<std::string> peer = ClientPeerAddress(client);
  if (!peer) return false;
  if (*peer != StoredSetting(StringSetting::HostTcpAddress) && !peer->starts_with(kLoopbackPrefix)) return false;
  client.admittedAsLocal = true;
  client.osPrivate->authId = kAdmittedByHost;
  return true;
}

void WriteConnSetupPrefix(ClientRec& client, const ConnSetupPrefix& prefix) {
  WriteToClient(client, BytesOf(client.swapped ? Swapped(prefix) : prefix));
}

std::vector<uint8_t> PrepareConnSetup(ClientRec& client) {
  // The flag makes a repeated call harmless to the counts, and tells Disconnect that there is
  // something to take back.
  if (!std::exchange(client.counted, true)) {
    ++clientTable.nClients;
    NoteClientConnected(client);
  }
  client.requestVector = &ProcVector(client.swapped);
  // The set-up steps were run as requests too; numbering starts afresh for the client's own.
  client.sequence = 0;
  // A copy, because the steps below change it for this one client while connectionInfo serves all
  // of them.
  std::vector<uint8_t> block = connectionInfo;
  appGroupHooks.ConnectionInfo(client, block);
  PersonalizeConnectionBlock(block, client.clientAsMask);
  return block;
}

void CompleteConnSetup(ClientRec& client, const ConnSetupPrefix& prefix, std::span<const uint8_t> block) {
  client.clientState = ClientState::Running;
  const ConnectionAnswer answer{BytesOf(prefix), block};
  TellClientState(client, &answer);
}

Status SendConnSetup(ClientRec& client, std::optional<std::string_view> reason) {
  // A reason of 300 characters goes out as its first 255.
  if (reason) return Refuse(client, reason->substr(0, kLongestReason));
  std::vector<uint8_t> block = PrepareConnSetup(client);
  const ConnSetupPrefix prefix{.result = SetupResult::Accepted, .length = static_cast<uint16_t>(UnitsOf(block.size()))};
  if (traceHooks.traceRunning) traceHooks.TraceConnSetup(client, BytesOf(prefix), block);
  WriteConnSetupPrefix(client, prefix);
  if (client.swapped) {
    // Swapped in a copy, since CompleteConnSetup hands the block to the callbacks in the server's
    // order.
    std::vector<uint8_t> swapped = block;
    SwapConnSetupInfo(swapped);
    WriteToClient(client, swapped);
  } else {
    WriteToClient(client, block);
  }
  CompleteConnSetup(client, prefix, block);
  return Success;
}

}  // namespace xserver
