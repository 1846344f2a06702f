// The display's side of XDMCP: asking a display manager for a login session, and watching over that session.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xserver/core/transport/address.h"
#include "xserver/core/xdmcp/packets.h"

namespace xserver {

enum class XdmcpState : uint8_t {
  Query,
  Broadcast,
  Indirect,
  CollectQuery,
  CollectBroadcastQuery,
  CollectIndirectQuery,
  StartConnection,
  AwaitRequestResponse,
  AwaitManageResponse,
  Manage,
  RunSession,
  Off,
  AwaitUserInput,
  KeepAlive,
  AwaitAliveResponse,
};

// From the session definition.
struct XdmcpOptions {
  int timeoutSeconds = 15;
  bool takeFirstHost = false;  // instead of showing the chooser
};

inline XdmcpOptions xdmcpOptions;

struct WillingHost {
  SocketAddress address;
  std::string name;
  std::string status;
  std::string authenticationName;  // that the host asked for
};

// An authentication scheme that a display and a manager may share. The server registers none of its own.
struct XdmcpAuthenticationProcs {
  // Whether the data that the manager sent in a packet of that kind is good.
  bool (*validate)(std::string_view privateData, std::string_view received, XdmcpOpcode packet) = nullptr;
  // Makes the data that goes out in a packet of that kind.
  bool (*generate)(std::string_view privateData, std::string& outgoing, XdmcpOpcode packet) = nullptr;
  // Adds the authorization that the manager sent in its Accept.
  bool (*addAuthorization)(std::string_view name, std::string_view data) = nullptr;
};

// Records the query for the next XdmcpRestart. `mode` is Query, Broadcast, Indirect or Off.
bool XdmcpOpen(XdmcpState mode, const std::string& host = "");
// Whether a new session is asked for when one has ended.
void XdmcpSetConnected(bool restartSessions);
bool XdmcpRestartsSessions();
// Starts the recorded query now; also done at every reset.
void XdmcpRestart();
void XdmcpStop();
// At the end of a generation: gives up the socket, and keeps what the next generation starts from.
void XdmcpFreeData();

XdmcpState XdmcpCurrentState();
inline bool XdmcpIsOff() { return XdmcpCurrentState() == XdmcpState::Off; }

// The hosts that answered a broadcast or indirect query.
const std::vector<WillingHost>& XdmcpWillingHosts();
// Connects to host `number`, counted from 1; 0 cancels.
void XdmcpChooseHost(size_t number);

// Nothing empties the list.
void XdmcpRegisterBroadcastAddress(std::optional<uint32_t> address);
// Reports a malformed text. Unless only validating, it registers the address, or else that of this host's network.
bool XdmcpParseBroadcastAddress(std::string_view text, bool validateOnly);

// An Internet address at which the manager can reach the server. The first one of a server generation replaces
// those of the last.
void XdmcpRegisterConnection(uint32_t address);

// Offered in every Query; the one that the chosen manager names is selected. Until the end of the generation.
void XdmcpRegisterAuthentication(std::string_view name, std::string_view privateData,
                                 const XdmcpAuthenticationProcs& procedures);
// Nothing is selected when no authentication of that name is registered.
void XdmcpSetAuthentication(std::string_view name);
// The authorization protocols that the Request offers the manager: those of this server, named afresh at each reset.
void XdmcpRegisterAuthorizations();
void XdmcpRegisterAuthorization(std::string_view name);
// Sent in every Request. Until the end of the generation.
void XdmcpRegisterManufacturerDisplayID(std::string_view id);
// The data of the authentication "hp-hostname-1", which names this host: made once.
std::string_view XdmcpHostnameAuthData();
// A client has presented its authorization. The first one that comes from the manager stands for the session.
void XdmcpOpenDisplay(int socket, bool authorized);
void XdmcpCloseDisplay(int socket);

}  // namespace xserver
