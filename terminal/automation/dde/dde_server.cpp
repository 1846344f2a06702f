/*
 * Answers other programs over DDE: they can read status items, string variables and settings, poke
 * texts into variables, keep hot links and run command strings. An initiate reaches the subclassed
 * main window, and each accepted topic gets a hidden window and a slot of its own; from then on
 * the window procedure finds the slot by that window and passes the message to the handler for it.
 * Slots, links and status texts live in one shared ServerState, where a conversation's number is
 * its slot index. Nearly every handler ends in ReportStatus, which rewrites the status texts and
 * sends them to clients linked to them. StartDdeServer must run once the main window exists, and
 * DdeServerShutdown ends the conversations before it frees their slots.
 */
#include "terminal/automation/dde/dde_server.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "base/text.h"
#include "terminal/automation/dde/execute_text.h"
#include "terminal/common/app_state.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/settings/setting_keywords.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/common/settings/settings.h"
#include "terminal/connect/host_transfer/host_transfer.h"
#include "terminal/connect/library_transfer/library_transfer.h"
#include "terminal/engine/emulator.h"
#include "terminal/resources/automation_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/interpreter/variables.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal::automation {
namespace {

constexpr char kServerClass[] = "Vantorel.DDEServer";
constexpr UINT_PTR kSubclassId = 0x4444;
// A client that leaves the topic open takes one slot for each topic, so 40 slots hold 13 such
// clients with one slot over.
constexpr size_t kSlotCount = 40;
// One pool for all conversations, not a limit for each; when it is full, Advise answers
// NoVariableLink.
constexpr size_t kVariableLinkCount = 20;
// Four digits give at most 9999, so the parsed number cannot overflow an int.
constexpr int kMostVariableDigits = 4;
constexpr DWORD kMsPerSecond = 1000;

enum class Topic { System, Ycl, Settings };
// In the order of Topic: the code casts an index here to the enumerator and back, so both must
// change together.
constexpr std::array<std::string_view, 3> kTopics = {"System", "YCL", "Settings"};

// The values are indexes into kSystemItems. Status to ExecuteStatusValue must stay adjacent and in
// the order of LinkItem, because LinkItemOf turns one into the other by subtraction.
enum class SystemItem {
  SysItems,
  Topics,
  Formats,
  Status,
  StatusValue,
  ExecuteStatus,
  ExecuteStatusValue,
  AppStatus,
  AppStatusValue
};
constexpr std::array<std::string_view, 9> kSystemItems = {
    "SysItems",           "Topics",    "Formats",       "Status", "StatusValue", "ExecuteStatus",
    "ExecuteStatusValue", "AppStatus", "AppStatusValue"};
constexpr std::string_view kErrorCodeItem = "Error-Code";

// The items that one client at a time may hold a hot link on.
enum class LinkItem { Status, StatusValue, ExecuteStatus, ExecuteStatusValue, ErrorCode, Count };

// The values are the window messages themselves, so the window procedure can report a message by
// casting its number. None stands for a report that belongs to no message, and ReportStatus then
// leaves out the wording about an operation.
enum class Operation : int {
  None = -1,
  Initiate = WM_DDE_INITIATE,
  Terminate = WM_DDE_TERMINATE,
  Advise = WM_DDE_ADVISE,
  Unadvise = WM_DDE_UNADVISE,
  Data = WM_DDE_DATA,
  Request = WM_DDE_REQUEST,
  Poke = WM_DDE_POKE,
  Execute = WM_DDE_EXECUTE,
};

// One client window paired with one server window on one topic. `terminating` means that our
// terminate has already been posted, so no second one goes out and other messages are refused.
struct Conversation {
  HWND own = nullptr;
  HWND client = nullptr;
  Topic topic = Topic::System;
  bool terminating = false;
};

// A link keeps both bits of the client's advise block; the data that it is sent never asks for an acknowledgement.
struct Link {
  bool linked = false;
  int conversation = 0;
  bool ackRequested = false;
  bool deferred = false;
};

// A hot link on a string variable; a `variable` of -1 marks a free entry. Several conversations
// may link the same variable, but one conversation links it only once.
struct VariableLink {
  int variable = -1;
  int conversation = 0;
  bool ackRequested = false;
  bool deferred = false;
};

// What a status link was last sent, so that an unchanged status is not sent again. The defaults
// match no real operation, so the first report after a link is made or reset goes out on the
// Status item.
struct LastSent {
  Operation operation = static_cast<Operation>(250);
  int status = -1;
};

// Everything the server remembers between messages. A link's `conversation` is an index into
// `slots`, so FreeSlot must clear a slot's links before the index can go to another client.
struct ServerState {
  std::array<std::optional<Conversation>, kSlotCount> slots;
  std::array<Link, static_cast<size_t>(LinkItem::Count)> links;
  std::array<VariableLink, kVariableLinkCount> variableLinks;
  // The text of each linked variable as its links last saw it: a store of the same text sends nothing.
  std::map<int, std::string> linkedText;
  std::array<LastSent, static_cast<size_t>(LinkItem::Count)> lastSent;
  std::string status;
  std::string statusValue;
  std::string executeStatus;
  std::string executeStatusValue;
  // Global atoms are counted by use; holding one reference to each name keeps it in the table
  // until DeleteNameAtoms gives the references back.
  std::vector<ATOM> names;  // kept while the server is in use
  // While this is set, OnInitiate ignores all initiates.
  bool clientInitiating = false;
  // Set while RunCommands is in the language's loop. Messages handled inside that loop can bring
  // another execute, which this flag turns into Busy or, for a stop request, into a stop.
  bool commandRunning = false;
};

ServerState& Server() {
  static ServerState state;
  return state;
}

struct StatusText {
  DdeStatus status;
  UINT text;
};
// Success, LanguageError and Running have no row because ReportStatus words them itself.
constexpr StatusText kStatusTexts[] = {
    {DdeStatus::PostFailed, IDS_DDE_POST_FAILED},
    {DdeStatus::NoMemory, IDS_YCL_NO_ROOM},
    {DdeStatus::NoConversation, IDS_DDE_NO_CONVERSATION},
    {DdeStatus::NoSlot, IDS_DDE_NO_SLOT},
    {DdeStatus::Busy, IDS_DDE_BUSY},
    {DdeStatus::NoLink, IDS_DDE_NO_LINK},
    {DdeStatus::NoVariableLink, IDS_DDE_NO_VARIABLE_LINK},
    {DdeStatus::AlreadyLinked, IDS_DDE_ALREADY_LINKED},
    {DdeStatus::BadItem, IDS_DDE_BAD_ITEM},
    {DdeStatus::NotSupported, IDS_DDE_NOT_SUPPORTED},
    {DdeStatus::BadExecute, IDS_DDE_BAD_EXECUTE},
    {DdeStatus::CommandFailed, IDS_DDE_COMMAND_FAILED},
    {DdeStatus::Terminating, IDS_DDE_TERMINATING},
    {DdeStatus::Disabled, IDS_DDE_DISABLED},
};

struct OperationText {
  Operation operation;
  UINT text;
};
constexpr OperationText kOperationTexts[] = {
    {Operation::Initiate, IDS_DDE_INITIATE}, {Operation::Terminate, IDS_DDE_TERMINATE},
    {Operation::Advise, IDS_DDE_ADVISE},     {Operation::Unadvise, IDS_DDE_UNADVISE},
    {Operation::Data, IDS_DDE_DATA},         {Operation::Request, IDS_DDE_REQUEST},
    {Operation::Poke, IDS_DDE_POKE},         {Operation::Execute, IDS_DDE_EXECUTE},
};

// What the application is doing, for "AppStatus" and "AppStatusValue"; the value is the enumerator's.
enum class AppStatus {
  Idle,
  CommandRuns,
  HostCommandRuns,
  Hold,
  TransferDialog,
  TransferRuns,
  Starting,
  ExitStatementRuns,
  Resetting,
  OlderFileLoading,
};

// The first row whose bits are set tells, in this order.
struct AppStatusRule {
  AppStateFlags bits;
  AppStatus status;
};
// The order matters where bits overlap: with both Transfer and TransferRuns set, the TransferRuns
// row comes first and the value is 5, not the 4 of TransferDialog.
constexpr AppStatusRule kAppStatusRules[] = {
    {AppState::ExitStatementRuns, AppStatus::ExitStatementRuns},
    {AppState::Resetting, AppStatus::Resetting},
    {AppState::OlderFileLoading, AppStatus::OlderFileLoading},
    {AppState::Starting, AppStatus::Starting},
    {AppState::TransferRuns, AppStatus::TransferRuns},
    {AppState::Transfer | AppState::TransferDialog, AppStatus::TransferDialog},
    {AppState::Hold, AppStatus::Hold},
    {AppState::HostCommandRuns, AppStatus::HostCommandRuns},
};

struct AppStatusText {
  AppStatus status;
  UINT text;
};
constexpr AppStatusText kAppStatusTexts[] = {
    {AppStatus::Idle, IDS_DDE_APP_IDLE},
    {AppStatus::CommandRuns, IDS_DDE_APP_COMMAND_LINE},
    {AppStatus::HostCommandRuns, IDS_DDE_APP_HOST_COMMAND},
    {AppStatus::Hold, IDS_DDE_APP_HOLD},
    {AppStatus::TransferDialog, IDS_DDE_APP_TRANSFER},
    {AppStatus::TransferRuns, IDS_DDE_APP_TRANSFER_RUNS},
    {AppStatus::Starting, IDS_DDE_APP_STARTING},
    {AppStatus::ExitStatementRuns, IDS_DDE_APP_EXIT},
    {AppStatus::Resetting, IDS_DDE_APP_RESETTING},
    {AppStatus::OlderFileLoading, IDS_DDE_APP_LOADING},
};

// A new setting that holds a secret belongs in this list; otherwise a request on the Settings
// topic gives out its value.
constexpr SettingId kSecretSettings[] = {SettingId::ConnectionPassword, SettingId::ProfilePassword,
                                         SettingId::FtpPassword};

// The passwords are concealed at all times, the answerback only while its own concealment setting
// is on.
bool IsConcealedSetting(SettingId id) {
  if (std::ranges::find(kSecretSettings, id) != std::end(kSecretSettings)) return true;
  return id == SettingId::Answerback && IsSettingOn(SettingId::AnswerbackConcealed);
}

UINT TextOfStatus(DdeStatus status) {
  const auto row = std::ranges::find(kStatusTexts, status, &StatusText::status);
  return row == std::end(kStatusTexts) ? IDS_DDE_UNKNOWN_OPERATION : row->text;
}

UINT TextOfOperation(Operation operation) {
  const auto row = std::ranges::find(kOperationTexts, operation, &OperationText::operation);
  return row == std::end(kOperationTexts) ? IDS_DDE_UNKNOWN_OPERATION : row->text;
}

// A running script or command line is looked at only after the rules, so a command that sits in a
// hold reports Hold (3) and not CommandRuns (1).
AppStatus CurrentAppStatus() {
  const AppStateFlags state = App().state;
  for (const AppStatusRule& rule : kAppStatusRules)
    if (state.HasAny(rule.bits)) return rule.status;
  if (Scripts().IsScriptRunning() || state.HasAny(AppState::CommandLineRuns | AppState::CommandLineTyped))
    return AppStatus::CommandRuns;
  return AppStatus::Idle;
}

// "AppStatus": the value and what it means.
std::string AppStatusText(AppStatus status) {
  const auto row = std::ranges::find(kAppStatusTexts, status, &AppStatusText::status);
  const std::string meaning = row == std::end(kAppStatusTexts) ? std::string{} : LoadLangString(row->text);
  return LoadLangString(IDS_DDE_APP_STATUS, {std::to_string(static_cast<int>(status)), meaning});
}

// Every text that the server sends is in the local character set.
std::string ToLocal(std::string_view text) {
  // Translates character by character from the host's set. A text that is already local must
  // therefore be turned into the host's set first, as Request does with settings.
  std::string local(text);
  for (char& c : local) c = static_cast<char>(Engine().translation.TranslateHostToLocalChar(static_cast<uint8_t>(c)));
  return local;
}

std::optional<int> SlotOfWindow(HWND own) {
  const auto& slots = Server().slots;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] && slots[i]->own == own) return static_cast<int>(i);
  return std::nullopt;
}

// The number of a string variable item "V12", or nothing.
std::optional<int> VariableOfItem(std::string_view item) {
  // Either case of the letter will do, and at least one character must follow it, which also makes
  // the call to front() below valid.
  if (item.size() < 2 || (item[0] != 'V' && item[0] != 'v')) return std::nullopt;
  const std::string_view digits = item.substr(1, kMostVariableDigits);
  // Only digits name a variable: a sign would reach numbers that no variable has.
  if (digits.front() < '0' || digits.front() > '9') return std::nullopt;
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Variables count from 0, so with a VariableCount of 100, "V99" is the last that is found and
  // "V100" names nothing.
  if (error != std::errc{} || end == digits.data() || number >= GetSetting(SettingId::VariableCount))
    return std::nullopt;
  return number;
}

// Sends a text on a hot link; deferred links get only the item's name.
DdeStatus SendLinkData(int conversation, bool deferred, std::string_view item, std::string_view text) {
  // `conversation` must be a valid slot index; an empty slot is an ordinary refusal here.
  const auto& slot = Server().slots[conversation];
  if (!slot) return DdeStatus::NoConversation;
  if (slot->terminating) return DdeStatus::Terminating;
  // The release flag hands the block to the client, which frees it after reading. A deferred link
  // sends a null handle instead, and the client requests the value when it wants it.
  HGLOBAL data = deferred ? nullptr : MakeDdeData(kDdeRelease, ToLocal(text));
  if (!deferred && !data) return DdeStatus::NoMemory;
  const ATOM atom = GlobalAddAtomA(std::string(item).c_str());
  const LPARAM packed = PackDDElParam(WM_DDE_DATA, reinterpret_cast<UINT_PTR>(data), atom);
  // Once posted, the block, the atom and the packed parameter belong to the receiver. If the post
  // fails, all three are still ours and have to be released here.
  if (!PostMessageA(slot->client, WM_DDE_DATA, reinterpret_cast<WPARAM>(slot->own), packed)) {
    GlobalDeleteAtom(atom);
    if (data) GlobalFree(data);
    FreeDDElParam(WM_DDE_DATA, packed);
    return DdeStatus::PostFailed;
  }
  return DdeStatus::Success;
}

void SendOnLink(LinkItem item, std::string_view name, std::string_view text) {
  const Link& link = Server().links[static_cast<size_t>(item)];
  if (link.linked) SendLinkData(link.conversation, link.deferred, name, text);
}

// Builds the status texts first and then sends them on the links, so a request made after a link
// message finds the same text. StatusValue is the bare code; Status wraps it in a sentence and,
// for a real operation, adds how that operation ended. With None only the code's sentence remains.
void ReportStatus(Operation operation, DdeStatus status) {
  ServerState& server = Server();
  const int code = static_cast<int>(status);
  server.statusValue = std::to_string(code);
  server.status = LoadLangString(IDS_DDE_STATUS, {server.statusValue});
  if (operation != Operation::None) {
    const std::string what = LoadLangString(TextOfOperation(operation));
    if (status == DdeStatus::Success)
      server.status += LoadLangString(IDS_DDE_SUCCEEDED, {what});
    else if (status == DdeStatus::LanguageError)
      server.status += LoadLangString(IDS_DDE_LANGUAGE_ERROR, {std::to_string(ycl::Ycl().resultCode)});
    else if (status == DdeStatus::Running)
      server.status += LoadLangString(IDS_DDE_RUNNING);
    else
      server.status += LoadLangString(IDS_DDE_FAILED, {what, LoadLangString(TextOfStatus(status))});
  }
  LastSent& status_ = server.lastSent[static_cast<size_t>(LinkItem::Status)];
  // Status names the operation as well as the code, so a change in either is sent: a successful
  // request after a successful poke goes out here, while StatusValue, whose code is the same,
  // stays silent.
  if (server.links[static_cast<size_t>(LinkItem::Status)].linked &&
      (status_.operation != operation || status_.status != code)) {
    SendOnLink(LinkItem::Status, kSystemItems[static_cast<size_t>(SystemItem::Status)], server.status);
    status_ = {operation, code};
  }
  // For items whose text changes only with the code. The last code is recorded only when something
  // is sent, so an item without a link keeps its reset state for the next client.
  const auto sendIfChanged = [&](LinkItem item, SystemItem name, const std::string& text) {
    LastSent& last = server.lastSent[static_cast<size_t>(item)];
    if (!server.links[static_cast<size_t>(item)].linked || last.status == code) return;
    SendOnLink(item, kSystemItems[static_cast<size_t>(name)], text);
    last.status = code;
  };
  sendIfChanged(LinkItem::StatusValue, SystemItem::StatusValue, server.statusValue);
  // The execute items keep the outcome of the last command string while requests and pokes
  // overwrite Status. A report with None fills them too, so they have a text before the first
  // execute.
  if (operation == Operation::Execute || operation == Operation::None) {
    server.executeStatus = server.status;
    server.executeStatusValue = server.statusValue;
    sendIfChanged(LinkItem::ExecuteStatus, SystemItem::ExecuteStatus, server.executeStatus);
    sendIfChanged(LinkItem::ExecuteStatusValue, SystemItem::ExecuteStatusValue, server.executeStatusValue);
  }
}

// Called on each initiate that passes the first checks; the test for an empty list keeps it from
// adding a second reference to each name.
void AddNameAtoms() {
  ServerState& server = Server();
  if (!server.names.empty()) return;
  for (const std::string_view name : kTopics) server.names.push_back(GlobalAddAtomA(std::string(name).c_str()));
  for (const std::string_view name : kSystemItems) server.names.push_back(GlobalAddAtomA(std::string(name).c_str()));
  server.names.push_back(GlobalAddAtomA(std::string(kErrorCodeItem).c_str()));
}

void DeleteNameAtoms() {
  // The exchange empties the list first, so a second call deletes nothing and a later initiate can
  // add the names again.
  for (const ATOM atom : std::exchange(Server().names, {})) GlobalDeleteAtom(atom);
}

// Opens one conversation. The slot is filled before the acknowledgement is sent, because that send
// waits for the client, and a message to the new window can be matched only if its slot is already
// there.
DdeStatus Accept(HWND client, Topic topic, const std::string& service) {
  ServerState& server = Server();
  const auto free = std::ranges::find_if(server.slots, [](const auto& slot) { return !slot.has_value(); });
  if (free == server.slots.end()) return DdeStatus::NoSlot;
  // A child of the main window without WS_VISIBLE: it is never shown and serves only as the
  // address of this conversation.
  const HWND own = CreateWindowExA(0, kServerClass, "", WS_CHILD, 0, 0, 0, 0, MainWindow(), nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
  if (!own) return DdeStatus::NoMemory;
  *free = Conversation{own, client, topic, false};
  // Each acknowledgement carries a fresh reference to both names, since by the DDE protocol the
  // client deletes the atoms it receives. The names are those of the server, even where the client
  // asked with none.
  const ATOM serviceAtom = GlobalAddAtomA(service.c_str());
  const ATOM topicAtom = GlobalAddAtomA(std::string(kTopics[static_cast<size_t>(topic)]).c_str());
  // The answer to an initiate is sent, not posted, and carries its two atoms directly in lParam
  // without packing.
  SendMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(own), MAKELPARAM(serviceAtom, topicAtom));
  return DdeStatus::Success;
}

// A zero atom is a wildcard: without a service name any client is served, and without a topic a
// conversation is opened for each one. The atoms stay the sender's and are not deleted here.
void OnInitiate(HWND client, ATOM serviceAtom, ATOM topicAtom) {
  if (Server().clientInitiating || !IsSettingOn(SettingId::DdeServerEnable) || App().state.Has(AppState::Starting))
    return;
  AddNameAtoms();
  const std::string service = GetSettingString(SettingId::DdeServerName);
  if (serviceAtom && !base::EqualsIgnoringCase(AtomText(serviceAtom), service)) return;
  // Only before the first report: gives the status items a text, so that a client that asks for
  // them first does not read an empty string.
  if (Server().status.empty()) ReportStatus(Operation::None, DdeStatus::Success);
  DdeStatus status = DdeStatus::Success;
  if (topicAtom) {
    const std::string topic = AtomText(topicAtom);
    const auto found =
        std::ranges::find_if(kTopics, [&](std::string_view t) { return base::EqualsIgnoringCase(t, topic); });
    if (found == kTopics.end()) return ReportStatus(Operation::Initiate, DdeStatus::NotSupported);
    status = Accept(client, static_cast<Topic>(found - kTopics.begin()), service);
  } else {
    // Stops at the first failure but keeps what was accepted: with 38 of the 40 slots taken,
    // System and YCL are opened and Settings ends in NoSlot.
    for (size_t i = 0; i < kTopics.size() && status == DdeStatus::Success; ++i)
      status = Accept(client, static_cast<Topic>(i), service);
  }
  ReportStatus(Operation::Initiate, status);
}

// False when the acknowledgement could not be posted.
bool Acknowledge(const Conversation& slot, DdeStatus status, UINT_PTR second, bool busy = false) {
  // Three answers are possible: the ack bit for success, the busy bit for a refusal that may be
  // tried again, and no bit for a plain refusal. `busy` has no effect when the status is Success.
  const WORD flags = status == DdeStatus::Success ? kDdeAck : busy ? kDdeBusy : 0;
  const LPARAM packed = PackDDElParam(WM_DDE_ACK, flags, second);
  if (PostMessageA(slot.client, WM_DDE_ACK, reinterpret_cast<WPARAM>(slot.own), packed)) return true;
  FreeDDElParam(WM_DDE_ACK, packed);
  return false;
}

// Callers turn the Settings topic away first, since anything other than YCL is looked up among the
// system items here.
std::optional<LinkItem> LinkItemOf(Topic topic, std::string_view item) {
  if (topic == Topic::Ycl)
    return base::EqualsIgnoringCase(item, kErrorCodeItem) ? std::optional(LinkItem::ErrorCode) : std::nullopt;
  for (size_t i = static_cast<size_t>(SystemItem::Status); i <= static_cast<size_t>(SystemItem::ExecuteStatusValue);
       ++i)
    if (base::EqualsIgnoringCase(item, kSystemItems[i]))
      return static_cast<LinkItem>(i - static_cast<size_t>(SystemItem::Status));
  return std::nullopt;
}

// Records the link and sends no value itself. The status items and Error-Code have one link each
// for all clients, so a second client is refused with AlreadyLinked; variables take entries from
// the shared pool.
DdeStatus Advise(int conversation, Topic topic, std::string_view item, const DdeBlock& options) {
  ServerState& server = Server();
  if (topic == Topic::Settings) return DdeStatus::NotSupported;
  if (const auto single = LinkItemOf(topic, item)) {
    Link& link = server.links[static_cast<size_t>(*single)];
    if (link.linked) return DdeStatus::AlreadyLinked;
    if (options.format != CF_TEXT) return DdeStatus::BadItem;
    link = {true, conversation, (options.flags & kDdeAckRequested) != 0, (options.flags & kDdeDeferUpdate) != 0};
    return DdeStatus::Success;
  }
  if (topic == Topic::System) return DdeStatus::BadItem;
  const auto variable = VariableOfItem(item);
  if (!variable) return DdeStatus::BadItem;
  auto& links = server.variableLinks;
  if (std::ranges::any_of(
          links, [&](const VariableLink& l) { return l.variable == *variable && l.conversation == conversation; }))
    return DdeStatus::AlreadyLinked;
  const auto free = std::ranges::find(links, -1, &VariableLink::variable);
  if (free == links.end()) return DdeStatus::NoVariableLink;
  *free = {*variable, conversation, (options.flags & kDdeAckRequested) != 0, (options.flags & kDdeDeferUpdate) != 0};
  // Starts the comparison at the present text, so the client hears only of later changes and not
  // of a store that repeats this value.
  server.linkedText[*variable] = ycl::GetStringVariable(*variable);
  return DdeStatus::Success;
}

DdeStatus Unadvise(int conversation, Topic topic, ATOM itemAtom) {
  ServerState& server = Server();
  if (topic == Topic::Settings) return DdeStatus::NotSupported;
  const std::string item = AtomText(itemAtom);
  // On the YCL topic a zero item atom stands for all links of this conversation, to variables and
  // to Error-Code alike. Links of other conversations stay.
  if (topic == Topic::Ycl && !itemAtom) {
    bool removed = false;
    for (VariableLink& link : server.variableLinks) {
      if (link.variable < 0 || link.conversation != conversation) continue;
      link = {};
      removed = true;
    }
    Link& error = server.links[static_cast<size_t>(LinkItem::ErrorCode)];
    if (error.linked && error.conversation == conversation) error = {};
    return removed ? DdeStatus::Success : DdeStatus::NoLink;
  }
  if (const auto single = LinkItemOf(topic, item)) {
    Link& link = server.links[static_cast<size_t>(*single)];
    // A client can end only its own link; for one that another conversation holds, it gets NoLink.
    if (!link.linked || link.conversation != conversation) return DdeStatus::NoLink;
    link = {};
    // Forgets what the old client was sent, so that the next one to link the item gets its first
    // status even if the code is the same.
    server.lastSent[static_cast<size_t>(*single)] = {};
    return DdeStatus::Success;
  }
  if (topic == Topic::System) return DdeStatus::BadItem;
  const auto variable = VariableOfItem(item);
  if (!variable) return DdeStatus::BadItem;
  const auto link = std::ranges::find_if(server.variableLinks, [&](const VariableLink& l) {
    return l.variable == *variable && l.conversation == conversation;
  });
  if (link == server.variableLinks.end()) return DdeStatus::NoLink;
  *link = {};
  return DdeStatus::Success;
}

// Nothing for a kind of setting that has no text form.
std::optional<std::string> SettingValueText(SettingId id) {
  const SettingItem& item = GetSettingItem(id);
  switch (item.type) {
    case SettingType::Boolean:
    case SettingType::Enumeration:
    case SettingType::Byte:
    case SettingType::Short:
    case SettingType::Long:
    case SettingType::Seconds:
      // Numbers, switches and choices go out in the wording of the command language, in capitals.
      return base::ToUpper(FormatSettingValue(NameForm::Script, id, GetSetting(id)));
    case SettingType::Character:
    case SettingType::Text:
    case SettingType::CountedText:
    case SettingType::File:
    case SettingType::Folder:
      return CurrentSettings().Text(id);
  }
  return std::nullopt;
}

// The answer to a request, or the status of its refusal.
struct RequestAnswer {
  std::string text;
  DdeStatus status = DdeStatus::Success;
  // Set for the four items that show the status itself. The window procedure then reports nothing,
  // for otherwise reading the status would replace it with the success of that very request.
  bool statusItem = false;
};

// Tab-separated, as in "System\tYCL\tSettings".
std::string Joined(std::span<const std::string_view> names) {
  std::string text;
  for (const std::string_view name : names) text.append(text.empty() ? "" : "\t").append(name);
  return text;
}

// Works out the answer only; the window procedure translates and posts it. Texts must therefore be
// returned in the host's character set, which plain ASCII names and numbers are taken to be.
RequestAnswer Request(Topic topic, std::string_view item, int format) {
  ServerState& server = Server();
  switch (topic) {
    case Topic::System: {
      const auto found =
          std::ranges::find_if(kSystemItems, [&](std::string_view n) { return base::EqualsIgnoringCase(n, item); });
      if (format != CF_TEXT || found == kSystemItems.end()) return {{}, DdeStatus::BadItem};
      const auto which = static_cast<SystemItem>(found - kSystemItems.begin());
      switch (which) {
        case SystemItem::SysItems:
          return {Joined(kSystemItems)};
        case SystemItem::Topics:
          return {Joined(kTopics)};
        case SystemItem::Formats:
          return {"TEXT"};
        case SystemItem::Status:
          return {server.status, DdeStatus::Success, true};
        case SystemItem::StatusValue:
          return {server.statusValue, DdeStatus::Success, true};
        case SystemItem::ExecuteStatus:
          return {server.executeStatus, DdeStatus::Success, true};
        case SystemItem::ExecuteStatusValue:
          return {server.executeStatusValue, DdeStatus::Success, true};
        case SystemItem::AppStatusValue:
          return {std::to_string(static_cast<int>(CurrentAppStatus()))};
        case SystemItem::AppStatus:
          return {AppStatusText(CurrentAppStatus())};
      }
      return {{}, DdeStatus::BadItem};
    }
    case Topic::Ycl:
      if (base::EqualsIgnoringCase(item, kErrorCodeItem)) return {std::to_string(ycl::Ycl().resultCode)};
      if (const auto variable = VariableOfItem(item); variable && format == CF_TEXT)
        return {ycl::GetStringVariable(*variable)};
      return {{}, DdeStatus::BadItem};
    case Topic::Settings: {
      if (format != CF_TEXT) return {{}, DdeStatus::BadItem};
      const SettingKeyword* keyword = FindSettingKeyword(base::ToUpper(item));
      if (!keyword) return {{}, DdeStatus::BadItem};
      // Concealed values, such as passwords and a concealed answerback, are not given out.
      if (IsConcealedSetting(keyword->id)) return {""};
      const auto value = SettingValueText(keyword->id);
      if (!value) return {{}, DdeStatus::PostFailed};
      // The setting is already in the local set, while the caller translates every answer from
      // host to local; this step the other way evens that out.
      return {Engine().translation.TranslateLocalToHost(*value)};
    }
  }
  return {{}, DdeStatus::BadItem};
}

// Stores a poked text in its string variable; the block is the server's once the poke is taken.
DdeStatus Poke(std::string_view item, UINT_PTR data) {
  const auto variable = VariableOfItem(item);
  if (!variable) return DdeStatus::BadItem;
  // The variable is checked before the block is opened, and the block is freed only after the last
  // refusal, so each early return leaves it with the client.
  const auto block = ReadDdeBlock(reinterpret_cast<HGLOBAL>(data), true);
  if (!block) return DdeStatus::PostFailed;
  // A text of exactly VariableLength characters still fits; a longer one is refused whole, not
  // cut.
  if (block->format != CF_TEXT || block->value.size() > ycl::VariableLength()) return DdeStatus::BadItem;
  std::string text = block->value;
  for (char& c : text) c = static_cast<char>(Engine().translation.TranslateLocalToHostChar(static_cast<uint8_t>(c)));
  if (block->flags & kDdeRelease) GlobalFree(reinterpret_cast<HGLOBAL>(data));
  ycl::SetStringVariable(*variable, text);
  return DdeStatus::Success;
}

// A running BASIC script, a transfer or an earlier execute each keep new commands out; only a stop
// request gets past this, in OnExecute.
bool IsBusy() { return Scripts().IsScriptRunning() || App().state.Has(AppState::Transfer) || Server().commandRunning; }

// The text runs as a command line of its own, strict, through the language's own loop.
DdeStatus RunCommands(const std::string& commands) {
  // Returns only when the commands have ended. The outcome comes from two sources: the loop's
  // result covers a text that was not taken or did not finish, and errorWord, once set, decides
  // over it.
  ServerState& server = Server();
  server.commandRunning = true;
  App().yieldSkipCount = 2;
  ycl::YclState& ycl = ycl::Ycl();
  ycl.errorWord = ycl::Error::None;  // a text that is refused runs no statement
  DdeStatus status = DdeStatus::Success;
  // The loop is entered only if the text was pushed; a refused push goes straight to
  // LanguageError.
  if (!ycl::PushCommandText(true, commands, ycl::FrameKind::CommandLine) || !ycl::RunLoop())
    status = DdeStatus::LanguageError;
  server.commandRunning = false;
  App().yieldSkipCount = 0;
  if (ycl.errorWord == ycl::Error::None) return status;
  // The command's own failure is told apart from the language's refusal and its other errors.
  if (ycl.errorWord != ycl::Error::Syntax && ycl.errorWord != ycl::Error::Runtime) return DdeStatus::LanguageError;
  // A failed command counts as Success when failures are tolerated, for the statement or globally;
  // without either, the client reads CommandFailed.
  return ycl.tolerated || ycl.globalTolerance ? DdeStatus::Success : DdeStatus::CommandFailed;
}

// The slot must be occupied, which the window procedure has checked. The first test that fails
// decides the status: wrong topic, unreadable text, language switched off, busy, and last a text
// that cannot be split into commands.
void OnExecute(int conversation, HGLOBAL commands) {
  Conversation slot = *Server().slots[conversation];
  const auto text = ReadDdeText(commands);
  DdeStatus status = DdeStatus::Success;
  if (slot.topic != Topic::Ycl) {
    status = DdeStatus::NotSupported;
  } else if (!text) {
    status = DdeStatus::PostFailed;
  } else if (!IsSettingOn(SettingId::EnableYcl)) {
    status = DdeStatus::Disabled;
  } else if (IsBusy()) {
    if (IsStopRequest(*text)) {
      if (Server().commandRunning && !IsSettingOn(SettingId::DisableInterrupt)) {
        // A transfer would hold the command until its end; the built-in protocol first tells the host.
        if (IsHostTransferRunning() && App().state.HasAny(AppState::Transfer | AppState::TransferRuns)) {
          // Clearing the Transfer bit here keeps the next test from also aborting a transfer of
          // another kind.
          CancelHostTransfer();
          App().state.Clear(AppState::Transfer);
        }
        if (App().state.Has(AppState::Transfer)) {
          if (GetOwnTransferObject()) AbortOwnTransfer();
          if (IsTransferActive()) AbortZmodemTransfer();
        }
        // Only the command language's text is stopped, not a BASIC script that runs beside it. Its current wait,
        // HOLD's too, ends on the stop flag.
        ycl::Ycl().stop = true;
        Server().commandRunning = false;
      }
    } else {
      status = DdeStatus::Busy;
    }
  } else {
    // Without a configured escape character the backslash serves.
    const std::string escape = GetSettingString(SettingId::LiteralEscape);
    const auto lines = CommandsOfExecuteString(*text, escape.empty() ? '\\' : escape.front());
    if (!lines) {
      status = DdeStatus::BadExecute;
    } else {
      // The client hears at once that the command was taken; how it ends shows in ExecuteStatus.
      Acknowledge(slot, DdeStatus::Success, reinterpret_cast<UINT_PTR>(commands));
      // Running also separates two commands that end alike: two successes in a row reach a linked
      // client as Running, Success, Running, Success, where the second Success would otherwise be
      // held back as unchanged.
      ReportStatus(Operation::Execute, DdeStatus::Running);
      return ReportStatus(Operation::Execute, RunCommands(Engine().translation.TranslateLocalToHost(*lines)));
    }
  }
  // The handle of the command text goes back in the acknowledgement, refused or not, since the
  // block is the client's and by the protocol the client frees it after this answer.
  Acknowledge(slot, status, reinterpret_cast<UINT_PTR>(commands), status == DdeStatus::Busy);
  ReportStatus(Operation::Execute, status);
}

// Empties a slot and all that points to it. An empty slot may be passed too, as the shutdown does
// for all 40.
void FreeSlot(int index) {
  ServerState& server = Server();
  // The links go before the slot: a link left behind would send its data to whichever client is
  // given this index next.
  for (VariableLink& link : server.variableLinks)
    if (link.variable >= 0 && link.conversation == index) link = {};
  for (size_t i = 0; i < server.links.size(); ++i) {
    if (server.links[i].linked && server.links[i].conversation == index) {
      server.links[i] = {};
      server.lastSent[i] = {};
    }
  }
  // The window is destroyed while the slot still holds its handle; after the reset the handle
  // would be lost.
  if (server.slots[index]) DestroyWindow(server.slots[index]->own);
  server.slots[index].reset();
}

// Only the partner of a conversation ends it; a terminate from another window changes nothing.
void OnTerminate(HWND own, HWND client) {
  const auto index = SlotOfWindow(own);
  if (index && Server().slots[*index]->client != client) return;
  if (index) {
    Conversation& slot = *Server().slots[*index];
    // If our own terminate is already out, this message is the partner's answer to it, and the
    // slot is freed without posting another.
    if (!slot.terminating) {
      slot.terminating = true;
      PostMessageA(slot.client, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(own), 0);
    }
    FreeSlot(*index);
  }
  ReportStatus(Operation::Terminate, DdeStatus::Success);
}

// Releases what a message that is not taken brought with it.
void DropMessage(UINT message, LPARAM lParam) {
  UINT_PTR low = 0;
  UINT_PTR high = 0;
  switch (message) {
    case WM_DDE_ADVISE:
    case WM_DDE_POKE:
    case WM_DDE_DATA:
      // The values must be unpacked before the parameter is freed, because the packing that holds
      // them is gone afterwards.
      UnpackDDElParam(message, lParam, &low, &high);
      FreeDDElParam(message, lParam);
      if (message != WM_DDE_ADVISE && low) GlobalFree(reinterpret_cast<HGLOBAL>(low));
      if (high) GlobalDeleteAtom(static_cast<ATOM>(high));
      break;
    case WM_DDE_REQUEST:
    case WM_DDE_UNADVISE:
      // These two messages are not packed: the item's atom is the high word of lParam itself.
      if (HIWORD(lParam)) GlobalDeleteAtom(HIWORD(lParam));
      break;
    default:
      break;
  }
}

// Serves the hidden window of one conversation. Terminate is handled ahead of the slot checks
// because OnTerminate makes its own and must also work for a conversation that is already
// terminating.
LRESULT CALLBACK ServerWindowProc(HWND own, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message < WM_DDE_FIRST || message > WM_DDE_LAST || message == WM_DDE_INITIATE)
    return DefWindowProcA(own, message, wParam, lParam);
  const HWND client = reinterpret_cast<HWND>(wParam);
  if (message == WM_DDE_TERMINATE) {
    OnTerminate(own, client);
    return 0;
  }
  const auto index = SlotOfWindow(own);
  // Messages from any window other than the partner of the conversation are not ours to answer, nor is what
  // they carry ours to release.
  if (index && Server().slots[*index]->client != client) return 0;
  if (!index) {
    DropMessage(message, lParam);
    ReportStatus(static_cast<Operation>(message), DdeStatus::NoConversation);
    return 0;
  }
  const Conversation slot = *Server().slots[*index];
  if (slot.terminating) {
    DropMessage(message, lParam);
    ReportStatus(static_cast<Operation>(message), DdeStatus::Terminating);
    return 0;
  }
  switch (message) {
    case WM_DDE_REQUEST: {
      const ATOM item = HIWORD(lParam);
      const RequestAnswer answer = Request(slot.topic, AtomText(item), static_cast<short>(LOWORD(lParam)));
      if (answer.status == DdeStatus::Success) {
        HGLOBAL data = MakeDdeData(kDdeResponse | kDdeRelease, ToLocal(answer.text));
        // The atom that came with the request goes back with the answer, and the receiver deletes
        // it. That is why it is deleted here only on the paths where nothing could be posted.
        const LPARAM packed = PackDDElParam(WM_DDE_DATA, reinterpret_cast<UINT_PTR>(data), item);
        if (!data || !PostMessageA(slot.client, WM_DDE_DATA, reinterpret_cast<WPARAM>(own), packed)) {
          if (data) GlobalFree(data);
          FreeDDElParam(WM_DDE_DATA, packed);
          GlobalDeleteAtom(item);
          ReportStatus(Operation::Request, DdeStatus::PostFailed);
          return 0;
        }
      } else if (!Acknowledge(slot, answer.status, item)) {
        GlobalDeleteAtom(item);
        ReportStatus(Operation::Request, DdeStatus::PostFailed);
        return 0;
      }
      if (!answer.statusItem) ReportStatus(Operation::Request, answer.status);
      return 0;
    }
    case WM_DDE_ADVISE: {
      UINT_PTR options = 0;
      UINT_PTR item = 0;
      UnpackDDElParam(message, lParam, &options, &item);
      FreeDDElParam(message, lParam);
      const auto block = ReadDdeBlock(reinterpret_cast<HGLOBAL>(options), false);
      const DdeStatus status =
          block ? Advise(*index, slot.topic, AtomText(static_cast<ATOM>(item)), *block) : DdeStatus::PostFailed;
      // A link that is taken makes the options block ours to free; after a refusal it remains the
      // client's.
      if (status == DdeStatus::Success) GlobalFree(reinterpret_cast<HGLOBAL>(options));
      // The acknowledgement is posted before the report, because a new link on a status item gets
      // its first data from that report and the client should see its link confirmed first.
      Acknowledge(slot, status, item);
      ReportStatus(Operation::Advise, status);
      return 0;
    }
    case WM_DDE_UNADVISE: {
      const ATOM item = HIWORD(lParam);
      const DdeStatus status = Unadvise(*index, slot.topic, item);
      Acknowledge(slot, status, item);
      ReportStatus(Operation::Unadvise, status);
      return 0;
    }
    case WM_DDE_POKE: {
      UINT_PTR data = 0;
      UINT_PTR item = 0;
      UnpackDDElParam(message, lParam, &data, &item);
      FreeDDElParam(message, lParam);
      // While the terminal is in a hold the poke is refused as Busy, with the busy bit, so the
      // client can tell it from a poke that will never be taken.
      const DdeStatus status = slot.topic != Topic::Ycl          ? DdeStatus::NotSupported
                               : App().state.Has(AppState::Hold) ? DdeStatus::Busy
                                                                 : Poke(AtomText(static_cast<ATOM>(item)), data);
      // A poke that is not taken leaves its block with the sender.
      Acknowledge(slot, status, item, status == DdeStatus::Busy);
      ReportStatus(Operation::Poke, status);
      return 0;
    }
    case WM_DDE_EXECUTE:
      OnExecute(*index, reinterpret_cast<HGLOBAL>(lParam));
      return 0;
    // What is left is WM_DDE_ACK and WM_DDE_DATA; links ask for no acknowledgement, so none is
    // waited for here.
    default:
      DropMessage(message, lParam);
      return 0;
  }
}

// Initiates are sent to top-level windows, so they are picked up at the main window and not at the
// conversations' own. The message is passed on afterwards in every case.
LRESULT CALLBACK MainWindowDde(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_DDE_INITIATE) OnInitiate(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

// Call it after the main window is created: without one only the class is registered, and no
// initiate is seen.
void StartDdeServer() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = ServerWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kServerClass;
  RegisterClassA(&windowClass);
  if (MainWindow()) SetWindowSubclass(MainWindow(), MainWindowDde, kSubclassId, 0);
}

// Ends all conversations in two steps: each client is sent a terminate and given time to answer
// with its own, then whatever is still open is freed. Only DDE messages are handled during the
// wait, so other input stays in the queue.
void DdeServerShutdown() {
  ServerState& server = Server();
  for (auto& slot : server.slots) {
    if (!slot || slot->terminating) continue;
    slot->terminating = true;
    PostMessageA(slot->client, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(slot->own), 0);
  }
  const DWORD start = GetTickCount();
  // The setting is in seconds: a value of 5 waits at most 5000 ms for all clients together.
  const DWORD patience = static_cast<DWORD>(GetSetting(SettingId::DdeTimeout)) * kMsPerSecond;
  const auto anyInUse = [&] { return std::ranges::any_of(server.slots, [](const auto& s) { return s.has_value(); }); };
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
  // gives 32 ms.
  while (anyInUse() && GetTickCount() - start < patience) {
    MSG message;
    if (!PeekMessageA(&message, nullptr, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE)) {
      Sleep(1);
      continue;
    }
    // Messages to our own conversation windows are sorted here and not dispatched, so a late
    // execute cannot start a command during the shutdown.
    if (!SlotOfWindow(message.hwnd))
      DispatchMessageA(&message);  // another window's, such as the client's
    else if (message.message == WM_DDE_TERMINATE)
      OnTerminate(message.hwnd, reinterpret_cast<HWND>(message.wParam));
    else
      DropMessage(message.message, message.lParam);
  }
  // Frees the slots whose clients did not answer in time; those that did are empty by now.
  for (size_t i = 0; i < server.slots.size(); ++i) FreeSlot(static_cast<int>(i));
  DeleteNameAtoms();
  // All links are gone at this point, so the report only leaves its texts and sends nothing. It is
  // left out while the exit statement runs.
  if (!App().state.Has(AppState::ExitStatementRuns)) ReportStatus(Operation::Terminate, DdeStatus::Success);
}

void SetDdeClientInitiating(bool initiating) { Server().clientInitiating = initiating; }

bool DdeServerErrorCodeLinked() { return Server().links[static_cast<size_t>(LinkItem::ErrorCode)].linked; }

// Sends on each call without comparing with the last code, unlike the status items, so a client
// sees every result even when two are the same.
void DdeServerAdviseErrorCode(int resultCode) {
  SendOnLink(LinkItem::ErrorCode, kErrorCodeItem, std::to_string(resultCode));
  ReportStatus(Operation::Data, DdeStatus::Success);
}

bool DdeServerHasVariableLink(int variable) {
  return std::ranges::any_of(Server().variableLinks, [&](const VariableLink& l) { return l.variable == variable; });
}

// With "a" remembered for variable 3, storing "a" again ends here at once, while "b" is remembered
// and goes to each conversation linked to "V3".
void DdeServerAdviseVariable(int variable, std::string_view text) {
  const auto [seen, added] = Server().linkedText.try_emplace(variable, text);
  if (!added && seen->second == text) return;
  seen->second = text;
  // One report covers all links of the variable, with the outcome of the last one sent.
  DdeStatus last = DdeStatus::Success;
  for (const VariableLink& link : Server().variableLinks)
    if (link.variable == variable)
      last = SendLinkData(link.conversation, link.deferred, "V" + std::to_string(variable), text);
  ReportStatus(Operation::Data, last);
}

}  // namespace terminal::automation
