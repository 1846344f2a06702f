#include "terminal/connect/library_transfer/library_transfer.h"

#include "base/bytes.h"
#include "base/scope_guard.h"
#include "terminal/common/session_state.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/common/text.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/host_transfer/status_window.h"
#include "terminal/connect/library_transfer/transfer_options.h"
#include "terminal/resources/host_transfer_ids.h"
#include "terminal/resources/library_transfer_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using Id = SettingId;
using xfer::Status;

// Values of the setting TransferMessage.
constexpr int kZyvFailed = 42;
constexpr int kLibraryFailed = 43;
constexpr int kZyvOtherFailure = 11;

struct StatusCodes {
  Status status;
  CommandStatus command;
  int zyv;
};

constexpr StatusCodes kStatusCodes[] = {
    {Status::Ok, CommandStatus::Success, 0},
    {Status::Cancelled, CommandStatus::Cancelled, 37},
    {Status::LocalFileMissing, CommandStatus::FileNotFound, 18},
    {Status::LinkFailed, CommandStatus::LinkFailed, 17},
    {Status::NoResponse, CommandStatus::LinkFailed, 16},
    {Status::HostError, CommandStatus::AbortedByHost, 41},
    {Status::LocalFileExists, CommandStatus::FileExists, 52},
    {Status::CannotCreate, CommandStatus::CannotCreate, 38},
    {Status::ProtocolError, CommandStatus::TransferFailed, 10},
    {Status::WriteFailed, CommandStatus::ReadOnlyFile, 40},
    {Status::NoMatchingFiles, CommandStatus::NoFilesToSend, 18},
    {Status::CannotOpen, CommandStatus::FileNotFound, 19},
    {Status::ReadFailed, CommandStatus::ReadFailed, 20},
    {Status::HostRefusedFile, CommandStatus::AbortedByHost, 43},
    {Status::NotNewer, CommandStatus::NotNewer, 54},
    {Status::CannotStartHost, CommandStatus::TransferFailed, 16},
    {Status::IncompatibleHost, CommandStatus::TransferFailed, 14},
    {Status::HostFileExists, CommandStatus::TransferFailed, 43},
};

// The command language has numbers of its own for the failures of ZYV.
constexpr std::pair<int, int> kZyvCommandStatuses[] = {{10, 8},  {14, 12}, {16, 16}, {17, 23}, {18, 25},
                                                       {19, 10}, {20, 10}, {37, 17}, {38, 15}, {40, 15},
                                                       {41, 9},  {43, 9},  {52, 18}, {54, 24}};

LibraryTransfer* active = nullptr;
POINT windowPosition = usek::ProgressWindow::kCentered;

StatusCodes CodesOf(Status status) {
  const auto found = std::ranges::find(kStatusCodes, status, &StatusCodes::status);
  return found == std::end(kStatusCodes) ? StatusCodes{status, CommandStatus::TransferFailed, kZyvOtherFailure}
                                         : *found;
}

CommandStatus TqlStatusToYcl(Status status) {
  for (const auto& [number, command] : kZyvCommandStatuses) {
    if (number == CodesOf(status).zyv) return CommandStatus{command};
  }
  return CommandStatus::TransferFailed;
}

void UpdateMenus() {
  Shell().UpdateFrameMenus();
  Shell().UpdateSystemMenuClose();
}

}  // namespace

TransferInProgress::TransferInProgress(AppState kind) {
  flags_.emplace(App().state, AppState::Transfer | kind);
  UpdateMenus();
}

TransferInProgress::~TransferInProgress() {
  flags_.reset();
  UpdateMenus();
}

LibraryTransfer::LibraryTransfer(TransferProtocol protocol)
    : protocol_(protocol), port_(HostPort()), block_(std::make_unique<xfer::TransferServiceBlock>()) {
  RefreshSettings();
}

LibraryTransfer::~LibraryTransfer() {
  if (xfer::SessionAction* close = session_ ? ExportsOf(protocol_).close.Get() : nullptr) close(session_);
}

void LibraryTransfer::RefreshSettings() {
  *block_ = *NewTransferServiceBlock();
  block_->LinkRecords();
  block_->Set(Id::TransferProtocol, protocol_);
}

template <class Function, class... Arguments>
Status LibraryTransfer::Call(LazyExport<Function>& function, Arguments... arguments) {
  block_->line = this;
  xfer::OpenSession* open = ExportsOf(protocol_).open.Get();
  if (!session_ && open) session_ = open(block_.get());
  return status_ = session_ && function.Get() ? function.Get()(session_, arguments...) : Status::LibraryMissing;
}

template <class Function, class... Arguments>
Status LibraryTransfer::Run(usek::ProgressStyle style, LazyExport<Function>& function, Arguments... arguments) {
  if (!function.Get()) return status_ = Status::LibraryMissing;
  if (protocol_ != TransferProtocol::Ftp && !vcom::IsPortKnown(port_)) return status_ = Status::LinkFailed;
  FlushChannel(kHostChannel);
  const ScopedFlags busy{App().state, AppState::Transfer};
  const base::ScopedValue current{active, this};
  const HWND owner = block_->owner;
  aborted_ = false;
  if (alwaysShowsWindow_ || !IsSettingOn(Id::QuietStatus)) {
    window_.emplace(owner, style, windowPosition,
                    [this] { IsSettingOn(Id::DisableInterrupt) ? Shell().TerminalBeep() : Abort(); });
  }
  const bool wasDisabled = window_ ? EnableWindow(owner, false) : true;
  Call(function, arguments...);
  if (!wasDisabled) EnableWindow(owner, true);
  if (window_) windowPosition = window_->Position();
  window_.reset();
  return status_;
}

Status LibraryTransfer::Send(const std::string& local, const std::string& remote) {
  return Run(usek::ProgressStyle::Transfer, ExportsOf(protocol_).send, local.c_str(), remote.c_str());
}

Status LibraryTransfer::Receive(const std::string& local, const std::string& remote) {
  return Run(usek::ProgressStyle::Transfer, ExportsOf(protocol_).receive, local.c_str(), remote.c_str());
}

Status LibraryTransfer::Queue(const std::string& local, const std::string& remote) {
  return Call(ExportsOf(protocol_).queue, local.c_str(), remote.c_str());
}

Status LibraryTransfer::StartServer() { return Run(usek::ProgressStyle::Server, ExportsOf(protocol_).startServer); }

Status LibraryTransfer::StopServer(bool logOut) {
  return Run(usek::ProgressStyle::Server, ExportsOf(protocol_).stopServer, BOOL{logOut});
}

void LibraryTransfer::Abort() {
  if (xfer::SessionAction* abort = session_ ? ExportsOf(protocol_).abort.Get() : nullptr) abort(session_);
  aborted_ = true;
  if (window_) window_->ShowCancelling();
}

std::string LibraryTransfer::StatusText() const { return LoadLangString(IDS_XFER_STATUSES + base::ToNumber(status_)); }

// What the session had read before the transfer began comes first.
size_t LibraryTransfer::Peek(const char*& bytes) {
  const std::string_view early = base::AsText(Session().receive.Pending());
  const std::string_view pending = early.empty() ? vcom::Peek(port_) : early;
  bytes = pending.data();
  return pending.size();
}

void LibraryTransfer::Consume(size_t count) {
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
  if (const char* bytes; Peek(bytes) == 0) PumpMessages();
}

void LibraryTransfer::Report(const xfer::StatusReport& report) {
  SetSettingInternal(Id::TransferErrorsTotal, report.errors);
  if (window_ && !aborted_ && !IsSettingOn(Id::QuietStatus)) {
    const UINT activity = report.direction == xfer::Direction::Send ? IDS_XFER_SENDING : IDS_XFER_RECEIVING;
    window_->Show({report.fileName, *report.fileName ? LoadLangString(activity, {TransferProtocolName(protocol_)}) : "",
                   static_cast<int64_t>(report.done), static_cast<int64_t>(report.total), report.errors});
  }
  PumpMessages();
}

// Keys are for the progress window alone: in the terminal they would land in the middle of the transfer.
void LibraryTransfer::PumpMessages() {
  for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) {
    if (message.message == WM_QUIT) App().closePending = true;
    if (window_ && IsDialogMessageA(window_->Hwnd(), &message)) continue;
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) DispatchMessageA(&message);
  }
  if (App().closePending && !aborted_) Abort();
}

bool IsTransferActive() { return active != nullptr; }

void AbortActiveTransfer() {
  if (active) active->Abort();
}

CommandStatus TransferStatusCode(Status status) { return CodesOf(status).command; }

int ZyvStatusNumber(Status status) { return CodesOf(status).zyv; }

void ReportTransferStatus(const LibraryTransfer& transfer, bool show) {
  const bool zyv = transfer.Protocol() == TransferProtocol::Zyv;
  const std::string detail = FlattenLineBreaks(transfer.Detail());
  const bool hostSaidWhy = zyv && transfer.LastStatus() == Status::HostError && !detail.empty();
  App().commandErrorStatus = zyv ? TqlStatusToYcl(transfer.LastStatus()) : TransferStatusCode(transfer.LastStatus());
  SetSettingText(zyv ? Id::ZyvHostErrorMessage : Id::TransferFailureText, hostSaidWhy ? detail : transfer.StatusText());
  SetSetting(Id::TransferMessage, zyv ? kZyvFailed : kLibraryFailed);
  if (!show || transfer.LastStatus() == Status::Cancelled) return;
  // The box may belong to a library's dialog; the main window waits for it all the same.
  const HWND main = MainWindow();
  const bool wasDisabled = EnableWindow(main, false);
  const base::ScopeExit enable{[&] { EnableWindow(main, !wasDisabled); }};
  ShowMessage(IDS_TRANSFER_FAILED, kError, {'\r' + transfer.StatusText(), detail.empty() ? "" : " - " + detail});
}

}  // namespace terminal
