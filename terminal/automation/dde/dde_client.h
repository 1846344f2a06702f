// The terminal as a DDE client: conversations with other programs, in which it requests items, pokes texts, sends
// command strings and lists the services and topics that answer.
#pragma once

#include <optional>
#include <string>

#include "terminal/automation/dde/dde_blocks.h"

namespace terminal::automation {

struct DdeResult {
  DdeStatus status = DdeStatus::Success;
  std::string text;
};

// On success, the text is empty and `conversation` the number of the conversation.
DdeStatus DdeClientInitiate(const std::string& service, const std::string& topic, int& conversation);
DdeResult DdeClientRequest(int conversation, const std::string& item);
// A hot link that copies each new value of the item into a string variable of the command language.
DdeStatus DdeClientAdvise(int conversation, const std::string& item, int variable);
DdeStatus DdeClientUnadvise(int conversation, const std::string& item);
// With `translate` the text is in the host's character set and goes to the partner in the local one.
DdeStatus DdeClientPoke(int conversation, const std::string& item, const std::string& text, bool translate = false);
DdeStatus DdeClientExecute(int conversation, const std::string& commands, bool translate = false);
DdeStatus DdeClientTerminate(int conversation);
DdeStatus DdeClientTerminateAll();
// "service, topic" and a tab for each pair that answers; empty names answer for all.
DdeResult DdeClientQueryServerTopics(const std::string& service, const std::string& topic);

// The operations of the client, as their status is reported: by the message that each sends.
enum class DdeClientOperation : int {
  ListTopics = 250,
  Initiate = WM_DDE_INITIATE,
  Terminate = WM_DDE_TERMINATE,
  Advise = WM_DDE_ADVISE,
  Unadvise = WM_DDE_UNADVISE,
  Request = WM_DDE_REQUEST,
  Poke = WM_DDE_POKE,
  Execute = WM_DDE_EXECUTE,
};
// Leaves the status for the command language and, once per statement that shows its messages, tells the user of a
// failure.
void DdeClientReportStatus(DdeClientOperation operation, DdeStatus status);
// Only leaves the status: an automation call raises an error of its own in place of the message.
void DdeClientKeepStatus(DdeStatus status);

}  // namespace terminal::automation
