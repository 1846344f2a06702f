// The site policy file: property rules for untrusted clients, and the site-policy names that a
// firewall proxy may ask the server to follow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xserver::security {

// Ordered: a rule that applies gives the strictest action of the accesses asked for.
enum class Action : int8_t { Allow, Ignore, Error };

enum class WindowRestriction : int8_t { AnyWindow, RootWindows, WithProperty };

struct PropertyRuleText {
  std::string name;
  WindowRestriction windows = WindowRestriction::AnyWindow;
  std::string requiredProperty;              // for WithProperty
  std::optional<std::string> requiredValue;  // a pattern that one of its strings must match
  Action read = Action::Error;
  Action write = Action::Error;
  Action destroy = Action::Error;

  bool operator==(const PropertyRuleText&) const = default;
};

struct SitePolicy {
  std::vector<PropertyRuleText> rules;  // in file order
  std::vector<std::string> sitePolicies;
};

inline constexpr size_t kLongestPolicyLine = 199;

// Nothing when the first token is not "version-1". Malformed lines are skipped.
SitePolicy ParseSitePolicy(std::string_view text);

// "*" matches any run of characters; the whole text must match.
bool MatchesPattern(std::string_view text, std::string_view pattern);

}  // namespace xserver::security
