#include "xserver/ext/security/authorizations.h"

#include <algorithm>
#include <new>

#include "xserver/core/access/authorization.h"
#include "xserver/core/access/hosts.h"
#include "xserver/core/connection/setup.h"
#include "xserver/core/dispatch/privates.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/ext/security/access_checks.h"
#include "xserver/ext/security/security_protocol.h"

namespace xserver::security {
namespace {

constexpr uint32_t kMillisPerSecond = 1000;
// The longest period whose milliseconds a timer holds: timers compare times as signed 32-bit
// differences and cut longer delays short, so a period of 2^32 ms would end the timeout early.
constexpr uint32_t kLongestPeriodSeconds = 0x7FFFFFFF / kMillisPerSecond;

// The authorization whose reference a client holds, so that it is given back once.
// The client private that holds the authorization whose count the client is in, or none.
int countedIndex = -1;

// Takes the next period off the seconds that remain, and gives its milliseconds.
uint32_t NextPeriod(uint32_t& seconds) {
  const uint32_t period = std::min(seconds, kLongestPeriodSeconds);
  seconds -= period;
  return period * kMillisPerSecond;
}

uint32_t AuthorizationExpired(SecurityAuthorization& record) {
  if (record.secondsRemaining != 0) return NextPeriod(record.secondsRemaining);
  FreeResource(record.id);  // which destroys the timer that runs this
  return 0;
}

void DeleteAuthorization(SecurityAuthorization& record, XID id) {
  if (const std::optional<AuthRecord> stored = AuthorizationFromID(id))
    RemoveAuthorization(stored->protocol, stored->data);
  if (record.timer) record.timer->Cancel();
  record.refcnt = -1;  // its clients close below; none of them may start the timer again
  while (!record.eventClients.empty()) {
    const XID resource = record.eventClients.front().resource;
    ClientRec* client = ClientOf(resource);
    if (client && !client->clientGone) {
      SendEventToClient(*client, AuthorizationRevokedEvent{
                                     .type = EventType(registration.eventBase + kAuthorizationRevoked), .authId = id});
    }
    FreeResource(resource);
  }
  ForEachClient([&](ClientRec& client) {
    if (client.authId == id && !client.clientGone) CloseDownClient(client);
  });
  if (record.handedOut) LogInformationMessage(Message::AuthorizationRevoked, id);
  delete &record;
}

void DeleteEventClient(SecurityAuthorization& record, XID id) {
  std::erase_if(record.eventClients, [id](const RevocationClient& entry) { return entry.resource == id; });
}

// With the access-control mode alone, an unauthorized client is untrusted; in the authorization-only mode one that
// came from this host itself is not.
std::optional<TrustLevel> TrustByAccessMode(const ClientRec& client, XID authId) {
  switch (static_cast<AccessControl>(StoredSetting(Setting::AccessControl))) {
    case AccessControl::AuthorizationOnly:
      if ((authId == kNone || authId == kNoAuthorization) && !client.admittedAsLocal) return TrustLevel::Untrusted;
      return std::nullopt;
    case AccessControl::HostsOrAuthorization:
      if (authId == kNone) return TrustLevel::Trusted;
      if (authId == kNoAuthorization) return TrustLevel::Untrusted;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

void ClientStartsRunning(ClientRec& client) {
  client.authId = AuthorizationIDOfClient(client);
  if (const auto level = TrustByAccessMode(client, client.authId)) client.trustLevel = *level;
  if (SecurityAuthorization* record = LookupIDByType(client.authId, authorizationTypes.authorization)) {
    if (record->refcnt >= 0 && record->refcnt++ == 0 && record->timer) record->timer->Cancel();
    if (XID* counted = PrivateOf<XID>(client, countedIndex)) *counted = record->id;
    client.trustLevel = record->trustLevel;
  }
  // A client untrusted by the access mode alone runs restricted too, so that it cannot reach what is hidden from it.
  if (client.Trusted()) return;
  client.CheckAccess = &CheckResourceIDAccess;
  client.requestVector = &ProcVector(client.swapped, TrustLevel::Untrusted);
}

void ClientLeaves(ClientRec& client) {
  XID* counted = PrivateOf<XID>(client, countedIndex);
  if (!counted || *counted == kNone) return;
  SecurityAuthorization* record = LookupIDByType(std::exchange(*counted, kNone), authorizationTypes.authorization);
  if (record && record->refcnt > 0 && --record->refcnt == 0) StartAuthorizationTimer(*record);
}

}  // namespace

bool CreateAuthorizationTypes() {
  countedIndex = AllocateClientPrivateIndex();
  AllocateClientPrivate(countedIndex, sizeof(XID));
  authorizationTypes.authorization = CreateNewResourceType(&DeleteAuthorization);
  authorizationTypes.eventClient = CreateNewResourceType(&DeleteEventClient, ResourceClass::NeverRetain);
  return authorizationTypes.authorization && authorizationTypes.eventClient;
}

void StartAuthorizationTimer(SecurityAuthorization& record) {
  record.secondsRemaining = record.timeout;
  const uint32_t millis = NextPeriod(record.secondsRemaining);
  Timer* const timer =
      TimerSet(record.timer.get(), 0, millis, [&record](Time) { return AuthorizationExpired(record); });
  if (!record.timer) record.timer.reset(timer);  // none: the authorization does not expire
}

Status SelectRevocationEvents(ClientRec& client, SecurityAuthorization& record, Mask mask) {
  const auto own = std::ranges::find_if(record.eventClients, [&](const RevocationClient& entry) {
    return ClientIndexOf(entry.resource) == client.index;
  });
  if (own != record.eventClients.end()) {
    if (mask == 0)
      FreeResource(own->resource);
    else
      own->mask = mask;
    return Success;
  }
  if (mask == 0) return Success;
  const XID resource = FakeClientID(client.index);
  record.eventClients.insert(record.eventClients.begin(), {resource, mask});
  if (!AddResource(resource, authorizationTypes.eventClient, &record)) return BadAlloc;  // which unlinked it
  return Success;
}

void NoteClientState(ClientRec& client) {
  switch (client.clientState) {
    case ClientState::Running:
      return ClientStartsRunning(client);
    case ClientState::Retained:
    case ClientState::Gone:
      return ClientLeaves(client);
    default:
      return;
  }
}

bool AddTimedAuthorization(XID authId, uint32_t timeout) {
  auto* record = new (std::nothrow)
      SecurityAuthorization{.id = authId, .timeout = timeout, .trustLevel = TrustLevel::Trusted, .handedOut = true};
  if (!record || !AddResource(authId, authorizationTypes.authorization, record)) return false;
  StartAuthorizationTimer(*record);
  return true;
}

bool SameLevel(ClientRec& client, XID authId) {
  const SecurityAuthorization* record = LookupIDByType(authId, authorizationTypes.authorization);
  return client.trustLevel == (record ? record->trustLevel : TrustLevel::Trusted);
}

}  // namespace xserver::security
