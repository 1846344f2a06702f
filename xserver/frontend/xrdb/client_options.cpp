/*
 * Reads per-client settings out of resource text and picks the one that applies to a client.
 * ScanServerResourceOptions finds the lines that carry the prefix and hands each to
 * ParseServerResourceLine, which yields a record or refuses the line. LookupClientOption later
 * searches those records, where an empty host or name stands for a wildcard.
 */
#include "xserver/frontend/xrdb/client_options.h"

#include <algorithm>
#include <cstdlib>

#include "base/text.h"

namespace xserver {
namespace {

constexpr std::string_view kPrefix = "ZTServer";
constexpr size_t kLongestOptionText = 261;  // after the prefix
constexpr size_t kLongestLoggedLine = 261;

// Named is looked up among the code sets, Number is converted, and Text is kept only as the
// string.
enum class ValueForm : uint8_t { Named, Number, Text };

struct OptionRow {
  std::string_view name;
  int setting;
  ValueForm form;
};

constexpr OptionRow kOptions[] = {
    {"clipboardtextformat", kClipboardTextFormatSetting, ValueForm::Named},
    {"feppastemethod", kImePasteMethodSetting, ValueForm::Number},
    {"disablelocalfep", kDisableLocalImeSetting, ValueForm::Number},
    {"languagetoggle", kLanguageToggleSetting, ValueForm::Text},
};

// The first character alone decides, so "*abc" is as wild as "*".
bool IsWild(std::string_view field) { return field.starts_with('?') || field.starts_with('*'); }

// The first whose name begins with the text: an empty text names the first.
const OptionRow* FindOption(std::string_view text) {
  // The names begin with different letters, so one letter is enough to pick a row. With a new row
  // that shares a beginning, the table's order would decide.
  for (const OptionRow& row : kOptions)
    if (base::StartsWithIgnoringCase(row.name, text)) return &row;
  return nullptr;
}

// The client's host must be a beginning of the record's, not the reverse: a record for
// "myhost.example" matches the client "myhost", but a record for "myhost" does not match
// "myhost.example".
bool HostMatches(const std::string& recordHost, const std::optional<std::string>& clientHost) {
  return clientHost && base::StartsWithIgnoringCase(recordHost, *clientHost);
}

bool NameMatches(const std::string& recordName, const ClientIdentity& client) {
  return (client.instance && base::EqualsIgnoringCase(recordName, *client.instance)) ||
         (client.className && base::EqualsIgnoringCase(recordName, *client.className));
}

}  // namespace

std::optional<ClientOption> ParseServerResourceLine(std::string_view line, const std::vector<NamedValue>& codeSets) {
  if (!line.starts_with('.')) return std::nullopt;
  line.remove_prefix(1);
  // For ".h.n.fep: 1" the dots are found at 1 and 3 once the first is removed, and the colon at 7,
  // which leaves "h", "n" and "fep". A host cannot contain a dot, since the first one ends it.
  const size_t hostEnd = line.find('.');
  if (hostEnd == std::string_view::npos) return std::nullopt;
  const size_t nameEnd = line.find('.', hostEnd + 1);
  if (nameEnd == std::string_view::npos) return std::nullopt;
  const std::string_view host = line.substr(0, hostEnd);
  const std::string_view name = line.substr(hostEnd + 1, nameEnd - hostEnd - 1);
  // With both fields wild the record would have neither host nor name to match by.
  if (host.empty() || name.empty() || (IsWild(host) && IsWild(name))) return std::nullopt;
  const size_t colon = line.find(':', nameEnd + 1);
  if (colon == std::string_view::npos) return std::nullopt;
  const OptionRow* option = FindOption(line.substr(nameEnd + 1, colon - nameEnd - 1));
  if (!option) return std::nullopt;
  // Blanks at the end stay in the value; only a carriage return is cut there. The copy gives
  // strtol the terminator it needs.
  const std::string value{base::TrimRight(base::TrimLeft(line.substr(colon + 1), " \t"), "\r")};
  ClientOption record{IsWild(host) ? "" : std::string(host), IsWild(name) ? "" : std::string(name), option->setting, 1,
                      value};
  if (option->form == ValueForm::Number) {
    // Base 0 takes the prefixes of C: "0x10" is 16 and "010" is 8. A value without digits becomes
    // 0 and is not refused.
    record.number = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 0));
  } else if (option->form == ValueForm::Named) {
    const auto named =
        std::ranges::find_if(codeSets, [&](const NamedValue& v) { return base::EqualsIgnoringCase(v.name, value); });
    if (named == codeSets.end()) return std::nullopt;
    record.number = named->value;
  }
  return record;
}

ClientOptionScan ScanServerResourceOptions(std::string_view text, const std::vector<NamedValue>& codeSets) {
  ClientOptionScan scan;
  // The prefix counts wherever it stands in a line. The search goes on from the line's end, so a
  // line gives at most one option or refusal.
  for (size_t at = text.find(kPrefix); at != std::string_view::npos; at = text.find(kPrefix, at)) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view whole = text.substr(at, end - at);
    if (auto option = ParseServerResourceLine(whole.substr(kPrefix.size(), kLongestOptionText), codeSets)) {
      // Set once, by the first accepted line; it stays 0 when no line is accepted.
      if (scan.options.empty()) scan.refusedBeforeFirstOption = scan.refused.size();
      scan.options.push_back(std::move(*option));
    } else {
      scan.refused.emplace_back(whole.substr(0, kLongestLoggedLine));
    }
    at = end;
  }
  return scan;
}

// The answer points into `options` and is valid only while that vector is unchanged.
const ClientOption* LookupClientOption(const std::vector<ClientOption>& options, int setting,
                                       const ClientIdentity& client) {
  if (!client.host && !client.instance && !client.className) return nullptr;
  const ClientOption* hostAnswer = nullptr;
  const ClientOption* nameAnswer = nullptr;
  for (const ClientOption& option : options) {
    if (option.setting != setting) continue;
    const bool host = !option.host.empty() && HostMatches(option.host, client.host);
    const bool name = !option.name.empty() && NameMatches(option.name, client);
    if (host && name) return &option;
    // A record with both fields filled counts only when both match, which returned above. Later
    // matches overwrite earlier ones, so the last wins.
    if (host && option.name.empty())
      hostAnswer = &option;
    else if (!hostAnswer && option.host.empty() && name)
      nameAnswer = &option;
  }
  return hostAnswer ? hostAnswer : nameAnswer;
}

}  // namespace xserver
