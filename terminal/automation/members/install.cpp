#include "terminal/automation/dde/dde_server.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/members/setting_properties.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/ole_startup.h"
#include "terminal/common/automation_hooks.h"
#include "terminal/script/script_up.h"
#include "terminal/settings/store/setting_table.h"

namespace terminal::automation {

void InstallAutomation() {
  BindProgramProperties();
  BindScreenTextMembers();
  BindHostMembers();
  BindProfileMembers();
  BindScriptMembers();
  BindWindowMembers();
  // Last: the properties above have their own behaviour although a setting carries their name.
  BindSettingProperties();

  Automation().RegisterInRot = [] { RegisterInRot(); };
  Automation().DdeServerShutdown = DdeServerShutdown;
  ScriptUp().ResultCodeChanged = [](int resultCode) {
    if (DdeServerErrorCodeLinked()) DdeServerAdviseErrorCode(resultCode);
  };
  ScriptUp().CreateEngineObject = EngineApplication;
  ScriptUp().SetAutomationStopRequest = [](bool stop) {
    if (IDispatch* engine = EngineApplication()) {
      static_cast<ApplicationObject*>(engine)->SetStopRequest(stop);
      engine->Release();
    }
  };
  ScriptUp().PropertyName = [](SettingId id) {
    const SettingItem& item = GetSettingItem(id);
    return FindMember(item.PlainName()) ? std::string{item.PlainName()} : std::string{};
  };
  ScriptUp().LookupErrorMessage = [](int error) { return DescribeError(error).text; };
  Automation().ScriptValueName = [](SettingId id, int value) -> std::string {
    for (const MemberRow& row : MemberRows()) {
      if (SettingOfProperty(row.member) != id) continue;
      for (const EnumerationMap& entry : EnumerationOf(row.member))
        if (entry.stored == value) return entry.name;
    }
    return {};
  };
}

bool StartAutomation(bool startedForAutomation) {
  if (!OleStartup(startedForAutomation)) return false;
  StartDdeServer();
  return true;
}

void StopAutomation() { OleShutdown(); }

}  // namespace terminal::automation
