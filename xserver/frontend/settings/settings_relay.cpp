#include "xserver/frontend/settings/settings_relay.h"

#include "base/enums.h"
#include "base/win/module.h"
#include "xserver/core/dispatch/client.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/frontend/command/command_window.h"
#include "xserver/frontend/program/user_identity.h"
#include "xserver/frontend/settings/keyboard_page.h"
#include "xserver/frontend/settings/page_handlers.h"

namespace xserver {
namespace {

// The two flags that the dialog's entry point takes after the page: the user's own opening sets both, the font
// check of a generation neither.
constexpr int kFlagsOfUser = 1;
constexpr int kFlagsOfFontCheck = 0;

struct DialogState {
  const PageHandlers* current = nullptr;
  HWND pageWindow = nullptr;
  SettingsPage lastPage = SettingsPage::None;
  bool mayLoad = true;
  SettingsDialogEntry entry = nullptr;
  PendingChanges changes;
};

DialogState& State() {
  static DialogState state;
  if (!state.current) state.current = &FirstPageHandlers();
  return state;
}

// From the program's own folder only: a library of that name elsewhere on the path is not ours.
SettingsDialogEntry LoadEntry() {
  DialogState& state = State();
  if (state.entry || !state.mayLoad) return state.entry;
  static win::Library library;
  library = win::LoadSuiteLibrary(kSettingsDialogLibrary);
  state.entry =
      library ? win::FindExport<void WINAPI(HINSTANCE, int, int, int, int)>(library, kSettingsDialogEntry) : nullptr;
  state.mayLoad = state.entry != nullptr;
  return state.entry;
}

void SelectPage(SettingsPage page, HWND pageWindow) {
  DialogState& state = State();
  state.changes.Begin();
  state.pageWindow = pageWindow;
  if (const PageHandlers* found = FindPageHandlers(page)) state.current = found;
  state.current->select(pageWindow);
}

void EndChanges() {
  DialogState& state = State();
  const std::string notice = state.changes.End(clientTable.nClients > 0);
  if (!notice.empty() && StoredSetting(Setting::ShowResetNotice))
    ReportWarningMessage(IsWindow(state.pageWindow) ? state.pageWindow : nullptr, Message::Literal, "%s", notice);
}

void ClosePage(int closeCode) {
  DialogState& state = State();
  state.current->close(closeCode);
  state.current = &FirstPageHandlers();
  ReloadSettingsGroup(SettingsGroup{closeCode});
  EndChanges();
}

void ActOnChanges() {
  EndChanges();
  PendingChanges& changes = State().changes;
  if (changes.RestartPending()) {
    frontendLink.restartRequested = true;
    frontendState.resetConfirmed = false;
    PostCommandWindowMessage(WM_CLOSE);
  } else if (changes.ResetPending()) {
    frontendState.resetConfirmed = false;
    PostCommandWindowMessage(WM_SYSCOMMAND, base::ToNumber(ServerCommand::Reset));
  }
  // A reset or restart that the user refuses now is offered again at the next close, until one happens or the
  // dialog ends without acting.
}

}  // namespace

void OpenSettingsDialog(SettingsPage page, bool wait) {
  if (!frontendState.permissions.settingsDialog) return;
  if (page == SettingsPage::None) page = State().lastPage;
  frontendHooks.CloseProgressNotice();
  const SettingsDialogEntry entry = LoadEntry();
  if (!entry) return ReportWarningMessage(nullptr, Message::SettingsDialogMissing);
  const int flags = wait ? kFlagsOfFontCheck : kFlagsOfUser;
  entry(GetModuleHandleA(nullptr), 0, base::ToNumber(page), flags, flags);
}

bool IsSettingsDialogMessage(UINT message) { return message >= kSettingsNothing && message <= kSettingsSetValue; }

LRESULT RelaySettingsDialogMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState& state = State();
  const int id = static_cast<int>(wParam);
  switch (message) {
    case kSettingsApplied:
      state.current->apply(id);
      return 0;
    case kSettingsPageShown:
      SelectPage(SettingsPage{id}, reinterpret_cast<HWND>(lParam));
      return 0;
    case kSettingsPageLeft:
      ClosePage(id);
      return 0;
    case kSettingsClosed:
      // The user's own profile takes the changes now, as it does when the server ends.
      EndUserIdentity();
      state.lastPage = SettingsPage{id};
      ActOnChanges();
      return 0;
    case kSettingsEnded:
      state.changes.Forget();
      return 0;
    case kSettingsCommand:
      return state.current->command(id, lParam);
    case kSettingsQuery:
      return state.current->query(id, lParam);
    case kSettingsKeyboardTables:
      return CopyKeyboardTables(lParam);
    case kSettingsSetValue:
      return state.current->set(id, lParam);
    default:
      return 0;
  }
}

PendingChanges& SettingsChanges() { return State().changes; }

void ForgetSettingsChanges() { State().changes.Forget(); }

}  // namespace xserver
