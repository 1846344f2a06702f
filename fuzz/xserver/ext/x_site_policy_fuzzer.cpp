/*
 * Parses the input as a site policy and runs the pattern matcher on the name and required value of
 * each rule that has one.
 */
#include <string_view>

#include "xserver/ext/security/site_policy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const xserver::security::SitePolicy policy = xserver::security::ParseSitePolicy(text);
  for (const auto& rule : policy.rules) {
    if (rule.requiredValue) xserver::security::MatchesPattern(rule.name, *rule.requiredValue);
  }
  return 0;
}
