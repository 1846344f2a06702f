#include "ftp/client/server/shell_open.h"

#include "base/text.h"
#include "ftp/client/text/shell_commands.h"

namespace ftp {
namespace {

// The library calls back without a context of ours; there is one service in the program.
ShellOpenService* running = nullptr;

constexpr size_t kLongestName = 256;
// Commands are short; a file name is at most a path.
constexpr DWORD kLongestCommands = 4096;

}  // namespace

bool ShellOpenService::Start(Opener opener) {
  if (instance_ || running) return false;
  if (DdeInitializeA(&instance_, &Callback, APPCLASS_STANDARD | CBF_FAIL_POKES | CBF_FAIL_REQUESTS | CBF_FAIL_ADVISES,
                     0) != DMLERR_NO_ERROR) {
    instance_ = 0;
    return false;
  }
  opener_ = std::move(opener);
  running = this;
  service_ = DdeCreateStringHandleA(instance_, kShellService, CP_WINANSI);
  if (!service_ || !DdeNameService(instance_, service_, nullptr, DNS_REGISTER)) {
    Stop();
    return false;
  }
  return true;
}

void ShellOpenService::Stop() {
  if (!instance_) return;
  if (service_) {
    DdeNameService(instance_, service_, nullptr, DNS_UNREGISTER);
    DdeFreeStringHandle(instance_, service_);
  }
  DdeUninitialize(instance_);
  instance_ = 0;
  service_ = nullptr;
  opener_ = nullptr;
  if (running == this) running = nullptr;
}

std::string ShellOpenService::NameOf(HSZ name) const {
  char text[kLongestName] = "";
  DdeQueryStringA(instance_, name, text, sizeof text, CP_WINANSI);
  return text;
}

// Every command must be understood, or none is done.
bool ShellOpenService::Execute(HDDEDATA data) const {
  const DWORD size = DdeGetData(data, nullptr, 0, 0);
  if (size == 0 || size > kLongestCommands) return false;
  std::string text(size, '\0');
  DdeGetData(data, reinterpret_cast<BYTE*>(text.data()), size, 0);
  text.resize(text.find('\0'));
  const auto commands = ParseShellCommands(text);
  if (!commands) return false;
  for (const ShellCommand& command : *commands)
    if (!base::EqualsIgnoringCase(command.name, "open") || command.arguments.size() != 1) return false;
  bool opened = true;
  for (const ShellCommand& command : *commands) opened = opener_(command.arguments[0]) && opened;
  return opened;
}

HDDEDATA CALLBACK ShellOpenService::Callback(UINT type, UINT, HCONV, HSZ topic, HSZ service, HDDEDATA data, ULONG_PTR,
                                             ULONG_PTR) {
  if (!running) return nullptr;
  // String handles keep the case of whoever made the name first, so names compare without it.
  const auto ours = [&] { return base::EqualsIgnoringCase(running->NameOf(topic), kShellTopic); };
  switch (type) {
    case XTYP_CONNECT:
      return reinterpret_cast<HDDEDATA>(
          static_cast<ULONG_PTR>(base::EqualsIgnoringCase(running->NameOf(service), kShellService) && ours()));
    case XTYP_EXECUTE:
      return reinterpret_cast<HDDEDATA>(
          static_cast<ULONG_PTR>(ours() && running->Execute(data) ? DDE_FACK : DDE_FNOTPROCESSED));
    default:
      return nullptr;
  }
}

}  // namespace ftp
