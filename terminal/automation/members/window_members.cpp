// Members that work the program's main window and the program itself.
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/common/app_state.h"
#include "terminal/script/basic/basic_host.h"
#include "terminal/services/app_windows.h"

namespace terminal::automation {
namespace {

void Activate(Call&) {
  const HWND main = MainWindow();
  if (main && IsWindowVisible(main)) SetForegroundWindow(GetLastActivePopup(main));
}

// The error through which a BASIC script's own Quit ends the script; the engine takes it as its stop.
constexpr int kScriptQuits = 64531;

// The program closes through its idle step, without asking. A running BASIC script that quits is asked to stop and
// ends at once through the error; the program closes after it.
void Quit(Call& call) {
  const HWND main = MainWindow();
  if (!call.IsEngineInstance() && main && GetLastActivePopup(main) != main)
    return call.Raise(AutomationError::VantorelBusy);
  App().askBeforeClosing = false;
  App().closePending = true;
  if (call.IsEngineInstance() && NbIsScriptRunning()) {
    NbStopScript();
    call.Raise(kScriptQuits);
  }
}

constexpr MemberBinding kBindings[] = {
    {Member::Activate, Activate},
    {Member::Quit, Quit},
};

}  // namespace

void BindWindowMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
