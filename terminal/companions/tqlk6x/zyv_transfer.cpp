// ZYV transfers, carried over the built-in packet protocol. Its host program runs once for each file, so between
// transfers there is nothing to keep connected.

#include "terminal/common/ticks.h"
#include "terminal/companions/peer_protocol/engine.h"
#include "terminal/companions/xfrk6x/protocol/zyv_status.h"
#include "terminal/companions/xfrk6x/support/downloads.h"
#include "terminal/companions/xfrk6x/support/file_rules.h"
#include "terminal/companions/xfrk6x/support/status_calls.h"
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
  int toldErrors_ = 0;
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
    // Each new error is told on its own, and the caller counts them.
    session_.progress.errors = engine_.Status().errors;
    for (; toldErrors_ < session_.progress.errors; ++toldErrors_) {
      if (session_.statusProcedure)
        session_.statusProcedure(session_.statusContext, StatusEvent::FirstError, 1, &session_.progress);
    }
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

// The servers that have been started and not stopped, for the questions about their ports.
std::vector<Session*>& Servers() {
  static std::vector<Session*> servers;
  return servers;
}

Session* Start(Session** slot, TransferServiceBlock* block) {
  if (!slot || !block) return nullptr;
  *slot = new (std::nothrow) Session{*block, TransferProtocol::Zyv};
  if (*slot) Servers().push_back(*slot);
  return *slot;
}

StatusObject* SendFiles(Session* session, const char* local, const char* remote) {
  Status status = session->Begin(Direction::Send);
  if (status == Status::Ok) status = QueueFiles(*session, local, remote);
  Uploads files{*session};
  for (FileInfo file; status == Status::Ok && files.HasNext();) {
    status = files.OpenNext(file);
    if (status == Status::Ok) status = Transfer{*session, file, &files, nullptr}.Run();
    if (status == Status::HostRefusedFile) status = Status::Ok;
  }
  return session->Outcome(status);
}

StatusObject* ReceiveFile(Session* session, const char* local, const char* remote) {
  if (const Status status = session->Begin(Direction::Receive); status != Status::Ok) return session->Outcome(status);
  Downloads files{*session, local};
  const Sink::Answer answer = files.Begin({.name = remote});
  if (answer.status != Status::Ok || answer.skip) return session->Outcome(answer.status);
  const Status status = Transfer{*session, {.name = remote, .text = answer.text}, nullptr, &files}.Run();
  return session->Outcome(status != Status::Ok || files.Commit() ? status : Status::WriteFailed);
}

}  // namespace

extern "C" {

StatusObject* WINAPI tqlStartServer(HWND, Session** slot, TransferServiceBlock* block, UINT_PTR) {
  return Start(slot, block) ? nullptr : FailureWithoutSession(Status::OutOfMemory);
}
// The same; the flags are for servers of other kinds.
StatusObject* WINAPI tqlStartServerEx(HWND owner, Session** slot, TransferServiceBlock* block, UINT_PTR reserved,
                                      UINT_PTR) {
  return tqlStartServer(owner, slot, block, reserved);
}

UINT_PTR WINAPI tqlStopServer(Session* session) {
  std::erase(Servers(), session);
  delete session;
  return 0;
}

UINT_PTR WINAPI tqlSetConnectionCallback(Session* session, StatusProcedure* procedure, UINT_PTR context, UINT_PTR,
                                         UINT_PTR) {
  if (session) session->Lend(nullptr, procedure, context);
  return 0;
}

// The host program runs once for each file, so there is nothing to keep connected: this only takes the port.
StatusObject* WINAPI tqlConnect(Session* session, Port port, const RecordA*) {
  session->Lend(port, session->statusProcedure, session->statusContext);
  const bool lineUp = session->block.line && session->block.line->TransmitRoom() >= 0;
  return session->Outcome(lineUp ? Status::Ok : Status::LinkFailed);
}

StatusObject* WINAPI tqlDisconnect(Session*) { return nullptr; }

UINT_PTR WINAPI tqlResetConnectionStatus(Session* session, UINT_PTR) {
  if (!session) return 0;
  session->abortRequests = 0;
  session->outcome = {};
  return 1;
}

// The kind of host, as record A gives it (1 VAX/VMS, 2 HP, 3 UNIX and others), with its name in the buffer.
UINT_PTR WINAPI tqlGetHostInfo(Session* session, char* buffer, UINT_PTR size) {
  if (!session) return 0;
  if (buffer && size) {
    const std::string_view host = session->block.connectedHost;
    const size_t length = std::min<size_t>(host.size(), size - 1);
    std::copy_n(host.data(), length, buffer);
    buffer[length] = '\0';
  }
  return session->block.recordA.hostKind;
}

// The records are those of the block that the server was started with, which carries them too.
StatusObject* WINAPI tqlSendFile(Session* session, const char* local, const char* folder, const char* remote,
                                 const RecordB*, const RecordD*, const RecordC*, UINT_PTR, UINT_PTR,
                                 StatusProcedure* procedure, UINT_PTR context) {
  if (procedure) session->Lend(nullptr, procedure, context);
  return SendFiles(session, InFolder(folder, local).c_str(), remote ? remote : "");
}

StatusObject* WINAPI tqlReceiveFile(Session* session, const char* local, const char* folder, const char* remote,
                                    const RecordB*, const RecordD*, const RecordC*, UINT_PTR, UINT_PTR,
                                    StatusProcedure* procedure, UINT_PTR context) {
  if (procedure) session->Lend(nullptr, procedure, context);
  return ReceiveFile(session, InFolder(folder, local).c_str(), remote ? remote : "");
}

// The first request tells the host; a second one stops at once.
UINT_PTR WINAPI tqlAbortXfer(Session* session, UINT_PTR) {
  if (session) ++session->abortRequests;
  return 0;
}
UINT_PTR WINAPI tqlReleaseXfer(Session* session) {
  if (session) session->abortRequests += 2;
  return 0;
}
UINT_PTR WINAPI tqlAbortConnection(Session* session) { return tqlReleaseXfer(session); }

// In the library's own numbering, not the other protocols'.
UINT_PTR WINAPI tqlGetStatusCode(const StatusObject* object) {
  return ZyvStatusOf(static_cast<Status>(StatusCode(object)));
}
UINT_PTR WINAPI tqlGetStatusString(const StatusObject* object, char* buffer, UINT_PTR size, UINT_PTR) {
  return StatusText(object, buffer, size);
}
UINT_PTR WINAPI tqlGetExtStatusCode(const StatusObject* object) { return ExtendedStatusCode(object); }
UINT_PTR WINAPI tqlGetExtStatusString(const StatusObject* object, char* buffer, UINT_PTR size, UINT_PTR) {
  return ExtendedStatusText(object, buffer, size);
}

void WINAPI tqlDefXferStatusProc(HWND window, StatusEvent event, UINT_PTR, const StatusReport* report) {
  ShowInProgressWindow(window, event, report);
}

UINT_PTR WINAPI tqlVcomCall(Port port, PortRequest request) {
  UINT_PTR holding = 0;
  for (Session* server : Servers()) {
    if (!port || server->block.line != port) continue;
    ++holding;
    if (request == PortRequest::Release) server->block.line = nullptr;
  }
  return request == PortRequest::IsHeld || request == PortRequest::Release ? holding : 0;
}

}  // extern "C"

}  // namespace terminal::xfer
