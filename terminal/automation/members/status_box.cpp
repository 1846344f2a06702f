// StatusBox and CloseStatusBox: a small modeless window in which a script shows what it is doing.
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/resources/automation_ids.h"
#include "terminal/script/script_up.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal::automation {
namespace {

// The two kinds: an ordinary box, and one that stays above the other windows.
enum class StatusBoxKind { Normal = 0, Above = 1 };

// The box only shows its text: everything else is the dialog manager's.
INT_PTR CALLBACK StatusBoxProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

HWND CreateStatusBox(StatusBoxKind kind) {
  const HWND owner = MainWindow() ? GetLastActivePopup(MainWindow()) : nullptr;
  const int templateId = kind == StatusBoxKind::Above ? IDD_STATUS_BOX_ABOVE : IDD_STATUS_BOX;
  return CreateDialogParamA(GetLangInstance(), MAKEINTRESOURCEA(templateId), owner, StatusBoxProc, 0);
}

void CloseBox(ApplicationObject& object) {
  if (object.statusBox) DestroyWindow(object.statusBox);
  object.statusBox = nullptr;
}

void StatusBox(Call& call) {
  const auto options = OptionalInteger(call, 1, 0);
  if (!options) return call.Raise(AutomationError::TypeMismatch);
  if (*options != 0 && *options != 1) return call.Raise(AutomationError::InvalidArgument);
  ApplicationObject& object = call.Object();
  if (object.statusBox && (!IsWindow(object.statusBox) || object.statusBoxKind != *options)) CloseBox(object);
  if (!object.statusBox) {
    object.statusBox = CreateStatusBox(static_cast<StatusBoxKind>(*options));
    object.statusBoxKind = *options;
    if (!object.statusBox) return;
  }
  SetDlgItemTextA(object.statusBox, IDC_STATUS_BOX_TEXT, call.Text(0).c_str());
  ShowWindow(object.statusBox, SW_SHOWNOACTIVATE);
}

void CloseStatusBox(Call& call) { CloseBox(call.Object()); }

constexpr MemberBinding kBindings[] = {
    {Member::StatusBox, StatusBox},
    {Member::CloseStatusBox, CloseStatusBox},
};

}  // namespace

void BindStatusBoxMembers() {
  BindMembers(kBindings);
  ScriptUp().CloseStatusBox = [] {
    if (ApplicationObject* engine = MadeEngineApplication()) CloseBox(*engine);
  };
}

}  // namespace terminal::automation
