// Request message B: the components of this process ask the shell for settings, texts and transfers. The answers
// go into the core's shared text buffer of the session.
#include <windows.h>

#include <cstring>

#include "base/text.h"
#include "hostsession/companions/framework/shell_services.h"
#include "hostsession/shell/app/shell_app.h"

namespace hostsession::shell {
namespace {

// A request: its type, a reserved word and the address of its argument, each pointer-sized.
struct Request {
  INT_PTR type;
  INT_PTR reserved;
  void* argument;
};

enum RequestType : INT_PTR {
  kStringSetting = 1,
  kNumberSetting = 2,
  kAttachFiles = 3,
  kErrorText = 4,
  kConnectedUser = 5,
  kInstanceText = 6,
  kSetNumberSetting = 7,
  kSetStringSetting = 8,
  kUpload = 9,
  kFirstServerFlag = 12,
  kSecondServerFlag = 13,
  kDownload = 14,
};

// Settings that the answers read.
constexpr int kConnected = 275;
constexpr int kConnectionKind = 39;
constexpr int kUserConnection = 7;
constexpr int kUserName = 40;
constexpr int kTransferOwner = 368;
// Commands of the transfers.
constexpr int kTransferCommand = 154;
constexpr int kTransferStart = 229;
constexpr int kTransferCancel = 230;
constexpr int kTransferEnd = 9;
constexpr int kDownloadKind = 90;

// Byte offsets in the transfer component's record.
enum TransferOffset : size_t {
  kFileName = 685,
  kActive = 768,
  kHostName = 774,
  kState = 776,
  kSize = 778,
  kDirection = 782,
  kOptions = 786,
  kMode = 787,
  kOwner = 790,
  kConnection = 794,
  kRecordSize = 798,
};

// Whether size bytes from the address are memory of this process that can be read and written.
bool IsOwnMemory(const void* address, size_t size) {
  if (!address) return false;
  MEMORY_BASIC_INFORMATION region{};
  if (!VirtualQuery(address, &region, sizeof region) || region.State != MEM_COMMIT) return false;
  constexpr DWORD kWritable = PAGE_READWRITE | PAGE_EXECUTE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_WRITECOPY;
  if (!(region.Protect & kWritable) || (region.Protect & PAGE_GUARD)) return false;
  const auto* end = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize;
  return static_cast<const BYTE*>(address) + size <= end;
}

template <class T>
T Read(const BYTE* record, size_t offset) {
  T value{};
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

template <class T>
void Write(BYTE* record, size_t offset, T value) {
  std::memcpy(record + offset, &value, sizeof value);
}

// The request message that the hook of this thread takes off the queue.
thread_local UINT postedRequest = 0;

LRESULT CALLBACK DropPostedRequest(int code, WPARAM removed, LPARAM lParam) {
  if (code == HC_ACTION && postedRequest) {
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (message->message == postedRequest) message->message = WM_NULL;
  }
  return CallNextHookEx(nullptr, code, removed, lParam);
}

}  // namespace

void ShellAppBase::RefusePostedRequests() {
  postedRequest = requestB_;
  postedRequests_.Reset(SetWindowsHookExA(WH_GETMESSAGE, DropPostedRequest, nullptr, GetCurrentThreadId()));
}

LRESULT ShellApp::HandleRequestB() {
  // Only this process's own components may hand the shell pointers: a message sent from another thread, or one
  // whose request is not this process's memory, is refused, as a posted one never arrives.
  if (InSendMessageEx(nullptr) & ISMEX_SEND) return 0;
  auto* request = reinterpret_cast<Request*>(lParam_);
  if (!IsOwnMemory(request, sizeof *request)) return 0;
  char* shared = q7::GetSharedTextBuffer(instance_);
  if (!shared) return 0;
  const std::span<char> buffer{shared, q7::kSharedTextSize};
  auto argumentWord = [&]() -> int {
    return IsOwnMemory(request->argument, sizeof(int)) ? *static_cast<const int*>(request->argument) : -1;
  };
  switch (request->type) {
    case kStringSetting:
      core_.GetString(argumentWord(), buffer);
      return 1;
    case kNumberSetting:
      return core_.GetNumber(argumentWord());
    case kAttachFiles:
      return FileServicesEnabled()
                 ? q7::AttachFileServices(q7::GetFileServices(instance_), &fileWords_[0], &fileWords_[1])
                 : 1;
    case kErrorText: {
      const auto number =
          IsOwnMemory(request->argument, sizeof(WORD)) ? *static_cast<const WORD*>(request->argument) : WORD{0};
      base::CopyText(buffer, number ? core_.ErrorText(number) : std::string{});
      return 1;
    }
    case kConnectedUser:
      if (!core_.GetNumber(kConnected) || core_.GetNumber(kConnectionKind) != kUserConnection) return 0;
      core_.GetString(kUserName, buffer);
      return 1;
    case kInstanceText:
      base::CopyText(buffer, record_->profileName);
      return 1;
    case kSetNumberSetting: {
      const auto value = base::ParseNumber<int>(base::Trim(std::string_view{shared, strnlen(shared, buffer.size())}));
      core_.SetNumber(argumentWord(), value.value_or(0));
      return 1;
    }
    case kSetStringSetting:
      shared[buffer.size() - 1] = '\0';
      core_.SetString(argumentWord(), shared);
      return 1;
    case kUpload:
    case kDownload:
      return TransferRequest(request->type == kDownload);
    case kFirstServerFlag:
      return record_->documentServer;
    case kSecondServerFlag:
      return record_->dropServer;
    default:
      return 0;
  }
}

LRESULT ShellApp::TransferRequest(bool download) {
  auto* record = reinterpret_cast<BYTE*>(wParam_);
  if (!IsOwnMemory(record, kRecordSize)) return 0;
  if (Read<uint16_t>(record, kActive) != 0) {
    const int saved = core_.SetNumber(int(Setting::CommandResult), 0);
    const bool own = core_.GetNumber(kTransferOwner) == int(GetCurrentProcessId());
    if (download) {
      RunCommand(kTransferStart, CommandOrigin::Internal, CommandMode::Immediate,
                 {Read<int32_t>(record, kDirection), Read<uint16_t>(record, kActive), Read<int32_t>(record, kSize)});
    }
    RunCommand(kTransferCommand, own ? CommandOrigin::Internal : CommandOrigin::Outside, CommandMode::Immediate,
               {reinterpret_cast<intptr_t>(record), reinterpret_cast<intptr_t>(record + kFileName),
                reinterpret_cast<intptr_t>(record + kActive), reinterpret_cast<intptr_t>(record + kOptions),
                reinterpret_cast<intptr_t>(record + kHostName), reinterpret_cast<intptr_t>(record + kState)});
    core_.SetNumber(int(Setting::CommandResult), saved);
    return 1;
  }
  if (download && record[kMode] == 'C') {
    RunCommand(kTransferCancel, CommandOrigin::Internal, CommandMode::Immediate, {0, kDownloadKind});
    RunCommand(kTransferEnd, CommandOrigin::Internal, CommandMode::Immediate);
    return 1;
  }
  if (!download || record[kMode] == 'U') {
    Write<int32_t>(record, kOwner, core_.GetNumber(kTransferOwner));
    Write<int32_t>(record, kConnection, core_.GetNumber(kConnected));
    Write<uint16_t>(record, kState, 0);
  }
  return 1;
}

}  // namespace hostsession::shell
