// SET, QUIET and LOG: settings changed by scripts.
#include <optional>

#include "base/text.h"
#include "terminal/common/scrambler.h"
#include "terminal/script/commands/commands.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/settings/store/setting_keywords.h"
#include "terminal/settings/store/setting_table.h"
#include "terminal/settings/store/settings.h"

namespace terminal::ycl {
namespace {

bool IsNumber(SettingId id) { return !IsTextSetting(id) && GetSettingItem(id).type != SettingType::Character; }

// A truth value or an enumeration is named by one of its values, a number is an expression. Nothing when the setting
// has no such value.
std::optional<int> ReadNumberValue(Statement& s, SettingId id) {
  const SettingType type = GetSettingItem(id).type;
  if (type != SettingType::Boolean && type != SettingType::Enumeration) {
    const int value = s.Integer();
    if (value < GetSettingMinimum(id) || value > GetSettingMaximum(id)) return std::nullopt;
    return value;
  }
  const std::string word = s.WordValue();
  for (int value = GetSettingMinimum(id); value <= GetSettingMaximum(id); ++value) {
    if (base::EqualsIgnoringCase(GetSettingText(NameForm::Script, id, value), word)) return value;
  }
  return std::nullopt;
}

// SET keyword value: only keywords that scripts may set, of settings that no restriction has locked; a value the
// setting refuses, or a locked setting, is a syntax error.
void Set(Statement& s) {
  const std::string keyword = s.Keyword();
  const SettingKeyword* found = FindSettingKeyword(keyword);
  if (!s.Require(found && found->flags.Has(KeywordFlag::Settable))) return;
  if (!s.Require(GetSettingItem(found->id).flags.Has(SettingFlag::Changeable))) return;
  if (IsNumber(found->id)) {
    const std::optional<int> number = ReadNumberValue(s, found->id);
    if (!s.End() || found->flags.Has(KeywordFlag::Ignored) || !s.Require(number.has_value())) return;
    return SetSetting(found->id, *number);
  }
  const std::string value = s.WordValue();
  if (!s.End() || found->flags.Has(KeywordFlag::Ignored)) return;
  s.Require(SetSettingText(found->id, value) == SettingError::None);
}

struct Feature {
  std::string_view word;
  SettingId id;
};
constexpr Feature kFeatures[] = {
    {"YCL", SettingId::EnableYcl},
    {"YCL-HOST", SettingId::HostInitiatedCommands},
    {"YCL-LOCAL", SettingId::EnableYclLocal},
    {"TRACING", SettingId::EnableTracing},
    {"HOST-DIRECTORY", SettingId::EnableHostDirectory},
    {"SAVE-PASSWORDS", SettingId::EnableSavePasswords},
};

const Feature* ReadFeature(Statement& s) {
  for (const Feature& feature : kFeatures) {
    if (s.AcceptAlone(feature.word)) return &feature;
  }
  s.Fail();
  return nullptr;
}

bool IsUnlocked() { return IsSettingOn(SettingId::ProfileUnlocked); }

// A host that may not send commands may still unlock the profile, but only with the stored password.
bool IsLockedHost() {
  return IsRunning() && CurrentFrame().kind == FrameKind::HostCommand &&
         !IsSettingOn(SettingId::HostInitiatedCommands) && !Ycl().hostMayEnable;
}

void Enable(Statement& s) {
  if (s.AcceptAlone("ENABLE")) {
    const std::string password{base::TrimRight(s.TakeRest(), kBlanks)};
    if (!s.Require(!password.empty())) return;
    const std::string stored = GetSettingString(SettingId::ProfilePassword);
    if (!s.Require(!stored.empty() && DigestPassphrase(password) == stored)) return;
    SetSettingOn(SettingId::ProfileUnlocked);
    Ycl().hostMayEnable = true;
    return;
  }
  const Feature* feature = ReadFeature(s);
  if (!s.End() || !s.Require(IsUnlocked() && !IsLockedHost())) return;
  SetSetting(feature->id, true);
  s.Require(IsSettingOn(feature->id));
}

void Disable(Statement& s) {
  if (s.AcceptAlone("ENABLE")) {
    const std::string password{base::TrimRight(s.TakeRest(), kBlanks)};
    if (password.empty()) {
      // While locked the stored code stays, or no password could ever unlock the profile again.
      if (IsUnlocked()) SetSettingText(SettingId::ProfilePassword, {});
      SetSettingOff(SettingId::ProfileUnlocked);
      return;
    }
    if (!IsUnlocked()) return s.FailAtRuntime();
    SetSettingText(SettingId::ProfilePassword, DigestPassphrase(password));
    SetSettingOff(SettingId::ProfileUnlocked);
    return;
  }
  const Feature* feature = ReadFeature(s);
  if (s.End()) SetSetting(feature->id, false);
}

void Quiet(Statement& s) {
  SettingId id = SettingId::QuietDisplay;
  if (s.Accept("COMMAND")) {
    id = SettingId::QuietCommand;
  } else if (s.Accept("STATUS")) {
    id = SettingId::QuietStatus;
  } else {
    s.Accept("DISPLAY");
  }
  const bool on = !s.Accept("OFF");
  if (on) s.Accept("ON");
  if (s.End()) SetSetting(id, on);
}

void Log(Statement& s) {
  const bool off = s.Accept("OFF");
  if (s.End()) SetSetting(SettingId::PrinterLogging, !off);
}

}  // namespace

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
