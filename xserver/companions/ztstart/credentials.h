// Passwords of users on hosts, kept for the current Windows user only: protected with CryptProtectData in the
// registry, never in a definition file.
#pragma once

#include <optional>
#include <string>

namespace ztstart {

inline constexpr size_t kLongestPassword = 255;

std::optional<std::string> StoredPassword(const std::string& host, const std::string& user);
// Refuses a password longer than kLongestPassword.
bool StorePassword(const std::string& host, const std::string& user, const std::string& password);
bool ForgetPassword(const std::string& host, const std::string& user);

}  // namespace ztstart
