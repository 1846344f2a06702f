/*
 * Carries out file transfers and server commands through the exports of the transfer libraries and
 * turns their answers into the program's own statuses. Send, Receive and the server commands go
 * through Run, which sets up flags and window, to Call, which opens a library session when there
 * is none; Perform then picks the export and Conclude reads the result. During that call the
 * library comes back through StatusForwarder, and OnStatus pumps window messages, so Abort can
 * arrive in the middle of a transfer. File-level pointers remember which transfer is running,
 * which has borrowed the session's port and which holds a Zmodem session.
 */
#include "terminal/connect/library_transfer/library_transfer.h"

#include "base/bytes.h"
#include "base/enums.h"
#include "base/scope_guard.h"
#include "terminal/common/session_state.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/common/text.h"
#include "terminal/companions/xfrk6x/protocol/zyv_status.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/files/file_commands.h"
#include "terminal/connect/host_transfer/status_window.h"
#include "terminal/connect/library_transfer/transfer_options.h"
#include "terminal/connect/library_transfer/transfer_services.h"
#include "terminal/resources/host_transfer_ids.h"
#include "terminal/resources/library_transfer_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using Id = SettingId;
using xfer::Status;
using X = TransferExport;

// Values of the setting TransferMessage.
constexpr int kZyvFailed = 42;
constexpr int kLibraryFailed = 43;

// Pairs a library status with the status that the command language sees.
struct StatusCodes {
  Status status;
  CommandStatus command;
};

// Several library statuses share one command status, so the table cannot be read backwards. A
// status without a row counts as TransferFailed through CodesOf.
constexpr StatusCodes kStatusCodes[] = {
    {Status::Ok, CommandStatus::Success},
    {Status::Cancelled, CommandStatus::Cancelled},
    {Status::LocalFileMissing, CommandStatus::FileNotFound},
    {Status::LinkFailed, CommandStatus::LinkFailed},
    {Status::NoResponse, CommandStatus::LinkFailed},
    {Status::HostError, CommandStatus::AbortedByHost},
    {Status::LocalFileExists, CommandStatus::FileExists},
    {Status::CannotCreate, CommandStatus::CannotCreate},
    {Status::ProtocolError, CommandStatus::TransferFailed},
    {Status::WriteFailed, CommandStatus::ReadOnlyFile},
    {Status::NoMatchingFiles, CommandStatus::NoFilesToSend},
    {Status::CannotOpen, CommandStatus::FileNotFound},
    {Status::ReadFailed, CommandStatus::ReadFailed},
    {Status::HostRefusedFile, CommandStatus::AbortedByHost},
    {Status::NotNewer, CommandStatus::NotNewer},
    {Status::CannotStartHost, CommandStatus::TransferFailed},
    {Status::IncompatibleHost, CommandStatus::TransferFailed},
    {Status::HostFileExists, CommandStatus::TransferFailed},
};

// The command language has numbers of its own for the failures of ZYV.
constexpr std::pair<int, int> kZyvCommandStatuses[] = {{10, 8},  {14, 12}, {16, 16}, {17, 23}, {18, 25},
                                                       {19, 10}, {20, 10}, {21, 26}, {37, 17}, {38, 15},
                                                       {40, 15}, {41, 9},  {43, 9},  {52, 18}, {54, 24}};

// The options of a ZYV transfer, unless its caller chose others, and what the kind of host that the library found
// adds to them.
constexpr UINT_PTR kZyvTransferOptions = 0x1;
constexpr UINT_PTR kUnixHostKind = 3;
constexpr UINT_PTR kUnixHostOption = 0x10000;
constexpr UINT_PTR kHp3000HostKind = 1;
constexpr UINT_PTR kHp3000HostOption = 0x1;

// Gives the extra option bits for the host kind that TqlGetHostInfo answers. With the default
// options 0x1, kind 3 makes 0x10001, while kind 1 leaves 0x1 because that bit is already set. Any
// other kind, and the 0 of a missing export, adds nothing.
UINT_PTR HostKindOptions(UINT_PTR hostKind) {
  return hostKind == kUnixHostKind ? kUnixHostOption : hostKind == kHp3000HostKind ? kHp3000HostOption : 0;
}

// Set by Run for as long as it lasts and then put back to its former value, so it is null between
// transfers even if a library session stays open.
LibraryTransfer* active = nullptr;
LibraryTransfer* portHolder = nullptr;    // the transfer whose library session holds the session's port
LibraryTransfer* zmodemHolder = nullptr;  // the transfer that holds a Zmodem session, from its start to its finish
// Run stores the position here before it closes the window, so the next transfer's window opens
// where the last one stood.
POINT windowPosition = usek::ProgressWindow::kCentered;

StatusCodes CodesOf(Status status) {
  const auto found = std::ranges::find(kStatusCodes, status, &StatusCodes::status);
  return found == std::end(kStatusCodes) ? StatusCodes{status, CommandStatus::TransferFailed} : *found;
}

// Looks up the library's own number, not the shared Status: 14 gives 12, and 19 and 20 both give
// 10. A number without a pair, such as 99, gives TransferFailed.
CommandStatus TqlStatusToYcl(int zyv) {
  for (const auto& [number, command] : kZyvCommandStatuses) {
    if (number == zyv) return CommandStatus{command};
  }
  return CommandStatus::TransferFailed;
}

// Must follow a change of the application flags, since the menus are brought up to date from the
// state at the time of the call.
void UpdateMenus() {
  Shell().UpdateFrameMenus();
  Shell().UpdateSystemMenuClose();
}

}  // namespace

// Holds the Transfer flag together with the given kind for the life of the object, and refreshes
// the menus at both ends.
TransferInProgress::TransferInProgress(AppState kind) {
  flags_.emplace(App().state, AppState::Transfer | kind);
  UpdateMenus();
}

TransferInProgress::~TransferInProgress() {
  // The flags are dropped by hand because members are destroyed only after this body, and the
  // menus would still be updated with the transfer marked as running.
  flags_.reset();
  UpdateMenus();
}

// Takes the port through GetTransferObject, so a transfer made while another one has borrowed the
// session's port still gets that port. No library is called here; the session opens with the first
// operation.
LibraryTransfer::LibraryTransfer(TransferProtocol protocol)
    : protocol_(protocol),
      port_(GetTransferObject()),
      block_(std::make_unique<xfer::TransferServiceBlock>()),
      baseOptions_(kZyvTransferOptions) {
  RefreshSettings();
}

// Ends the library session with the finishing export of its protocol. A session that was never
// opened, or that EndServer has already stopped, is 0 and needs no call, but a borrowed port goes
// back on either path.
LibraryTransfer::~LibraryTransfer() {
  if (zmodemHolder == this) zmodemHolder = nullptr;
  // The library session ends first; then the port it held goes back.
  const base::ScopeExit giveBack{[this] { ReturnPort(); }};
  if (!session_) return;
  switch (protocol_) {
    case TransferProtocol::Zmodem:
      CallTransferExport<X::ZmodemFinish>(session_);
      break;
    case TransferProtocol::Xmodem:
      CallTransferExport<X::XymodemFinish>(session_);
      break;
    case TransferProtocol::Kermit:
      CallTransferExport<X::KermitFinish>(session_, 0);
      break;
    case TransferProtocol::Ftp:
      CallTransferExport<X::FtpCloseInternetSession>(session_);
      break;
    default:
      CallTransferExport<X::TqlStopServer>(session_);
  }
}

// Copies fresh settings into the existing block instead of replacing it, so the block's address,
// which Open hands to the library, stays the same. The records are linked after the copy, which
// has overwritten the whole block, and the protocol is set last so that this transfer keeps its
// own whatever the settings say.
void LibraryTransfer::RefreshSettings() {
  *block_ = *NewTransferServiceBlock();
  block_->LinkRecords();
  block_->Set(Id::TransferProtocol, protocol_);
}

// The library leaves the handle slot empty when it could not be reached at all.
LibraryTransfer::Answer LibraryTransfer::Open() {
  const HWND owner = block_->owner;
  xfer::TransferServiceBlock* const block = block_.get();
  // The library gets this object as its line, not the port handle itself.
  const xfer::Port line = this;
  UINT_PTR object = 0;
  switch (protocol_) {
    case TransferProtocol::Zmodem:
      object = CallTransferExport<X::ZmodemInitialize>(owner, &session_, block);
      // The handle decides, not the answer: a session that exists has to be finished, and the
      // destructor clears this pointer again.
      if (session_) zmodemHolder = this;
      break;
    case TransferProtocol::Xmodem:
      object = CallTransferExport<X::XymodemInitialize>(line, owner, &session_, block);
      break;
    case TransferProtocol::Kermit:
      object = CallTransferExport<X::KermitInitialize>(line, owner, &session_, block);
      break;
    case TransferProtocol::Ftp:
      object = CallTransferExport<X::FtpOpenInternetSession>(owner, line, block, &session_, 0);
      // Opening the Internet session does not reach the host yet. The connection follows with the
      // logon data, where an empty field is passed as null instead of as an empty string.
      if (session_ && !object) {
        const auto given = [](const std::string& text) { return text.empty() ? nullptr : text.c_str(); };
        object = CallTransferExport<X::FtpConnect>(session_, given(ftpLogon_.user), given(ftpLogon_.password),
                                                   given(ftpLogon_.host), BOOL{ftpLogon_.noLogInDialog},
                                                   BOOL{ftpLogon_.anonymous}, &StatusForwarder, this, 0);
      }
      // The port is lent only after a successful connection; after a failure the terminal session
      // keeps it.
      if (session_ && !object) LendPort();
      break;
    default:
      object = CallTransferExport<X::TqlStartServer>(owner, &session_, block, 0);
      if (session_ && !object) {
        // The callback is set before connecting, so that the events of the connection itself
        // already reach OnStatus.
        CallTransferExport<X::TqlSetConnectionCallback>(session_, &StatusForwarder, this, 0, 0);
        object = CallTransferExport<X::TqlConnect>(session_, line, &block->recordA);
        if (!object) LendPort();
      }
  }
  // No handle and no status object means that nothing answered, which would otherwise read as
  // success, since a zero object stands for Ok.
  if (!session_ && !object) return {0, Status::LibraryMissing};
  return {object};
}

// Picks the export for the protocol and the operation and returns its status object, where 0 means
// success. It expects an open session, except for the start of a Kermit server, which uses only
// the line and the block.
LibraryTransfer::Answer LibraryTransfer::Perform(Operation operation, const std::string& local,
                                                 const std::string& remote, bool logOut) {
  const bool send = operation == Operation::Send;
  const xfer::Port line = this;
  xfer::TransferServiceBlock& block = *block_;
  xfer::TraceProcedure* const trace = block.layout.traceProcedure ? &TransferTraceProc : nullptr;
  const char* const from = local.c_str();
  const char* const to = remote.c_str();
  switch (protocol_) {
    case TransferProtocol::Zmodem:
      // Zmodem sends what has been queued. A Send with a file name queues that file first and
      // stops if this fails; a Send with an empty name starts with the files that earlier Queue
      // calls have left.
      if (operation == Operation::Queue || (send && !local.empty())) {
        const UINT_PTR queued = CallTransferExport<X::ZmodemQueueFile>(session_, from, to);
        if (queued || operation == Operation::Queue) return {queued};
      }
      if (send) return {CallTransferExport<X::ZmodemSendFile>(line, session_, &StatusForwarder, this)};
      if (operation == Operation::Receive) {
        return {CallTransferExport<X::ZmodemReceiveFile>(line, session_, &StatusForwarder, this, from, to)};
      }
      break;
    case TransferProtocol::Xmodem:
      if (send) return {CallTransferExport<X::XymodemSendFile>(line, session_, &StatusForwarder, this, from, to)};
      if (operation == Operation::Receive) {
        return {CallTransferExport<X::XymodemReceiveFile>(line, session_, &StatusForwarder, this, from, to)};
      }
      break;
    case TransferProtocol::Kermit:
      if (send) return {CallTransferExport<X::KermitSendFile>(line, session_, &StatusForwarder, this, from, to)};
      if (operation == Operation::Receive) {
        return {CallTransferExport<X::KermitReceiveFile>(line, session_, &StatusForwarder, this, from, to)};
      }
      if (operation == Operation::StartServer) return {CallTransferExport<X::KermitStartup>(line, &block, trace)};
      if (operation == Operation::StopServer) return {CallTransferExport<X::KermitShutdown>(line, logOut, trace)};
      break;
    case TransferProtocol::Ftp:
      if (send) {
        return {CallTransferExport<X::FtpSendFile>(session_, from, GetCurrentDirectoryLower().c_str(), to, 0, 255,
                                                   &block.recordD)};
      }
      if (operation == Operation::Receive) {
        return {CallTransferExport<X::FtpReceiveFile>(session_, from, GetCurrentDirectoryLower().c_str(), to,
                                                      &block.recordD)};
      }
      if (operation == Operation::StartServer) return {};  // connected on opening
      if (operation == Operation::StopServer) return {CallTransferExport<X::FtpDisconnect>(session_)};
      break;
    default:
      if (send || operation == Operation::Receive) {
        // Clears the connection's status first, so that the outcome of an earlier operation is not
        // taken for that of this transfer.
        CallTransferExport<X::TqlResetConnectionStatus>(session_, 1);
        const UINT_PTR options =
            addsHostKind_ ? baseOptions_ | HostKindOptions(CallTransferExport<X::TqlGetHostInfo>(session_, nullptr, 0))
                          : baseOptions_;
        // A named string keeps the folder's text alive during the whole library call, which gets
        // only a pointer to it.
        const std::string folder = GetCurrentDirectoryLower();
        const UINT_PTR failed =
            send
                ? CallTransferExport<X::TqlSendFile>(session_, from, folder.c_str(), to, &block.recordB, &block.recordD,
                                                     &block.recordC, options, lastProgress_, &StatusForwarder, this)
                : CallTransferExport<X::TqlReceiveFile>(session_, from, folder.c_str(), to, &block.recordB,
                                                        &block.recordD, &block.recordC, options, lastProgress_,
                                                        &StatusForwarder, this);
        return {failed};
      }
      if (operation == Operation::StartServer) return {};  // connected on opening
      if (operation == Operation::StopServer) return {CallTransferExport<X::TqlDisconnect>(session_)};
  }
  return {0, Status::LibraryMissing};  // the protocol has no such operation
}

// Records the outcome in status_, libraryCode_, statusText_ and detail_, which
// ReportTransferStatus reads later. Without a status object the status comes from the answer, or
// is Ok, and the library code is derived from it, so that both agree in every case.
Status LibraryTransfer::Conclude(const Answer& answer) {
  status_ = answer.status.value_or(Status::Ok);
  libraryCode_ = IsZyv() ? xfer::ZyvStatusOf(status_) : base::ToNumber(status_);
  detail_.clear();
  char text[256] = "";
  if (answer.object) {
    const UINT_PTR code = IsZyv() ? CallTransferExport<X::TqlGetStatusCode>(answer.object)
                                  : CallTransferExport<X::XferGetStatusCode>(answer.object);
    // Only the low byte is the code: 0x0134 gives 0x34, that is 52, which TqlStatusToYcl would
    // turn into 18 for ZYV.
    libraryCode_ = static_cast<std::uint8_t>(code & 0xFF);
    status_ = IsZyv() ? xfer::StatusOfZyv(libraryCode_) : static_cast<Status>(libraryCode_);
    IsZyv() ? CallTransferExport<X::TqlGetStatusString>(answer.object, text, sizeof text, 0)
            : CallTransferExport<X::XferGetStatusString>(answer.object, text, sizeof text);
    statusText_ = text;
    const UINT_PTR extended = IsZyv() ? CallTransferExport<X::TqlGetExtStatusCode>(answer.object)
                                      : CallTransferExport<X::XferGetExtStatusCode>(answer.object);
    *text = '\0';
    // The buffer was emptied just before, so without an extended code the detail stays empty and
    // does not repeat the status text.
    if (extended & 0xFF) {
      IsZyv() ? CallTransferExport<X::TqlGetExtStatusString>(answer.object, text, sizeof text, 0)
              : CallTransferExport<X::XferGetExtStatusString>(answer.object, text, sizeof text);
    }
    detail_ = text;
  }
  // The program's own text steps in when there was no object to ask or the library gave no words.
  // The string resources therefore have to follow the numbering of Status.
  if (!answer.object || statusText_.empty()) statusText_ = LoadLangString(IDS_XFER_STATUSES + base::ToNumber(status_));
  return status_;
}

// Makes sure that a session is open and connected, performs the operation and concludes it. It
// shows no window and sets no flags, which is why Queue and DisconnectServer can use it directly.
Status LibraryTransfer::Call(Operation operation, const std::string& local, const std::string& remote, bool logOut) {
  // Set anew on each call, because RefreshSettings overwrites the whole block, this field
  // included.
  block_->line = this;
  // Abort reads the stage to tell a connection attempt from a running transfer. The guard puts the
  // former stage back on every return, also after the change further down.
  const base::ScopedValue stage{stage_, Stage::Connecting};
  if (protocol_ == TransferProtocol::Kermit && operation == Operation::StartServer) {
    // The host's Kermit server is started over the line: no library session takes part. Its shutdown is sent with
    // the settings of a library session.
  } else if (!session_) {
    const Answer opened = Open();
    // Either a status or an object means failure here, and the operation is not tried. A session
    // that was opened but could not connect stays in session_ and is ended later.
    if (opened.status || opened.object) return Conclude(opened);
  } else if (IsZyv() && operation != Operation::StopServer &&
             !CallTransferExport<X::TqlVcomCall>(static_cast<xfer::Port>(this), xfer::PortRequest::IsHeld)) {
    // A stopped server gave the line back; it takes it again for the next transfer.
    if (const UINT_PTR failed =
            CallTransferExport<X::TqlConnect>(session_, static_cast<xfer::Port>(this), &block_->recordA)) {
      return Conclude({failed});
    }
  }
  stage_ = operation == Operation::StopServer ? Stage::Disconnecting : Stage::Transferring;
  const Answer answer = Perform(operation, local, remote, logOut);
  const bool transfers = operation == Operation::Send || operation == Operation::Receive;
  if (IsZyv() && transfers && answer.object) {
    // The failure is read before the library's status of the connection starts afresh for the next transfer.
    const Status failed = Conclude(answer);
    CallTransferExport<X::TqlResetConnectionStatus>(session_, 1);
    return failed;
  }
  // The program takes the port back from a server that has disconnected.
  if (IsZyv() && operation == Operation::StopServer) {
    CallTransferExport<X::TqlVcomCall>(static_cast<xfer::Port>(this), xfer::PortRequest::Release);
  }
  return Conclude(answer);
}

// Surrounds Call with everything the user notices: application flags, progress window and the
// disabled owner. The result is read from status_ at the end, where Conclude has left it.
Status LibraryTransfer::Run(usek::ProgressStyle style, Operation operation, const std::string& local,
                            const std::string& remote, bool logOut) {
  // FTP does not depend on a known port. For the other protocols this returns before any flag is
  // set or window opened, and whenDone_ is not called.
  if (protocol_ != TransferProtocol::Ftp && !vcom::IsPortKnown(port_)) return Conclude({0, Status::LinkFailed});
  // Sends out what is still waiting in the host channel, so that it does not mix with the bytes of
  // the transfer.
  FlushChannel(kHostChannel);
  // A transfer marks itself running, and the menus follow; a server's start and stop only keep other commands away.
  std::optional<ScopedFlags<AppState>> busy;
  std::optional<TransferInProgress> running;
  if (operation == Operation::Send || operation == Operation::Receive) {
    running.emplace(AppState::TransferRuns);
  } else {
    busy.emplace(App().state, AppState::Transfer);
  }
  const base::ScopedValue current{active, this};
  const HWND owner = block_->owner;
  // The marks of an earlier cancel are cleared here, not in Call; left set, they would suppress
  // the drawing of the new transfer and turn its first cancel into an immediate stop.
  aborted_ = false;
  cancelled_ = false;
  connectionAborted_ = false;
  // The host's Kermit server starts and stops without a window: only transfers and the library protocol's servers
  // show one.
  if (!IsKermitServerCall(operation) && (alwaysShowsWindow_ || !IsSettingOn(Id::QuietStatus))) {
    // The window's cancel action only beeps while interrupts are disabled. The setting is read at
    // each press, so a change during the transfer counts.
    window_.emplace(owner, style, windowPosition,
                    [this] { IsSettingOn(Id::DisableInterrupt) ? Shell().TerminalBeep() : Abort(); });
  }
  // EnableWindow answers whether the window was disabled before. Without a progress window this is
  // true as well, so the owner is neither disabled here nor enabled below.
  const bool wasDisabled = window_ ? EnableWindow(owner, false) : true;
  if (operation == Operation::StartServer) ShowStage(xfer::StatusEvent::ServerStarting);
  if (operation == Operation::StopServer) ShowStage(xfer::StatusEvent::ServerStopping);
  Call(operation, local, remote, logOut);
  // Runs while the progress window is still open and the owner still disabled.
  if (whenDone_) whenDone_();
  // The owner is enabled before the progress window goes; otherwise Windows could not activate it
  // and would bring another program's window to the front.
  if (!wasDisabled) EnableWindow(owner, true);
  if (window_) windowPosition = window_->Position();
  window_.reset();
  return status_;
}

Status LibraryTransfer::Send(const std::string& local, const std::string& remote) {
  return Run(usek::ProgressStyle::Transfer, Operation::Send, local, remote);
}

Status LibraryTransfer::Receive(const std::string& local, const std::string& remote) {
  return Run(usek::ProgressStyle::Transfer, Operation::Receive, local, remote);
}

// Adds a file for a later Send. Only Zmodem has a queue; other protocols answer LibraryMissing
// without a library call.
Status LibraryTransfer::Queue(const std::string& local, const std::string& remote) {
  if (protocol_ != TransferProtocol::Zmodem) return Conclude({0, Status::LibraryMissing});
  return Call(Operation::Queue, local, remote);
}

Status LibraryTransfer::StartServer() { return Run(usek::ProgressStyle::Server, Operation::StartServer); }

// For ZYV the library's server ends together with the connection. The other protocols keep their
// session until the destructor.
Status LibraryTransfer::StopServer(bool logOut) {
  const Status status = Run(usek::ProgressStyle::Server, Operation::StopServer, {}, {}, logOut);
  return IsZyv() ? EndServer(status) : status;
}

// Stops a ZYV server without a window. Without a session there is nothing to stop, and the check
// keeps Call from opening one just to close it.
Status LibraryTransfer::DisconnectServer() {
  if (!IsZyv() || !session_) return Status::Ok;
  return EndServer(Call(Operation::StopServer));
}

// The library protocol's server is stopped and forgotten once it has disconnected, or failed to.
Status LibraryTransfer::EndServer(Status disconnected) {
  if (!session_) return disconnected;
  // The handle is cleared as it is passed on, so the destructor cannot stop the server twice and
  // the next operation opens a new one. A failure of the disconnection outranks one of the stop:
  // the latter is reported only if the former was Ok.
  const UINT_PTR failed = CallTransferExport<X::TqlStopServer>(std::exchange(session_, 0));
  if (disconnected == Status::Ok && failed) return Conclude({failed});
  return disconnected;
}

// Breaks the connection but keeps session_, unlike EndServer. For ZYV the line is released too, so
// the next transfer finds it not held and connects again in Call.
void LibraryTransfer::Disconnect() {
  if (!session_) return;
  if (protocol_ == TransferProtocol::Ftp) {
    CallTransferExport<X::FtpDisconnect>(session_);
  } else if (IsZyv()) {
    CallTransferExport<X::TqlDisconnect>(session_);
    CallTransferExport<X::TqlVcomCall>(static_cast<xfer::Port>(this), xfer::PortRequest::Release);
  }
}

// Takes the port out of the current connection while the library session uses it. Nothing happens
// if it is already lent, if there is none, or if the session has moved to another port.
void LibraryTransfer::LendPort() {
  if (lendsPort_ || port_ == vcom::kNoPort || HostPort() != port_) return;
  // The port stays attached, so that no poll of the connections resumes it meanwhile.
  CurrentConnection().port = vcom::kNoPort;
  lendsPort_ = true;
  portHolder = this;
}

// Gives a lent port back once; a second call finds the mark cleared. The answer is empty if
// nothing was lent, true if the session has its port again, and false if the port had to be
// closed.
std::optional<bool> LibraryTransfer::ReturnPort() {
  if (!std::exchange(lendsPort_, false)) return std::nullopt;
  if (portHolder == this) portHolder = nullptr;
  if (HostPort() == vcom::kNoPort) {
    CurrentConnection().port = port_;
    return true;
  }
  // The session has connected anew meanwhile: the held port is suspended, as a closed connection leaves it.
  vcom::Connection held;
  held.port = port_;
  CloseConnection(held);
  return false;
}

// While the library connects or disconnects, only that is broken off, once. Otherwise a first cancel asks the
// library to stop with the host's agreement, and an abort, or a cancel after that, stops at once.
void LibraryTransfer::Abort(bool cancel) {
  const bool connecting = stage_ == Stage::Connecting || stage_ == Stage::Disconnecting;
  // A first cancel gives false and a second one true, since cancelled_ is set below. A call that
  // is no cancel gives true at once.
  const bool atOnce = !cancel || cancelled_;
  if (session_) {
    switch (protocol_) {
      case TransferProtocol::Zmodem:
        CallTransferExport<X::ZmodemAbort>(session_);
        break;
      case TransferProtocol::Xmodem:
        CallTransferExport<X::XymodemAbort>(session_);
        break;
      case TransferProtocol::Kermit:
        CallTransferExport<X::KermitAbort>(session_);
        break;
      case TransferProtocol::Ftp:
        if (connecting) {
          if (!std::exchange(connectionAborted_, true)) CallTransferExport<X::FtpAbortConnection>(session_);
        } else {
          // For FTP the immediate stop is FtpAbortXfer; for ZYV it is TqlReleaseXfer, while
          // TqlAbortXfer is the milder request and takes the last progress value.
          atOnce ? CallTransferExport<X::FtpAbortXfer>(session_) : CallTransferExport<X::FtpReleaseXfer>(session_);
        }
        break;
      default:
        if (connecting) {
          if (!std::exchange(connectionAborted_, true)) CallTransferExport<X::TqlAbortConnection>(session_);
        } else {
          atOnce ? CallTransferExport<X::TqlReleaseXfer>(session_)
                 : CallTransferExport<X::TqlAbortXfer>(session_, lastProgress_);
        }
    }
  }
  cancelled_ = true;
  // From here on OnStatus no longer draws, so that late events do not replace the cancelling
  // display, and PumpMessages does not abort again when the program is closing.
  aborted_ = true;
  if (IsZyv() || protocol_ == TransferProtocol::Ftp) ShowStage(xfer::StatusEvent::Cancelling);
  if (window_) window_->ShowCancelling();
}

// The library knows only a plain function and a context word, which is the object passed as this
// in Open and Perform. Calls without a context or a report are dropped.
void WINAPI LibraryTransfer::StatusForwarder(UINT_PTR context, xfer::StatusEvent event, UINT_PTR value,
                                             const xfer::StatusReport* report) {
  if (context && report) reinterpret_cast<LibraryTransfer*>(context)->OnStatus(event, value, *report);
}

// The library's own status procedure draws the progress window.
void LibraryTransfer::OnStatus(xfer::StatusEvent event, UINT_PTR value, const xfer::StatusReport& report) {
  using Event = xfer::StatusEvent;
  // Taken before the event is renamed, so a line error during connecting still falls into the
  // error range tested below.
  const auto number = base::ToNumber(event);
  // A line error while a server connects or disconnects has a name of its own, unless the user has cancelled.
  if ((IsZyv() || protocol_ == TransferProtocol::Ftp) && event == Event::LineError && !cancelled_) {
    if (stage_ == Stage::Connecting) event = Event::LineErrorConnecting;
    if (stage_ == Stage::Disconnecting) event = Event::LineErrorDisconnecting;
  }
  if (IsZyv()) {
    // The library protocol tells of each error.
    if (event == Event::Progress || event == Event::TransferStarted) lastProgress_ = value;
    if (value != 0 && number >= base::ToNumber(Event::FirstError) && number <= base::ToNumber(Event::LineError))
      SetSettingInternal(Id::TransferErrorsTotal, GetSetting(Id::TransferErrorsTotal) + 1);
  } else {
    if (event == Event::Progress) lastProgress_ = value;
    // These libraries report a running total, which is stored as it is; adding it up would count
    // errors repeatedly.
    SetSettingInternal(Id::TransferErrorsTotal, report.errors);
  }
  if (window_ && !aborted_ && !IsSettingOn(Id::QuietStatus)) DrawStatus(event, value, report);
  // The library call blocks this thread, so messages are handled here, and this is how the cancel
  // button and the closing of the program take effect during a transfer.
  PumpMessages();
}

void LibraryTransfer::DrawStatus(xfer::StatusEvent event, UINT_PTR value, const xfer::StatusReport& report) {
  const HWND window = window_->Hwnd();
  switch (protocol_) {
    case TransferProtocol::Zmodem:
      CallTransferExport<X::ZmodemDefStatusProc>(window, event, &report);
      break;
    case TransferProtocol::Xmodem:
      CallTransferExport<X::XymodemDefStatusProc>(window, event, &report);
      break;
    case TransferProtocol::Kermit:
    case TransferProtocol::Ftp:  // which has no status procedure of its own: Kermit's draws the same window
      CallTransferExport<X::KermitDefStatusProc>(window, event, &report);
      break;
    default:
      CallTransferExport<X::TqlDefXferStatusProc>(window, event, value, &report);
  }
}

// Shows a stage that the program itself has reached, with an empty report. It skips the test for
// aborted_, as Abort needs it for the cancelling display.
void LibraryTransfer::ShowStage(xfer::StatusEvent event) {
  if (window_) DrawStatus(event, 0, xfer::StatusReport{});
}

// What the session had read before the transfer began comes first.
size_t LibraryTransfer::Peek(const char*& bytes) {
  const std::string_view early = base::AsText(Session().receive.Pending());
  const std::string_view pending = early.empty() ? vcom::Peek(port_) : early;
  bytes = pending.data();
  return pending.size();
}

void LibraryTransfer::Consume(size_t count) {
  // Traced before the bytes are removed, while the pointer from Peek still shows them. The count
  // must not exceed what Peek answers.
  if (const char* bytes; count != 0 && IsTrafficTraced() && Peek(bytes))
    TraceTraffic(TraceType::Received, {bytes, count});
  Session().receive.empty() ? vcom::Consume(port_, count) : Session().receive.Consume(count);
}

void LibraryTransfer::Write(const char* bytes, size_t count) {
  vcom::Write(port_, {bytes, count}, vcom::Traffic::Exact);
  TraceTraffic(TraceType::Sent, {bytes, count});
}

void LibraryTransfer::WaitForActivity(DWORD milliseconds) {
  vcom::WaitForActivity(port_, std::chrono::milliseconds{milliseconds});
  // Messages are handled only when no data waits, so that incoming bytes are not held up.
  if (const char* bytes; Peek(bytes) == 0) PumpMessages();
}

// Keys are for the progress window alone: in the terminal they would land in the middle of the transfer.
void LibraryTransfer::PumpMessages() {
  for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) {
    // Removing the quit message from the queue would lose it, so the wish to close is kept in a
    // flag, which also aborts the transfer below.
    if (message.message == WM_QUIT) App().closePending = true;
    if (window_ && IsDialogMessageA(window_->Hwnd(), &message)) continue;
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) DispatchMessageA(&message);
  }
  if (App().closePending && !aborted_) Abort();
}

// The session's own port comes first. Only if it has none is the port of the transfer that
// borrowed it used, and kNoPort remains if there is no such transfer.
vcom::PortHandle GetTransferObject() {
  if (HostPort() != vcom::kNoPort || !portHolder) return HostPort();
  return portHolder->Port();
}

// Answers only for a ZYV transfer that has borrowed the port; an FTP transfer that has done so
// gives null.
LibraryTransfer* GetOwnTransferObject() {
  if (HostPort() != vcom::kNoPort || !portHolder) return nullptr;
  return portHolder->Protocol() == TransferProtocol::Zyv ? portHolder : nullptr;
}

void AbortOwnTransfer() {
  if (LibraryTransfer* own = GetOwnTransferObject()) own->Abort();
}

// Tells of an open Zmodem session, even between its transfers, and not of the transfer in active.
bool IsTransferActive() { return zmodemHolder != nullptr; }

void AbortActiveTransfer(bool cancel) {
  if (active) active->Abort(cancel);
}

bool IsAtWork(const LibraryTransfer& transfer) { return active == &transfer; }

void AbortZmodemTransfer() {
  if (zmodemHolder) zmodemHolder->Abort();
}

CommandStatus TransferStatusCode(Status status) { return CodesOf(status).command; }

// Leaves the outcome in the settings and the command status, also when no box is shown; a
// cancelled transfer never gets one.
void ReportTransferStatus(const LibraryTransfer& transfer, bool show, UINT messageId) {
  const bool zyv = transfer.Protocol() == TransferProtocol::Zyv;
  const std::string detail = FlattenLineBreaks(transfer.Detail());
  const std::string statusText = FlattenLineBreaks(transfer.StatusText());
  App().commandErrorStatus = zyv ? TqlStatusToYcl(transfer.LibraryCode()) : TransferStatusCode(transfer.LastStatus());
  if (zyv) {
    // What the host said replaces the library's words for a host's error, and follows them otherwise.
    const bool hostSaidWhy = transfer.LastStatus() == Status::HostError && !detail.empty();
    SetSettingText(Id::ZyvHostErrorMessage, hostSaidWhy      ? detail
                                            : detail.empty() ? statusText
                                                             : statusText + " - " + detail);
  } else {
    SetSettingText(Id::TransferFailureText, transfer.StatusText());
  }
  SetSetting(Id::TransferMessage, zyv ? kZyvFailed : kLibraryFailed);
  if (!show || transfer.LastStatus() == Status::Cancelled) return;
  // The box may belong to a library's dialog or to the progress window; the main window waits for it all the same.
  const HWND progress = transfer.ProgressWindow();
  const auto owner = UseDialogOwner(progress ? progress : DialogOwner());
  const HWND main = MainWindow();
  // The former state is restored afterwards, so a main window that Run has already disabled is not
  // enabled too early.
  const bool wasDisabled = EnableWindow(main, false);
  const base::ScopeExit enable{[&] { EnableWindow(main, !wasDisabled); }};
  const std::string extended = detail.empty() ? "" : " - " + detail;
  if (messageId == IDS_TRANSFER_FAILED) {
    ShowMessage(messageId, kError, {'\r' + transfer.StatusText(), extended});
  } else {
    ShowMessage(messageId, kError, {transfer.StatusText(), extended});
  }
}

}  // namespace terminal
