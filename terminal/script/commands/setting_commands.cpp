// SET, QUIET and LOG: settings changed by scripts.
#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "base/scope_guard.h"
#include "base/text.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/common/scrambler.h"
#include "terminal/common/settings/setting_keywords.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/common/settings/setting_values.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/input/model/action_text.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/printing_ids.h"
#include "terminal/script/commands/commands.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/services/messages.h"

namespace terminal::ycl {
namespace {

bool IsNumber(SettingId id) { return !IsTextSetting(id) && GetSettingItem(id).type != SettingType::Character; }

constexpr int kWholeVariableLength = 32767;  // SET's word for the longest value that variables may hold

// Words that older scripts use for values that now have other names.
struct ValueAlias {
  SettingId id;
  std::string_view word;
  int value;
};
constexpr ValueAlias kValueAliases[] = {
    {SettingId::NationalReplacementSet, "usascii", 0},
    {SettingId::HostCharacterSet, "yuascii", 34},
};

// A truth value or an enumeration is named by one of its values, a number is an expression. Nothing when the setting
// has no such value.
std::optional<int> ReadNumberValue(Statement& s, SettingId id) {
  const SettingType type = GetSettingItem(id).type;
  if (type != SettingType::Boolean && type != SettingType::Enumeration) {
    const int value = s.Integer();
    if (id == SettingId::VariableLength && value == kWholeVariableLength) return GetSettingMaximum(id);
    if (value < GetSettingMinimum(id) || value > GetSettingMaximum(id)) return std::nullopt;
    return value;
  }
  const std::string word = s.WordValue();
  for (int value = GetSettingMinimum(id); value <= GetSettingMaximum(id); ++value) {
    if (base::EqualsIgnoringCase(GetSettingText(NameForm::Script, id, value), word)) return value;
  }
  for (const ValueAlias& alias : kValueAliases) {
    if (alias.id == id && base::EqualsIgnoringCase(alias.word, word)) return alias.value;
  }
  return std::nullopt;
}

// A text is a string expression or a word; a file or folder may also be a bare name; the transport is a word.
std::string ReadTextValue(Statement& s, SettingId id) {
  const SettingType type = GetSettingItem(id).type;
  if (id == SettingId::ConnectionPort) return s.WordValue();
  if (type == SettingType::File || type == SettingType::Folder) return s.FileName({.expression = true, .slash = true});
  if (s.AtEnd()) return {};
  // A bare word, as older scripts write it, stands for itself.
  const size_t start = s.Position();
  if (auto text = s.TryString(); text && s.AtEnd()) return std::move(*text);
  s.Seek(start);
  return s.WordValue();
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < ' '; }

// The characters that some settings refuse.
bool IsAcceptableText(SettingId id, const std::string& text) {
  switch (id) {
    case SettingId::ZyvStartCharacter:
      return text.empty() || IsControl(text[0]) || text[0] == '(';
    case SettingId::ZyvEndCharacter:
      return text.empty() || IsControl(text[0]) || text[0] == ')';
    case SettingId::ZyvExtraCharacters:
      return std::ranges::none_of(text, [](char c) { return c >= ' ' && static_cast<unsigned char>(c) <= 127; });
    default:
      return true;
  }
}

// PRINTER-FILE: the file must open for output before it is stored; what becomes of an existing file goes with it.
bool CheckPrinterFile(Statement& s, const std::string& name, PrintFileExists& exists) {
  if (s.Accept("APPEND")) {
    exists = PrintFileExists::Append;
  } else if (s.Accept("DELETE")) {
    exists = PrintFileExists::Replace;
  }
  if (!s.End() || name.empty()) return static_cast<bool>(s);
  OpenFlags flags = OpenFlag::Buffered;
  if (s.showMessages) flags.Set(OpenFlag::ReportErrors);
  if (exists == PrintFileExists::Append) flags.Set(OpenFlag::Append);
  if (exists == PrintFileExists::Replace) flags.Set(OpenFlag::Replace);
  const bool opened = OpenChannel(kPrintFileChannel, ChannelKind::TextFile, ChannelMode::Output, flags, name);
  CloseChannel(kPrintFileChannel);
  if (!opened) s.FailAtRuntime();
  return opened;
}

// The values of PRINTER-INTERFACE.
enum class PrintDestination { Printer, Disk };

// PRINTER-INTERFACE: the printer is taken only when one is set up, and the output that is open now goes to where it
// was begun. False, after telling the user, when there is no printer; that is no error of the script.
bool ClosePrintOutputFor(PrintDestination destination) {
  if (destination == PrintDestination::Printer && !Periphery().ValidatePrinterSelection()) {
    ShowMessage(IDS_PRINTER_NAME_INCOMPLETE, kError);
    return false;
  }
  Periphery().ClosePrinterOutput(true);
  return true;
}

void SetValue(Statement& s, const SettingKeyword& found) {
  const SettingId id = found.id;
  if (IsNumber(id)) {
    const std::optional<int> number = ReadNumberValue(s, id);
    if (!s.Require(GetSettingItem(id).flags.Has(SettingFlag::Changeable)) || !s.End() || !s.Require(number.has_value()))
      return;
    if (id == SettingId::PrintToDisk && !ClosePrintOutputFor(PrintDestination{*number})) return;
    return SetSetting(id, *number);
  }
  std::string value = ReadTextValue(s, id);
  if (!s.Require(GetSettingItem(id).flags.Has(SettingFlag::Changeable))) return;
  PrintFileExists exists = PrintFileExists::Ask;
  if (id == SettingId::PrintFile) {
    if (!CheckPrinterFile(s, value, exists)) return;
  } else if (!s.End()) {
    return;
  }
  if (id == SettingId::ZyvPresentation) value = base::ToUpper(value);
  if (!s.Require(IsAcceptableText(id, value))) return;
  // A character is a number of the setting's range, as an integer setting's value is.
  if (GetSettingItem(id).type == SettingType::Character) {
    const int character = value.empty() ? 0 : static_cast<unsigned char>(value.front());
    if (!s.Require(character >= GetSettingMinimum(id) && character <= GetSettingMaximum(id))) return;
  }
  // A host of one transport means nothing to another.
  const bool otherTransport =
      id == SettingId::ConnectionPort && CurrentConnection().Text(vcom::Property::Type) != value;
  if (!s.Require(SetSettingText(id, value) == SettingError::None)) return;
  if (otherTransport) CurrentConnection().SetText(vcom::Property::Host, "");
  if (id == SettingId::PrintFile) SetSetting(SettingId::PrintFileExistsAction, static_cast<int>(exists));
}

// SET keyword value: only keywords that scripts may set, of settings that no restriction has locked; a value the
// setting refuses, or a locked setting, is a syntax error. Obsolete keywords are accepted and do nothing.
void Set(Statement& s) {
  // Whatever the outcome, the display's geometry may have changed, and its scroll bars follow it.
  const base::ScopeExit scrollBars{[] { UpdateTerminalSoon(); }};
  const std::string keyword = s.Keyword();
  const SettingKeyword* found = FindSettingKeyword(keyword);
  if (!found && IsSettingOn(SettingId::YclIgnoreUnknownSettings) && IsRunning()) {
    // The failure is forgiven, and not shown.
    CurrentFrame().tolerance = std::max(CurrentFrame().tolerance, 1);
    s.showMessages = false;
  }
  if (!s.Require(found != nullptr)) return;
  if (found->id == SettingId::None || found->flags.Has(KeywordFlag::Ignored)) {
    s.TakeRest();
    return;
  }
  if (!s.Require(found->flags.Has(KeywordFlag::Settable))) return;
  SetValue(s, *found);
}

// The features that switch groups of commands, in the order in which they are switched.
constexpr CommandId kTransferCommands[] = {CommandId::FileTransfer, CommandId::FileReceive};
constexpr CommandId kColorSetupCommands[] = {CommandId::ColorSetup};

struct CommandGroupFeature {
  std::string_view word;
  std::span<const CommandId> commands;  // empty: every command of the menus
};
const CommandGroupFeature kCommandGroups[] = {
    {"TRANSFERS", kTransferCommands},
    {"SETUP", SetupCommands()},
    {"SETUP-COLOR", kColorSetupCommands},
    {"MENUS", {}},
};

bool IsUnlocked() { return IsSettingOn(SettingId::ProfileUnlocked); }

// A host that may not send commands may still unlock the profile, but only with the stored password.
bool IsLockedHost() {
  return IsRunning() && CurrentFrame().kind == FrameKind::HostCommand &&
         !IsSettingOn(SettingId::HostInitiatedCommands) && !Ycl().hostMayEnable;
}

// The setting to switch, or nothing when the switch is refused. A setting that the site defaults have fixed is not
// switched on; switching it off keeps it out of settings documents too.
std::optional<SettingId> PrepareFeatureSetting(SettingId id, bool enable) {
  if (enable && !IsUnlocked()) return std::nullopt;
  SettingFlags& flags = GetSettingItem(id).flags;
  if (!flags.Has(SettingFlag::Unlockable)) {
    flags.Set(SettingFlag::InDocument, !enable);
    if (enable) return std::nullopt;
  }
  return id;
}

// A disabled feature cannot be changed by the user, an enabled one can.
bool SwitchFeatureSetting(SettingId id, bool enable) {
  const auto setting = PrepareFeatureSetting(id, enable);
  if (!setting) return false;
  SettingFlags& flags = GetSettingItem(*setting).flags;
  flags.Set(SettingFlag::Changeable);
  SetSetting(*setting, enable);
  flags.Set(SettingFlag::Changeable, enable);
  return IsSettingOn(*setting) == enable;
}

// ENABLE or DISABLE of a feature: a setting, one command by its name, or a group of commands.
void SwitchFeature(Statement& s, bool enable) {
  if (enable && IsLockedHost()) return s.Fail();
  if (s.AcceptAlone("FUNCTION")) {
    std::string_view rest = s.Rest();
    const std::optional<CommandId> command = ParseCommandName(rest);
    if (!s.Require(command.has_value())) return;
    s.Seek(s.Text().size() - rest.size());
    if (!s.End()) return;
    return SetCommandState(*command, enable, true);
  }
  for (const CommandGroupFeature& group : kCommandGroups) {
    if (!s.AcceptAlone(group.word)) continue;
    if (!s.End()) return;
    if (group.commands.empty()) return Shell().ForEachMenuCommand(enable);
    for (const CommandId command : group.commands) SetCommandState(command, enable, true);
    return;
  }
  for (const FeatureSetting& feature : FeatureSettings()) {
    if (!s.AcceptAlone(feature.word)) continue;
    if (!s.End()) return;
    s.Require(SwitchFeatureSetting(feature.id, enable));
    return;
  }
  s.Fail();
}

void Enable(Statement& s) {
  if (s.AcceptAlone("ENABLE")) {
    const std::string password{base::TrimRight(s.TakeRest(), kBlanks)};
    if (!s.Require(!password.empty())) return;
    // The stored value is the code without its count byte.
    const std::string stored = GetSettingString(SettingId::ProfilePassword);
    if (!s.Require(!stored.empty() && ScrambleProfilePassword(password).substr(1) == stored)) return;
    SetSettingOn(SettingId::ProfileUnlocked);
    Ycl().hostMayEnable = true;
    return;
  }
  if (!s.Require(IsUnlocked())) return;
  SwitchFeature(s, true);
}

void Disable(Statement& s) {
  if (s.AcceptAlone("ENABLE")) {
    const std::string password{base::TrimRight(s.TakeRest(), kBlanks)};
    if (password.empty()) {
      // The code goes too: after this no password unlocks the profile.
      SetSettingText(SettingId::ProfilePassword, {});
      SetSettingOff(SettingId::ProfileUnlocked);
      return;
    }
    if (!IsUnlocked()) return s.FailAtRuntime();
    SetSettingCounted(SettingId::ProfilePassword, ScrambleProfilePassword(password));
    SetSettingOff(SettingId::ProfileUnlocked);
    return;
  }
  SwitchFeature(s, false);
}

// QUIET names one of the three quiet settings and its state.
void Quiet(Statement& s) {
  std::optional<SettingId> id;
  if (s.Accept("COMMAND")) {
    id = SettingId::QuietCommand;
  } else if (s.Accept("DISPLAY")) {
    id = SettingId::QuietDisplay;
  } else if (s.Accept("STATUS")) {
    id = SettingId::QuietStatus;
  }
  const bool off = s.Accept("OFF");
  const bool on = !off && s.Accept("ON");
  if (s.Require(id && (on || off)) && s.End()) SetSetting(*id, on);
}

void Log(Statement& s) {
  const bool off = s.Accept("OFF");
  if (s.End()) SetSetting(SettingId::PrinterLogging, !off);
}

}  // namespace

std::span<const FeatureSetting> FeatureSettings() {
  static constexpr FeatureSetting kFeatures[] = {
      {"YCL", SettingId::EnableYcl},
      {"YCL-HOST", SettingId::HostInitiatedCommands},
      {"YCL-LOCAL", SettingId::EnableYclLocal},
      {"TRACING", SettingId::EnableTracing},
      {"HOST-DIRECTORY", SettingId::EnableHostDirectory},
      {"SAVE-PASSWORDS", SettingId::EnableSavePasswords},
  };
  return kFeatures;
}

void InstallSettingCommands() {
  SetHandlers({
      {Command::Set, Set},
      {Command::Enable, Enable},
      {Command::Disable, Disable},
      {Command::Quiet, Quiet},
      {Command::Log, Log},
  });
}

}  // namespace terminal::ycl
