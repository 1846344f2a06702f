/*
 * Checks the policy parser and the pattern matcher against tables of inputs and expected results.
 * The first test compares complete rules, so a wrong default shows up as well as a wrong value.
 * The second compares only rule names, because it is about which pieces of text are read at all.
 */
#include "xserver/ext/security/site_policy.h"

#include <gtest/gtest.h>

namespace xserver::security {
namespace {

using A = Action;
using W = WindowRestriction;

// Takes the three actions in the order read, write, destroy, ahead of the optional property and
// value, so that most cases can leave those two out.
PropertyRuleText Rule(std::string name, W windows, A read, A write, A destroy, std::string required = {},
                      std::optional<std::string> value = {}) {
  return {std::move(name), windows, std::move(required), std::move(value), read, write, destroy};
}

// An empty list of rules means that the line must be skipped. Accesses that a line does not
// mention are expected as Error: "ard" sets read and destroy, and write keeps its default.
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
    // The version line comes first, since without it no rule would be read and the cases that
    // expect none would pass for the wrong reason.
    const SitePolicy policy = ParseSitePolicy("version-1\n" + line + "\n");
    EXPECT_EQ(policy.rules, rules) << line;
  }
}

// The text padded with blanks to a whole piece of the reading.
std::string Piece(const std::string& text) { return text + std::string(kLongestPolicyLine - text.size(), ' '); }

// Keeps file order, so the comparison also proves the order of the rules.
std::vector<std::string> RuleNames(const SitePolicy& policy) {
  std::vector<std::string> names;
  for (const PropertyRuleText& rule : policy.rules) names.push_back(rule.name);
  return names;
}

// With pieces of 199 characters, 190 blanks leave room for just "property " in the first piece;
// the next starts with "B any ar", which has no keyword, so both are dropped. In the same way 195
// blanks cut the version token down to "vers". A line of exactly 199 characters must not disturb
// the line after it.
TEST(SitePolicy, NeedsItsVersionAndReadsLongLinesInPieces) {
  const struct {
    std::string text;
    std::vector<std::string> rules;
  } kCases[] = {
      {"version-2\nproperty P any ar\n", {}},
      {"\nproperty P any ar\n", {}},
      {"  version-1 trailing\r\nproperty P any ar", {"P"}},
      // Each piece of a long line is parsed as a line of its own, the first line's too.
      {"version-1\n" + Piece("property A any ar") + "property B any ar\nproperty C any ar\n", {"A", "B", "C"}},
      {Piece("version-1") + "property F any ar\n", {"F"}},
      {"version-1\n" + Piece("property A any ar") + "\nproperty B any ar", {"A", "B"}},
      // A rule cut by the end of a piece is lost, and so is a version token.
      {"version-1\n" + std::string(kLongestPolicyLine - 9, ' ') + "property B any ar\n", {}},
      {std::string(kLongestPolicyLine - 4, ' ') + "version-1\nproperty P any ar\n", {}},
  };
  for (const auto& [text, rules] : kCases) EXPECT_EQ(RuleNames(ParseSitePolicy(text)), rules) << text;

  // Quotes keep the blank inside the name, and a sitepolicy line without a name adds nothing.
  const SitePolicy policy = ParseSitePolicy("version-1\nsitepolicy 'one site'\nsitepolicy\n");
  EXPECT_EQ(policy.sitePolicies, std::vector<std::string>{"one site"});
}

// "abcbd" needs the star to go past the first "b". "acb" fails against "a*b*c" because its only
// "c" comes before the "b".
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
