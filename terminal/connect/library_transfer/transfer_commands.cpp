#include "terminal/connect/library_transfer/transfer_commands.h"

#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/companions/xfrk6x/protocol/zmodem_frames.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/host_transfer/host_file_dialog.h"
#include "terminal/connect/host_transfer/host_transfer.h"
#include "terminal/connect/library_transfer/library_transfer.h"
#include "terminal/connect/library_transfer/local_file_dialog.h"
#include "terminal/connect/library_transfer/transfer_options.h"
#include "terminal/connect/library_transfer/transfer_services.h"
#include "terminal/resources/library_transfer_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using Id = SettingId;
using xfer::Direction;
using xfer::Status;

// In the order of TransferProtocol and of TransferMethod, as scripts spell them.
constexpr std::string_view kMemberPrefixes[] = {"ZYV", "Zmodem", "Xmodem", "Kermit", "FTP"};
constexpr std::string_view kMethodConstants[] = {"vcASCII", "vcBinary", "vcImage", "vcAutoDetect"};

TransferProtocol Protocol() { return GetSettingAs<TransferProtocol>(Id::TransferProtocol); }

bool AskOldProtocol() {
  if (Protocol() != TransferProtocol::OldZyv) return true;
  return ShowMessage(IDS_OLD_PROTOCOL_QUESTION, Question(Buttons::OkCancel),
                     {LoadLangString(IDS_OLD_PROTOCOL_DETAIL)}) != Answer::Cancel;
}

std::string BasicString(const std::string& text) { return '"' + base::ReplaceAll(text, "\"", "\"\"") + '"'; }

void RecordTransfer(const xfer::TransferServiceBlock& block, Direction direction, const std::string& local,
                    const std::string& remote) {
  std::string statement{kMemberPrefixes[base::ToNumber(block.Protocol())]};
  statement +=
      (direction == Direction::Send ? "SendFile " : "ReceiveFile ") + BasicString(filk::FullName(local)) + ", ";
  if (block.Protocol() != TransferProtocol::Xmodem) statement += BasicString(remote) + ", ";
  statement += kMethodConstants[block.Number(xfer::SettingsOf(block.Protocol()).method)];
  const bool needsServer = block.Protocol() == TransferProtocol::Ftp;
  if (needsServer) Scripts().RecordStatement("FTPStartServer");
  Scripts().RecordStatement(statement);
  if (needsServer) Scripts().RecordStatement("FTPStopServer");
}

void ResetOutcome() {
  SetSetting(Id::TransferMessage, peer::Result::None);
  SetSettingText(Id::TransferElapsedTime, "");
  SetSetting(Id::TransferErrorsTotal, 0);
}

void Conclude(const LibraryTransfer& transfer, bool show) {
  if (transfer.LastStatus() != Status::Ok) return ReportTransferStatus(transfer, show);
  App().commandErrorStatus = TransferStatusCode(Status::Ok);
  SetSetting(Id::TransferMessage, peer::Result::Complete);
  Shell().TerminalBeep();
}

bool AskZmodemNames(bool send, bool automatic) {
  if (send) return RunTransferDialog(true, false) && RunHostFileDialog(true, false);
  if (!automatic) return RunHostFileDialog(false, true) && RunTransferDialog(false, true);
  SetSettingText(Id::HostFileName, "");
  SetSettingText(Id::LocalFileName, GetSettingString(Id::TransferDownloadDirectory));
  return true;
}

void SendWithZmodem(LibraryTransfer& transfer, const std::string& local, const std::string& remote) {
  const std::vector<std::string> paths = SplitLocalNames(local);
  for (const std::string& path : paths) {
    if (transfer.Queue(path, paths.size() == 1 ? remote : "") != Status::Ok) return;
  }
  transfer.Send("", "");
}

// Without the library nobody would tell the host, which would wait with the line for a minute.
void TurnAwayZmodemSender() {
  std::string abort;
  xfer::zmodem::Encoder{abort}.Abort();
  TransmitToHost(abort);
}

}  // namespace

// Without the library the dialog answers 0, as if it had been cancelled.
bool RunTransferFileDialog() {
  if (!AskOldProtocol()) return false;
  Shell().DrainHostInput();
  const auto block = NewTransferServiceBlock();
  const std::string before = filk::CurrentFolder();
  const std::string_view kept = base::Trim(GetSettingString(Id::CurrentDownloadDirectory));
  const std::string folder = kept.empty() ? before : std::string{kept};
  const TransferInProgress inProgress{AppState::TransferDialog};
  block->owner = MainWindow();
  // The dialog's transfers lend themselves the line through the block's services.
  const bool transferred = CallTransferExport<TransferExport::XferFileDialog>(0, 0, MainWindow(), 0, 0, folder.c_str(),
                                                                              0, block.get(), 0, 0, 0) != 0;
  SetSettingText(Id::CurrentDownloadDirectory, filk::CurrentFolder());
  filk::ChangeFolder(before);
  return transferred;
}

void RunTransferSetupDialog() {
  if (!AskOldProtocol()) return;
  const auto block = NewTransferServiceBlock();
  block->owner = MainWindow();
  CallTransferExport<TransferExport::XferFileSetup>(GetModuleHandleA(nullptr), MainWindow(), block.get(),
                                                    &TransferStatusWord(), 0);
}

void RunHostStartedTransfer(bool send, bool automatic) {
  ResetOutcome();
  SetSetting(Id::TransferMethod, GetSetting(Id::ZmodemTransferType));
  if (!AskZmodemNames(send, automatic)) return;
  if (!automatic) Shell().DrainHostInput();
  const TransferInProgress inProgress{AppState::TransferDialog};
  LibraryTransfer transfer{TransferProtocol::Zmodem};
  transfer.Block().hostStarted = automatic;
  transfer.Block().layout.hostStarted = automatic ? 1 : 0;
  transfer.SetMethod(IsSettingOn(Id::TransferMethod) ? TransferMethod::Binary : TransferMethod::Ascii);
  transfer.AlwaysShowWindow();
  const std::string local = GetSettingString(Id::LocalFileName);
  const std::string remote = GetSettingString(Id::HostFileName);
  if (send) {
    SendWithZmodem(transfer, local, remote);
  } else if (transfer.Receive(local, remote) == Status::LibraryMissing && automatic) {
    TurnAwayZmodemSender();
  }
  Conclude(transfer, automatic || Scripts().IsScriptIdle());
}

Status RunDialogTransfer(const xfer::TransferServiceBlock& block, Direction direction, const std::string& local,
                         const std::string& remote) {
  ResetOutcome();
  const auto standIn = UseDialogOwner(block.owner);
  LibraryTransfer transfer{block.Protocol()};
  transfer.Block() = block;
  const Status status = direction == Direction::Send ? transfer.Send(local, remote) : transfer.Receive(local, remote);
  if (status == Status::Ok && Scripts().IsRecording()) RecordTransfer(block, direction, local, remote);
  Conclude(transfer, true);
  return status;
}

}  // namespace terminal
