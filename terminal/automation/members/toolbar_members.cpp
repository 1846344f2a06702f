// Members that make, find and remove the session's toolbars. The session holds one reference to each toolbar; a
// caller gets a reference of its own.
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal::automation {
namespace {

void ReturnToolbar(Call& call, const Toolbar& toolbar) {
  VARIANT result{};
  if (toolbar) {
    V_VT(&result) = VT_DISPATCH;
    V_DISPATCH(&result) = Toolbar(toolbar).Detach();
  }
  call.ReturnVariant(result);
}

void GetToolbar(Call& call) { ReturnToolbar(call, TbFindItem(call.Text(0))); }

void CreateToolbar(Call& call) {
  const Toolbar toolbar = FindOrCreateToolbar(call.Text(0));
  if (!toolbar) return call.Raise(AutomationError::OperationFailed);
  ReturnToolbar(call, toolbar);
}

// Only the session's own reference goes; a caller that kept one still has it.
void DestroyToolbarMember(Call& call) {
  if (TbFindItem(call.Text(0))) DestroyToolbar(call.Text(0));
}

constexpr MemberBinding kBindings[] = {
    {Member::GetToolbar, GetToolbar},
    {Member::CreateToolbar, CreateToolbar},
    {Member::DestroyToolbar, DestroyToolbarMember},
};

}  // namespace

void BindToolbarMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
