// What is known about reading one server's listings: its type, and the user's own rule, if any.
#pragma once

#include "protocols/ftp/listing_rule.h"

namespace ftp {

enum class ServerType { Unix, Vms, Dos, Other };
inline constexpr const char* kServerTypeNames[] = {"UNIX", "VMS", "Windows or DOS", "Other"};

class ServerProfile {
 public:
  ServerProfile() = default;
  // `system` is the server's answer to SYST. What is stored for the server holds over it.
  ServerProfile(const std::string& host, int port, const std::string& system);

  ServerType Type() const { return type_; }
  bool IgnoresCase() const { return type_ == ServerType::Vms || type_ == ServerType::Dos; }
  const std::optional<ListingRule>& Rule() const { return rule_; }
  std::vector<ListingEntry> Parse(std::string_view listing) const;

  bool StoreRule(ServerType type, const ListingRule& rule);
  void DeleteRule();

 private:
  std::string key_;
  ServerType reportedType_ = ServerType::Other;
  ServerType type_ = ServerType::Other;
  std::optional<ListingRule> rule_;
};

}  // namespace ftp
