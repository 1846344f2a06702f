// Authorization of connecting clients: cookies from the authority file, from a display manager or made here.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "xserver/core/access/authority_file.h"
#include "xserver/core/dispatch/client.h"

namespace xserver {

inline constexpr std::string_view kCookieProtocol = "MIT-MAGIC-COOKIE-1";
inline constexpr std::string_view kQuerySecurityProtocol = "XC-QUERY-SECURITY-1";
inline constexpr std::string_view kAuthorizationProtocols[] = {kCookieProtocol, kQuerySecurityProtocol};

// The id of the matching authorization, or kNoAuthorization. Reads the authority file when that has changed.
XID CheckAuthorization(std::string_view protocol, std::span<const uint8_t> data, ClientRec& client);
// Forgets every cookie.
void ResetAuthorization();
// Names each protocol to XDMCP, which offers them to the display manager.
void RegisterAuthorizations();

// Only the cookie protocol has data to add, find and remove.
bool AddAuthorization(std::string_view protocol, std::span<const uint8_t> data);
bool RemoveAuthorization(std::string_view protocol, std::span<const uint8_t> data);
XID AuthorizationToID(std::string_view protocol, std::span<const uint8_t> data);
std::optional<AuthRecord> AuthorizationFromID(XID id);
bool MitHasCookies();

struct GeneratedAuthorization {
  XID id;
  std::vector<uint8_t> data;
};

// Makes and adds a random cookie, with the client's `seed` mixed in.
std::optional<GeneratedAuthorization> GenerateAuthorization(std::string_view protocol, std::span<const uint8_t> seed);
// Makes a cookie for a client that the server starts, and leaves its text in the settings for the client starter.
bool GenerateLocalCookie();

}  // namespace xserver
