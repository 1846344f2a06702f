// Members that read and change the restrictions of the session: single commands, groups of features and single
// properties, and the lock that keeps them, with an optional password.
#include <algorithm>
#include <array>

#include "terminal/automation/members/members.h"
#include "terminal/automation/members/setting_properties.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/common/scrambler.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/input/model/action_text.h"
#include "terminal/input/model/command_table.h"

namespace terminal::automation {
namespace {

// What the group and property reads answer.
enum ProfileState : int { kEnabled = -1, kDisabled = 0, kPartiallyEnabled = -2 };

// Scripts pass these numbers, so they must keep their values.
enum class CommandGroup {
  Basic = 1,
  Ycl = 2,
  BasicHost = 3,
  BasicLocal = 4,
  OleAutomation = 5,
  YclHost = 6,
  YclLocal = 7,
  Setup = 8,
  FileTransfer = 9,
  HostDirectory = 10,
  Tracing = 11,
  Menus = 12,
  SavePasswords = 13,
  FileTransferReceive = 14,
  FileTransferSend = 15,
};

struct GroupSetting {
  CommandGroup group;
  SettingId setting;
};

// The groups that are one setting each. FileTransfer, Setup and Menus have no row because they
// combine several switches; the two group members handle them once this table has found nothing.
constexpr GroupSetting kGroupSettings[] = {
    {CommandGroup::Basic, SettingId::EnableBasic},
    {CommandGroup::Ycl, SettingId::EnableYcl},
    {CommandGroup::BasicHost, SettingId::EnableBasicHost},
    {CommandGroup::BasicLocal, SettingId::EnableBasicLocal},
    {CommandGroup::OleAutomation, SettingId::EnableOleAutomation},
    {CommandGroup::YclHost, SettingId::HostInitiatedCommands},
    {CommandGroup::YclLocal, SettingId::EnableYclLocal},
    {CommandGroup::HostDirectory, SettingId::EnableHostDirectory},
    {CommandGroup::Tracing, SettingId::EnableTracing},
    {CommandGroup::SavePasswords, SettingId::EnableSavePasswords},
    {CommandGroup::FileTransferReceive, SettingId::EnableFileTransferReceive},
    {CommandGroup::FileTransferSend, SettingId::EnableFileTransferSend},
};

// The lock hinders lifting a restriction, not adding one: switching a command or group off works
// in a locked profile too.
bool IsUnlocked() { return IsSettingOn(SettingId::ProfileUnlocked); }
// Setting 354 keeps the code without its count byte.
std::string StoredCode() { return CurrentSettings().Text(SettingId::ProfilePassword); }
void StoreCode(std::string_view counted) {
  // The first byte is cut off as the count. An empty input is passed on as it is, because
  // substr(1) on an empty view throws, and it clears the stored code.
  PutSettingText(SettingId::ProfilePassword, counted.empty() ? counted : counted.substr(1), CurrentSettings(),
                 StoreFlag::Unmarked);
}

// Nothing is returned both for a combined group and for an unknown number, so callers must test
// the combined groups before raising an error.
std::optional<SettingId> GroupSettingOf(CommandGroup group) {
  const auto row = std::ranges::find(kGroupSettings, group, &GroupSetting::group);
  if (row == std::end(kGroupSettings)) return std::nullopt;
  return row->setting;
}

std::optional<CommandId> CommandOfName(Call& call) {
  std::string name = call.Text(0);
  if (name.empty()) {
    call.Raise(AutomationError::InvalidArgument);
    return std::nullopt;
  }
  std::string_view rest = name;
  const auto id = ParseCommandName(rest);
  // The parser moves the view forward, and the name must be used up: a command followed by
  // something more is refused like an unknown one.
  if (!id || !rest.empty()) {
    call.Raise(AutomationError::InvalidBuiltInFunction);
    return std::nullopt;
  }
  return id;
}

void GetCommandProfile(Call& call) {
  const auto id = CommandOfName(call);
  // The error has been raised by CommandOfName; the member still answers 0.
  if (!id) return call.ReturnInteger(0);
  call.ReturnBool(FindCommandDescriptor(*id).switchedOn);
}

void SetCommandProfile(Call& call) {
  const auto id = CommandOfName(call);
  if (!id) return;
  if (call.Integer(1) == 0) return SetCommandState(*id, false, true);
  // Switching on needs both an unlocked profile and a command that may be changed. Switching off
  // returned above without either test.
  if (!IsUnlocked() || !FindCommandDescriptor(*id).changeable) return call.Raise(AutomationError::ProfileLocked);
  SetCommandState(*id, true, true);
}

// Equality is tested first, so 0 of 0 counts as enabled. Of two switches, 2 on gives -1, 0 on
// gives 0 and 1 on gives -2.
int CountedState(int on, int all) { return on == all ? kEnabled : on == 0 ? kDisabled : kPartiallyEnabled; }

void GetCommandGroupProfile(Call& call) {
  const auto group = static_cast<CommandGroup>(call.Integer(0));
  if (const auto setting = GroupSettingOf(group)) return call.ReturnBool(IsSettingOn(*setting));
  if (group == CommandGroup::FileTransfer) {
    const int on = IsSettingOn(SettingId::EnableFileTransferReceive) + IsSettingOn(SettingId::EnableFileTransferSend);
    return call.ReturnInteger(CountedState(on, 2));
  }
  if (group == CommandGroup::Setup) {
    int all = 0;
    int on = 0;
    for (const CommandId id : SetupCommands()) {
      const CommandDescriptor& descriptor = FindCommandDescriptor(id);
      // A command whose lookup yields the descriptor of another id is left out of both counts, so
      // it cannot turn a full group into a partial one.
      if (descriptor.id != id) continue;
      ++all;
      on += descriptor.switchedOn;
    }
    return call.ReturnInteger(CountedState(on, all));
  }
  if (group == CommandGroup::Menus) {
    switch (Shell().MenuCommandsState()) {
      case MenuCommands::All:
        return call.ReturnInteger(kEnabled);
      case MenuCommands::Some:
        return call.ReturnInteger(kPartiallyEnabled);
      case MenuCommands::None:
        return call.ReturnInteger(kDisabled);
    }
  }
  // Reached by unknown numbers; the error is raised and 0 is answered as well.
  call.Raise(AutomationError::InvalidArgument);
  call.ReturnInteger(0);
}

// A disabled group's setting can no longer be changed by the user. A setting that the site defaults lock belongs to
// the session document while its group is disabled, and no longer once a script has tried to enable it.
bool SetGroupSetting(SettingId id, bool enable) {
  // A reference, so the flag changes below act on the setting itself.
  SettingFlags& flags = GetSettingItem(id).flags;
  if (!flags.Has(SettingFlag::Unlockable)) flags.Set(SettingFlag::InDocument, !enable);
  if (enable && !flags.Has(SettingFlag::Unlockable)) return false;
  // The flag is raised for the write and gets its final value afterwards. Disabling thus ends with
  // the value off and the setting fixed, enabling with the value on and the setting changeable.
  flags.Set(SettingFlag::Changeable);
  PutSettingValue(id, enable, CurrentSettings(), StoreFlag::Unmarked);
  flags.Set(SettingFlag::Changeable, enable);
  return true;
}

void SetCommandGroupProfile(Call& call) {
  const auto group = static_cast<CommandGroup>(call.Integer(0));
  const bool enable = call.Integer(1) != 0;
  // Checked before the group is looked at, so in a locked profile enabling an unknown group
  // reports the lock, not the argument.
  if (enable && !IsUnlocked()) return call.Raise(AutomationError::ProfileLocked);
  if (const auto setting = GroupSettingOf(group)) {
    if (!SetGroupSetting(*setting, enable)) call.Raise(AutomationError::ProfileLocked);
    return;
  }
  if (group == CommandGroup::FileTransfer) {
    // Both directions are attempted even when the first is refused, so one can change although the
    // call raises ProfileLocked.
    for (const SettingId id : {SettingId::EnableFileTransferReceive, SettingId::EnableFileTransferSend})
      if (!SetGroupSetting(id, enable)) call.Raise(AutomationError::ProfileLocked);
    return;
  }
  if (group == CommandGroup::Setup) {
    // One command that may not be changed refuses the whole group before anything is switched, so
    // enabling is all or nothing. Disabling has no such condition.
    if (enable &&
        std::ranges::any_of(SetupCommands(), [](CommandId id) { return !FindCommandDescriptor(id).changeable; }))
      return call.Raise(AutomationError::ProfileLocked);
    for (const CommandId id : SetupCommands()) SetCommandState(id, enable, true);
    return;
  }
  if (group == CommandGroup::Menus) return Shell().ForEachMenuCommand(enable);
  call.Raise(AutomationError::InvalidArgument);
}

// The setting of a property name, or nothing after raising the error.
std::optional<SettingId> PropertySetting(Call& call) {
  const SettingId id = FindSettingByName(call.Text(0));
  // An unknown name and a setting that is neither readable nor writable as a property raise the
  // same error, so a script cannot tell them apart.
  if (id == SettingId::None) {
    call.Raise(AutomationError::InvalidArgument);
    return std::nullopt;
  }
  const SettingFlags flags = GetSettingItem(id).flags;
  if (!flags.HasAny(SettingFlag::ReadableProperty | SettingFlag::WritableProperty)) {
    call.Raise(AutomationError::InvalidArgument);
    return std::nullopt;
  }
  return id;
}

void PropertyIsModifiable(Call& call) {
  const auto id = PropertySetting(call);
  if (!id) return call.ReturnInteger(0);
  call.ReturnBool(GetSettingItem(*id).flags.Has(SettingFlag::Changeable | SettingFlag::WritableProperty));
}

// What SetPropertyProfile's IsEnabled asks for.
enum PropertyProfile : int { kMakeChangeable = -1, kMakeFixed = 0, kBackToDefault = 2 };

void SetPropertyProfile(Call& call) {
  const auto id = PropertySetting(call);
  if (!id) return;
  SettingFlags& flags = GetSettingItem(*id).flags;
  switch (call.Integer(1)) {
    case kMakeChangeable:
      // Nothing would be lifted, so this is no error even in a locked profile.
      if (flags.Has(SettingFlag::Changeable)) return;
      // Making a setting changeable lifts a restriction, which the lock forbids.
      if (!IsUnlocked() || !flags.Has(SettingFlag::Unlockable)) return call.Raise(AutomationError::ProfileLocked);
      flags.Set(SettingFlag::Changeable);
      return;
    case kMakeFixed:
      // Adds a restriction, so the lock is not consulted.
      flags.Clear(SettingFlag::Changeable);
      return;
    case kBackToDefault:
      // Going back to a changeable default lifts a restriction too.
      if (!IsUnlocked() && flags.Has(SettingFlag::Unlockable) && !flags.Has(SettingFlag::Changeable))
        return call.Raise(AutomationError::ProfileLocked);
      // The default is whether the setting is unlockable: with that flag it becomes changeable,
      // without it fixed. The second case only restricts, which is why it passes the test above in
      // a locked profile.
      flags.Set(SettingFlag::Changeable, flags.Has(SettingFlag::Unlockable));
      return;
    default:
      // Other numbers, 1 for example, change nothing and raise nothing.
      return;
  }
}

void LockProfile(Call& call) {
  // A locked profile cannot be locked again, which keeps a second call from replacing the stored
  // code.
  if (!IsUnlocked()) return call.Raise(AutomationError::ProfileLocked);
  const auto password = OptionalText(call, 1);
  if (!password) return call.Raise(AutomationError::TypeMismatch);
  // A first argument other than 0 insists on a password. With 0 the password may be left out, but
  // one that is given is still stored.
  if (call.Integer(0) != 0 && password->empty()) return call.Raise(AutomationError::NeedLockPassword);
  PutSettingValue(SettingId::ProfileUnlocked, false, CurrentSettings(), StoreFlag::Unmarked);
  // Without a password the stored code is cleared, and UnlockProfile then answers with
  // CantUnlockProfile.
  StoreCode(password->empty() ? std::string{} : ScrambleProfilePassword(*password));
}

void UnlockProfile(Call& call) {
  // An unlocked profile answers true without looking at the password.
  if (IsUnlocked()) return call.ReturnBool(true);
  if (StoredCode().empty()) {
    call.Raise(AutomationError::CantUnlockProfile);
    return call.ReturnInteger(0);
  }
  const std::string password = call.Text(0);
  if (password.empty()) {
    call.Raise(AutomationError::NeedUnlockPassword);
    return call.ReturnInteger(0);
  }
  // The given password is scrambled as at locking and compared without its count byte, the form in
  // which the code is stored. The empty password was refused above. A wrong one answers 0 without
  // raising an error, so a script has to test the result.
  if (ScrambleProfilePassword(password).substr(1) != StoredCode()) return call.ReturnInteger(0);
  PutSettingValue(SettingId::ProfileUnlocked, true, CurrentSettings(), StoreFlag::Unmarked);
  // The code is dropped on success, so a later lock starts without the old password.
  StoreCode({});
  call.ReturnBool(true);
}

constexpr MemberBinding kBindings[] = {
    {Member::GetCommandProfile, GetCommandProfile},
    {Member::SetCommandProfile, SetCommandProfile},
    {Member::GetCommandGroupProfile, GetCommandGroupProfile},
    {Member::SetCommandGroupProfile, SetCommandGroupProfile},
    {Member::PropertyIsModifiable, PropertyIsModifiable},
    {Member::SetPropertyProfile, SetPropertyProfile},
    {Member::LockProfile, LockProfile},
    {Member::UnlockProfile, UnlockProfile},
};

}  // namespace

void BindProfileMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
