// The authorizations that SECURITY generates, with the trust level that each gives its clients,
// their unused-period timers, and the clients to be told when one is revoked.
#pragma once

#include <vector>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/scheduler/timer.h"

namespace xserver::security {

struct RevocationClient {
  XID resource;  // a server-made id of the selecting client
  Mask mask;
};

struct SecurityAuthorization {
  XID id = kNone;
  uint32_t timeout = 0;  // seconds unused before it ends; 0 never
  TrustLevel trustLevel = TrustLevel::Untrusted;
  XID group = kNone;
  int refcnt = 0;  // connected clients that use it
  uint32_t secondsRemaining = 0;
  OwnedTimer timer;                            // made when it is first armed
  std::vector<RevocationClient> eventClients;  // newest first
  bool handedOut = false;  // one that never reached a client is withdrawn without a revocation notice
};

struct AuthorizationTypes {
  ResourceType<SecurityAuthorization> authorization;
  ResourceType<SecurityAuthorization> eventClient;  // its value is the authorization
};

inline AuthorizationTypes authorizationTypes;

// False when the resource types cannot be made.
bool CreateAuthorizationTypes();

// Arms the timer for the record's timeout, in periods as long as a timer holds.
void StartAuthorizationTimer(SecurityAuthorization& record);

// Selects or deselects the client for revocation events.
Status SelectRevocationEvents(ClientRec& client, SecurityAuthorization& record, Mask mask);

// The trust rule: gives a client that starts running its trust level and, when untrusted, its
// vectors and access hook; keeps the reference counts.
void NoteClientState(ClientRec& client);

// Makes the trusted record of the core's own cookie.
bool AddTimedAuthorization(XID authId, uint32_t timeout);

bool SameLevel(ClientRec& client, XID authId);

}  // namespace xserver::security

namespace xserver::security {

struct Registration {
  uint8_t majorOpcode = 0;
  uint8_t eventBase = 0;
  uint8_t errorBase = 0;

  Status Error(int number) const { return Status(errorBase + number); }
};

inline Registration registration;

}  // namespace xserver::security
