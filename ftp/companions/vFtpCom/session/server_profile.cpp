/*
 * Decides how one server's listings are read, from its SYST answer and from a rule and type kept
 * per host and port in the user's registry. A stored rule replaces the built-in parser and may
 * bring its own type; deleting it restores the reported type.
 */
#include "ftp/companions/vFtpCom/session/server_profile.h"

#include "base/text.h"
#include "ftp/common/registry_values.h"
#include "protocols/ftp/windows/local_files.h"

namespace ftp {
namespace {

constexpr char kTypeValue[] = "Server Type";
constexpr char kRuleValue[] = "Rule";

ServerType TypeOf(const std::string& system) {
  const std::string text = base::ToUpper(system);
  const auto has = [&](const char* word) { return text.find(word) != text.npos; };
  if (has("VMS")) return ServerType::Vms;
  if (has("UNIX")) return ServerType::Unix;
  return has("WIN") || has("DOS") ? ServerType::Dos : ServerType::Other;
}

}  // namespace

// A backslash in the host would start a further registry level, so it becomes a slash.
ServerProfile::ServerProfile(const std::string& host, int port, const std::string& system)
    : key_(base::Format("%sDirectory Rules\\%s:%d", kProductKey, base::ReplaceAll(host, "\\", "/").c_str(), port)),
      reportedType_(TypeOf(system)),
      type_(reportedType_) {
  CFtpString text;
  DWORD type = 0;
  if (text.ReadRegString(HKEY_CURRENT_USER, key_, kRuleValue)) rule_ = ListingRule::FromText(text.View());
  // A stored type counts only beside a readable rule, and only if it is an index into the name
  // table, which keeps the cast in range.
  if (rule_ && ReadRegDword(HKEY_CURRENT_USER, key_, kTypeValue, type) && type < std::size(kServerTypeNames))
    type_ = static_cast<ServerType>(type);
}

std::vector<ListingEntry> ServerProfile::Parse(std::string_view listing) const {
  return rule_ ? rule_->Parse(listing, Today()) : ParseListing(listing, Today());
}

bool ServerProfile::StoreRule(ServerType type, const ListingRule& rule) {
  // Memory changes first, so the rule holds for this session even when false reports a failed
  // write.
  type_ = type;
  rule_ = rule;
  return WriteRegDword(HKEY_CURRENT_USER, key_, kTypeValue, static_cast<DWORD>(type)) &&
         WriteRegString(HKEY_CURRENT_USER, key_, kRuleValue, rule.ToText().c_str());
}

void ServerProfile::DeleteRule() {
  type_ = reportedType_;
  rule_.reset();
  win::DeleteRegistryTree(HKEY_CURRENT_USER, key_);
}

}  // namespace ftp
