#include "terminal/services/program_groups.h"

#include <ddeml.h>

#include <algorithm>

#include "base/text.h"
#include "terminal/resources/program_groups_ids.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

constexpr char kProgramManager[] = "PROGMAN";
constexpr char kGroupsItem[] = "Groups";
constexpr DWORD kTimeoutMs = 5000;
// The instance answers no server transaction and is told of nothing.
constexpr DWORD kClientOnly = CBF_FAIL_ALLSVRXACTIONS | CBF_SKIP_ALLNOTIFICATIONS;

struct ProgramGroupDde {
  DWORD instance = 0;
  PFNCALLBACK callback = nullptr;
};

ProgramGroupDde& Dde() {
  static ProgramGroupDde dde;
  return dde;
}

HDDEDATA CALLBACK ProgramGroupDdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return nullptr;
}

// One conversation with the Program Manager, on an instance of its own; everything is let go on every way out.
class Conversation {
 public:
  Conversation() {
    if (!InitDdeClient()) return;
    started_ = true;
    service_ = DdeCreateStringHandleA(Dde().instance, kProgramManager, CP_WINANSI);
    if (service_) conversation_ = DdeConnect(Dde().instance, service_, service_, nullptr);
  }
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;
  ~Conversation() {
    if (conversation_) DdeDisconnect(conversation_);
    if (service_) DdeFreeStringHandle(Dde().instance, service_);
    if (started_) EndDdeClient();
  }

  explicit operator bool() const { return conversation_ != nullptr; }

  bool Execute(const std::string& commands) const {
    std::string text = commands;
    const HDDEDATA result =
        DdeClientTransaction(reinterpret_cast<LPBYTE>(text.data()), static_cast<DWORD>(text.size() + 1), conversation_,
                             nullptr, 0, XTYP_EXECUTE, kTimeoutMs, nullptr);
    // A synchronous execute answers TRUE or nothing: there is no data handle to free.
    return result != nullptr;
  }

  std::optional<std::string> Request(const char* item) const {
    const HSZ name = DdeCreateStringHandleA(Dde().instance, item, CP_WINANSI);
    if (!name) return std::nullopt;
    const HDDEDATA data =
        DdeClientTransaction(nullptr, 0, conversation_, name, CF_TEXT, XTYP_REQUEST, kTimeoutMs, nullptr);
    DdeFreeStringHandle(Dde().instance, name);
    if (!data) return std::nullopt;
    const DWORD size = DdeGetData(data, nullptr, 0, 0);
    std::string text(size, '\0');
    DdeGetData(data, reinterpret_cast<LPBYTE>(text.data()), size, 0);
    DdeFreeDataHandle(data);
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
  }

 private:
  bool started_ = false;
  HSZ service_ = nullptr;
  HCONV conversation_ = nullptr;
};

// The Program Manager's commands quote their arguments in double quotes, which cannot hold one; a closing bracket
// or parenthesis would end the command early.
bool Quotable(const std::string& text) { return text.find_first_of("\"[]()") == std::string::npos; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

DWORD ProgramGroupDdeInstance() { return Dde().instance; }

bool InitDdeClient() {
  ProgramGroupDde& dde = Dde();
  dde.callback = ProgramGroupDdeCallback;
  if (DdeInitializeA(&dde.instance, dde.callback, kClientOnly, 0) == DMLERR_NO_ERROR) return true;
  dde.instance = 0;
  dde.callback = nullptr;
  ShowMessage(IDS_DDE_CLIENT_FAILED, MessageStyle{usek::Icon::Error, Buttons::Ok});
  return false;
}

void EndDdeClient() {
  ProgramGroupDde& dde = Dde();
  if (dde.instance) DdeUninitialize(dde.instance);
  dde.instance = 0;
  dde.callback = nullptr;
}

std::optional<std::vector<std::string>> ListProgramGroups() {
  const Conversation progman;
  if (!progman) return std::nullopt;
  const auto text = progman.Request(kGroupsItem);
  if (!text) return std::nullopt;
  std::vector<std::string> groups;
  for (std::string_view rest = *text; !rest.empty();) {
    const size_t end = rest.find_first_of("\r\n");
    const std::string_view line = rest.substr(0, end);
    if (!line.empty()) groups.emplace_back(line);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  return groups;
}

bool AddProgramGroupItem(const std::string& group, const std::string& commandLine, const std::string& name) {
  if (!Quotable(group) || !Quotable(commandLine) || !Quotable(name)) return false;
  const auto groups = ListProgramGroups();
  if (!groups) return false;
  const bool exists =
      std::ranges::any_of(*groups, [&](const std::string& g) { return base::EqualsIgnoringCase(g, group); });
  const Conversation progman;
  if (!progman) return false;
  const std::string make = exists ? "[ShowGroup(" + Quoted(group) + ",1)]" : "[CreateGroup(" + Quoted(group) + ")]";
  return progman.Execute(make) && progman.Execute("[AddItem(" + Quoted(commandLine) + "," + Quoted(name) + ")]");
}

}  // namespace terminal
