// Connection set-up: reading a new client's prefix, deciding whether it is admitted, and answering.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "xserver/core/dispatch/client.h"

namespace xserver {

enum class Admission : uint8_t {
  Admitted,
  // Not authorized; the policy for such clients chooses among these three.
  AdmittedAnyway,
  AskUser,
  Refused,
  // A client carried by an LBX proxy whose trust level is not the proxy's.
  TrustLevelDiffers,
};

// Has the client's next bytes read as a connection prefix, of either byte order. False, and the client as it was, when
// memory runs out.
bool ExpectConnectionPrefix(ClientRec& client);

// Decides on the client and records its authorization id: that of its cookie, 0 for an admitted host, or
// kNoAuthorization; and whether a client without a valid one came from this host itself.
Admission ClientAuthorized(ClientRec& client, std::string_view protocol, std::span<const uint8_t> data);
// Turns the decision into a reason for refusal, or nothing. It may ask the user, and the client may be freed meanwhile.
std::optional<std::string> RefusalReason(const ClientRec& client, Admission admission);
// The recorded id; 0 for a client admitted by its host, admitted as local, or without a connection.
XID AuthorizationIDOfClient(const ClientRec& client);
// For a client that failed authorization: admits it, and marks it admitted as local, when its address is this host's
// own. An address admits no one while only authorization counts.
bool AdmitIfLocal(ClientRec& client);

// With a reason it refuses the client and gives CloseClient; without one the client starts to run.
Status SendConnSetup(ClientRec& client, std::optional<std::string_view> reason);
void WriteConnSetupPrefix(ClientRec& client, const ConnSetupPrefix& prefix);

// The first half of admitting a client, for one whose answer an LBX proxy gets in a form of its own: counts it, gives
// it its request vector, and gives its connection block in the server's byte order.
std::vector<uint8_t> PrepareConnSetup(ClientRec& client);
// The second half, after the answer has been written: the client runs, and the client-state callbacks are given the
// prefix and block in the server's byte order.
void CompleteConnSetup(ClientRec& client, const ConnSetupPrefix& prefix, std::span<const uint8_t> block);

}  // namespace xserver
