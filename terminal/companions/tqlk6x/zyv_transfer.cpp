// ZYV transfers, carried over the built-in packet protocol. Its host program runs once for each file, so between
// transfers there is nothing to keep connected.

#include "terminal/common/ticks.h"
#include "terminal/companions/peer_protocol/engine.h"
#include "terminal/companions/xfrk6x/support/downloads.h"
#include "terminal/companions/xfrk6x/support/file_rules.h"
#include "terminal/companions/xfrk6x/support/uploads.h"
#include "terminal/resources/library_transfer_ids.h"

namespace terminal::xfer {
namespace {

using Id = SettingId;
using peer::Result;

constexpr std::pair<Result, Status> kStatusOfResult[] = {
    {Result::Complete, Status::Ok},
    {Result::HostFailed, Status::HostError},
    {Result::AbortedByHost, Status::HostError},
    {Result::TooManyErrors, Status::TooManyErrors},
    {Result::CannotStartHost, Status::CannotStartHost},
    {Result::Cancelled, Status::Cancelled},
    {Result::Incompatible, Status::IncompatibleHost},
    {Result::TooManyTimeouts, Status::NoResponse},
    {Result::WriteFailed, Status::WriteFailed},
};

peer::Settings EngineSettings(const Session& session, const FileInfo& file) {
  const TransferServiceBlock& block = session.block;
  const int recordSize =
      session.Method() == TransferMethod::Image ? peer::kImageRecordSize : block.Number(Id::ZyvHostRecordSize);
  return {
      .operation = session.progress.direction == Direction::Send ? peer::Operation::Upload : peer::Operation::Download,
      .startCommand = block.Text(Id::ZyvStartupCommand),
      .hostFile = file.name,
      .ascii = *file.text,
      .fileSize = static_cast<uint32_t>(file.size.value_or(0)),
      .recordSize = static_cast<uint16_t>(recordSize),
      .frameSize = std::clamp(block.Number(Id::ZyvFrameSize), peer::kSmallestFrame, peer::kLargestFrame),
      .startTimeout = block.Number(Id::TransferStartTimeout),
      .receiveTimeout = block.Number(Id::TransferReceiveTimeout),
      .retries = block.Number(Id::TransferRetryLimit),
      .triggerCharacter = block.As<char>(Id::HostTriggerCharacter),
      .answerEnquiry = block.IsOn(Id::EnqAck),
      .sendSeparators = block.IsOn(Id::ConvertEolToSeparator),
      .receiveSeparators = block.IsOn(Id::ConvertSeparatorToEol),
      .vmsHost = block.As<HostSystem>(Id::ZyvHostSystem) == HostSystem::Vms,
  };
}

class Transfer final : peer::Environment {
 public:
  Transfer(Session& session, const FileInfo& file, Source* source, Sink* sink)
      : session_(session),
        hostName_(file.name),
        source_(source),
        sink_(sink),
        engine_(EngineSettings(session, file), *this) {}

  // Status::HostRefusedFile when a file that the host has is left alone.
  Status Run();

 private:
  void Send(std::string_view bytes) override { session_.Send(bytes); }
  std::optional<size_t> Read(std::span<char> buffer) override { return source_->Read(buffer); }
  uint64_t BytesRead() override { return session_.progress.done; }
  bool Write(std::string_view bytes) override { return sink_->Write(bytes); }

  void DecideAboutHostFile();

  Session& session_;
  const std::string hostName_;
  Source* source_;
  Sink* sink_;
  peer::Engine engine_;
  std::optional<Status> refusal_;
};

// The host program can only replace its file, and does not tell its date.
void Transfer::DecideAboutHostFile() {
  Disposition disposition = DispositionOf(session_);
  if (disposition == Disposition::AskUser) {
    disposition = AskAboutExistingFile(session_, IDS_XFER_HOST_FILE_EXISTS, hostName_, usek::Buttons::Replace);
  }
  if (disposition == Disposition::Overwrite || disposition == Disposition::Delete || disposition == Disposition::Purge)
    return;
  refusal_ = Status::HostFileExists;
  if (disposition == Disposition::AskUser) refusal_ = Status::Cancelled;
  if (disposition == Disposition::Skip) refusal_ = Status::HostRefusedFile;
  if (disposition == Disposition::Update) refusal_ = Status::CannotUpdate;
  engine_.Cancel();
}

Status Transfer::Run() {
  if (hostName_.size() >= peer::kHostNameField) return session_.Fail(Status::CannotOpenHostFile, hostName_);
  HostLine& line = *session_.block.line;
  for (;;) {
    const std::string_view pending = session_.Pending();
    std::string_view rest = pending;
    const peer::Engine::StepCode code = engine_.Step(rest, CurrentTick());
    line.Consume(pending.size() - rest.size());
    session_.progress.errors = engine_.Status().errors;
    session_.progress.total = engine_.Status().bytesTotal;
    if (code == peer::Engine::StepCode::Finished) break;
    if (code == peer::Engine::StepCode::HostFileExists) {
      DecideAboutHostFile();
      continue;
    }
    if (line.TransmitRoom() < 0) return Status::LinkFailed;
    if (!session_.Breathe()) engine_.Cancel();
    if (session_.abortRequests > 1) engine_.Abort(Result::Cancelled);
    rest.empty() ? line.WaitForActivity(kTickMilliseconds) : Sleep(1);
  }
  if (refusal_) return session_.Fail(*refusal_, hostName_);
  const auto known = std::ranges::find(kStatusOfResult, engine_.Status().shown, &std::pair<Result, Status>::first);
  const Status status = known == std::end(kStatusOfResult) ? Status::ProtocolError : known->second;
  return status == Status::HostError ? session_.Fail(status, engine_.Status().hostMessage) : status;
}

}  // namespace

extern "C" {

Session* WINAPI tqlStartServer(TransferServiceBlock* block) { return new Session{*block, TransferProtocol::Zyv}; }
void WINAPI tqlStopServer(Session* session) { delete session; }
// The first request tells the host; a second one stops at once.
void WINAPI tqlAbortXfer(Session* session) { ++session->abortRequests; }
Status WINAPI tqlConnect(Session* session) {
  return session->block.line->TransmitRoom() < 0 ? Status::LinkFailed : Status::Ok;
}
Status WINAPI tqlDisconnect(Session*, BOOL) { return Status::Ok; }

Status WINAPI tqlSendFile(Session* session, const char* local, const char* remote) {
  Status status = session->Begin(Direction::Send);
  if (status == Status::Ok) status = QueueFiles(*session, local, remote);
  Uploads files{*session};
  for (FileInfo file; status == Status::Ok && files.HasNext();) {
    status = files.OpenNext(file);
    if (status == Status::Ok) status = Transfer{*session, file, &files, nullptr}.Run();
    if (status == Status::HostRefusedFile) status = Status::Ok;
  }
  return status;
}

Status WINAPI tqlReceiveFile(Session* session, const char* local, const char* remote) {
  if (const Status status = session->Begin(Direction::Receive); status != Status::Ok) return status;
  Downloads files{*session, local};
  const Sink::Answer answer = files.Begin({.name = remote});
  if (answer.status != Status::Ok || answer.skip) return answer.status;
  const Status status = Transfer{*session, {.name = remote, .text = answer.text}, nullptr, &files}.Run();
  return status != Status::Ok || files.Commit() ? status : Status::WriteFailed;
}

}  // extern "C"

}  // namespace terminal::xfer
