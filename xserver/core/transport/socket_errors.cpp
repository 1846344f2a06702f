/*
 * Decides which socket failures reach the log and how often. Each report looks up its operation's
 * row in a constant table and its counters in a parallel array, and passes through the filters in
 * turn: would-block runs, repeated failures, then expected errors. What is left is logged with the
 * error's name and text. Successes end a would-block run, while the failure counts last until they
 * are all reset.
 */
#include "xserver/core/transport/socket_errors.h"

#include <algorithm>
#include <atomic>

#include "base/enums.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/report/report.h"

namespace xserver {
namespace {

constexpr int kFirstSocketError = 10000;
constexpr int kWouldBlocksToReport = 100;
constexpr int kFailuresToMute = 20;

struct OperationInfo {
  const char* name;
  bool frequent;  // so that its failures are counted, and muted at last
  SocketError expected = SocketError::None;
  bool waits = false;  // a would-block result is no failure, and only a long run of them is told
};

// In the order of SocketOperation.
constexpr OperationInfo kOperations[] = {
    {"accept", true},
    {"bind", false, SocketError::AddressInUse},
    {"connect", false, SocketError::ConnectionRefused},
    {"close", false},
    {"getpeername", false},
    {"getsockname", false},
    {"listen", false},
    {"ioctl", false},
    {"read", true, {}, true},
    {"recv", true, {}, true},
    {"recvfrom", true, {}, true},
    {"select", true, SocketError::Interrupted, true},
    {"send", true, {}, true},
    {"sendto", true, {}, true},
    {"setsockopt", false, SocketError::NotSupported},
    {"socket", false, SocketError::HostDown},
    {"write", true, {}, true},
    {"gethostbyname", false},
    {"gethostname", false},
    {"shutdown", true},
    {"WSAAsyncSelect", true},
};
// The enum value is the index into the table, so a missing row fails to compile. Two rows in the
// wrong order would still pass this check.
static_assert(std::size(kOperations) == base::ToNumber(SocketOperation::Count));

struct ErrorName {
  int error;
  const char* name;
  Message description;
};

constexpr ErrorName kErrorNames[] = {
#define SOCKET_ERROR_ROW(error, name, number, text) {error, name, Message{number}},
#include "xserver/core/report/messages/socket_errors.inc"
#undef SOCKET_ERROR_ROW
};

struct Counts {
  std::atomic<int> wouldBlocksInARow = 0;
  std::atomic<int> failures = 0;
};

// One pair of counters for each row of kOperations, shared by all sockets and threads.
Counts counts[std::size(kOperations)];

void LogErrnoName(int error) {
  // Plain errno values are moved into the range of the table: 48 is looked up as 10048,
  // AddressInUse, while 10048 itself stays as it is.
  if (error < kFirstSocketError) error += kFirstSocketError;
  const auto* row = std::ranges::find(kErrorNames, error, &ErrorName::error);
  if (row == std::end(kErrorNames)) return LogInformationMessage(Message::UnknownSocketError, error);
  LogInformationMessage(Message::Literal, "   %s: %s", row->name, FormatMessageString(row->description));
}

// False once the operation has failed too often.
bool CountFailure(const OperationInfo& info, Counts& count) {
  count.wouldBlocksInARow = 0;
  // Stopping at the limit keeps the muting message from being logged again.
  if (count.failures >= kFailuresToMute) return false;
  // Failures 1 to 19 return true and are reported. The 20th logs the muting message in place of
  // its own report.
  if (++count.failures < kFailuresToMute) return true;
  LogInformationMessage(Message::SocketErrorsMuted, info.name);
  return false;
}

}  // namespace

void ReportSocketError(SocketError error, SocketOperation operation) {
  const OperationInfo& info = kOperations[base::ToNumber(operation)];
  Counts& count = counts[base::ToNumber(operation)];
  if (info.waits && error == SocketError::WouldBlock) {
    // The equality makes it one message per run: the 100th result in a row logs it, the 101st and
    // later ones stay silent.
    if (++count.wouldBlocksInARow == kWouldBlocksToReport)
      LogInformationMessage(Message::RepeatedWouldBlock, info.name);
    return;
  }
  if (info.frequent && !CountFailure(info, count)) return;
  // This must come before the test for expected errors, because a row that expects nothing holds
  // None there and would swallow the report.
  if (error == SocketError::None) return LogInformationMessage(Message::SocketOperationFailedSilently, info.name);
  if (error == info.expected && !frontendState.debugSockets) return;
  LogInformationMessage(Message::SocketOperationFailed, info.name, error);
  LogErrnoName(base::ToNumber(error));
}

// The failure count is left alone, so a muted operation stays muted after a success.
void NoteSocketSuccess(SocketOperation operation) { counts[base::ToNumber(operation)].wouldBlocksInARow = 0; }

void ResetSocketErrorCounts() {
  for (Counts& count : counts) {
    count.wouldBlocksInARow = 0;
    count.failures = 0;
  }
}

}  // namespace xserver
