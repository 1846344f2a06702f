// Members that run command-language text and scripts. They go through the interfaces of the script layer; where that
// layer has installed nothing, they refuse as not available.
#include "base/scope_guard.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/common/script_hooks.h"
#include "terminal/input/executor.h"
#include "terminal/input/model/action_text.h"
#include "terminal/input/model/command_table.h"
#include "terminal/settings/store/settings.h"

namespace terminal::automation {
namespace {

void ExecuteYclCommand(Call& call) {
  const auto options = OptionalInteger(call, 1, 0);
  if (!options) return call.Raise(AutomationError::TypeMismatch);
  if (!Scripts().RunScriptText) return call.Raise(AutomationError::NotImplemented);
  if (!IsSettingOn(SettingId::EnableYcl)) return call.Raise(AutomationError::CommandDisabled);
  if (Scripts().IsScriptRunning()) return call.Raise(AutomationError::VantorelBusy);
  // A refused command is reported, not taken for success.
  if (!Scripts().RunScriptText(ScriptLanguage::Ycl, call.Text(0))) call.Raise(AutomationError::CommandDisabled);
}

void RunScript(Call& call) {
  const auto arguments = OptionalText(call, 1);
  if (!arguments) return call.Raise(AutomationError::TypeMismatch);
  if (!Scripts().RunScriptFile) return call.Raise(AutomationError::NotImplemented);
  const std::string file = call.Text(0);
  const bool basic = !file.ends_with(".ycl") && !file.ends_with(".YCL");
  if (!IsSettingOn(basic ? SettingId::EnableBasic : SettingId::EnableYcl))
    return call.Raise(AutomationError::CommandDisabled);
  if (!Scripts().RunScriptFile(basic ? ScriptLanguage::Basic : ScriptLanguage::Ycl, file, *arguments))
    call.Raise(AutomationError::OperationFailed);
}

void StopScript(Call& call) {
  if (!Scripts().StopAllScripts) return call.Raise(AutomationError::NotImplemented);
  Scripts().StopAllScripts();
}

void ReadRecording(Call& call) { call.ReturnBool(Scripts().IsRecording()); }

void ExecuteBuiltInFunction(Call& call) {
  const std::string text = call.Text(0);
  if (text.empty()) return call.Raise(AutomationError::InvalidBuiltInFunction);
  const auto action = ParseActionList(text);
  if (!action) return call.Raise(AutomationError::InvalidBuiltInFunction);
  const base::ScopedValue overridden(Availability().overridden, true);
  ExecuteAction(*action);
}

constexpr MemberBinding kBindings[] = {
    {Member::ExecuteYCLCommand, ExecuteYclCommand},
    {Member::RunScript, RunScript},
    {Member::StopScript, StopScript},
    {Member::Recording, ReadRecording},
    {Member::ExecuteBuiltInFunction, ExecuteBuiltInFunction},
};

}  // namespace

void BindScriptMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
