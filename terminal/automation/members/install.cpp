/*
 * Wires the automation layer into the rest of the program, then starts and stops the OLE side of
 * it. InstallAutomation binds the member groups and fills the Automation() and ScriptUp() hook
 * tables, through which scripts and lower layers reach the functions behind them. StartAutomation
 * brings up OLE, the close guard, the DDE server and the drop targets in that order, and
 * StopAutomation takes down the drop targets, the locator objects and OLE. RunCommandForScript is
 * the route by which a member runs a terminal command.
 */
#include "terminal/automation/dde/dde_client.h"
#include "terminal/automation/dde/dde_server.h"
#include "terminal/automation/docobj/document_object.h"
#include "terminal/automation/docobj/drag_drop.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/members/setting_properties.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/ole_startup.h"
#include "terminal/automation/support/product_locator.h"
#include "terminal/common/app_state.h"
#include "terminal/common/automation_hooks.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/input/executor.h"
#include "terminal/input/model/command_table.h"
#include "terminal/script/basic/basic_host.h"
#include "terminal/script/interpreter/variables.h"
#include "terminal/script/script_up.h"
#include "terminal/services/app_windows.h"

namespace terminal::automation {

namespace {

// The command language learns how a DDE operation went from its status, and its statement may show a failure.
DdeStatus Reported(DdeClientOperation operation, DdeStatus status) {
  // The status passes through unchanged, so a hook can report it and test it in one expression.
  DdeClientReportStatus(operation, status);
  return status;
}

void InstallDdeForScripts() {
  using Operation = DdeClientOperation;
  ScriptUpHooks& up = ScriptUp();
  up.DdeInitiate = [](const std::string& service, const std::string& topic) -> std::optional<int> {
    // The -1 stays inside this hook: the number is handed out only after Success, and a failure
    // gives an empty optional instead.
    int conversation = -1;
    if (Reported(Operation::Initiate, DdeClientInitiate(service, topic, conversation)) != DdeStatus::Success)
      return std::nullopt;
    return conversation;
  };
  up.DdeAdvise = [](int conversation, const std::string& item, int variable) {
    // This hook has no result, so a failure shows only through the status that Reported passes on.
    Reported(Operation::Advise, DdeClientAdvise(conversation, item, variable));
  };
  up.DdeUnadvise = [](int conversation, const std::string& item) {
    Reported(Operation::Unadvise, DdeClientUnadvise(conversation, item));
  };
  up.VariableChanged = [](int variable) {
    // The link is tested first, so a change to a variable without one costs no read of its text.
    if (DdeServerHasVariableLink(variable)) DdeServerAdviseVariable(variable, ycl::GetStringVariable(variable));
  };
  up.DdeExecute = [](int conversation, const std::string& commands) {
    Reported(Operation::Execute, DdeClientExecute(conversation, commands, /*translate=*/true));
  };
  up.DdePoke = [](int conversation, const std::string& item, const std::string& text) {
    Reported(Operation::Poke, DdeClientPoke(conversation, item, text, /*translate=*/true));
  };
  up.DdeRequest = [](int conversation, const std::string& item) -> std::optional<std::string> {
    DdeResult result = DdeClientRequest(conversation, item);
    if (Reported(Operation::Request, result.status) != DdeStatus::Success) return std::nullopt;
    // A member of a local object is not moved by a plain return, so the move is written out to
    // avoid copying the text.
    return std::move(result.text);
  };
  up.DdeQueryServerTopics = [](const std::string& service, const std::string& topic) -> std::optional<std::string> {
    DdeResult result = DdeClientQueryServerTopics(service, topic);
    if (Reported(Operation::ListTopics, result.status) != DdeStatus::Success) return std::nullopt;
    return std::move(result.text);
  };
  up.DdeTerminate = [](int conversation) { Reported(Operation::Terminate, DdeClientTerminate(conversation)); };
  // Ending all conversations is reported as a Terminate too. The Automation() hook of the same
  // name, set in InstallAutomation, drops the status without reporting it.
  up.DdeTerminateAll = [] { Reported(Operation::Terminate, DdeClientTerminateAll()); };
}

}  // namespace

void RunCommandForScript(Call&, CommandId command) {
  // A command that the profile switched off is refused by the executor itself, as when the user chooses it; the
  // member raises nothing then.
  const base::ScopedValue overridden(Availability().overridden, true);
  // The override belongs to this scope, so it covers the command started here and not those
  // started after the return.
  ExecuteCommandId(command, KeySource::Program);
}

void InstallAutomation() {
  BindProgramProperties();
  BindScreenTextMembers();
  BindHostMembers();
  BindProfileMembers();
  BindScriptMembers();
  BindWindowMembers();
  BindDdeMembers();
  BindConnectionMembers();
  BindDialogMembers();
  BindDocumentMembers();
  BindResetMembers();
  BindFileDialogMembers();
  BindPropertyInformation();
  BindTerminalKeyMembers();
  BindPrintMembers();
  BindFileMembers();
  BindToolbarMembers();
  BindStatusBoxMembers();
  BindColorMembers();
  BindTransferMembers();
  BindKeyMapMembers();
  // Last: the properties above have their own behaviour although a setting carries their name.
  BindSettingProperties();

  Automation().RegisterInRot = [] { RegisterInRot(); };
  Automation().DdeServerShutdown = [] { DdeServerShutdown(); };
  Automation().DdeClientTerminateAll = [] { DdeClientTerminateAll(); };
  InstallDdeForScripts();
  Automation().LocateSuitePrograms = LocateSuitePrograms;
  Automation().LocatorObject = []() -> void* { return LocatorObject(); };
  Automation().CreateLocatorObject2 = [] { LocatorObject2(); };
  // The three references are written only when a registration was found; on false the caller's
  // values are untouched.
  Automation().RegisteredTypeLib = [](std::string& path, unsigned& version, bool& inUse) {
    const auto found = LoadRegisteredTypeLib();
    if (!found) return false;
    path = found->path;
    version = found->version;
    inUse = found->inUse;
    return true;
  };
  Automation().DocContainerCommand = [](int) { DocContainerCommand(); };
  Automation().DocSetContainerStatusText = [](const std::string& text) { DocSetContainerStatusText(text); };
  Automation().DocContainerTopWindow = []() -> void* { return DocContainerTopWindow(); };
  // The code is sent on only while a DDE link to it exists.
  ScriptUp().ResultCodeChanged = [](int resultCode) {
    if (DdeServerErrorCodeLinked()) DdeServerAdviseErrorCode(resultCode);
  };
  // Static, because its address is handed to the engine object and must stay valid after this
  // function returns; that also lets the lambda below use it without a capture.
  static constexpr EngineContext kEngineHost{NbStopRequested, NbRaiseError};
  ScriptUp().CreateEngineObject = [] { return EngineApplication(&kEngineHost); };
  ScriptUp().FreeEngineObject = FreeEngineApplication;
  ScriptUp().TerminalKeyConstant = TerminalKeyConstant;
  ScriptUp().SetAutomationStopRequest = [](bool stop) {
    // Without an engine object there is nothing to stop, so the request is then dropped.
    if (ApplicationObject* engine = MadeEngineApplication()) engine->SetStopRequest(stop);
  };
  // Only the name is used here, so the value passed is a plain 0.
  ScriptUp().PropertyName = [](SettingId id) { return DescribeSettingForScript(id, 0).name; };
  ScriptUp().LookupErrorMessage = [](int error) { return DescribeError(error).text; };
  Automation().ScriptValueName = ScriptConstantName;
  // The recorder and the setting listings take the property's name, and an enumeration's constant after it.
  Automation().DescribeSettingForScript = [](SettingId id, int value) {
    const SettingScriptText described = DescribeSettingForScript(id, value);
    // A constant is added only for an enumeration whose value has a text. A property P with the
    // constant C gives "P C"; a number, or a value without a constant, gives just "P".
    const bool constant = described.kind == SettingScriptText::Kind::Enumeration && !described.valueText.empty();
    return constant ? described.name + ' ' + described.valueText : described.name;
  };
}

bool StartAutomation(bool startedForAutomation) {
  SetDocumentFactory({CreateDocObject, IsDocumentInterface, DocShowInPlace});
  // A failure ends the start here, before the close guard, the DDE server and the drop targets
  // exist, so none of these has to be undone.
  if (!OleStartup(startedForAutomation)) return false;
  InstallDocumentCloseGuard();
  StartDdeServer();
  RegisterDropTargets(DisplayWindow(), MainWindow());
  return true;
}

void StopAutomation() {
  // OLE goes last: revoking drop targets and releasing objects are OLE work themselves and need it
  // still running.
  RevokeDropTargets(DisplayWindow(), MainWindow());
  ReleaseLocatorObjects();
  OleShutdown();
}

}  // namespace terminal::automation
