// Host access control: which hosts may connect without an authorization, and who may change that.
#pragma once

#include <functional>
#include <span>

#include "xserver/core/protocol/constants.h"
#include "xserver/core/transport/address.h"

namespace xserver {

enum class AccessControl : int { Off = 0, HostsOrAuthorization = 1, AuthorizationOnly = 2 };

// How a new connection is checked. A client that switches checking on while the setting has it off changes only
// what ListHosts reports.
AccessControl AccessControlMode();
// What ListHosts reports.
bool GetAccessControl();

// Rebuilds the access list from the host file.
void ResetHosts();
// At the end of a generation: forgets the access list, and the own hosts that no listener stands for.
void FreeHostList();

// Adds the addresses of this host on a transport that now listens. They are always admitted.
void DefineSelf(int socket, Transport transport);
// Counts the peer as this host until the generation ends.
void AugmentSelf(const SocketAddress& peer);

// Put this host's addresses on the access list and take them off.
void EnableLocalHosts();
void DisableLocalHosts();
void AddLocalHosts();
// From now on EnableLocalHosts does nothing.
void HostAccessUsingXdmcp();

bool InvalidHost(const SocketAddress& peer);
// Whether the peer is this host: 127.0.0.1 or the server's own Internet address.
bool IsOwnInternetAddress(const SocketAddress& peer);
// Stops when the function gives true, and says whether it did.
bool ForEachHostInFamily(HostFamily family, const std::function<bool(std::span<const uint8_t> address)>& function);

// ChangeHosts, ListHosts and SetAccessControl.
void RegisterHostRequests();

}  // namespace xserver
