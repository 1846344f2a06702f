/*
 * Converts connection settings to and from a line of keywords and values. Writing goes through the
 * table of named settings, turns each value into a word and quotes it where needed; reading splits
 * the text into words, takes them in pairs and passes each value through the checks of
 * ConnectionSettings. What the writing side quotes, the splitter must be able to undo, so the two
 * have to change together.
 */
#include "terminal/companions/vcomNGx/settings/settings_text.h"

#include <charconv>

#include "base/text.h"

namespace terminal::vcom {
namespace {

constexpr char kQuote = '"';
constexpr std::string_view kBlanks = " \t\r\n";

std::string Quoted(std::string_view value) {
  // An empty value is quoted as well; otherwise its word would vanish and the next keyword would
  // be taken for the value. My "old" host is written as "My ""old"" host".
  if (!value.empty() && value.find_first_of(" \t\r\n\"") == value.npos) return std::string{value};
  std::string quoted{kQuote};
  for (const char c : value) quoted.append(c == kQuote ? 2 : 1, c);
  return quoted + kQuote;
}

std::optional<int> ParseBoolean(std::string_view word) {
  constexpr std::string_view kWords[] = {"False", "True", "No", "Yes", "Off", "On", "0", "1"};
  for (std::size_t i = 0; i < std::size(kWords); ++i) {
    // The words alternate between off and on, so the remainder gives the value: "Yes" at index 3
    // is 1 and "Off" at index 4 is 0. New words must be added in such pairs.
    if (base::EqualsIgnoringCase(kWords[i], word)) return static_cast<int>(i % 2);
  }
  return std::nullopt;
}

std::optional<int> ParseNumber(const SettingInfo& setting, std::string_view word) {
  if (setting.kind == SettingKind::Boolean) return ParseBoolean(word);
  if (setting.kind == SettingKind::Enumeration) return FindValue(setting.values, word);
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be a number that fits an int, so "23x" and an empty word are refused.
  // Limits are left to SetNumber.
  if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::string ListSettings(const ConnectionSettings& settings, const ConnectionSettings* reference) {
  const Transport transport = settings.Transport();
  std::string text;
  for (const SettingInfo& setting : NamedSettings()) {
    if (!setting.AppliesTo(transport) || setting.property == Property::Password) continue;
    const std::string value = ValueText(settings, setting.property);
    // Compared in text form, the form that would be written. The transport is that of `settings`,
    // even when the reference has another type.
    if (reference && value == ValueText(*reference, setting.property)) continue;
    if (!text.empty()) text += ' ';
    text += SettingPair(setting.property, value);
  }
  return text;
}

// Takes a quoted word, in which a doubled quotation mark stands for one, off the front of `text`.
std::optional<std::string> TakeQuoted(std::string_view& text) {
  std::string word;
  // Expects `text` to start with a quotation mark. For "a""b" the first round takes a, sees
  // another mark directly behind the closing one and adds a single mark; the second round takes b,
  // giving a"b.
  while (text.starts_with(kQuote)) {
    const std::size_t end = text.find(kQuote, 1);
    if (end == text.npos) return std::nullopt;
    word += text.substr(1, end - 1);
    text.remove_prefix(end + 1);
    if (text.starts_with(kQuote)) word += kQuote;
  }
  return word;
}

}  // namespace

std::string ValueText(const ConnectionSettings& settings, Property property) {
  const SettingInfo& setting = Describe(property);
  const int number = settings.Number(property);
  if (setting.IsText()) return settings.Text(property);
  if (setting.kind == SettingKind::Boolean) return number ? "True" : "False";
  if (setting.kind == SettingKind::Enumeration) return ValueName(setting.values, number);
  return std::to_string(number);
}

Error SetValueText(ConnectionSettings& settings, Property property, std::string_view value) {
  const SettingInfo& setting = Describe(property);
  if (setting.IsText()) return settings.SetText(property, value);
  const auto number = ParseNumber(setting, value);
  return number ? settings.SetNumber(property, *number) : Error::InvalidValue;
}

std::string FullSettingsText(const ConnectionSettings& settings) { return ListSettings(settings, nullptr); }

std::string ChangedSettingsText(const ConnectionSettings& settings, const ConnectionSettings& reference) {
  return ListSettings(settings, &reference);
}

std::string SettingPair(Property property, std::string_view value) {
  return std::string{Describe(property).keyword} + ' ' + Quoted(value);
}

Error ApplySettingsText(ConnectionSettings& settings, std::string_view text) {
  const auto words = SplitSettingsText(text);
  if (!words) return Error::InvalidValue;
  // Works on a copy, so an error at a later pair leaves the caller's settings as they were.
  ConnectionSettings changed = settings;
  // Can be read once for the whole text, since the type has no keyword and no pair can change it.
  const Transport transport = settings.Transport();
  for (std::size_t i = 0; i < words->size(); i += 2) {
    const SettingInfo* setting = FindSetting((*words)[i]);
    if (!setting) return Error::UnknownKeyword;
    // An odd number of words leaves the last keyword without a value. An unknown keyword in that
    // place is reported as unknown first.
    if (i + 1 == words->size()) return Error::MissingValue;
    // Before a type is chosen any setting may be given: older files hold the type last.
    if (transport != Transport::None && !setting->AppliesTo(transport)) {
      return Error::KeywordNotForType;
    }
    const Error error = SetValueText(changed, setting->property, (*words)[i + 1]);
    if (error != Error::None) return error;
  }
  settings = changed;
  return Error::None;
}

Error ReadNamedSetting(const ConnectionSettings& settings, std::string_view keyword, std::string& value) {
  const SettingInfo* setting = FindSetting(keyword);
  if (!setting) return Error::UnknownKeyword;
  if (!setting->AppliesTo(settings.Transport())) return Error::KeywordNotForType;
  // Asking for the password succeeds but yields an empty value. On an error `value` is left
  // untouched.
  value = setting->property == Property::Password ? "" : ValueText(settings, setting->property);
  return Error::None;
}

std::optional<std::vector<std::string>> SplitSettingsText(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t start; (start = text.find_first_not_of(kBlanks)) != text.npos;) {
    text.remove_prefix(start);
    if (!text.starts_with(kQuote)) {
      // An unquoted word runs to the next blank or the end of the text; a quotation mark inside it
      // is an ordinary character.
      words.emplace_back(text.substr(0, text.find_first_of(kBlanks)));
      text.remove_prefix(words.back().size());
    } else if (auto word = TakeQuoted(text)) {
      words.push_back(std::move(*word));
    } else {
      return std::nullopt;
    }
  }
  return words;
}

}  // namespace terminal::vcom
