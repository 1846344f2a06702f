#include "terminal/companions/xfrk6x/support/session.h"

#include "base/enums.h"
#include "terminal/companions/usek6x/language.h"
#include "terminal/resources/host_transfer_ids.h"
#include "terminal/resources/library_transfer_ids.h"

namespace terminal::xfer {
namespace {

constexpr ULONGLONG kReportIntervalMs = 50;
constexpr DWORD kLongestWaitMs = 50;
constexpr size_t kStreamBatch = 16384;
constexpr ULONGLONG kDrainQuietMs = 300;
constexpr ULONGLONG kLongestDrainMs = 3000;

// In the order of TransferProtocol.
constexpr UINT kProtocolNames[] = {IDS_PROTOCOL_ZYV,    IDS_PROTOCOL_ZMODEM, IDS_PROTOCOL_XMODEM,
                                   IDS_PROTOCOL_KERMIT, IDS_PROTOCOL_FTP,    IDS_PROTOCOL_OLD_ZYV};

}  // namespace

Session::Session(TransferServiceBlock& given, TransferProtocol chosen) : block(given), protocol(chosen) {
  const std::string name = usek::TextById(kProtocolNames[base::ToNumber(chosen)]);
  activities_ = {usek::TextById(IDS_XFER_SENDING, {name}), usek::TextById(IDS_XFER_RECEIVING, {name})};
}

Status Session::Begin(Direction direction) {
  abortRequests = 0;
  progress = {.direction = direction};
  block.detail[0] = '\0';
  if (!block.line) return Status::LinkFailed;
  const bool send = direction == Direction::Send;
  const bool allowed = block.IsOn(send ? SettingId::EnableFileTransferSend : SettingId::EnableFileTransferReceive);
  return allowed ? Status::Ok : Status::DirectionForbidden;
}

void Session::BeginFile(const std::string& name, uint64_t size) {
  fileName_ = name;
  progress.fileName = fileName_.c_str();
  progress.done = 0;
  progress.total = size;
}

bool Session::Breathe() {
  if (GetTickCount64() - lastReport_ >= kReportIntervalMs) {
    Notify();
    lastReport_ = GetTickCount64();
  }
  return abortRequests == 0;
}

Status Session::Fail(Status status, std::string_view detail) {
  base::CopyText(block.detail, detail);
  return status;
}

StatusObject* Session::Outcome(Status status) {
  outcome.status = status;
  base::CopyText(outcome.detail, status == Status::Ok ? "" : block.detail);
  return status == Status::Ok ? nullptr : &outcome;
}

void Session::Lend(Port port, StatusProcedure* procedure, UINT_PTR context) {
  if (port) block.line = port;
  statusProcedure = procedure;
  statusContext = context;
}

void Session::Notify() {
  progress.activity =
      progress.direction == Direction::Send ? activities_.sending.c_str() : activities_.receiving.c_str();
  if (statusProcedure) statusProcedure(statusContext, StatusEvent::Progress, progress.errors, &progress);
}

Limits Session::TimeLimits() const {
  return {std::chrono::seconds{block.Number(SettingId::TransferStartTimeout)},
          std::chrono::seconds{block.Number(SettingId::TransferReceiveTimeout)},
          block.Number(SettingId::TransferRetryLimit)};
}

std::string_view Session::Pending() const {
  const char* bytes = nullptr;
  const size_t count = block.line->Peek(bytes);
  return {bytes, count};
}

bool Session::TypeCommand(const std::string& command, const std::string& argument) const {
  if (!command.empty()) Send(command + (argument.empty() ? "" : " ") + argument + '\r');
  return !command.empty();
}

Status Session::Run(Machine& machine) {
  if (!machine.Result()) machine.Start();
  for (ULONGLONG lastHeard = GetTickCount64();;) {
    if (!machine.Outgoing().empty()) Send(machine.Outgoing());
    machine.Outgoing().clear();
    progress.errors = machine.Errors();
    if (machine.Result()) break;
    if (!Breathe()) {
      machine.Fail(Status::Cancelled);
      continue;
    }
    const std::string_view pending = Pending();
    const int room = pending.empty() ? block.line->TransmitRoom() : 0;
    if (!pending.empty()) {
      std::string_view rest = pending;
      machine.Receive(rest);
      block.line->Consume(pending.size() - rest.size());
    } else if (room < 0) {
      machine.LineLost();
    } else if (room > 0 && machine.Streaming()) {
      while (machine.Streaming() && machine.Outgoing().size() < kStreamBatch) machine.Stream();
    } else if (std::chrono::milliseconds(GetTickCount64() - lastHeard) >= machine.Patience()) {
      machine.Expire();
    } else {
      block.line->WaitForActivity(kLongestWaitMs);
      continue;
    }
    lastHeard = GetTickCount64();
  }
  Notify();
  const Status status = *machine.Result();
  if (status != Status::Ok && status != Status::NoResponse) Drain();
  return machine.HostMessage().empty() ? status : Fail(status, machine.HostMessage());
}

void Session::Drain() {
  const ULONGLONG start = GetTickCount64();
  for (ULONGLONG heard = start; GetTickCount64() - heard < kDrainQuietMs && heard - start < kLongestDrainMs;) {
    const size_t count = Pending().size();
    block.line->Consume(count);
    if (count != 0) heard = GetTickCount64();
    if (count == 0) block.line->WaitForActivity(kLongestWaitMs);
    Breathe();
  }
}

}  // namespace terminal::xfer
