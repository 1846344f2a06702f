// Members that transfer files with the host through the transfer libraries: the suite's own protocol (ZYV), Zmodem,
// X/Ymodem, Kermit and FTP. ZYV and FTP also have a server mode, in which one library session stays between
// transfers; the Kermit server is a mark only, since the host's Kermit keeps the line.
#include <algorithm>
#include <memory>
#include <optional>
#include <span>

#include "base/text.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/library_transfer/library_transfer.h"
#include "terminal/engine/window/host_data.h"
#include "terminal/engine/window/selection.h"
#include "terminal/script/basic/basic_host.h"

namespace terminal::automation {
namespace {

using Id = SettingId;
using xfer::Status;

// The script constants vcASCII to vcAutoDetect.
enum class TransferType { Ascii = 0, Binary = 1, Image = 2, AutoDetect = 3 };

// The script constants vcAskUser to vcUseRemote.
enum class IfFileExists {
  AskUser = 0,
  Overwrite = 1,
  Append = 2,
  Cancel = 4,
  Delete = 5,
  Rename = 6,
  Update = 7,
  Skip = 8,
  Resume = 9,
  UseRemote = 10
};

struct DispositionRow {
  IfFileExists given;
  TransferDisposition disposition;
};

// What each answer to an existing file asks of the libraries.
constexpr DispositionRow kDispositions[] = {
    {IfFileExists::AskUser, TransferDisposition::AskUser}, {IfFileExists::Overwrite, TransferDisposition::Overwrite},
    {IfFileExists::Append, TransferDisposition::Append},   {IfFileExists::Cancel, TransferDisposition::Cancel},
    {IfFileExists::Delete, TransferDisposition::Delete},   {IfFileExists::Rename, TransferDisposition::Rename},
    {IfFileExists::Update, TransferDisposition::Update},   {IfFileExists::Skip, TransferDisposition::Skip},
    {IfFileExists::Resume, TransferDisposition::Resume},   {IfFileExists::UseRemote, TransferDisposition::UseRemote},
};

using enum IfFileExists;
constexpr IfFileExists kKermitReceive[] = {AskUser, Append, Cancel, Delete, Rename};
constexpr IfFileExists kXmodemReceive[] = {AskUser, Append, Cancel, Delete};
constexpr IfFileExists kZmodemReceive[] = {AskUser, Append, Cancel, Delete, Rename, Update, Resume, UseRemote};
constexpr IfFileExists kFtpReceive[] = {AskUser, Overwrite, Append, Cancel, Delete, Rename, Update, Skip};
constexpr IfFileExists kFtpSend[] = {AskUser, Overwrite, Cancel, Delete, Rename, Update, Skip};
constexpr IfFileExists kZyvAny[] = {AskUser, Overwrite, Append, Cancel, Delete, Rename, Update, Skip};
constexpr IfFileExists kSendOnly[] = {Cancel};

// How one member calls: its protocol, direction, and which of the arguments it has and allows.
struct TransferMember {
  TransferProtocol protocol;
  xfer::Direction direction;
  bool hasRemote;
  TransferType defaultType;
  bool anyType;  // all four types, else ASCII and binary
  std::span<const IfFileExists> allowed;
  bool hasFilters;  // Before, Since and Exclude
  bool hasAttributes;
};

constexpr auto kSend = xfer::Direction::Send;
constexpr auto kReceive = xfer::Direction::Receive;
constexpr TransferMember kKermitReceiveFile{TransferProtocol::Kermit, kReceive, true,
                                            TransferType::Binary,     false,    kKermitReceive};
constexpr TransferMember kKermitSendFile{TransferProtocol::Kermit, kSend, true, TransferType::Binary, false, kSendOnly};
constexpr TransferMember kXmodemReceiveFile{TransferProtocol::Xmodem, kReceive, false,
                                            TransferType::Binary,     false,    kXmodemReceive};
constexpr TransferMember kXmodemSendFile{TransferProtocol::Xmodem, kSend, false,
                                         TransferType::Binary,     false, kSendOnly};
constexpr TransferMember kZmodemReceiveFile{TransferProtocol::Zmodem, kReceive, true,
                                            TransferType::Binary,     false,    kZmodemReceive};
constexpr TransferMember kZmodemSendFile{TransferProtocol::Zmodem, kSend, true, TransferType::Binary, false, kSendOnly};
constexpr TransferMember kFtpReceiveFile{TransferProtocol::Ftp, kReceive, true, TransferType::Binary, false,
                                         kFtpReceive,           true};
constexpr TransferMember kFtpSendFile{TransferProtocol::Ftp, kSend, true, TransferType::Binary, false, kFtpSend, true};
constexpr TransferMember kZyvReceiveFile{
    TransferProtocol::Zyv, kReceive, true, TransferType::Ascii, true, kZyvAny, true};
constexpr TransferMember kZyvSendFile{
    TransferProtocol::Zyv, kSend, true, TransferType::Ascii, true, kZyvAny, true, true};

// What a transfer member was asked to do, once its arguments have passed.
struct TransferRequest {
  std::string local;
  std::string remote;
  TransferType type = TransferType::Binary;
  IfFileExists ifExists = IfFileExists::Cancel;
  std::optional<xfer::TransferDate> before;
  std::optional<xfer::TransferDate> since;
  std::string exclude;
  std::string attributes;  // ZYV send: the file's description for the host
};

// The server that holds the connection between transfers, started here; the command language keeps its own.
struct ServerMode {
  std::unique_ptr<LibraryTransfer> server;
  bool kermitServer = false;
  bool aborted = false;  // AbortTransfer rather than CancelTransfer was the last request
};

ServerMode& Servers() {
  static ServerMode servers;
  return servers;
}

bool InServerMode(TransferProtocol protocol) { return Servers().server && Servers().server->Protocol() == protocol; }

// The library's status as the error that scripts see.
int XferStatusToError(Status status) {
  struct Row {
    int status;
    AutomationError error;
  };
  static constexpr Row kRows[] = {
      {0, AutomationError::None},
      {1, AutomationError::AbortedByUser},
      {2, AutomationError::LocalFileDoesNotExist},
      {13, AutomationError::LocalFileDoesNotExist},
      {3, AutomationError::ResultNotRepresentable},
      {20, AutomationError::ResultNotRepresentable},
      {4, AutomationError::OutOfMemory},
      {5, AutomationError::TransferComFailed},
      {6, AutomationError::NoHostResponse},
      {8, AutomationError::HostTransferError},
      {9, AutomationError::LocalFileExists},
      {10, AutomationError::CantCreateLocalFile},
      {12, AutomationError::CantWriteToFile},
      {14, AutomationError::CantOpenLocalFile},
      {15, AutomationError::CantReadFromFile},
      {19, AutomationError::NoUpdateTransfer},
      {24, AutomationError::HostCommandFailed},
      {26, AutomationError::CantOpenInternetSession},
      {27, AutomationError::CantConnectToFTPHost},
      {28, AutomationError::CantLogInToFTPHost},
      {29, AutomationError::HostFileDoesntExist},
      {30, AutomationError::CantOpenFileOnHost},
      {31, AutomationError::FTPLogInCancelled},
      {32, AutomationError::CantUpdateFile},
      {33, AutomationError::HostFileExists},
  };
  const auto row = std::ranges::find(kRows, base::ToNumber(status), &Row::status);
  return static_cast<int>(row == std::end(kRows) ? AutomationError::TransferFailed : row->error);
}

// The ZYV library's own status numbers as errors.
int ZyvStatusToError(int zyv) {
  struct Row {
    std::initializer_list<int> statuses;
    AutomationError error;
  };
  static const Row kRows[] = {
      {{0}, AutomationError::None},
      {{1, 2, 3}, AutomationError::TransferTraceFailed},
      {{4, 5, 6, 7, 12, 34, 53, 60, 66}, AutomationError::TransferComFailed},
      {{8}, AutomationError::OutOfMemory},
      {{9}, AutomationError::ResultNotRepresentable},
      {{10, 42}, AutomationError::TransferProtocol},
      {{13, 22}, AutomationError::CantStartTransfer},
      {{14, 75}, AutomationError::IncompatibleHost},
      {{16}, AutomationError::NoHostResponse},
      {{17}, AutomationError::TransferLinkFailed},
      {{18}, AutomationError::LocalFileDoesNotExist},
      {{19}, AutomationError::CantOpenLocalFile},
      {{20}, AutomationError::CantReadFromFile},
      {{37}, AutomationError::AbortedByUser},
      {{38}, AutomationError::CantCreateLocalFile},
      {{40}, AutomationError::CantWriteToFile},
      {{41, 43}, AutomationError::HostTransferError},
      {{52}, AutomationError::LocalFileExists},
      {{54}, AutomationError::NoUpdateTransfer},
      {{69}, AutomationError::FastTransferFailed},
      {{70}, AutomationError::NeedNewerHost},
      {{74}, AutomationError::NeedNativeHost},
      {{77}, AutomationError::HostCommandFailed},
  };
  for (const Row& row : kRows) {
    if (std::ranges::find(row.statuses, zyv) != row.statuses.end()) return static_cast<int>(row.error);
  }
  return static_cast<int>(AutomationError::TransferFailed);
}

// The ZYV library numbers its failures in a scheme of its own.
int StatusToError(const LibraryTransfer& transfer) {
  return transfer.Protocol() == TransferProtocol::Zyv ? ZyvStatusToError(transfer.LibraryCode())
                                                      : XferStatusToError(transfer.LastStatus());
}

constexpr int kZyvHostMessage = 41;
constexpr size_t kHostMessageLength = 100;
constexpr int kTransferComplete = 6;

// An automation date as the libraries take it; a time of day alone means today.
std::optional<xfer::TransferDate> DateToTransferDate(DATE date) {
  if (date >= 0 && date < 1) {
    SYSTEMTIME today{};
    GetLocalTime(&today);
    today.wHour = today.wMinute = today.wSecond = today.wMilliseconds = 0;
    DATE midnight = 0;
    if (!SystemTimeToVariantTime(&today, &midnight)) return std::nullopt;
    date += midnight;
  }
  WORD dosDate = 0;
  WORD dosTime = 0;
  if (!VariantTimeToDosDateTime(date, &dosDate, &dosTime)) return std::nullopt;
  // The DOS words: years since 1980, month and day; hours, minutes and halved seconds.
  constexpr int kDosYearOffset = 80;
  return xfer::TransferDate{.day = static_cast<uint8_t>(dosDate & 0x1F),
                            .month = static_cast<uint8_t>((dosDate >> 5) & 0x0F),
                            .year = static_cast<uint8_t>((dosDate >> 9) + kDosYearOffset),
                            .seconds = static_cast<uint8_t>((dosTime & 0x1F) * 2),
                            .minutes = static_cast<uint8_t>((dosTime >> 5) & 0x3F),
                            .hours = static_cast<uint8_t>(dosTime >> 11)};
}

std::optional<DATE> OptionalDate(const Call& call, int index) {
  if (call.IsLeftOut(index)) return 0;
  const auto value = com::Coerce(call.Argument(index), VT_DATE);
  if (!value) return std::nullopt;
  return V_DATE(&*value);
}

// The checks of the members' arguments, in the order that decides which error a caller sees.
std::optional<TransferRequest> ReadRequest(Call& call, const TransferMember& member) {
  int next = 1;
  TransferRequest request;
  request.local = call.Text(0);
  if (member.hasRemote) request.remote = call.Text(next++);
  const int typeIndex = next++;
  const auto type = OptionalInteger(call, typeIndex, static_cast<int>(member.defaultType));
  const bool receiving = member.direction == kReceive;
  const bool hasIfExists = receiving || member.hasFilters;
  const auto ifExists = hasIfExists ? OptionalInteger(call, next++, static_cast<int>(IfFileExists::Cancel))
                                    : std::optional<int>{static_cast<int>(IfFileExists::Cancel)};
  if (!type || !ifExists) return call.Raise(AutomationError::TypeMismatch), std::nullopt;
  std::optional<DATE> before = 0;
  std::optional<DATE> since = 0;
  std::optional<std::string> exclude;
  std::optional<std::string> attributes;
  if (member.hasFilters) {
    before = OptionalDate(call, next++);
    since = OptionalDate(call, next++);
    if (!before || !since) return call.Raise(AutomationError::BadDateArgument), std::nullopt;
    exclude = OptionalText(call, next++);
    if (member.hasAttributes) attributes = OptionalText(call, next++);
    if (!exclude || (member.hasAttributes && !attributes))
      return call.Raise(AutomationError::TypeMismatch), std::nullopt;
  }
  const int highestType = static_cast<int>(member.anyType ? TransferType::AutoDetect : TransferType::Binary);
  if (*type < 0 || *type > highestType) return call.Raise(AutomationError::InvalidTransferType), std::nullopt;
  request.type = static_cast<TransferType>(*type);
  request.ifExists = static_cast<IfFileExists>(*ifExists);
  if (std::ranges::find(member.allowed, request.ifExists) == member.allowed.end())
    return call.Raise(AutomationError::InvalidIfFileExists), std::nullopt;
  if (receiving && member.hasRemote && request.remote.empty())
    return call.Raise(AutomationError::MissingHostFilename), std::nullopt;
  if (!receiving && request.local.empty()) return call.Raise(AutomationError::MissingLocalFilename), std::nullopt;
  if (member.hasFilters) {
    if (!call.IsLeftOut(typeIndex + 2)) {
      request.before = DateToTransferDate(*before);
      if (!request.before) return call.Raise(AutomationError::BadDateArgument), std::nullopt;
    }
    if (!call.IsLeftOut(typeIndex + 3)) {
      request.since = DateToTransferDate(*since);
      if (!request.since) return call.Raise(AutomationError::BadDateArgument), std::nullopt;
    }
    request.exclude = *exclude;
    request.attributes = attributes.value_or("");
  }
  return request;
}

// 0 when a transfer may begin; the preparations that every transfer makes.
int BeginTransfer(TransferProtocol protocol) {
  if (App().state.HasAny(AppState::Transfer | AppState::TransferRuns))
    return static_cast<int>(AutomationError::OneXferAtATime);
  if (App().state.Has(AppState::ScriptServer)) return static_cast<int>(AutomationError::AlreadyInServerMode);
  if (!IsConnected() && !InServerMode(protocol)) return static_cast<int>(AutomationError::NotConnected);
  CancelSelection();
  SetScreenHold(false);
  if (protocol == TransferProtocol::Zyv) SetSettingText(Id::ZyvHostErrorMessage, "");
  SetSetting(Id::TransferMessage, 0);
  SetSetting(Id::TransferErrorsTotal, 0);
  SetSettingText(Id::TransferElapsedTime, "");
  return 0;
}

void PrepareBlock(LibraryTransfer& transfer, const TransferRequest& request) {
  transfer.RefreshSettings();
  const auto row = std::ranges::find(kDispositions, request.ifExists, &DispositionRow::given);
  // FTP and ZYV delete an existing file by purging it; the line protocols have a delete of their own.
  const bool purges = transfer.Protocol() == TransferProtocol::Ftp || transfer.Protocol() == TransferProtocol::Zyv;
  const TransferDisposition disposition =
      purges && row->disposition == TransferDisposition::Delete ? TransferDisposition::Purge : row->disposition;
  transfer.Block().Set(Id::TransferDisposition, disposition);
  // The built-in protocol reads its own record's form of the choice.
  if (transfer.Protocol() == TransferProtocol::Zyv)
    transfer.Block().recordB.dispositionCode = xfer::SecondDispositionCode(static_cast<int>(disposition));
  transfer.Block().unattended = request.ifExists != IfFileExists::AskUser;
  xfer::RecordD& filter = transfer.Block().recordD;
  filter.hasBefore = request.before.has_value();
  filter.before = request.before.value_or(xfer::TransferDate{});
  filter.hasSince = request.since.has_value();
  filter.since = request.since.value_or(xfer::TransferDate{});
  base::CopyText(transfer.Block().logonText, request.exclude);
  base::CopyText(transfer.Block().usingText, request.attributes);
  const bool anyType = transfer.Protocol() == TransferProtocol::Zyv;
  const TransferMethod method = anyType                               ? static_cast<TransferMethod>(request.type)
                                : request.type == TransferType::Ascii ? TransferMethod::Ascii
                                                                      : TransferMethod::Binary;
  transfer.SetMethod(method);
  // Only a text transfer translates characters, whatever type the session's Zmodem setting names.
  if (transfer.Protocol() == TransferProtocol::Zmodem)
    transfer.Block().layout.zmodemAsciiTranslated =
        method == TransferMethod::Ascii && IsSettingOn(Id::ZmodemTranslateCharacters);
}

// Leaves what the host said about a failed ZYV transfer where ZYVHostErrorMessage finds it.
void KeepHostMessage(const LibraryTransfer& transfer) {
  if (transfer.Protocol() != TransferProtocol::Zyv || transfer.LibraryCode() != kZyvHostMessage) return;
  SetSettingText(Id::ZyvHostErrorMessage, transfer.Detail().substr(0, kHostMessageLength));
}

// The port that a library session held goes back to the session, or is suspended when the session has connected
// anew meanwhile.
void GiveBackPort(LibraryTransfer& transfer) {
  if (transfer.ReturnPort().value_or(false)) App().portRestored = true;
}

// Whether the session has a port of its own again while a server mode holds the one it had.
bool SessionHasOwnPort() { return HostPort() != vcom::kNoPort; }

// A cancelled transfer that was aborted in server mode ends the server too.
void EndServerAfterAbort(Status status) {
  if (status != Status::Cancelled || !Servers().aborted || !Servers().server) return;
  Servers().server->Disconnect();
  GiveBackPort(*Servers().server);
  Servers().server.reset();
  App().state.Clear(AppState::AutomationServer);
  Shell().SetStatusField(StatusField::TransferServer, 0);
}

Status RunOne(LibraryTransfer& transfer, const TransferMember& member, const TransferRequest& request) {
  if (member.direction == kReceive) return transfer.Receive(request.local, request.remote);
  if (member.protocol != TransferProtocol::Zmodem) return transfer.Send(request.local, request.remote);
  // Zmodem sends what has been queued.
  const Status queued = transfer.Queue(request.local, request.remote);
  return queued == Status::Ok ? transfer.Send("", "") : queued;
}

// A script that the host sent waits for the host's signal first, through the object's own member.
void WaitForHostSignal(Call& call) {
  if (!NbIsHostScriptRunning()) return;
  std::vector<com::Variant> leftOut(RowOf(Member::WaitForHostTrigger).parameters.size());
  for (com::Variant& argument : leftOut) {
    V_VT(&argument) = VT_ERROR;
    V_ERROR(&argument) = DISP_E_PARAMNOTFOUND;
  }
  com::Variant answer;
  Call wait{call.Object(), RowOf(Member::WaitForHostTrigger), std::move(leftOut), answer.Put()};
  if (const MemberBinding* binding = FindBinding(Member::WaitForHostTrigger)) binding->read(wait);
}

void Transfer(Call& call, const TransferMember& member) {
  const auto request = ReadRequest(call, member);
  if (!request) return;
  const bool server = member.protocol == TransferProtocol::Ftp || member.protocol == TransferProtocol::Zyv;
  if (server) WaitForHostSignal(call);
  if (member.protocol == TransferProtocol::Ftp && !InServerMode(TransferProtocol::Ftp))
    return call.Raise(AutomationError::NotInFTPServerMode);
  if (server && Servers().server && !InServerMode(member.protocol))
    return call.Raise(AutomationError::AlreadyInServerMode);
  if (const int refused = BeginTransfer(member.protocol); refused != 0) return call.Raise(refused);
  // The server's port is the one the session had; a session that has connected anew is not the server's to serve.
  if (InServerMode(member.protocol) && SessionHasOwnPort()) return call.Raise(AutomationError::AlreadyInServerMode);
  const TransferInProgress running{AppState::TransferRuns};
  Shell().DrainHostInput();
  Servers().aborted = false;
  std::optional<LibraryTransfer> own;
  LibraryTransfer& transfer = InServerMode(member.protocol) ? *Servers().server : own.emplace(member.protocol);
  PrepareBlock(transfer, *request);
  // While the host's Kermit serves, the library talks to it as to a server, and one that needs no command to start.
  if (member.protocol == TransferProtocol::Kermit && Servers().kermitServer) {
    transfer.Block().Set(Id::KermitAutomaticServer, 1);
    transfer.Block().SetText(Id::KermitServerStartupCommand, "");
  }
  const Status status = RunOne(transfer, member, *request);
  // A transfer outside server mode gives back the port that its library session held.
  if (own) GiveBackPort(*own);
  if (status == Status::Ok) {
    SetSetting(Id::TransferMessage, kTransferComplete);
    return;
  }
  KeepHostMessage(transfer);
  const int error = StatusToError(transfer);
  if (InServerMode(member.protocol)) EndServerAfterAbort(status);
  call.Raise(error);
}

template <const TransferMember& member>
void TransferMemberOf(Call& call) {
  Transfer(call, member);
}

// The script constants vcAnonymous and vcNoLogInDialog, FTPStartServer's Options.
enum class FtpStartOption { Anonymous = 1, NoLogInDialog = 2 };

// What FTPStartServer gives for its logon; an empty text leaves the setting's.
struct FtpLogon {
  std::string user;
  std::string password;
  std::string host;
  int options = 0;
};

// ZYV and FTP: one library session holds the connection until the server is stopped.
void StartServer(Call& call, TransferProtocol protocol, const FtpLogon* logon = nullptr) {
  if (App().state.Has(AppState::ScriptServer)) return call.Raise(AutomationError::AlreadyInServerMode);
  // Asked again, a server mode that holds the port goes on, unless the session has connected anew meanwhile.
  if (Servers().server) {
    if (InServerMode(protocol) && !SessionHasOwnPort()) return;
    return call.Raise(AutomationError::AlreadyInServerMode);
  }
  if (const int refused = BeginTransfer(protocol); refused != 0) return call.Raise(refused);
  const TransferInProgress running{AppState::TransferRuns};
  Shell().DrainHostInput();
  auto server = std::make_unique<LibraryTransfer>(protocol);
  if (logon) {
    server->SetFtpLogonOptions({.user = logon->user,
                                .password = logon->password,
                                .host = logon->host,
                                .noLogInDialog = (logon->options & base::ToNumber(FtpStartOption::NoLogInDialog)) != 0,
                                .anonymous = (logon->options & base::ToNumber(FtpStartOption::Anonymous)) != 0});
  }
  Servers().aborted = false;
  if (const Status status = server->StartServer(); status != Status::Ok) {
    KeepHostMessage(*server);
    return call.Raise(StatusToError(*server));
  }
  Servers().server = std::move(server);
  App().state.Set(AppState::AutomationServer);
  Shell().SetStatusField(StatusField::TransferServer, 1);
}

void StopServer(Call& call, TransferProtocol protocol) {
  if (App().state.Has(AppState::ScriptServer)) return call.Raise(AutomationError::OperationFailed);
  if (!InServerMode(protocol)) return;
  if (const int refused = BeginTransfer(protocol); refused != 0) return call.Raise(refused);
  std::unique_ptr<LibraryTransfer> server = std::move(Servers().server);
  App().state.Clear(AppState::AutomationServer);
  Shell().SetStatusField(StatusField::TransferServer, 0);
  const TransferInProgress running{AppState::TransferRuns};
  const Status status = server->StopServer();
  // The port goes back whether or not the host was left in good order.
  GiveBackPort(*server);
  if (status != Status::Ok) return call.Raise(StatusToError(*server));
}

void ZyvStartServer(Call& call) { StartServer(call, TransferProtocol::Zyv); }
void ZyvStopServer(Call& call) { StopServer(call, TransferProtocol::Zyv); }
void FtpStopServer(Call& call) { StopServer(call, TransferProtocol::Ftp); }

void FtpStartServer(Call& call) {
  const auto user = OptionalText(call, 0);
  const auto password = OptionalText(call, 1);
  const auto host = OptionalText(call, 2);
  const auto options = OptionalInteger(call, 3, 0);
  if (!user || !password || !host || !options) return call.Raise(AutomationError::TypeMismatch);
  const FtpLogon logon{*user, *password, *host, *options};
  StartServer(call, TransferProtocol::Ftp, &logon);
}

void KermitStartServer(Call& call) {
  if (Servers().kermitServer) return call.Raise(AutomationError::AlreadyInServerMode);
  if (!IsConnected()) return call.Raise(AutomationError::NotConnected);
  Shell().DrainHostInput();
  LibraryTransfer kermit{TransferProtocol::Kermit};
  if (const Status status = kermit.StartServer(); status != Status::Ok) return call.Raise(XferStatusToError(status));
  Servers().kermitServer = true;
}

void KermitStopServer(Call& call) {
  const auto logoff = OptionalBool(call, 0, false);
  if (!logoff) return call.Raise(AutomationError::TypeMismatch);
  if (!IsConnected()) return call.Raise(AutomationError::NotConnected);
  LibraryTransfer kermit{TransferProtocol::Kermit};
  if (const Status status = kermit.StopServer(*logoff); status != Status::Ok)
    return call.Raise(XferStatusToError(status));
  Servers().kermitServer = false;
}

// The running transfer, and a server's session when none of its transfers runs, are told to stop.
void AbortEveryTransfer(bool cancel) {
  if (Servers().server && !IsAtWork(*Servers().server)) Servers().server->Abort(cancel);
  AbortActiveTransfer(cancel);
}

// Both end the running transfer; Abort also ends a server mode whose transfer it ended.
void AbortTransfer(Call&) {
  Servers().aborted = true;
  AbortEveryTransfer(false);
}

void CancelTransfer(Call&) {
  Servers().aborted = false;
  AbortEveryTransfer(true);
}

constexpr MemberBinding kBindings[] = {
    {Member::KermitReceiveFile, TransferMemberOf<kKermitReceiveFile>},
    {Member::KermitSendFile, TransferMemberOf<kKermitSendFile>},
    {Member::XmodemReceiveFile, TransferMemberOf<kXmodemReceiveFile>},
    {Member::XmodemSendFile, TransferMemberOf<kXmodemSendFile>},
    {Member::ZmodemReceiveFile, TransferMemberOf<kZmodemReceiveFile>},
    {Member::ZmodemSendFile, TransferMemberOf<kZmodemSendFile>},
    {Member::FTPReceiveFile, TransferMemberOf<kFtpReceiveFile>},
    {Member::FTPSendFile, TransferMemberOf<kFtpSendFile>},
    {Member::ZYVReceiveFile, TransferMemberOf<kZyvReceiveFile>},
    {Member::ZYVSendFile, TransferMemberOf<kZyvSendFile>},
    {Member::ZYVStartServer, ZyvStartServer},
    {Member::ZYVStopServer, ZyvStopServer},
    {Member::FTPStartServer, FtpStartServer},
    {Member::FTPStopServer, FtpStopServer},
    {Member::KermitStartServer, KermitStartServer},
    {Member::KermitStopServer, KermitStopServer},
    {Member::AbortTransfer, AbortTransfer},
    {Member::CancelTransfer, CancelTransfer},
};

}  // namespace

void BindTransferMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
