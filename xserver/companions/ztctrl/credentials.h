// The per-user credential store: for each host the users that log in there, and under each user named texts (the
// password, in its scrambled form) and numbers (time-outs). Texts are sealed with CryptProtectData for the current
// Windows user; nothing of it is kept in definition files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ztctrl {

inline constexpr size_t kLongestCredentialText = 260;
inline constexpr char kPasswordKey[] = "Password";
inline constexpr char kResponseTimeoutKey[] = "ResponseTimeout";
inline constexpr char kReceiveTimeoutKey[] = "ReceiveTimeout";

// The user last stored for the host.
std::optional<std::string> DefaultCredentialUser(const std::string& host);
std::optional<std::string> ReadCredentialText(const std::string& host, const std::string& user, const char* key);
// Refuses a text longer than kLongestCredentialText, and an empty host or user.
bool WriteCredentialText(const std::string& host, const std::string& user, const char* key, const std::string& text);
int32_t ReadCredentialNumber(const std::string& host, const std::string& user, const char* key, int32_t fallback);
bool WriteCredentialNumber(const std::string& host, const std::string& user, const char* key, int32_t number);
// Puts the host into the list of hosts.
bool RegisterCredentialHost(const std::string& host);

}  // namespace ztctrl
