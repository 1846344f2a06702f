// Members that work the program's main window and the program itself.
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/common/app_state.h"
#include "terminal/shell/services/app_windows.h"

namespace terminal::automation {
namespace {

void Activate(Call&) {
  const HWND main = MainWindow();
  if (!main) return;
  if (IsIconic(main)) ShowWindow(main, SW_RESTORE);
  SetForegroundWindow(main);
}

void Quit(Call&) {
  if (!MainWindow() || App().closeRequested) return;
  App().closeRequested = true;
  PostMessageA(MainWindow(), WM_CLOSE, 0, 0);
}

constexpr MemberBinding kBindings[] = {
    {Member::Activate, Activate},
    {Member::Quit, Quit},
};

}  // namespace

void BindWindowMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
