// Members that hold DDE conversations with other programs through the terminal's DDE client.
#include <algorithm>

#include "base/scope_guard.h"
#include "terminal/automation/dde/dde_client.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/script/interpreter/interpreter.h"

namespace terminal::automation {
namespace {

constexpr size_t kMostDdeText = 160;

struct StatusError {
  DdeStatus status;
  AutomationError error;
};
constexpr StatusError kStatusErrors[] = {
    {DdeStatus::NoMemory, AutomationError::OutOfMemory}, {DdeStatus::NoConversation, AutomationError::DDEInvalidID},
    {DdeStatus::NoSlot, AutomationError::DDEConvLimit},  {DdeStatus::NoAnswer, AutomationError::DDEServerTimeout},
    {DdeStatus::Busy, AutomationError::DDEServerBusy},
};

// Leaves the status for the command language, as every DDE operation does; gives false after raising the error of a
// failed status.
bool Succeeded(Call& call, DdeStatus status) {
  DdeClientKeepStatus(status);
  if (status == DdeStatus::Success) return true;
  const auto row = std::ranges::find(kStatusErrors, status, &StatusError::status);
  call.Raise(row == std::end(kStatusErrors) ? AutomationError::OperationFailed : row->error);
  return false;
}

void DdeInitiate(Call& call) {
  const std::string service = call.Text(0);
  const std::string topic = call.Text(1);
  if (service.empty() && topic.empty()) {
    call.Raise(AutomationError::InvalidArgument);
    return call.ReturnInteger(-1);
  }
  int conversation = -1;
  const DdeStatus status = DdeClientInitiate(service, topic, conversation);
  if (status == DdeStatus::NoConversation) {
    DdeClientKeepStatus(status);
    call.Raise(AutomationError::DDENoResponse);
    return call.ReturnInteger(-1);
  }
  if (!Succeeded(call, status)) return call.ReturnInteger(-1);
  call.ReturnInteger(conversation);
}

void DdeExecute(Call& call) {
  const std::string commands = call.Text(1);
  if (commands.empty()) return;
  if (commands.size() > kMostDdeText) return call.Raise(AutomationError::DDEStringTooLong);
  Succeeded(call, DdeClientExecute(call.Integer(0), commands));
}

void DdePoke(Call& call) {
  const std::string item = call.Text(1);
  const std::string value = call.Text(2);
  if (item.empty()) return call.Raise(AutomationError::InvalidArgument);
  if (value.size() > kMostDdeText) return call.Raise(AutomationError::DDEStringTooLong);
  Succeeded(call, DdeClientPoke(call.Integer(0), item, value));
}

void DdeRequest(Call& call) {
  const std::string item = call.Text(1);
  if (item.empty()) return call.Raise(AutomationError::InvalidArgument);
  const DdeResult result = DdeClientRequest(call.Integer(0), item);
  if (Succeeded(call, result.status)) call.ReturnText(result.text);
}

void DdeQueryServerTopics(Call& call) {
  const DdeResult result = DdeClientQueryServerTopics(call.Text(0), call.Text(1));
  if (Succeeded(call, result.status)) call.ReturnText(result.text);
}

void DdeTerminate(Call& call) { Succeeded(call, DdeClientTerminate(call.Integer(0))); }
void DdeTerminateAll(Call& call) { Succeeded(call, DdeClientTerminateAll()); }

// The client reports to the command language, whose error display stays off during the call: the caller hears of a
// failure through the error raised, never through a message box.
template <MemberHandler handler>
void Quietly(Call& call) {
  const base::ScopedValue quiet{ycl::Ycl().showMessages, false};
  handler(call);
}

constexpr MemberBinding kBindings[] = {
    {Member::DDEInitiate, Quietly<DdeInitiate>},
    {Member::DDEExecute, Quietly<DdeExecute>},
    {Member::DDEPoke, Quietly<DdePoke>},
    {Member::DDERequest, Quietly<DdeRequest>},
    {Member::DDEQueryServerTopics, Quietly<DdeQueryServerTopics>},
    {Member::DDETerminate, Quietly<DdeTerminate>},
    {Member::DDETerminateAll, Quietly<DdeTerminateAll>},
};

}  // namespace

void BindDdeMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
