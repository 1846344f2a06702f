#include "xserver/ext/security/site_policy.h"

#include <gtest/gtest.h>

namespace xserver::security {
namespace {

using A = Action;
using W = WindowRestriction;

PropertyRuleText Rule(std::string name, W windows, A read, A write, A destroy, std::string required = {},
                      std::optional<std::string> value = {}) {
  return {std::move(name), windows, std::move(required), std::move(value), read, write, destroy};
}

TEST(SitePolicy, ReadsRulesAndPolicies) {
  const struct {
    std::string line;
    std::vector<PropertyRuleText> rules;
  } kCases[] = {
      {"property WM_NAME any ar iw", {Rule("WM_NAME", W::AnyWindow, A::Allow, A::Ignore, A::Error)}},
      {"property\tP  root\tard", {Rule("P", W::RootWindows, A::Allow, A::Error, A::Allow)}},
      {"property P anyplace ar", {}},  // "any" matched by its prefix leaves "place" as operations
      {"property P WM_CLASS = 'xterm*' ar",
       {Rule("P", W::WithProperty, A::Allow, A::Error, A::Error, "WM_CLASS", "xterm*")}},
      {"property P WM_CLASS=x ar", {Rule("P", W::WithProperty, A::Allow, A::Error, A::Error, "WM_CLASS=x")}},
      {"property \"two words\" WM_STATE iwar",
       {Rule("two words", W::WithProperty, A::Allow, A::Ignore, A::Error, "WM_STATE")}},
      {"property P WM_CLASS = 'open ar", {}},
      {"property P WM_CLASS = ar", {Rule("P", W::WithProperty, A::Error, A::Error, A::Error, "WM_CLASS", "ar")}},
      {"property P any arx", {}},
      {"property '' any ar", {}},
      {"property P", {}},
      {"# property P any ar", {}},
      {"propertyP any ar", {Rule("P", W::AnyWindow, A::Allow, A::Error, A::Error)}},  // keywords match by prefix
      {"property P any ar\r", {Rule("P", W::AnyWindow, A::Allow, A::Error, A::Error)}},
  };
  for (const auto& [line, rules] : kCases) {
    const SitePolicy policy = ParseSitePolicy("version-1\n" + line + "\n");
    EXPECT_EQ(policy.rules, rules) << line;
  }
}

TEST(SitePolicy, NeedsItsVersionAndSkipsOverlongLines) {
  EXPECT_TRUE(ParseSitePolicy("version-2\nproperty P any ar\n").rules.empty());
  EXPECT_TRUE(ParseSitePolicy("\nproperty P any ar\n").rules.empty());
  EXPECT_EQ(ParseSitePolicy("  version-1 trailing\r\nproperty P any ar").rules.size(), 1);

  // The tail of a long line is not a rule of its own.
  const std::string padding(kLongestPolicyLine, ' ');
  const SitePolicy policy = ParseSitePolicy("version-1\nproperty A any ar" + padding +
                                            "property B any ar\nsitepolicy 'one site'\nsitepolicy\n");
  EXPECT_TRUE(policy.rules.empty());
  EXPECT_EQ(policy.sitePolicies, std::vector<std::string>{"one site"});
}

TEST(SitePolicy, MatchesPatternsWithStars) {
  const struct {
    std::string_view text, pattern;
    bool matches;
  } kCases[] = {{"xterm", "xterm", true},
                {"xterm", "xterm*", true},
                {"xtermx", "xterm", false},
                {"XTerm", "*Term", true},
                {"abcbd", "a*bd", true},
                {"abc", "a*c*d", false},
                {"", "*", true},
                {"", "", true},
                {"a", "", false},
                {"aXbXc", "a*b*c", true},
                {"acb", "a*b*c", false}};
  for (const auto& [text, pattern, matches] : kCases)
    EXPECT_EQ(MatchesPattern(text, pattern), matches) << text << " " << pattern;
}

}  // namespace
}  // namespace xserver::security
