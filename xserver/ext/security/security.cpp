/*
 * Serves the SECURITY requests and ties the extension into the server core. SecurityExtensionInit
 * makes the resource types, registers the extension, and only then installs the client callback
 * and the hooks. Requests enter through ProcSecurityDispatch, or first through SwapSecurityRequest
 * when the client has the other byte order, and both turn untrusted clients away. A generated
 * authorization lives as a resource under its id, so revoking it is just freeing that resource.
 * The shared registration and hooks last until SecurityReset empties them.
 */
#include "xserver/ext/security/security.h"

#include <bit>
#include <new>

#include "xserver/core/access/authorization.h"
#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/report/report.h"
#include "xserver/ext/security/access_checks.h"
#include "xserver/ext/security/authorizations.h"
#include "xserver/ext/security/security_protocol.h"

namespace xserver {
namespace security {
namespace {

// Seconds of disuse allowed when the request has no Timeout value; a request that sends 0 gets no
// timer at all.
constexpr uint32_t kDefaultTimeout = 60;

Status ProcSecurityQueryVersion(ClientRec& client, const QueryVersionReq&) {
  return SendReply(client, QueryVersionReply{});
}

// The number of value words that the mask asks for follows the padded name and data.
size_t ValuesOffset(const GenerateAuthorizationReq& request) {
  return PadToUnit(request.nameLength) + PadToUnit(request.dataLength);
}

struct AuthorizationValues {
  uint32_t timeout = kDefaultTimeout;
  TrustLevel trustLevel = TrustLevel::Untrusted;
  XID group = kNone;
  Mask eventMask = 0;
};

// Takes one word for each set bit, lowest bit first, so mask 5 (Timeout and Group) reads the first
// word as the timeout and the second as the group. The caller must already have matched the number
// of words to the mask. Values whose bit is clear keep their defaults.
Status ReadValues(ClientRec& client, Mask mask, std::span<const uint32_t> words, AuthorizationValues& values) {
  auto next = words.begin();
  if (mask & AuthorizationMask::Timeout) values.timeout = *next++;
  if (mask & AuthorizationMask::TrustLevel) {
    const uint32_t level = *next++;
    // Compared as a raw number, before the cast could make a TrustLevel that names no level.
    if (level > static_cast<uint32_t>(TrustLevel::Untrusted)) return client.Fail(BadValue, level);
    values.trustLevel = static_cast<TrustLevel>(level);
  }
  if (mask & AuthorizationMask::Group) values.group = *next++;
  if (mask & AuthorizationMask::EventMask) {
    values.eventMask = *next++;
    if (values.eventMask & ~kRevocationEvents) return client.Fail(BadValue, values.eventMask);
  }
  return Success;
}

Status ProcSecurityGenerateAuthorization(ClientRec& client, const GenerateAuthorizationReq& request,
                                         std::span<uint8_t> tail) {
  const size_t valuesOffset = ValuesOffset(request);
  // An 18-byte name, no data and mask 3 need 20 + 0 + 2 * 4 = 28 bytes. The bits are counted
  // before they are validated, so an unknown bit sent without its word gives BadLength, and with
  // its word BadValue.
  if (tail.size() != valuesOffset + std::popcount(request.valueMask) * sizeof(uint32_t)) return BadLength;
  if (request.valueMask & ~AuthorizationMask::All) return client.Fail(BadValue, request.valueMask);
  AuthorizationValues values;
  const Status read = ReadValues(client, request.valueMask, ListOf<uint32_t>(tail.subspan(valuesOffset)), values);
  if (read != Success) return read;

  const std::string_view protocol = TextOf(tail.first(request.nameLength));
  // The seed starts after the name's padding but ends at its own true length, so its padding never
  // reaches the generator.
  const auto seed = tail.subspan(PadToUnit(request.nameLength), request.dataLength);
  const std::optional<GeneratedAuthorization> generated = GenerateAuthorization(protocol, seed);
  if (!generated) return registration.Error(kBadAuthorizationProtocol);

  auto* record = new (std::nothrow) SecurityAuthorization{
      .id = generated->id, .timeout = values.timeout, .trustLevel = values.trustLevel, .group = values.group};
  if (!record) {
    // The authorization already exists by now, and without a record nothing could revoke it, so it
    // is taken back here.
    RemoveAuthorization(protocol, generated->data);
    return BadAlloc;
  }
  if (!AddResource(record->id, authorizationTypes.authorization, record)) return BadAlloc;  // and it is removed
  if (const Status selected = SelectRevocationEvents(client, *record, values.eventMask); selected != Success) {
    // The record is a resource by now, so freeing the id disposes of it. As handedOut is still
    // false, no revocation notice goes out.
    FreeResource(generated->id);
    return selected;
  }
  if (record->timeout != 0) StartAuthorizationTimer(*record);
  record->handedOut = true;

  SendReply(
      client,
      GenerateAuthorizationReply{.authId = record->id, .dataLength = static_cast<uint16_t>(generated->data.size())},
      generated->data);
  LogInformationMessage(Message::AuthorizationGenerated, client.index, record->id, record->trustLevel, record->timeout,
                        record->group, values.eventMask);
  return Success;
}

// The values are words; the name and data are bytes. Only what the request holds is turned.
Status SwapGenerateAuthorization(ClientRec& client) {
  if (const Status status = SwapRequest<GenerateAuthorizationReq>(client); status != Success) return status;
  const std::span<uint8_t> tail = TailBytes<GenerateAuthorizationReq>(client);
  const size_t valuesOffset = ValuesOffset(RequestAs<GenerateAuthorizationReq>(client));
  // The lengths are not validated yet. When they claim more than the tail holds, the words stay
  // unturned and the handler answers BadLength.
  if (valuesOffset <= tail.size()) SwapBytesAs<uint32_t>(tail.subspan(valuesOffset));
  return Success;
}

Status ProcSecurityRevokeAuthorization(ClientRec& client, const RevokeAuthorizationReq& request) {
  if (!SecurityLookupIDByType(client, request.authId, authorizationTypes.authorization, Access::Destroy))
    return client.Fail(registration.Error(kBadAuthorization), request.authId);
  FreeResource(request.authId);
  return Success;
}

// Only GenerateAuthorization names a swapper of its own, because its tail mixes bytes with words.
constexpr RequestEntry kRequests[] = {
    Handle<ProcSecurityQueryVersion>(),
    Handle<ProcSecurityGenerateAuthorization>(&SwapGenerateAuthorization),
    Handle<ProcSecurityRevokeAuthorization>(),
};

// Untrusted clients may not make authorizations, nor even learn that they could.
Status ProcSecurityDispatch(ClientRec& client) {
  if (!client.Trusted()) return BadRequest;
  return RunMinorRequest(kRequests, client);
}

// Swapping comes before dispatch, so the refusal has to stand here as well.
Status SwapSecurityRequest(ClientRec& client) {
  if (!client.Trusted()) return BadRequest;
  return SwapMinorRequest(kRequests, client);
}

void SecurityReset(ExtensionEntry&) {
  FreeSitePolicy();
  // Every client has gone, and each extension adds its callback again in the next generation.
  DeleteCallbackList(&ClientStateCallback);
  // Emptied so that the core calls none of these checks until the extension is initialized again.
  securityHooks = {};
  registration = {};
}

}  // namespace
}  // namespace security

void SecurityExtensionInit() {
  using namespace security;
  if (!CreateAuthorizationTypes()) return;
  const ExtensionEntry* entry = AddExtension({.name = "SECURITY",
                                              .eventCount = kEventCount,
                                              .errorCount = kErrorCount,
                                              .run = ProcSecurityDispatch,
                                              .swap = SwapSecurityRequest,
                                              .closeDown = SecurityReset,
                                              .minorOpcode = StandardMinorOpcode});
  if (!entry) return;
  // Error() adds to this error base, so it must be set before any request can fail with an
  // extension error.
  registration = {entry->majorOpcode, entry->eventBase, entry->errorBase};
  eventSwapVector[entry->eventBase + kAuthorizationRevoked] = SwapBytesAs<AuthorizationRevokedEvent>;
  AddCallback(
      &ClientStateCallback,
      [](CallbackListPtr*, void*, void* callData) {
        NoteClientState(*static_cast<NewClientInfoRec*>(callData)->client);
      },
      nullptr);

  // Installed only once registration has succeeded; after an early return the hooks stay as they
  // were.
  securityHooks.CheckPropertyAccess = &CheckPropertyAccess;
  securityHooks.CheckDeviceAccess = &CheckDeviceAccess;
  securityHooks.CensorImage = &CensorImage;
  securityHooks.SameLevel = &SameLevel;
  securityHooks.GetSitePolicyStrings = &SitePolicyStrings;
  securityHooks.AddTimedAuthorization = &AddTimedAuthorization;
  LoadSitePolicy();
}

}  // namespace xserver
