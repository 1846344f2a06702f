// VERIFY: the settings that scripts name, with their values and syntax, and the features that ENABLE and DISABLE
// switch, listed on the terminal screen.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "base/scope_guard.h"
#include "base/text.h"
#include "terminal/common/automation_hooks.h"
#include "terminal/common/settings/setting_keywords.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/text.h"
#include "terminal/engine/emulator.h"
#include "terminal/input/model/command_table.h"
#include "terminal/script/commands/commands.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/interpreter/keyword_tables.h"
#include "terminal/script/script_up.h"

namespace terminal::ycl {
namespace {

std::string Text(ListingText text) { return GetListingText(text); }

constexpr size_t kValueColumn = 30;
constexpr size_t kStateColumn = 40;
constexpr size_t kRemarkIndent = 32;
constexpr int kLibraryFailure = 42;  // TRANSFER-MESSAGE values whose text is kept in a setting of its own
constexpr int kProtocolFailure = 43;

struct VerifyOptions {
  bool all = false;
  bool changed = false;
  bool command = false;
  bool none = false;
  bool syntax = false;
  bool value = false;
  bool properties = false;
  std::optional<bool> enabled;  // ENABLED or DISABLED: the feature list
  std::optional<std::string> pattern;

  bool Matches(std::string_view name) const {
    if (!pattern) return true;
    if (pattern->find_first_of("*?[") == std::string::npos) return *pattern == name;
    return MatchWildcardPattern(*pattern, name).value_or(true);
  }
  bool Exact() const { return pattern && pattern->find_first_of("*?[") == std::string::npos; }
};

struct VerifyWord {
  std::string_view word;
  bool VerifyOptions::*option;
};
constexpr VerifyWord kVerifyWords[] = {
    {"ALL", &VerifyOptions::all},          {"CHANGED", &VerifyOptions::changed},
    {"COMMANDS", &VerifyOptions::command}, {"COMMAND", &VerifyOptions::command},
    {"NONE", &VerifyOptions::none},        {"SYNTAX", &VerifyOptions::syntax},
    {"VALUE", &VerifyOptions::value},      {"PROPERTIES", &VerifyOptions::properties},
};

// Each option at most once; any other word is the one name pattern.
std::optional<VerifyOptions> ReadOptions(Statement& s) {
  VerifyOptions options;
  while (s.More()) {
    const auto word = std::ranges::find_if(kVerifyWords, [&](const VerifyWord& w) { return s.AcceptAlone(w.word); });
    if (word != std::end(kVerifyWords)) {
      s.Require(!std::exchange(options.*word->option, true));
    } else if (s.AcceptAlone("ENABLED")) {
      s.Once(options.enabled, true);
    } else if (s.AcceptAlone("DISABLED")) {
      s.Once(options.enabled, false);
    } else {
      const std::string_view rest = s.Rest();
      const std::string pattern{rest.substr(0, rest.find_first_of(kBlanks))};
      s.Once(options.pattern, base::ToUpper(pattern));
      s.Seek(s.Position() + pattern.size());
      s.Seek(s.Text().size() - base::TrimLeft(s.Rest(), kBlanks).size());
    }
  }
  if (!s.End()) return std::nullopt;
  return options;
}

// The next piece of a listing line to be placed whole: a quoted value, a closing brace, or a word, each with the blanks
// that follow it; a line end alone.
size_t PieceLength(std::string_view rest) {
  if (rest.starts_with("\r\n")) return 2;
  size_t end = 1;
  if (rest[0] == '"') {
    for (; end < rest.size() && rest[end] != '"'; ++end) {
      if (rest[end] == '\\') ++end;
    }
    end = std::min(end + 1, rest.size());
  } else if (rest[0] != '}') {
    end = std::min(rest.find_first_of(" }\r\"", 1), rest.size());
  }
  return std::min(rest.find_first_not_of(' ', end), rest.size());
}

// Shows a listing line so that each piece fits the row: one that would reach the margin starts a new line indented
// as the remarks are, except a closing brace that ends exactly there.
void DisplayWrapped(std::string_view line) {
  while (!line.empty()) {
    const size_t length = PieceLength(line);
    std::string_view piece = line.substr(0, length);
    line.remove_prefix(length);
    if (piece == "\r\n") {
      DisplayThroughEmulator(piece);
      continue;
    }
    const Screen& screen = Engine().screen;
    const int width = screen.RightLimit() + 1;
    const std::string_view text = piece.substr(0, piece.find_last_not_of(' ') + 1);
    const int end = screen.Column() + static_cast<int>(text.size());
    const bool fits = end < width || (text == "}" && end == width);
    if (!fits && screen.Column() > static_cast<int>(kRemarkIndent))
      DisplayThroughEmulator("\r\n" + std::string(kRemarkIndent, ' '));
    // Blanks that would reach the margin are left out.
    const int room = std::max(width - 1 - screen.Column(), static_cast<int>(text.size()));
    DisplayThroughEmulator(piece.substr(0, std::min(piece.size(), static_cast<size_t>(room))));
  }
}

void PadTo(std::string& line, size_t column) { line.append(line.size() < column ? column - line.size() : 1, ' '); }

std::string Quoted(const std::string& text) {
  return "\"" + EscapeControlChars(text, static_cast<char>(GetSetting(SettingId::LiteralEscape))) + "\"";
}

bool IsNamedType(SettingType type) { return type == SettingType::Boolean || type == SettingType::Enumeration; }

std::string ValueName(SettingId id, int value) { return base::ToUpper(GetSettingText(NameForm::Script, id, value)); }

// The automation object's name of a value, such as "vcUNIX"; empty when it has none.
std::string AutomationValueName(SettingId id, int value) {
  return Automation().ScriptValueName ? Automation().ScriptValueName(id, value) : std::string{};
}

std::string PropertyNameOf(SettingId id) { return ScriptUp().PropertyName ? ScriptUp().PropertyName(id) : ""; }

// The value as a script would write it; with `automationNames` a named value as the automation object names it.
std::string ShowValue(SettingId id, bool automationNames = false) {
  const SettingType type = GetSettingItem(id).type;
  if (id == SettingId::Answerback && IsSettingOn(SettingId::AnswerbackConcealed)) return {};
  if (id == SettingId::TransferMessage) {
    const int message = GetSetting(id);
    if (message == kLibraryFailure) return Quoted(GetSettingString(SettingId::ZyvHostErrorMessage));
    if (message == kProtocolFailure) return Quoted(GetSettingString(SettingId::TransferFailureText));
  }
  if (IsNamedType(type)) {
    const std::string automationName = automationNames ? AutomationValueName(id, GetSetting(id)) : "";
    return automationName.empty() ? ValueName(id, GetSetting(id)) : automationName;
  }
  if (type == SettingType::Character || IsTextSetting(id)) {
    std::string text = Quoted(GetSettingString(id));
    if (id == SettingId::PrintFile && !GetSettingString(id).empty())
      text += " " + ValueName(SettingId::PrintFileExistsAction, GetSetting(SettingId::PrintFileExistsAction));
    return text;
  }
  return GetSettingString(id);
}

std::string ShowSyntax(SettingId id) {
  const SettingType type = GetSettingItem(id).type;
  if (IsNamedType(type)) {
    const int last = id == SettingId::TransferMessage ? 1 : GetSettingMaximum(id);
    std::string names = Text(ListingText::OpenBrace);
    for (int value = GetSettingMinimum(id); value <= last; ++value) {
      if (value > GetSettingMinimum(id)) names += Text(ListingText::Bar);
      names += ValueName(id, value);
    }
    return names + Text(ListingText::CloseBrace);
  }
  if (type == SettingType::Character) {
    return Text(ListingText::CharacterRange) + Quoted(std::string(1, static_cast<char>(GetSettingMinimum(id)))) +
           Text(ListingText::Dash) + Quoted(std::string(1, static_cast<char>(GetSettingMaximum(id)))) +
           Text(ListingText::CloseAngle);
  }
  if (type == SettingType::Seconds) return Text(ListingText::Time);
  if (IsTextSetting(id)) {
    std::string text =
        Text(ListingText::TextRange) + std::to_string(GetSettingSize(id) - 1) + Text(ListingText::CloseAngle);
    if (id == SettingId::PrintFile) text += " " + ShowSyntax(SettingId::PrintFileExistsAction);
    return text;
  }
  return std::to_string(GetSettingMinimum(id)) + Text(ListingText::Dash) + std::to_string(GetSettingMaximum(id));
}

// What SET and VALUE make of the keyword, its other keywords, and the default.
std::string ShowRemarks(const SettingKeyword& entry) {
  const std::string indent = "\r\n" + std::string(kRemarkIndent, ' ');
  if (entry.id == SettingId::None)
    return indent + Text(ListingText::IgnoredInSet) + Text(ListingText::NotValidInValue) + Text(ListingText::NotSaved);
  std::string remarks;
  if (GetSettingItem(entry.id).functionKeyMark != 0) remarks += Text(ListingText::OnFunctionKey);
  if (!entry.flags.Has(KeywordFlag::Readable)) remarks += Text(ListingText::NotValidInValue);
  if (!entry.flags.Has(KeywordFlag::Settable)) {
    remarks += Text(ListingText::NotValidInSet);
  } else if (entry.flags.Has(KeywordFlag::Ignored)) {
    remarks += Text(ListingText::IgnoredInSet);
  } else if (!entry.flags.Has(KeywordFlag::Preferred)) {
    remarks += Text(ListingText::NotRecommendedInSet);
  }
  const SettingFlags flags = GetSettingItem(entry.id).flags;
  if (!flags.HasAny(SettingFlag::InDocument | SettingFlag::Saved | SettingFlag::Registry))
    remarks += Text(ListingText::NotSaved) + Text(ListingText::Comma);
  std::string synonyms;
  for (const SettingKeyword& other : SettingKeywords()) {
    if (other.id != entry.id || other.keyword == entry.keyword) continue;
    if (other.flags.Has(KeywordFlag::Readable) || other.flags.Has(KeywordFlag::Settable))
      synonyms += std::string{other.keyword} + Text(ListingText::Comma);
  }
  if (!synonyms.empty()) remarks += Text(ListingText::Synonym) + synonyms;
  std::string text;
  if (!remarks.empty()) text += indent + remarks;
  return text + indent + Text(ListingText::Default) + GetSettingDefaultText(entry.id) + Text(ListingText::Comma) +
         Text(ListingText::Current);
}

bool IsListed(const SettingKeyword& entry, const VerifyOptions& options) {
  if (!options.Matches(entry.keyword)) return false;
  const bool real = entry.id != SettingId::None;
  const bool settable = entry.flags.Has(KeywordFlag::Settable);
  if (options.all ? !(real ? entry.flags.Has(KeywordFlag::Listed) : true)
                  : !(entry.flags.Has(KeywordFlag::Preferred) || (options.Exact() && settable)))
    return false;
  if (options.none && (!settable || entry.flags.Has(KeywordFlag::ConnectionHeld) || !PropertyNameOf(entry.id).empty()))
    return false;
  if (options.command && !settable) return false;
  return !(options.changed && (!real || SettingIsFactoryDefault(entry.id)));
}

// False when nothing was listed.
bool ListSettings(const VerifyOptions& options) {
  DisplayThroughEmulator("\r\n");
  bool listed = false;
  for (const SettingKeyword& entry : SettingKeywords()) {
    if (!IsListed(entry, options)) continue;
    listed = true;
    std::string line = Text(options.command && !options.syntax ? ListingText::SetWord : ListingText::TwoBlanks);
    line += entry.keyword;
    PadTo(line, kValueColumn);
    if (options.syntax) line += ShowSyntax(entry.id) + ShowRemarks(entry);
    if (entry.id != SettingId::None) line += ShowValue(entry.id, options.value);
    DisplayWrapped(line + "\r\n");
    if (PumpWhileBusy(false)) break;
  }
  return listed;
}

// With COMMAND each line is an ENABLE or DISABLE statement that sets the feature as it is.
void ShowFeature(const VerifyOptions& options, const std::string& feature, bool on) {
  if (options.enabled && *options.enabled != on) return;
  std::string line = "  ";
  if (options.command) {
    line += (on ? "ENABLE  " : "DISABLE ") + feature;
  } else {
    line += feature;
    PadTo(line, kStateColumn);
    line += on ? "ENABLED" : "DISABLED";
  }
  DisplayThroughEmulator(line + "\r\n");
}

void ListFeatures(const VerifyOptions& options) {
  DisplayThroughEmulator("\r\n");
  ShowFeature(options, "ENABLE", IsSettingOn(SettingId::ProfileUnlocked));
  for (const FeatureSetting& feature : FeatureSettings()) {
    ShowFeature(options, std::string{feature.word}, IsSettingOn(feature.id));
  }
  for (const CommandDescriptor& command : CommandTable()) {
    const std::string_view name = GetCommandName(command.id);
    if (name.empty() || name.starts_with('?')) continue;
    ShowFeature(options, "FUNCTION " + std::string{name}, command.switchedOn);
    if (PumpWhileBusy(false)) return;
  }
}

// The settings that the property listing leaves out: the automation object has members of their own for them.
constexpr std::pair<int, int> kUnlistedProperties[] = {{50, 50},   {63, 77},   {98, 98},  {158, 158},
                                                       {178, 178}, {251, 251}, {361, 365}};
constexpr SettingId kTransferLinkSetting = SettingId::ZyvTransferLink;
constexpr SettingId kTransferPresentation = SettingId::ZyvPresentation;
const std::string kPropertyIndent(4, ' ');
const std::string kValueIndent(8, ' ');

bool IsUnlistedProperty(SettingId id) {
  const int number = base::ToNumber(id);
  return std::ranges::any_of(kUnlistedProperties,
                             [&](const auto& range) { return number >= range.first && number <= range.second; });
}

const SettingKeyword* PreferredKeyword(SettingId id) {
  const SettingKeyword* found = nullptr;
  for (const SettingKeyword& entry : SettingKeywords()) {
    if (entry.id != id) continue;
    if (entry.flags.Has(KeywordFlag::Preferred)) return &entry;
    if (!found) found = &entry;
  }
  return found;
}

// A value as a script of the automation object writes it: the name of a named value ("unknown", unless ALL, when it
// has none), quoted text, or a number.
std::string ScriptFormValue(SettingId id, int value, bool all) {
  const SettingType type = GetSettingItem(id).type;
  if (IsNamedType(type)) {
    const std::string name = AutomationValueName(id, value);
    if (!name.empty()) return name;
    return all ? ValueName(id, value) : "unknown";
  }
  if (type == SettingType::Character || IsTextSetting(id)) return Quoted(GetSettingString(id));
  return std::to_string(value);
}

std::string PropertyDataType(SettingId id) {
  const SettingType type = GetSettingItem(id).type;
  if (type == SettingType::Boolean) return "Boolean, values are: ";
  if (type == SettingType::Enumeration) return "Enumeration, values are: ";
  if (type == SettingType::Character) return "String, max length = 1";
  if (IsTextSetting(id)) return "String, max length = " + std::to_string(GetSettingSize(id) - 1);
  return "Integer, range = " + std::to_string(GetSettingMinimum(id)) + " to " + std::to_string(GetSettingMaximum(id));
}

std::string PropertySyntax(SettingId id, bool all) {
  const std::string newLine = "\r\n" + kPropertyIndent;
  // The link's keyword stands for the presentation, which has none of its own.
  const SettingKeyword* keyword = PreferredKeyword(id == kTransferLinkSetting ? kTransferPresentation : id);
  std::string text = newLine + "YCL equivalent: " + (keyword ? std::string{keyword->keyword} : "None");
  text += newLine + "Data Type: " + PropertyDataType(id);
  if (IsNamedType(GetSettingItem(id).type) && id != SettingId::TransferMessage) {
    for (int value = GetSettingMinimum(id); value <= GetSettingMaximum(id); ++value) {
      const std::string name = AutomationValueName(id, value);
      text += "\r\n" + kValueIndent + "NB " + (name.empty() ? (all ? ValueName(id, value) : "unknown") : name);
      if (PreferredKeyword(id)) text += " = YCL " + ValueName(id, value);
    }
  }
  // The default value stands alone on its line; only the current value is labelled.
  return text + newLine + GetSettingDefaultText(id) + newLine + Text(ListingText::Current);
}

// The settings as the automation object's properties; false when nothing was listed.
bool ListProperties(const VerifyOptions& options) {
  bool listed = false;
  for (int number = 0; number < kSettingCount; ++number) {
    const auto id = static_cast<SettingId>(number);
    const std::string property = PropertyNameOf(id);
    if (property.empty() || IsUnlistedProperty(id)) continue;
    const SettingKeyword* keyword = PreferredKeyword(id);
    if (!options.Matches(base::ToUpper(property))) continue;
    if (options.none && keyword) continue;
    if (options.changed && SettingIsFactoryDefault(id)) continue;
    listed = true;
    std::string line = "." + property;
    line += options.syntax ? PropertySyntax(id, options.all) : " = ";
    line += ScriptFormValue(id, GetSetting(id), options.all);
    DisplayWrapped(line + "\r\n");
    if (PumpWhileBusy(false)) break;
  }
  return listed;
}

}  // namespace

void Verify(Statement& s) {
  if (Ycl().waitNesting > 0) return s.Fail(Error::AlreadyWaiting);
  const auto options = ReadOptions(s);
  if (!options || IsSettingOn(SettingId::QuietDisplay)) return;
  const base::ScopeExit unload{[] {
    UnloadKeywordTable(KeywordTable::SetKeywords);
    UnloadKeywordTable(KeywordTable::Listing);
  }};
  if (options->enabled) return ListFeatures(*options);
  if (options->properties) {
    if (!ListProperties(*options) && !options->changed) s.FailAtRuntime();
    return;
  }
  if (!ListSettings(*options) && !options->changed) s.FailAtRuntime();
}

}  // namespace terminal::ycl
