// What the user may do: scripts, tracing, saved passwords and the servers for other programs.
#include "terminal/common/automation_hooks.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/input/model/command_table.h"
#include "terminal/settings/apply/apply_settings.h"
#include "terminal/settings/apply/change.h"

namespace terminal {
namespace {

using Id = SettingId;

constexpr SettingId kPermissions[] = {
    Id::EnableBasic, Id::EnableBasicLocal, Id::EnableBasicHost,     Id::EnableOleAutomation,   Id::ProfileUnlocked,
    Id::EnableYcl,   Id::EnableTracing,    Id::EnableHostDirectory, Id::HostInitiatedCommands, Id::EnableYclLocal};

// A language switched on serves the user again; the host gets it back only when that is allowed by itself.
void ApplyLanguageSwitch(const SettingChange& change, SettingId local, SettingId host) {
  change.Store(local, change.value);
  if (!change.IsOn()) change.Store(host, false);
}

// One use of a script language: switching it on needs the unlocked profile, and switches on the language.
void ApplyLanguageUse(const SettingChange& change, SettingId language) {
  if (!change.IsOn()) return;
  if (!change.record.IsOn(Id::ProfileUnlocked)) return change.Store(change.id, false);
  change.Store(language, true);
}

// The language that the user chooses by default must be one that the user may run.
void KeepYclChoosable(const SettingChange& change) {
  if (!change.record.IsOn(Id::EnableYclLocal)) change.Store(Id::DefaultScriptLanguage, ScriptLanguage::Basic);
}

void KeepBasicChoosable(const SettingChange& change) {
  if (!change.record.IsOn(Id::EnableBasicLocal) && change.record.IsOn(Id::EnableYclLocal))
    change.Store(Id::DefaultScriptLanguage, ScriptLanguage::Ycl);
}

void KeepScriptLanguageUsable(const SettingChange& change) {
  const auto language = change.record.As<ScriptLanguage>(Id::DefaultScriptLanguage);
  if (language == ScriptLanguage::Ycl) return KeepYclChoosable(change);
  KeepBasicChoosable(change);
}

void ApplyTraceSwitch(const SettingChange& change) {
  if (!change.record.IsOn(Id::EnableTracing)) change.Store(change.id, false);
  if (!change.InSession()) return;
  const SettingsRecord& record = change.record;
  if (change.id == Id::EventTrace) {
    if (!change.IsOn()) Scripts().EndEventTrace();
    Shell().SetToggleButton(ToggleButton::Capture, record.IsOn(Id::EventTrace));
  }
  if (change.id == Id::Trace) {
    if (record.IsOn(Id::Trace)) Scripts().LogTrafficByte(TraceType{}, 0);
    change.Store(Id::TimedTrace, record.As<TrafficTrace>(Id::Trace) == TrafficTrace::Timed);
  }
  Shell().SetStatusField(StatusField::Trace,
                         record.IsOn(Id::EventTrace) || record.IsOn(Id::Trace) || record.IsOn(Id::Capture));
}

void ApplyTracingPermission(const SettingChange& change) {
  if (!change.record.IsOn(Id::ProfileUnlocked)) change.Store(Id::EnableTracing, false);
  const bool allowed = change.record.IsOn(Id::EnableTracing);
  for (const SettingId id : {Id::EventTrace, Id::Trace, Id::Capture}) {
    if (!allowed) change.Store(id, false);
  }
  if (!change.InSession()) return;
  SetCommandState(CommandId::ToggleTrace, allowed, false);
  NotifyTransportReady(!allowed);
}

void ApplySavePasswords(const SettingChange& change) {
  if (!change.record.IsOn(Id::EnableSavePasswords)) change.Store(Id::SavePasswords, false);
  if (change.InSession())
    GetSettingItem(Id::FtpPassword).flags.Set(SettingFlag::InDocument, IsSettingOn(Id::SavePasswords));
}

}  // namespace

void ApplyPermissionChange(const SettingChange& change) {
  switch (change.id) {
    case Id::EnableYcl:
      ApplyLanguageSwitch(change, Id::EnableYclLocal, Id::HostInitiatedCommands);
      if (change.InSession()) SetCommandState(CommandId::ConnectionDial, change.IsOn(), false);
      break;
    case Id::EnableBasic:
      // The one switch of the language: its local and its host use follow it both ways.
      change.Store(Id::EnableBasicLocal, change.value);
      return change.Store(Id::EnableBasicHost, change.value);
    case Id::HostInitiatedCommands:
    case Id::EnableYclLocal:
      ApplyLanguageUse(change, Id::EnableYcl);
      return KeepYclChoosable(change);
    case Id::EnableBasicHost:
    case Id::EnableBasicLocal:
      ApplyLanguageUse(change, Id::EnableBasic);
      return KeepBasicChoosable(change);
    case Id::DefaultScriptLanguage:
      KeepScriptLanguageUsable(change);
      if (change.InSession()) Scripts().ClearPendingScriptRequest();
      break;
    case Id::EventTrace:
    case Id::Trace:
    case Id::Capture:
      return ApplyTraceSwitch(change);
    case Id::EnableTracing:
      return ApplyTracingPermission(change);
    case Id::SavePasswords:
    case Id::EnableSavePasswords:
      return ApplySavePasswords(change);
    case Id::DdeServerEnable:
      if (change.InSession() && !change.IsOn()) Automation().DdeServerShutdown();
      break;
    case Id::OleServerName:
      if (change.InSession()) Automation().RegisterInRot();
      break;
    default:
      break;
  }
}

void ClearRestrictions() {
  // The profile comes first, since the others can be switched on only while it is unlocked.
  const StoreFlags flags = StoreFlag::KeepSiteLocked;
  PutSettingValue(Id::ProfileUnlocked, true, CurrentSettings(), flags);
  for (const SettingId id : kPermissions)
    PutSettingValue(id, GetSettingItem(id).defaultValue, CurrentSettings(), flags);
  for (const CommandDescriptor& command : CommandTable()) SetCommandState(command.id, true, true);
  for (const SettingId id : SettingOrder()) {
    SettingFlags& itemFlags = GetSettingItem(id).flags;
    if (itemFlags.Has(SettingFlag::Unlockable)) itemFlags.Set(SettingFlag::Changeable);
  }
}

}  // namespace terminal
