/*
 * Runs the transfer library's dialogs and the single transfers that the user, the host or the
 * transfer dialog starts. The dialogs are calls into the library with a freshly filled service
 * block, while single transfers go through a LibraryTransfer that lives for one call. File names
 * and results travel through the settings: ResetOutcome clears the last result, the name dialogs
 * leave their answers in LocalFileName and HostFileName, and Conclude writes the new result.
 * Conclude therefore has to run once per transfer, after its last status is known.
 */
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

TransferProtocol Protocol() { return GetSettingAs<TransferProtocol>(Id::TransferProtocol); }

// Both dialogs ask this before they build their block, because NewTransferServiceBlock replaces
// OldZyv by Zyv in the block. Any answer but Cancel goes on.
bool AskOldProtocol() {
  if (Protocol() != TransferProtocol::OldZyv) return true;
  return ShowMessage(IDS_OLD_PROTOCOL_QUESTION, Question(Buttons::OkCancel),
                     {LoadLangString(IDS_OLD_PROTOCOL_DETAIL)}) != Answer::Cancel;
}

// Called before any names are asked for, so a cancelled name dialog also leaves no result of an
// earlier transfer behind.
void ResetOutcome() {
  SetSetting(Id::TransferMessage, peer::Result::None);
  SetSettingText(Id::TransferElapsedTime, "");
  SetSetting(Id::TransferErrorsTotal, 0);
}

// `show` matters for a failure only; a success writes its status and beeps whatever `show` says.
void Conclude(const LibraryTransfer& transfer, bool show) {
  if (transfer.LastStatus() != Status::Ok) return ReportTransferStatus(transfer, show);
  App().commandErrorStatus = TransferStatusCode(Status::Ok);
  SetSetting(Id::TransferMessage, peer::Result::Complete);
  Shell().TerminalBeep();
}

// Stops at the first cancelled dialog. A receive asks for the host's name first, because the local
// dialog then proposes a name derived from HostFileName. An automatic receive has no name yet, so
// its local name is just the download folder.
bool AskZmodemNames(bool send, bool automatic) {
  if (send) return RunTransferDialog(true, false) && RunHostFileDialog(true, false);
  if (!automatic) return RunHostFileDialog(false, true) && RunTransferDialog(false, true);
  SetSettingText(Id::HostFileName, "");
  SetSettingText(Id::LocalFileName, GetSettingString(Id::TransferDownloadDirectory));
  return true;
}

// A remote name can belong to one file only: with two paths, each is queued with an empty remote
// name. A failed Queue returns before Send, and the caller's Conclude finds the failure in
// LastStatus.
void SendWithZmodem(LibraryTransfer& transfer, const std::string& local, const std::string& remote) {
  const std::vector<std::string> paths = SplitLocalNames(local);
  for (const std::string& path : paths) {
    if (transfer.Queue(path, paths.size() == 1 ? remote : "") != Status::Ok) return;
  }
  transfer.Send("", "");
}

// Without the library nobody would tell the host, which would wait with the line for a minute.
void TurnAwayZmodemSender() {
  // The encoder writes its abort sequence into the string, which then goes out over the session's
  // own line, as no library is there to send it.
  std::string abort;
  xfer::zmodem::Encoder{abort}.Abort();
  TransmitToHost(abort);
}

}  // namespace

// What the dialog says for the recorder: the statement that repeats one of its transfers, or other text, which the
// recorder has no use for.
UINT_PTR WINAPI TransferStatusCallback(UINT_PTR, xfer::DialogCallback type, UINT_PTR, const char* text) {
  if (type == xfer::DialogCallback::Statement && text && Scripts().IsRecording()) Scripts().RecordStatement(text);
  return 0;
}

// Without the library the dialog answers 0, as if it had been cancelled.
bool RunTransferFileDialog(const void* request) {
  if (!AskOldProtocol()) return false;
  Shell().DrainHostInput();
  const auto block = NewTransferServiceBlock();
  const std::string before = filk::CurrentFolder();
  const std::string_view kept = base::Trim(GetSettingString(Id::CurrentDownloadDirectory));
  const std::string folder = kept.empty() ? before : std::string{kept};
  const TransferInProgress inProgress{AppState::TransferDialog};
  block->owner = MainWindow();
  // The dialog's transfers lend themselves the line through the block's services, so it is given no transfer object
  // and no port of its own.
  const bool transferred =
      CallTransferExport<TransferExport::XferFileDialog>(0, 0, MainWindow(), 0, 0, folder.c_str(), 0, block.get(),
                                                         request, &TransferStatusCallback, 0) != 0;
  // The folder in which the dialog ended is remembered before the process returns to its earlier
  // one; the other way round, the setting would receive the earlier folder.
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
  // Left out for an automatic download, which the host has already begun.
  if (!automatic) Shell().DrainHostInput();
  const TransferInProgress inProgress{AppState::TransferDialog};
  LibraryTransfer transfer{TransferProtocol::Zmodem};
  // The flag exists in the block and again in its fixed part. InitTransferServiceBlock writes just
  // the fixed one, so both are set here and have to agree.
  transfer.Block().hostStarted = automatic;
  transfer.Block().layout.hostStarted = automatic ? 1 : 0;
  // Only a text transfer translates characters.
  const bool text = !IsSettingOn(Id::TransferMethod);
  transfer.SetMethod(text ? TransferMethod::Ascii : TransferMethod::Binary);
  transfer.Block().layout.zmodemAsciiTranslated = text && IsSettingOn(Id::ZmodemTranslateCharacters);
  transfer.AlwaysShowWindow();
  const std::string local = GetSettingString(Id::LocalFileName);
  const std::string remote = GetSettingString(Id::HostFileName);
  // A script that started the transfer sees the failure in the command status instead of a
  // message; an automatic download is reported even while a script runs.
  const bool show = automatic || Scripts().IsScriptIdle();
  // The outcome is told while the progress window is still open, so that a failure's message belongs to it.
  bool concluded = false;
  transfer.WhenDone([&] {
    // Left to the end of the function, so that the waiting host is turned away before a message
    // can hold things up.
    if (transfer.LastStatus() == Status::LibraryMissing) return;
    Conclude(transfer, show);
    concluded = true;
  });
  if (send) {
    SendWithZmodem(transfer, local, remote);
  } else if (transfer.Receive(local, remote) == Status::LibraryMissing && automatic) {
    TurnAwayZmodemSender();
  }
  // Covers what the callback did not report, such as the missing library; `concluded` keeps a
  // transfer from being reported twice.
  if (!concluded) Conclude(transfer, show);
}

Status RunDialogTransfer(const xfer::TransferServiceBlock& block, Direction direction, const std::string& local,
                         const std::string& remote) {
  ResetOutcome();
  const auto standIn = UseDialogOwner(block.owner);
  LibraryTransfer transfer{block.Protocol()};
  transfer.Block() = block;
  const Status status = direction == Direction::Send ? transfer.Send(local, remote) : transfer.Receive(local, remote);
  Conclude(transfer, true);
  return status;
}

}  // namespace terminal
