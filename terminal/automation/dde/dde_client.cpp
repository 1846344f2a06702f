#include "terminal/automation/dde/dde_client.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/text.h"
#include "terminal/automation/dde/dde_server.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/engine/emulator.h"
#include "terminal/resources/automation_ids.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/interpreter/variables.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal::automation {
namespace {

constexpr char kClientClass[] = "Vantorel.DDEClient";
constexpr size_t kSlotCount = 40;
constexpr DWORD kMsPerSecond = 1000;
constexpr size_t kHotLinkCount = 40;
// How much of the names that a server answers with is kept.
constexpr size_t kLongestServiceName = 19;
constexpr size_t kLongestTopicName = 39;
// Hot-link texts shorter than this lose a closing CR LF.
constexpr size_t kShortLinkText = 10;

// An item whose data the partner sends on change, and the string variable that receives it.
struct HotLink {
  std::string item;
  int variable = 0;
};

// What a conversation waits for.
enum class Awaited : UINT { Nothing = 0, Terminate = WM_DDE_TERMINATE, Ack = WM_DDE_ACK, Data = WM_DDE_DATA };

// The item of an advise, poke, request or unadvise that timed out, with the block that went with it. A partner that
// refuses late leaves the block with this side; one that accepts keeps it.
struct LateItem {
  ATOM atom = 0;
  HGLOBAL block = nullptr;
};

struct Conversation {
  HWND own = nullptr;
  HWND partner = nullptr;
  bool waiting = false;
  bool terminating = false;
  std::string service;
  std::string topic;
  std::vector<HotLink> hotLinks;
  // What was posted to the partner and not answered in time: it is released when the answer comes, or at the end.
  std::vector<LateItem> lateItems;
  std::vector<HGLOBAL> lateBlocks;  // execute blocks, which the answer gives back
};

struct ClientState {
  std::array<std::optional<Conversation>, kSlotCount> slots;
  bool initiating = false;
  HWND initiatingWindow = nullptr;
  bool refusedForRoom = false;  // a server answered the initiate when every slot was taken
};

struct StatusText {
  DdeStatus status;
  UINT text;
};
constexpr StatusText kStatusTexts[] = {
    {DdeStatus::PostFailed, IDS_DDE_POST_FAILED},
    {DdeStatus::NoMemory, IDS_YCL_NO_ROOM},
    {DdeStatus::NoConversation, IDS_DDE_NO_CONVERSATION},
    {DdeStatus::NoSlot, IDS_DDE_NO_SLOT},
    {DdeStatus::NoAnswer, IDS_DDE_NO_ANSWER},
    {DdeStatus::Refused, IDS_DDE_REFUSED},
    {DdeStatus::Busy, IDS_DDE_SERVER_BUSY},
    {DdeStatus::NotIdle, IDS_DDE_NOT_IDLE},
    {DdeStatus::NoLink, IDS_DDE_NO_LINK},
    {DdeStatus::NoVariableLink, IDS_DDE_NO_VARIABLE_LINK},
    {DdeStatus::AlreadyLinked, IDS_DDE_ALREADY_LINKED},
    {DdeStatus::BadItem, IDS_DDE_BAD_ITEM},
};

struct OperationText {
  DdeClientOperation operation;
  UINT text;
};
constexpr OperationText kOperationTexts[] = {
    {DdeClientOperation::ListTopics, IDS_DDE_CLIENT_LIST_TOPICS},
    {DdeClientOperation::Initiate, IDS_DDE_CLIENT_INITIATE},
    {DdeClientOperation::Terminate, IDS_DDE_CLIENT_TERMINATE},
    {DdeClientOperation::Advise, IDS_DDE_CLIENT_ADVISE},
    {DdeClientOperation::Unadvise, IDS_DDE_CLIENT_UNADVISE},
    {DdeClientOperation::Request, IDS_DDE_CLIENT_REQUEST},
    {DdeClientOperation::Poke, IDS_DDE_CLIENT_POKE},
    {DdeClientOperation::Execute, IDS_DDE_CLIENT_EXECUTE},
};

// The text of the row of `rows` whose `field` is `key`, or the text for an unknown one.
template <class Rows, class Key, class Field>
UINT TextIn(const Rows& rows, Key key, Field field) {
  const auto row = std::ranges::find(rows, key, field);
  return row == std::end(rows) ? IDS_DDE_CLIENT_UNKNOWN : row->text;
}

UINT TextOfStatus(DdeClientOperation operation, DdeStatus status) {
  // An initiate that no server answered has a text of its own.
  if (operation == DdeClientOperation::Initiate && status == DdeStatus::NoConversation) return IDS_DDE_NO_SERVER;
  return TextIn(kStatusTexts, status, &StatusText::status);
}

UINT TextOfOperation(DdeClientOperation operation) {
  return TextIn(kOperationTexts, operation, &OperationText::operation);
}

ClientState& Client() {
  static ClientState state;
  return state;
}

DWORD Patience() { return static_cast<DWORD>(GetSetting(SettingId::DdeTimeout)) * kMsPerSecond; }

void FreeSlot(int index) {
  auto& slot = Client().slots[index];
  if (!slot) return;
  for (const LateItem& late : slot->lateItems) GlobalDeleteAtom(late.atom);
  for (const HGLOBAL block : slot->lateBlocks) GlobalFree(block);
  const HWND own = slot->own;
  slot.reset();
  if (std::ranges::none_of(Client().slots, [&](const auto& other) { return other && other->own == own; }))
    DestroyWindow(own);
}

std::optional<int> SlotOf(HWND own, HWND partner) {
  const auto& slots = Client().slots;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] && slots[i]->own == own && slots[i]->partner == partner) return static_cast<int>(i);
  return std::nullopt;
}

// Releases what a message that is not taken brought with it.
void Drop(const MSG& message) {
  UINT_PTR low = 0;
  UINT_PTR high = 0;
  switch (message.message) {
    case WM_DDE_DATA:
      UnpackDDElParam(WM_DDE_DATA, message.lParam, &low, &high);
      FreeDDElParam(WM_DDE_DATA, message.lParam);
      if (low) {
        const auto block = ReadDdeBlock(reinterpret_cast<HGLOBAL>(low), false);
        if (block && (block->flags & kDdeRelease)) GlobalFree(reinterpret_cast<HGLOBAL>(low));
      }
      if (high) GlobalDeleteAtom(static_cast<ATOM>(high));
      break;
    case WM_DDE_ACK:
      UnpackDDElParam(WM_DDE_ACK, message.lParam, &low, &high);
      FreeDDElParam(WM_DDE_ACK, message.lParam);
      if (high) GlobalDeleteAtom(static_cast<ATOM>(high));
      break;
    default:
      break;
  }
}

// Posts a message whose payload the partner owns once it has it.
bool Post(Conversation& slot, UINT message, LPARAM lParam) {
  return PostMessageA(slot.partner, message, reinterpret_cast<WPARAM>(slot.own), lParam) != 0;
}

void OnTerminate(HWND own, HWND partner) {
  const auto index = SlotOf(own, partner);
  if (!index) return;
  Conversation& slot = *Client().slots[*index];
  if (!slot.terminating) {
    slot.terminating = true;
    PostMessageA(partner, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(own), 0);
  }
  FreeSlot(*index);
}

// A late acknowledgement gives back what an earlier, timed-out transaction posted.
void OnLateAck(Conversation& slot, LPARAM lParam) {
  UINT_PTR low = 0;
  UINT_PTR high = 0;
  UnpackDDElParam(WM_DDE_ACK, lParam, &low, &high);
  FreeDDElParam(WM_DDE_ACK, lParam);
  const auto item = std::ranges::find(slot.lateItems, static_cast<ATOM>(high), &LateItem::atom);
  if (high && item != slot.lateItems.end()) {
    if (item->block && !(low & kDdeAck)) GlobalFree(item->block);
    GlobalDeleteAtom(item->atom);
    slot.lateItems.erase(item);
  } else if (high) {
    const auto block = std::ranges::find(slot.lateBlocks, reinterpret_cast<HGLOBAL>(high));
    if (block != slot.lateBlocks.end()) {
      GlobalFree(*block);
      slot.lateBlocks.erase(block);
    } else {
      GlobalDeleteAtom(static_cast<ATOM>(high));
    }
  }
}

std::vector<HotLink>::iterator FindHotLink(Conversation& slot, std::string_view item) {
  return std::ranges::find_if(slot.hotLinks,
                              [&](const HotLink& link) { return base::EqualsIgnoringCase(link.item, item); });
}

// The text of a hot link as the string variable keeps it: within its length, without the CR LF of a short answer.
std::string LinkText(std::string text) {
  if (text.size() > ycl::VariableLength())
    text.resize(ycl::VariableLength());
  else if (text.size() < kShortLinkText && text.size() >= 2 && text[text.size() - 2] == '\r')
    text.resize(text.size() - 2);
  return Engine().translation.TranslateLocalToHost(text);
}

// Data of a hot link goes into its string variable.
void OnData(HWND own, HWND partner, LPARAM lParam) {
  const auto index = SlotOf(own, partner);
  if (!index || Client().slots[*index]->terminating) {
    Drop(MSG{own, WM_DDE_DATA, reinterpret_cast<WPARAM>(partner), lParam});
    return;
  }
  Conversation& slot = *Client().slots[*index];
  UINT_PTR data = 0;
  UINT_PTR item = 0;
  UnpackDDElParam(WM_DDE_DATA, lParam, &data, &item);
  FreeDDElParam(WM_DDE_DATA, lParam);
  const auto link = FindHotLink(slot, AtomText(static_cast<ATOM>(item)));
  const auto block = data ? ReadDdeBlock(reinterpret_cast<HGLOBAL>(data), true) : std::nullopt;
  const bool stored = link != slot.hotLinks.end() && block && block->format == CF_TEXT;
  if (stored) ycl::SetStringVariable(link->variable, LinkText(block->value));
  if (block && (block->flags & kDdeAckRequested)) {
    const LPARAM packed = PackDDElParam(WM_DDE_ACK, stored ? kDdeAck : 0, item);
    if (!Post(slot, WM_DDE_ACK, packed)) {
      FreeDDElParam(WM_DDE_ACK, packed);
      GlobalDeleteAtom(static_cast<ATOM>(item));
    }
  } else if (item) {
    GlobalDeleteAtom(static_cast<ATOM>(item));
  }
  // After a negative acknowledgement the block stays the sender's.
  const bool refused = block && (block->flags & kDdeAckRequested) && !stored;
  if (block && (block->flags & kDdeRelease) && !refused) GlobalFree(reinterpret_cast<HGLOBAL>(data));
}

LRESULT CALLBACK ClientWindowProc(HWND own, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND partner = reinterpret_cast<HWND>(wParam);
  switch (message) {
    case WM_DDE_ACK: {
      ClientState& client = Client();
      if (client.initiating && own == client.initiatingWindow) {
        const ATOM service = LOWORD(lParam);
        const ATOM topic = HIWORD(lParam);
        const auto free = std::ranges::find_if(client.slots, [](const auto& slot) { return !slot.has_value(); });
        if (free != client.slots.end())
          *free = Conversation{own,
                               partner,
                               false,
                               false,
                               AtomText(service).substr(0, kLongestServiceName),
                               AtomText(topic).substr(0, kLongestTopicName)};
        GlobalDeleteAtom(service);
        GlobalDeleteAtom(topic);
        // A server that found no room is told at once.
        if (free == client.slots.end()) {
          PostMessageA(partner, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(own), 0);
          client.refusedForRoom = true;
        }
        return 0;
      }
      if (const auto index = SlotOf(own, partner)) {
        OnLateAck(*client.slots[*index], lParam);
      } else {
        MSG dropped{own, message, wParam, lParam};
        Drop(dropped);
      }
      return 0;
    }
    case WM_DDE_TERMINATE:
      OnTerminate(own, partner);
      return 0;
    case WM_DDE_DATA:
      OnData(own, partner, lParam);
      return 0;
    default:
      return DefWindowProcA(own, message, wParam, lParam);
  }
}

void RegisterClientClass() {
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ClientWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClientClass;
    return RegisterClassA(&windowClass) != 0;
  }();
  (void)registered;
}

// The answer to one transaction: an acknowledgement's status, or a data block.
struct Answer {
  DdeStatus status = DdeStatus::Success;
  std::optional<DdeBlock> data;
  bool timedOut = false;
};

// Waits for the answer of the partner about `item` (0 for an execute), passing every other message to its handler.
Answer WaitForAnswer(int index, Awaited awaited, ATOM item, HGLOBAL commands = nullptr) {
  const DWORD start = GetTickCount();
  const DWORD patience = Patience();
  for (;;) {
    auto& slot = Client().slots[index];
    if (!slot) return {DdeStatus::NoConversation};
    MSG message;
    if (!PeekMessageA(&message, slot->own, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE)) {
      const DWORD waited = GetTickCount() - start;
      if (waited >= patience) return {DdeStatus::NoAnswer, std::nullopt, true};
      MsgWaitForMultipleObjects(0, nullptr, FALSE, patience - waited, QS_POSTMESSAGE | QS_SENDMESSAGE);
      continue;
    }
    const HWND from = reinterpret_cast<HWND>(message.wParam);
    const bool fromPartner = from == slot->partner;
    if (fromPartner && message.message == WM_DDE_TERMINATE && awaited == Awaited::Terminate) {
      OnTerminate(slot->own, from);
      return {};
    }
    if (fromPartner && message.message == WM_DDE_ACK && awaited != Awaited::Terminate) {
      UINT_PTR flags = 0;
      UINT_PTR returned = 0;
      UnpackDDElParam(WM_DDE_ACK, message.lParam, &flags, &returned);
      const bool ours = commands ? reinterpret_cast<HGLOBAL>(returned) == commands : returned == item;
      if (!ours) {
        OnLateAck(*slot, message.lParam);
        continue;
      }
      FreeDDElParam(WM_DDE_ACK, message.lParam);
      if (!commands && returned) GlobalDeleteAtom(static_cast<ATOM>(returned));
      const DdeStatus status = (flags & kDdeBusy)  ? DdeStatus::Busy
                               : (flags & kDdeAck) ? DdeStatus::Success
                                                   : DdeStatus::Refused;
      // A request is answered with data; an acknowledgement alone brings nothing.
      if (awaited == Awaited::Data && status == DdeStatus::Success) return {DdeStatus::Refused};
      return {status};
    }
    if (fromPartner && message.message == WM_DDE_DATA && awaited == Awaited::Data) {
      UINT_PTR block = 0;
      UINT_PTR returned = 0;
      UnpackDDElParam(WM_DDE_DATA, message.lParam, &block, &returned);
      if (returned == item) {
        FreeDDElParam(WM_DDE_DATA, message.lParam);
        auto data = ReadDdeBlock(reinterpret_cast<HGLOBAL>(block), true);
        Answer answer;
        if (!data) {
          answer.status = DdeStatus::PostFailed;
        } else if (data->format != CF_TEXT) {
          answer.status = DdeStatus::BadItem;
        } else {
          answer.data = std::move(data);
        }
        const bool wantsAck = answer.data && (answer.data->flags & kDdeAckRequested);
        if (answer.data && (answer.data->flags & kDdeRelease)) GlobalFree(reinterpret_cast<HGLOBAL>(block));
        if (wantsAck || answer.status == DdeStatus::BadItem) {
          const LPARAM packed = PackDDElParam(WM_DDE_ACK, answer.status == DdeStatus::Success ? kDdeAck : 0, returned);
          if (!PostMessageA(from, WM_DDE_ACK, reinterpret_cast<WPARAM>(slot->own), packed)) {
            FreeDDElParam(WM_DDE_ACK, packed);
            GlobalDeleteAtom(static_cast<ATOM>(returned));
          }
        } else {
          GlobalDeleteAtom(static_cast<ATOM>(returned));
        }
        return answer;
      }
    }
    // Everything else goes to its own handler, as if the wait were not there.
    ClientWindowProc(message.hwnd, message.message, message.wParam, message.lParam);
  }
}

// The conversation, when it may take a transaction now.
DdeStatus Usable(int conversation) {
  if (conversation < 0 || conversation >= static_cast<int>(kSlotCount)) return DdeStatus::NoConversation;
  const auto& slot = Client().slots[conversation];
  if (!slot || slot->terminating || !slot->partner) return DdeStatus::NoConversation;
  if (slot->waiting) return DdeStatus::NotIdle;
  return DdeStatus::Success;
}

class Waiting {
 public:
  explicit Waiting(int index) : index_(index) { Client().slots[index]->waiting = true; }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
  ~Waiting() {
    if (auto& slot = Client().slots[index_]) slot->waiting = false;
  }

 private:
  int index_;
};

HWND CreateClientWindow() {
  RegisterClientClass();
  return CreateWindowExA(0, kClientClass, "", WS_CHILD, 0, 0, 0, 0, MainWindow(), nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

// Initiates on a new window; gives the window when some server answered.
std::optional<HWND> Broadcast(const std::string& service, const std::string& topic, DdeStatus& status) {
  const HWND own = CreateClientWindow();
  if (!own) {
    status = DdeStatus::NoMemory;
    return std::nullopt;
  }
  const ATOM serviceAtom = service.empty() ? 0 : GlobalAddAtomA(service.c_str());
  const ATOM topicAtom = topic.empty() ? 0 : GlobalAddAtomA(topic.c_str());
  ClientState& client = Client();
  client.initiating = true;
  client.initiatingWindow = own;
  SetDdeClientInitiating(true);
  SendMessageTimeoutA(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(own),
                      MAKELPARAM(serviceAtom, topicAtom), SMTO_ABORTIFHUNG, Patience() ? Patience() : kMsPerSecond,
                      nullptr);
  SetDdeClientInitiating(false);
  client.initiating = false;
  client.initiatingWindow = nullptr;
  if (serviceAtom) GlobalDeleteAtom(serviceAtom);
  if (topicAtom) GlobalDeleteAtom(topicAtom);
  // Told only now: a message shown while the server's acknowledgement is being sent would hold the server too.
  if (std::exchange(client.refusedForRoom, false))
    DdeClientReportStatus(DdeClientOperation::Initiate, DdeStatus::NoSlot);
  if (std::ranges::none_of(client.slots, [&](const auto& slot) { return slot && slot->own == own; })) {
    DestroyWindow(own);
    status = DdeStatus::NoConversation;
    return std::nullopt;
  }
  status = DdeStatus::Success;
  return own;
}

// How the end of several conversations went.
struct Ending {
  bool posted = true;        // every partner was told
  bool answered = true;      // every partner answered within the time-out
  bool someAnswered = true;  // a partner answered within the time-out, or there was none
};

// Ends every conversation of one window, or of all when it is null, within the time-out.
Ending EndConversations(HWND own) {
  ClientState& client = Client();
  const auto ours = [&](const std::optional<Conversation>& slot) { return slot && (!own || slot->own == own); };
  Ending ending;
  const auto told = std::ranges::count_if(client.slots, ours);
  for (auto& slot : client.slots) {
    if (!ours(slot) || slot->terminating) continue;
    slot->terminating = true;
    if (!Post(*slot, WM_DDE_TERMINATE, 0)) ending.posted = false;
  }
  const DWORD start = GetTickCount();
  while (std::ranges::any_of(client.slots, ours) && GetTickCount() - start < Patience()) {
    MSG message;
    if (!PeekMessageA(&message, own, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
      continue;
    }
    if (!SlotOf(message.hwnd, reinterpret_cast<HWND>(message.wParam)))
      DispatchMessageA(&message);  // another window's, such as the server's
    else if (message.message == WM_DDE_TERMINATE)
      OnTerminate(message.hwnd, reinterpret_cast<HWND>(message.wParam));
    else
      Drop(message);
  }
  const auto unanswered = std::ranges::count_if(client.slots, ours);
  ending.someAnswered = told == 0 || unanswered < told;
  for (size_t i = 0; i < client.slots.size(); ++i)
    if (ours(client.slots[i])) FreeSlot(static_cast<int>(i));
  return ending;
}

}  // namespace

DdeStatus DdeClientInitiate(const std::string& service, const std::string& topic, int& conversation) {
  DdeStatus status = DdeStatus::Success;
  const auto own = Broadcast(service, topic, status);
  if (!own) return status;
  // The first server that answered is kept; the others are let go.
  auto& slots = Client().slots;
  std::optional<int> kept;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i] || slots[i]->own != *own) continue;
    if (!kept)
      kept = static_cast<int>(i);
    else
      DdeClientTerminate(static_cast<int>(i));
  }
  conversation = *kept;
  return DdeStatus::Success;
}

DdeResult DdeClientRequest(int conversation, const std::string& item) {
  if (const DdeStatus usable = Usable(conversation); usable != DdeStatus::Success) return {usable};
  Conversation& slot = *Client().slots[conversation];
  const ATOM atom = GlobalAddAtomA(item.c_str());
  if (!Post(slot, WM_DDE_REQUEST, MAKELPARAM(CF_TEXT, atom))) {
    GlobalDeleteAtom(atom);
    return {DdeStatus::PostFailed};
  }
  const Waiting waiting(conversation);
  Answer answer = WaitForAnswer(conversation, Awaited::Data, atom);
  if (answer.timedOut) {
    if (auto& late = Client().slots[conversation]) late->lateItems.push_back({atom});
    return {answer.status};
  }
  if (answer.status != DdeStatus::Success) return {answer.status};
  return {DdeStatus::Success, answer.data->value};
}

DdeStatus DdeClientAdvise(int conversation, const std::string& item, int variable) {
  if (const DdeStatus usable = Usable(conversation); usable != DdeStatus::Success) return usable;
  Conversation& slot = *Client().slots[conversation];
  if (FindHotLink(slot, item) != slot.hotLinks.end()) return DdeStatus::AlreadyLinked;
  if (slot.hotLinks.size() >= kHotLinkCount) return DdeStatus::NoVariableLink;
  HGLOBAL block = MakeDdeAdvise(kDdeAckRequested);
  if (!block) return DdeStatus::NoMemory;
  const ATOM atom = GlobalAddAtomA(item.c_str());
  const LPARAM packed = PackDDElParam(WM_DDE_ADVISE, reinterpret_cast<UINT_PTR>(block), atom);
  if (!Post(slot, WM_DDE_ADVISE, packed)) {
    FreeDDElParam(WM_DDE_ADVISE, packed);
    GlobalDeleteAtom(atom);
    GlobalFree(block);
    return DdeStatus::PostFailed;
  }
  const Waiting waiting(conversation);
  const Answer answer = WaitForAnswer(conversation, Awaited::Ack, atom);
  auto& after = Client().slots[conversation];
  if (answer.timedOut) {
    // The partner may still take the block; the atom comes back with its late answer.
    if (after) after->lateItems.push_back({atom, block});
    return answer.status;
  }
  // A refusal leaves the block with its sender; only a link the partner took is kept.
  if (answer.status != DdeStatus::Success) {
    GlobalFree(block);
  } else if (after) {
    after->hotLinks.push_back({item, variable});
  }
  return answer.status;
}

DdeStatus DdeClientUnadvise(int conversation, const std::string& item) {
  if (const DdeStatus usable = Usable(conversation); usable != DdeStatus::Success) return usable;
  Conversation& slot = *Client().slots[conversation];
  const ATOM atom = GlobalAddAtomA(item.c_str());
  // Every link of this client is in text format; naming it, rather than all formats, suits servers that
  // cannot end a link of any format.
  if (!Post(slot, WM_DDE_UNADVISE, MAKELPARAM(CF_TEXT, atom))) {
    GlobalDeleteAtom(atom);
    return DdeStatus::PostFailed;
  }
  const Waiting waiting(conversation);
  const Answer answer = WaitForAnswer(conversation, Awaited::Ack, atom);
  auto& after = Client().slots[conversation];
  if (!after) return DdeStatus::NoConversation;
  if (answer.timedOut) after->lateItems.push_back({atom});
  // Whatever the partner answered, the link is gone on this side.
  const auto link = FindHotLink(*after, item);
  if (link == after->hotLinks.end()) return DdeStatus::NoLink;
  after->hotLinks.erase(link);
  return DdeStatus::Success;
}

namespace {

// The text as the partner takes it.
std::string ForPartner(const std::string& text, bool translate) {
  return translate ? Engine().translation.TranslateHostToLocal(text) : text;
}

}  // namespace

DdeStatus DdeClientPoke(int conversation, const std::string& item, const std::string& text, bool translate) {
  if (const DdeStatus usable = Usable(conversation); usable != DdeStatus::Success) return usable;
  Conversation& slot = *Client().slots[conversation];
  HGLOBAL block = MakeDdeData(kDdeRelease, ForPartner(text, translate));
  if (!block) return DdeStatus::NoMemory;
  const ATOM atom = GlobalAddAtomA(item.c_str());
  const LPARAM packed = PackDDElParam(WM_DDE_POKE, reinterpret_cast<UINT_PTR>(block), atom);
  if (!Post(slot, WM_DDE_POKE, packed)) {
    FreeDDElParam(WM_DDE_POKE, packed);
    GlobalDeleteAtom(atom);
    GlobalFree(block);
    return DdeStatus::PostFailed;
  }
  const Waiting waiting(conversation);
  const Answer answer = WaitForAnswer(conversation, Awaited::Ack, atom);
  if (answer.timedOut) {
    if (auto& late = Client().slots[conversation]) late->lateItems.push_back({atom, block});
  } else if (answer.status != DdeStatus::Success) {
    // A refused poke leaves the block with its sender.
    GlobalFree(block);
  }
  return answer.status;
}

DdeStatus DdeClientExecute(int conversation, const std::string& commands, bool translate) {
  if (const DdeStatus usable = Usable(conversation); usable != DdeStatus::Success) return usable;
  Conversation& slot = *Client().slots[conversation];
  HGLOBAL block = MakeDdeText(ForPartner(commands, translate));
  if (!block) return DdeStatus::NoMemory;
  if (!Post(slot, WM_DDE_EXECUTE, reinterpret_cast<LPARAM>(block))) {
    GlobalFree(block);
    return DdeStatus::PostFailed;
  }
  const Waiting waiting(conversation);
  const Answer answer = WaitForAnswer(conversation, Awaited::Ack, 0, block);
  if (answer.timedOut) {
    if (auto& late = Client().slots[conversation]) late->lateBlocks.push_back(block);
  } else {
    // The acknowledgement gives the command block back.
    GlobalFree(block);
  }
  return answer.status;
}

DdeStatus DdeClientTerminate(int conversation) {
  if (const DdeStatus usable = Usable(conversation); usable != DdeStatus::Success) return usable;
  Conversation& slot = *Client().slots[conversation];
  slot.terminating = true;
  if (!Post(slot, WM_DDE_TERMINATE, 0)) return DdeStatus::PostFailed;
  const Waiting waiting(conversation);
  return WaitForAnswer(conversation, Awaited::Terminate, 0).status;
}

// A partner that does not answer in time is let go all the same; only a terminate that could not be sent fails.
DdeStatus DdeClientTerminateAll() {
  return EndConversations(nullptr).posted ? DdeStatus::Success : DdeStatus::PostFailed;
}

DdeResult DdeClientQueryServerTopics(const std::string& service, const std::string& topic) {
  DdeStatus status = DdeStatus::Success;
  const auto own = Broadcast(service, topic, status);
  if (!own) return {status};
  std::string list;
  for (const auto& slot : Client().slots) {
    if (!slot || slot->own != *own) continue;
    std::string name;
    for (const char c : slot->topic) name += c == '\\' ? std::string("\\\\") : std::string(1, c);
    list += slot->service + ", " + name + "\t";
  }
  // The list is good when any partner took its leave in time.
  return {EndConversations(*own).someAnswered ? DdeStatus::Success : DdeStatus::NoAnswer, list};
}

void DdeClientKeepStatus(DdeStatus status) { App().commandErrorStatus = static_cast<CommandStatus>(status); }

void DdeClientReportStatus(DdeClientOperation operation, DdeStatus status) {
  DdeClientKeepStatus(status);
  ycl::YclState& ycl = ycl::Ycl();
  if (!ycl.showMessages || ycl.errorReported) return;
  ycl.errorReported = true;
  if (status == DdeStatus::Success) return;
  Shell().TerminalBeep();
  usek::MessageBoxById(MainWindow(), kWarning, IDS_PROGRAM_NAME, IDS_DDE_CLIENT_ERROR,
                       {LoadLangString(TextOfOperation(operation)), LoadLangString(TextOfStatus(operation, status))});
}

}  // namespace terminal::automation
