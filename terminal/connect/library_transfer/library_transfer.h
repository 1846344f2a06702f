// Transfers through the transfer libraries, with their progress window. One object serves one transfer, or, between
// StartServer and StopServer, several:
//
//   LibraryTransfer transfer{TransferProtocol::Zmodem};
//   transfer.Block().Set(SettingId::TransferDisposition, TransferDisposition::Resume);
//   if (transfer.Receive(local, remote) != xfer::Status::Ok) ReportTransferStatus(transfer, showMessages);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "terminal/common/app_state.h"
#include "terminal/companions/usek6x/progress_window.h"
#include "terminal/companions/vcomNGx/port.h"
#include "terminal/connect/library_transfer/binding.h"
#include "terminal/resources/host_transfer_ids.h"

namespace terminal {

// Says for the length of a scope that a transfer or its dialog runs; the menus follow.
class TransferInProgress {
 public:
  explicit TransferInProgress(AppState kind);
  ~TransferInProgress();

 private:
  std::optional<ScopedFlags<AppState>> flags_;
};

class LibraryTransfer final : xfer::HostLine {
 public:
  // Takes the session's settings as they are now, and its port, or the one that a server holds for it.
  explicit LibraryTransfer(TransferProtocol protocol);
  LibraryTransfer(const LibraryTransfer&) = delete;
  ~LibraryTransfer();

  // What is changed here holds for this object's transfers only.
  xfer::TransferServiceBlock& Block() { return *block_; }
  void SetMethod(TransferMethod method) { block_->Set(xfer::SettingsOf(protocol_).method, method); }
  // Takes the session's settings anew, for the next transfer of a server.
  void RefreshSettings();
  // Shows the progress window, without progress, even while QuietStatus is on.
  void AlwaysShowWindow() { alwaysShowsWindow_ = true; }
  // Runs at the end of each transfer, while its progress window is still open.
  void WhenDone(std::function<void()> done) { whenDone_ = std::move(done); }
  // The progress window while one is open, else null.
  HWND ProgressWindow() const { return window_ ? window_->Hwnd() : nullptr; }

  // The names are explained at xfer::TransferFile. Without its library each of these fails with LibraryMissing.
  xfer::Status Send(const std::string& local, const std::string& remote);
  xfer::Status Receive(const std::string& local, const std::string& remote);
  // Zmodem only: adds a file to the next Send, whose own local name may then be empty.
  xfer::Status Queue(const std::string& local, const std::string& remote);
  // ZYV, Kermit and FTP. The caller takes the port from the session while a server holds it.
  xfer::Status StartServer();
  xfer::Status StopServer(bool logOut = false);
  // The library protocol: disconnects and stops a server that this object started for its own transfers, without a
  // progress window.
  xfer::Status DisconnectServer();
  // FTP: how the server logs in, for a StartServer that follows.
  struct FtpLogonOptions {
    // Handed to the library's connect; an empty text leaves the setting's. The password is in its stored form.
    std::string user;
    std::string password;
    std::string host;
    bool noLogInDialog = false;  // a logon that the settings leave incomplete fails rather than asking
    bool anonymous = false;
  };
  void SetFtpLogonOptions(FtpLogonOptions options) { ftpLogon_ = std::move(options); }
  // The options handed to each transfer of the library protocol. The command language gives its own, to which those
  // of the host's kind are added; otherwise a transfer takes the library's plain options.
  void SetBaseOptions(UINT_PTR options) {
    baseOptions_ = options;
    addsHostKind_ = true;
  }
  // ZYV and FTP: leaves the host at once, without a window, as a server does whose transfer was aborted.
  void Disconnect();
  // From a message that the running transfer dispatches. A cancel waits for the host, unless one came before; an
  // abort does not.
  void Abort(bool cancel = true);

  // ZYV and FTP: a connected library session holds the session's port, and the session has none meanwhile, so that
  // nothing else reads or writes the line that the library speaks on. This gives it back: to the session when it
  // has no port, else to a connection object of its own, which is closed and leaves the port suspended. Nothing
  // when the port was not lent; else whether the session got it back.
  std::optional<bool> ReturnPort();
  bool HoldsSessionPort() const { return lendsPort_; }

  vcom::PortHandle Port() const { return port_; }
  TransferProtocol Protocol() const { return protocol_; }
  xfer::Status LastStatus() const { return status_; }
  // The last status as the library numbers it: for ZYV the library's own scheme, else the shared status.
  int LibraryCode() const { return libraryCode_; }
  // The library's words for the last status.
  std::string StatusText() const { return statusText_; }
  // What the host or the system said about the last failure; may be empty.
  std::string Detail() const { return detail_; }

 private:
  enum class Operation { Send, Receive, Queue, StartServer, StopServer };
  enum class Stage { Idle, Connecting, Transferring, Disconnecting };

  // Each gives the status object that the library answered, or the status that the terminal found itself.
  struct Answer {
    UINT_PTR object = 0;
    std::optional<xfer::Status> status;
  };
  Answer Open();
  Answer Perform(Operation operation, const std::string& local, const std::string& remote, bool logOut);
  xfer::Status Call(Operation operation, const std::string& local = {}, const std::string& remote = {},
                    bool logOut = false);
  xfer::Status Run(usek::ProgressStyle style, Operation operation, const std::string& local = {},
                   const std::string& remote = {}, bool logOut = false);
  xfer::Status Conclude(const Answer& answer);
  xfer::Status EndServer(xfer::Status disconnected);
  bool IsZyv() const { return protocol_ == TransferProtocol::Zyv || protocol_ == TransferProtocol::OldZyv; }
  bool IsKermitServerCall(Operation operation) const {
    return protocol_ == TransferProtocol::Kermit &&
           (operation == Operation::StartServer || operation == Operation::StopServer);
  }

  static void WINAPI StatusForwarder(UINT_PTR context, xfer::StatusEvent event, UINT_PTR value,
                                     const xfer::StatusReport* report);
  void OnStatus(xfer::StatusEvent event, UINT_PTR value, const xfer::StatusReport& report);
  // Through the library's own status procedure, into the open progress window.
  void DrawStatus(xfer::StatusEvent event, UINT_PTR value, const xfer::StatusReport& report);
  // A stage that the program itself tells of: a server's start or stop, a cancel.
  void ShowStage(xfer::StatusEvent event);

  size_t Peek(const char*& bytes) override;
  void Consume(size_t count) override;
  void Write(const char* bytes, size_t count) override;
  int TransmitRoom() override { return vcom::TransmitRoom(port_); }
  void WaitForActivity(DWORD milliseconds) override;
  void PumpMessages();
  void LendPort();

  const TransferProtocol protocol_;
  const vcom::PortHandle port_;
  std::unique_ptr<xfer::TransferServiceBlock> block_;
  UINT_PTR session_ = 0;  // the library's handle
  xfer::Status status_ = xfer::Status::Ok;
  std::uint8_t libraryCode_ = 0;
  std::string statusText_;
  std::string detail_;
  std::optional<usek::ProgressWindow> window_;
  bool alwaysShowsWindow_ = false;
  std::function<void()> whenDone_;
  bool aborted_ = false;
  Stage stage_ = Stage::Idle;
  bool cancelled_ = false;          // a cancel or an abort was asked for during this call
  bool connectionAborted_ = false;  // connecting or disconnecting was broken off
  UINT_PTR lastProgress_ = 0;       // what the last progress event carried, for the library's own cancel
  UINT_PTR baseOptions_;
  bool addsHostKind_ = false;
  FtpLogonOptions ftpLogon_;
  bool lendsPort_ = false;
};

// The session's port, else the port that a transfer server holds.
vcom::PortHandle GetTransferObject();
// The server object of the library protocol while its session holds the port and the session has none, else null.
LibraryTransfer* GetOwnTransferObject();
// Aborts the transfer of that object.
void AbortOwnTransfer();

// Whether a Zmodem session is held, from its start to its finish, and aborting its transfer.
bool IsTransferActive();
void AbortZmodemTransfer();
// Aborts whichever LibraryTransfer is at work.
void AbortActiveTransfer(bool cancel = true);
// Whether this one is the LibraryTransfer at work.
bool IsAtWork(const LibraryTransfer& transfer);

CommandStatus TransferStatusCode(xfer::Status status);
// Leaves the last failure in the command status and the settings, and with `show` tells the user, unless it was a
// cancel.
void ReportTransferStatus(const LibraryTransfer& transfer, bool show, UINT messageId = IDS_TRANSFER_FAILED);

}  // namespace terminal
