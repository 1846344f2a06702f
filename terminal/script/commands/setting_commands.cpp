// SET, QUIET and LOG: settings changed by scripts.
#include "terminal/script/commands/commands.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/settings/store/setting_keywords.h"
#include "terminal/settings/store/settings.h"

namespace terminal::ycl {
namespace {

// SET keyword value: only keywords that scripts may set; a value the setting refuses is a syntax error.
void Set(Statement& s) {
  const std::string keyword = s.Keyword();
  const SettingKeyword* found = FindSettingKeyword(keyword);
  if (!s.Require(found && found->flags.Has(KeywordFlag::Settable))) return;
  const std::string value = s.WordValue();
  if (!s.End() || found->flags.Has(KeywordFlag::Ignored)) return;
  s.Require(SetSettingText(found->id, value) == SettingError::None);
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
      {Command::Quiet, Quiet},
      {Command::Log, Log},
  });
}

}  // namespace terminal::ycl
