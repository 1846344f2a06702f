// The exports of FTP, which has its own connections to the host.

#include "protocols/ftp/windows/winsock_network.h"
// Windows Sockets must come before the other Windows headers.
#include "protocols/ftp/client.h"
#include "protocols/ftp/file_names.h"
#include "terminal/companions/xfrk6x/ftp_logon.h"
#include "terminal/companions/xfrk6x/support/downloads.h"
#include "terminal/companions/xfrk6x/support/file_rules.h"
#include "terminal/companions/xfrk6x/support/status_calls.h"
#include "terminal/companions/xfrk6x/support/uploads.h"
#include "terminal/resources/library_transfer_ids.h"

namespace terminal::xfer {
namespace {

constexpr std::string_view kTimeFormat = "YYYYMMDDhhmmss";

class FileReader final : public ftp::ByteSource {
 public:
  explicit FileReader(Source& source) : source_(source) {}
  ftp::Result<size_t> Read(std::span<char> buffer) override {
    if (const auto count = source_.Read(buffer)) return *count;
    return ftp::Status{ftp::Error::LocalFile, ""};
  }

 private:
  Source& source_;
};

class FileWriter final : public ftp::ByteSink {
 public:
  explicit FileWriter(Sink& sink) : sink_(sink) {}
  ftp::Status Write(std::string_view bytes) override {
    return sink_.Write(bytes) ? ftp::Status{} : ftp::Status{ftp::Error::LocalFile, ""};
  }

 private:
  Sink& sink_;
};

ftp::DataType TypeOf(bool text) { return text ? ftp::DataType::Ascii : ftp::DataType::Binary; }

class FtpSession final : public Session {
 public:
  explicit FtpSession(TransferServiceBlock& given) : Session(given, TransferProtocol::Ftp) {}

  Status Connect();
  bool passive = true;
  bool mayAsk = true;  // for a logon that the settings do not complete
  void Disconnect() { client_.Disconnect(); }
  Status SendFiles(const char* local, const char* remote);
  Status ReceiveFiles(const char* local, const std::string& remote);

 private:
  Status Prepare(Direction direction);
  Status Outcome(const ftp::Status& status, Status whenRefused);
  std::optional<int64_t> ModifiedTime(const std::string& path);
  Status SendFile(Uploads& files);
  Status ReceiveFile(Downloads& files, const std::string& path);

  ftp::WinsockNetwork network_{[this] { return Breathe(); }};
  ftp::Client client_{network_};
};

Status FtpSession::Outcome(const ftp::Status& status, Status whenRefused) {
  switch (status.Kind()) {
    case ftp::Error::None:
      return Status::Ok;
    case ftp::Error::Stopped:
      return Status::Cancelled;
    case ftp::Error::LocalFile:
      return progress.direction == Direction::Send ? Status::ReadFailed : Status::WriteFailed;
    case ftp::Error::TimedOut:
      return Fail(Status::NoResponse, status.Text());
    case ftp::Error::LoginRefused:
      return Fail(Status::CannotLogIn, status.Text());
    case ftp::Error::Network:
      return Fail(whenRefused == Status::CannotConnect ? whenRefused : Status::LinkFailed, status.Text());
    default:
      return Fail(whenRefused, status.Text());
  }
}

Status FtpSession::Connect() {
  abortRequests = 0;
  network_.Resume();
  const std::optional<FtpLogon> logon = FindFtpLogon(block, mayAsk);
  if (!logon) return Status::LogInCancelled;
  // A name may carry a port: "alpha:2121".
  const size_t colon = logon->host.rfind(':');
  const auto port =
      colon == std::string::npos ? ftp::kFtpPort : base::ParseNumber<uint16_t>(logon->host.substr(colon + 1));
  if (!port) return Fail(Status::CannotConnect, logon->host);
  const Limits limits = TimeLimits();
  const Status status = Outcome(client_.Connect({.host = logon->host.substr(0, colon),
                                                 .port = *port,
                                                 .login = {logon->user, logon->password},
                                                 .passive = passive,
                                                 .connectTimeout = limits.startTimeout,
                                                 .sessionTimeout = limits.timeout * limits.retries}),
                                Status::CannotConnect);
  KeepFtpLogon(block, status == Status::Ok ? *logon : FtpLogon{});
  return status;
}

Status FtpSession::Prepare(Direction direction) {
  network_.Resume();
  const Status status = Begin(direction);
  return status != Status::Ok || client_.Connected() ? status : Connect();
}

std::optional<int64_t> FtpSession::ModifiedTime(const std::string& path) {
  const auto reply = client_.Command("MDTM " + path);
  if (!reply) return std::nullopt;
  const auto words = base::SplitWords(reply->text);
  if (words.empty() || words.back().size() < kTimeFormat.size()) return std::nullopt;
  const auto field = [&](char letter) {
    const size_t start = kTimeFormat.find(letter);
    return base::ParseNumber<WORD>(words.back().substr(start, kTimeFormat.rfind(letter) + 1 - start)).value_or(0);
  };
  const SYSTEMTIME parts{field('Y'), field('M'), 0, field('D'), field('h'), field('m'), field('s'), 0};
  FILETIME time;
  if (!SystemTimeToFileTime(&parts, &time)) return std::nullopt;
  return ToSeconds(time);
}

Status FtpSession::SendFile(Uploads& files) {
  FileInfo file;
  if (const Status status = files.OpenNext(file); status != Status::Ok) return status;
  const auto exists = [this](const std::string& name) { return ModifiedTime(name) || client_.Size(name); };
  Disposition disposition = exists(file.name) ? DispositionOf(*this) : Disposition::Overwrite;
  if (disposition == Disposition::AskUser) {
    disposition = AskAboutExistingFile(*this, IDS_XFER_HOST_FILE_EXISTS, file.name, usek::Buttons::ReplaceAppendRename);
  }
  if (disposition == Disposition::AskUser) return Status::Cancelled;
  if (disposition == Disposition::Cancel) return Fail(Status::HostFileExists, file.name);
  if (disposition == Disposition::Rename) file.name = ftp::UniqueName(file.name, false, exists);
  if (disposition == Disposition::Update) {
    const std::optional<int64_t> hostTime = ModifiedTime(file.name);
    if (!hostTime) return Fail(Status::CannotUpdate, file.name);
    if (file.modified <= hostTime) disposition = Disposition::Skip;
  }
  if (disposition == Disposition::Skip) {
    files.Close(false);
    return Status::Ok;
  }
  FileReader reader{files};
  const auto mode = disposition == Disposition::Append ? ftp::StoreMode::Append : ftp::StoreMode::Replace;
  return Outcome(client_.Upload(file.name, TypeOf(*file.text), mode, reader).Outcome(), Status::CannotOpenHostFile);
}

Status FtpSession::SendFiles(const char* local, const char* remote) {
  Status status = Prepare(Direction::Send);
  if (status == Status::Ok) status = QueueFiles(*this, local, remote);
  Uploads files{*this};
  while (status == Status::Ok && files.HasNext()) status = SendFile(files);
  return files.Outcome(status);
}

Status FtpSession::ReceiveFile(Downloads& files, const std::string& path) {
  FileInfo file{.name = path, .modified = ModifiedTime(path)};
  if (const auto size = client_.Size(path)) file.size = *size;
  const Sink::Answer answer = files.Begin(file);
  if (answer.status != Status::Ok || answer.skip) return answer.status;
  FileWriter writer{files};
  const Status whenRefused = file.modified ? Status::CannotOpenHostFile : Status::HostFileMissing;
  const Status status = Outcome(client_.Download(path, TypeOf(answer.text), writer).Outcome(), whenRefused);
  return status != Status::Ok || files.Commit() ? status : Status::WriteFailed;
}

Status FtpSession::ReceiveFiles(const char* local, const std::string& remote) {
  Status status = Prepare(Direction::Receive);
  if (status != Status::Ok) return status;
  Downloads files{*this, local};
  if (!ftp::HasWildcards(remote)) return files.Outcome(ReceiveFile(files, remote));
  const auto listing = client_.ListNames(remote);
  if (!listing) return Outcome(listing.Outcome(), Status::HostFileMissing);
  // The server's list decides nothing but which of the files that were asked for exist.
  const std::string folder = remote.substr(0, remote.rfind('/') + 1);
  status = Status::HostFileMissing;
  for (std::string_view name : base::SplitWords(*listing, "\r\n")) {
    name.remove_prefix(name.rfind('/') + 1);
    if (!ftp::MatchesWildcards(name.substr(0, name.find(';')), remote.substr(folder.size()), true)) continue;
    status = ReceiveFile(files, folder + std::string{name});
    if (status != Status::Ok) break;
  }
  return files.Outcome(status);
}

FtpSession& Ftp(Session* session) { return static_cast<FtpSession&>(*session); }

void TakeText(TransferServiceBlock& block, SettingId id, const char* text) {
  if (text && *text && block.Find(id)) block.SetText(id, text);
}

}  // namespace

extern "C" {

StatusObject* WINAPI ftpOpenInternetSession(HWND, Port port, TransferServiceBlock* block, Session** slot, UINT_PTR) {
  if (!slot || !block) return FailureWithoutSession(Status::InternalError);
  *slot = new (std::nothrow) FtpSession{*block};
  if (!*slot) return FailureWithoutSession(Status::OutOfMemory);
  (*slot)->Lend(port, nullptr, 0);
  return nullptr;
}

// Texts that are given replace the block's; the status procedure serves every later call of the session. With
// `noLogInDialog` a logon that the texts and settings leave incomplete fails rather than asking the user; with
// `anonymous` the session logs in as the anonymous user.
StatusObject* WINAPI ftpConnect(Session* session, const char* user, const char* password, const char* host,
                                BOOL noLogInDialog, BOOL anonymous, StatusProcedure* procedure, UINT_PTR context,
                                UINT_PTR) {
  TakeText(session->block, SettingId::FtpUserName, user);
  // The caller gives the password as it was typed; the block holds it in its stored form.
  if (password && *password) {
    char stored[MAX_PATH];
    base::CopyText(stored, password);
    session->block.services->ScramblePassword(stored);
    TakeText(session->block, SettingId::FtpPassword, stored);
  }
  TakeText(session->block, SettingId::FtpHostName, host);
  if (anonymous && session->block.Find(SettingId::FtpAnonymous)) session->block.Set(SettingId::FtpAnonymous, 1);
  session->Lend(nullptr, procedure, context);
  Ftp(session).mayAsk = !noLogInDialog;
  return session->Outcome(Ftp(session).Connect());
}

UINT_PTR WINAPI ftpAbortXfer(Session* session) {
  if (session) ++session->abortRequests;
  return 0;
}
// A first request to stop: the transfer ends after the file at hand.
UINT_PTR WINAPI ftpReleaseXfer(Session* session) { return ftpAbortXfer(session); }
UINT_PTR WINAPI ftpAbortConnection(Session* session) {
  if (session) session->abortRequests += 2;
  return 0;
}

StatusObject* WINAPI ftpDisconnect(Session* session) {
  Ftp(session).Disconnect();
  return nullptr;
}

UINT_PTR WINAPI ftpCloseInternetSession(Session* session) {
  if (!session) return 0;
  Ftp(session).Disconnect();
  delete session;
  return 0;
}

// Both connect first if that has not been done. Which files take part is the filter's business, which the block
// carries.
StatusObject* WINAPI ftpSendFile(Session* session, const char* local, const char* folder, const char* remote, UINT_PTR,
                                 UINT_PTR, const void*) {
  return session->Outcome(Ftp(session).SendFiles(InFolder(folder, local).c_str(), remote ? remote : ""));
}

StatusObject* WINAPI ftpReceiveFile(Session* session, const char* local, const char* folder, const char* remote,
                                    const void*) {
  return session->Outcome(Ftp(session).ReceiveFiles(InFolder(folder, local).c_str(), remote ? remote : ""));
}

}  // extern "C"

}  // namespace terminal::xfer
