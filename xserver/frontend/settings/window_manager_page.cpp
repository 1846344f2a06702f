#include "xserver/frontend/settings/window_manager_page.h"

#include <utility>

#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/manager/window_manager.h"
#include "xserver/frontend/program/local_window_manager.h"
#include "xserver/frontend/settings/settings_relay.h"
#include "xserver/frontend/starter/client_starter_link.h"

namespace xserver {
namespace {

constexpr long kStateChanged = 1;  // for the client starter: the window mode or state changed

struct WindowManagerPage {
  bool startAtSelection = false;
  bool start = false;
  bool optionsChanged = false;  // options that the running window manager read when it started
};

WindowManagerPage page;

void Take(Setting id) { ActiveSetting(id) = ztctrl::GetNumeric(id); }

void TakeOption(Setting id) {
  Take(id);
  page.optionsChanged = true;
}

}  // namespace

void SelectWindowManagerPage(HWND) {
  page.startAtSelection = page.start;
  page.optionsChanged = false;
  if (SettingOn(Setting::WindowManagerChanged)) page.start = SettingOn(Setting::StartWindowManager);
}

void CloseWindowManagerPage(int) {
  const bool switched = page.start != page.startAtSelection;
  const bool startWanted = switched && page.start;
  bool stopWanted = switched && !page.start;
  if (std::exchange(page.optionsChanged, false) && IsLocalWindowManagerRunning()) stopWanted = true;
  page.startAtSelection = page.start;

  // A stopped window manager that is still wanted comes back by itself, with the new options.
  if (stopWanted) StopLocalWindowManager();
  if (!page.start || !startWanted) return;
  if (!SettingOn(Setting::AllowWindowManagerHandover)) SetRootIconSizeHints(true);
  if (!XWindowManagerRuns() && !SettingsChanges().AnyNoted()) StartLocalWindowManager();
}

bool ApplyWindowManagerSetting(int setting) {
  switch (Setting{setting}) {
    case Setting::StartWindowManager:
      Take(Setting::StartWindowManager);
      page.start = SettingOn(Setting::StartWindowManager);
      return true;
    case Setting::AllowWindowManagerHandover:
      Take(Setting::AllowWindowManagerHandover);
      if (!SetRootIconSizeHints(SettingOn(Setting::AllowWindowManagerHandover) || page.start))
        SettingsChanges().NoteResetNeeded(Message::ChangeWindowManagerHandover);
      return true;
    case Setting::ScreenWindowMode:
      SettingsChanges().NoteResetNeeded(Message::ChangeWindowMode);
      ClientStarterUpdateState(kStateChanged, 0);
      return true;
    case Setting::PointerFocus:
    case Setting::RaiseWindowGroups:
      TakeOption(Setting{setting});
      return true;
    default:
      break;
  }
  if (StringSetting{setting} == StringSetting::WindowManagerResourceFile) {
    ActiveSetting(StringSetting::WindowManagerResourceFile) =
        ztctrl::GetString(StringSetting::WindowManagerResourceFile);
    page.optionsChanged = true;
    return true;
  }
  return false;
}

}  // namespace xserver
