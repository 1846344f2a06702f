// VERIFY: the settings that scripts name, with their values and syntax, and the features that ENABLE and DISABLE
// switch, listed on the terminal screen.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "base/text.h"
#include "terminal/common/settings/setting_keywords.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/text.h"
#include "terminal/input/model/command_table.h"
#include "terminal/script/commands/commands.h"
#include "terminal/script/interpreter/interpreter.h"

namespace terminal::ycl {
namespace {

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

void PadTo(std::string& line, size_t column) { line.append(line.size() < column ? column - line.size() : 1, ' '); }

std::string Quoted(const std::string& text) {
  return "\"" + EscapeControlChars(text, static_cast<char>(GetSetting(SettingId::LiteralEscape))) + "\"";
}

bool IsNamedType(SettingType type) { return type == SettingType::Boolean || type == SettingType::Enumeration; }

std::string ValueName(SettingId id, int value) { return base::ToUpper(GetSettingText(NameForm::Script, id, value)); }

// The value as a script would write it.
std::string ShowValue(SettingId id) {
  const SettingType type = GetSettingItem(id).type;
  if (id == SettingId::Answerback && IsSettingOn(SettingId::AnswerbackConcealed)) return {};
  if (id == SettingId::TransferMessage) {
    const int message = GetSetting(id);
    if (message == kLibraryFailure) return Quoted(GetSettingString(SettingId::ZyvHostErrorMessage));
    if (message == kProtocolFailure) return Quoted(GetSettingString(SettingId::TransferFailureText));
  }
  if (IsNamedType(type)) return ValueName(id, GetSetting(id));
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
    std::string names = "{";
    for (int value = GetSettingMinimum(id); value <= last; ++value) {
      if (value > GetSettingMinimum(id)) names += " | ";
      names += ValueName(id, value);
    }
    return names + "}";
  }
  if (type == SettingType::Character) {
    return "<character, " + Quoted(std::string(1, static_cast<char>(GetSettingMinimum(id)))) + "-" +
           Quoted(std::string(1, static_cast<char>(GetSettingMaximum(id)))) + ">";
  }
  if (type == SettingType::Seconds) return "<time>";
  if (IsTextSetting(id)) {
    std::string text = "<text, max len = " + std::to_string(GetSettingSize(id) - 1) + ">";
    if (id == SettingId::PrintFile) text += " " + ShowSyntax(SettingId::PrintFileExistsAction);
    return text;
  }
  return std::to_string(GetSettingMinimum(id)) + "-" + std::to_string(GetSettingMaximum(id));
}

// What SET and VALUE make of the keyword, its other keywords, and the default.
std::string ShowRemarks(const SettingKeyword& entry) {
  const std::string indent = "\r\n" + std::string(kRemarkIndent, ' ');
  if (entry.id == SettingId::None) return indent + "Ignored in SET command, Not valid in VALUE, Not Saved";
  std::string remarks;
  if (!entry.flags.Has(KeywordFlag::Readable)) remarks += "Not valid in VALUE, ";
  if (!entry.flags.Has(KeywordFlag::Settable)) {
    remarks += "Not valid in SET command, ";
  } else if (entry.flags.Has(KeywordFlag::Ignored)) {
    remarks += "Ignored in SET command, ";
  } else if (!entry.flags.Has(KeywordFlag::Preferred)) {
    remarks += "Not recommended in SET command, ";
  }
  const SettingFlags flags = GetSettingItem(entry.id).flags;
  if (!flags.HasAny(SettingFlag::InDocument | SettingFlag::Saved | SettingFlag::Registry)) remarks += "Not Saved, ";
  std::string synonyms;
  for (const SettingKeyword& other : SettingKeywords()) {
    if (other.id != entry.id || other.keyword == entry.keyword) continue;
    if (other.flags.Has(KeywordFlag::Readable) || other.flags.Has(KeywordFlag::Settable))
      synonyms += std::string{other.keyword} + ", ";
  }
  if (!synonyms.empty()) remarks += "Synonym: " + synonyms;
  std::string text;
  if (!remarks.empty()) text += indent + remarks;
  return text + indent + "Default: " + GetSettingDefaultText(entry.id) + ", Current: ";
}

bool IsListed(const SettingKeyword& entry, const VerifyOptions& options) {
  if (!options.Matches(entry.keyword)) return false;
  const bool real = entry.id != SettingId::None;
  const bool settable = entry.flags.Has(KeywordFlag::Settable);
  if (options.all ? !(real ? entry.flags.Has(KeywordFlag::Listed) : true)
                  : !(entry.flags.Has(KeywordFlag::Preferred) || (options.Exact() && settable)))
    return false;
  if (options.none && (!settable || entry.flags.Has(KeywordFlag::ConnectionHeld))) return false;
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
    std::string line = options.command && !options.syntax ? "SET " : "  ";
    line += entry.keyword;
    PadTo(line, kValueColumn);
    if (options.syntax) line += ShowSyntax(entry.id) + ShowRemarks(entry);
    if (entry.id != SettingId::None) line += ShowValue(entry.id);
    DisplayThroughEmulator(line + "\r\n");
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

}  // namespace

void Verify(Statement& s) {
  if (Ycl().waitNesting > 0) return s.Fail(Error::AlreadyWaiting);
  const auto options = ReadOptions(s);
  if (!options || IsSettingOn(SettingId::QuietDisplay)) return;
  if (options->enabled) return ListFeatures(*options);
  // The automation object's names for settings are its own; the command language lists them by keyword only.
  if (options->properties) return s.Fail(Error::UnknownCommand);
  if (!ListSettings(*options) && !options->changed) s.FailAtRuntime();
}

}  // namespace terminal::ycl
