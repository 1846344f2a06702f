/*
 * Sets up and runs a file transfer with the host. HostTransferSetup opens the local file on the
 * transfer channel and asks for missing names; HostTransferWithOptions then drives the protocol
 * engine until it finishes, and expects that channel to be open. The engine does its input and
 * output through the callbacks of Transfer, while the loop feeds it host data, keeps the status
 * display current and deals with cancelling. The line settings and character sets are borrowed for
 * the duration and given back when the Transfer object goes. Results travel through settings,
 * which the status window shows, and through the command status.
 */
#include "terminal/connect/host_transfer/host_transfer.h"

#include <algorithm>

#include "base/byte_reader.h"
#include "base/bytes.h"
#include "base/win/module.h"
#include "base/win/unicode.h"
#include "terminal/common/app_state.h"
#include "terminal/common/session_state.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/common/text.h"
#include "terminal/common/ticks.h"
#include "terminal/companions/vcomNGx/environment.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connection/connection_items.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/host_text.h"
#include "terminal/connect/host_transfer/host_file_dialog.h"
#include "terminal/connect/host_transfer/status_window.h"
#include "terminal/connect/host_transfer/time_estimate.h"
#include "terminal/engine/emulator.h"
#include "terminal/resources/host_transfer_ids.h"
#include "terminal/resources/setting_texts_ids.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using Id = SettingId;
using peer::Operation;
using peer::Result;

constexpr int kCancelGraceTicks = 180;
// A name whose first dot lies beyond this position keeps its whole length, and so does one without
// a dot, because npos is larger too.
constexpr size_t kLastExtensionStart = 76;
constexpr size_t kExtensionLength = 3;
constexpr std::chrono::milliseconds kOneTick{kTickMilliseconds};

// A result that is not listed here, other than Complete, becomes CommandStatus::Failed.
constexpr std::pair<Result, CommandStatus> kStatusOfResult[] = {
    {Result::HostFailed, CommandStatus::HostFailed},
    {Result::TooManyErrors, CommandStatus::TooManyErrors},
    {Result::CannotStartHost, CommandStatus::CannotStartHost},
    {Result::Cancelled, CommandStatus::TransferCancelled},
    {Result::AbortedByHost, CommandStatus::AbortedByHost},
    {Result::TooManyTimeouts, CommandStatus::TooManyTimeouts},
    {Result::WriteFailed, CommandStatus::CannotCreate},
};

TransferProtocol Protocol() { return GetSettingAs<TransferProtocol>(Id::TransferProtocol); }
TransferMethod Method() { return GetSettingAs<TransferMethod>(Id::TransferMethod); }
ChannelKind LocalFileKind() {
  return Method() == TransferMethod::Ascii ? ChannelKind::TextFile : ChannelKind::BinaryFile;
}
// The texts lie in the order of Result, so a new result needs its text at the same offset.
std::string TextOf(Result result) { return LoadLangString(IDS_TRANSFER_MESSAGE_NAMES + base::ToNumber(result)); }

// Called on each status round, so an unchanged value returns early and its display item is not
// drawn again.
void Publish(SettingId id, SettingValue value) {
  if (GetSetting(id) == value.number) return;
  SetSettingInternal(id, value);
  ShowTransferStatusItem(id);
}

void PublishText(SettingId id, const std::string& text) {
  if (SettingTextEquals(id, text)) return;
  SetSettingText(id, text);
  ShowTransferStatusItem(id);
}

// The session's line settings and character sets, as they were before the transfer borrowed them.
class SavedLine {
 public:
  // Reads all the values before it clears the two inhibit settings. Both are in saved_, so Restore
  // brings them back.
  SavedLine() {
    for (auto& [id, value] : saved_) value = GetSetting(id);
    SaveCharsets();
    for (const Id id : {Id::InhibitHandshake, Id::InhibitDc2}) SetSettingInternal(id, false);
  }
  // A copy would write the settings back a second time when it is destroyed.
  SavedLine(const SavedLine&) = delete;
  ~SavedLine() { Restore(); }

  // May run more than once: SetLineMode calls it in the middle of a transfer, and the destructor
  // calls it again at the end.
  void Restore() {
    for (const auto& [id, value] : saved_) SetSettingInternal(id, value);
    RestoreCharsets();
    ResetConnectionTimers();
  }

  // Seven-bit packets are text to the terminal: they pass without the national set.
  void SaveCharsetsForLocal() {
    SaveCharsets();
    SetSettingInternal(Id::NationalSetActive, false);
  }

  // Each setting changed here is also in saved_, and one that is added must be added there, or it
  // outlives the transfer. XON/XOFF pacing has to go because its two control characters can occur
  // as data in eight-bit traffic; other kinds of pacing stay.
  static void SwitchToEightBits() {
    SetSettingInternal(Id::EightBitsNoParity, true);
    for (const Id id : {Id::TransmitPacing, Id::ReceivePacing}) {
      if (GetSettingAs<vcom::Pacing>(id) == vcom::Pacing::XonXoff) SetSettingInternal(id, vcom::Pacing::None);
    }
    SetSettingInternal(Id::DataBitsParity, TransferLineCode());
    SetSettingInternal(Id::TerminalType, TerminalType::Vt400Eight);
  }

 private:
  void SaveCharsets() {
    const Emulator& terminal = Engine();
    designations_ = terminal.GetDesignations();
    for (int slot = 0; slot < kCharsetSlots; ++slot) userPreferred_[slot] = terminal.IsUserPreferred(slot);
  }

  void RestoreCharsets() {
    Emulator& terminal = Engine();
    for (int slot = 0; slot < kCharsetSlots; ++slot)
      terminal.Designate(slot, designations_.slots[slot], userPreferred_[slot]);
    terminal.InvokeLeft(designations_.left);
    terminal.InvokeRight(designations_.right);
  }

  // The zeros are filled in by the constructor. The size must match the list: a spare element
  // would hold setting number 0, which would then be saved and restored too.
  std::pair<Id, int> saved_[8] = {{Id::EightBitsNoParity, 0}, {Id::TransmitPacing, 0},   {Id::ReceivePacing, 0},
                                  {Id::InhibitHandshake, 0},  {Id::InhibitDc2, 0},       {Id::DataBitsParity, 0},
                                  {Id::TerminalType, 0},      {Id::NationalSetActive, 0}};
  Designations designations_;
  std::array<bool, kCharsetSlots> userPreferred_{};
};

// Custom resource type 265 of the program holds the protocol's CRC table as 256 words.
constexpr int kCrcTableType = 265;
constexpr int kCrcTableId = 256;

std::optional<peer::CrcTable> LoadCrcTable() {
  const base::ByteSpan bytes =
      win::ResourceBytes(win::ThisModule(), MAKEINTRESOURCEA(kCrcTableId), MAKEINTRESOURCEA(kCrcTableType));
  base::ByteReader in{bytes};
  peer::CrcTable table;
  // The words are read without a check, and the reader is tested once afterwards, so a missing or
  // short resource gives no table rather than a partly filled one.
  for (uint16_t& entry : table) entry = in.U16();
  if (!in) return std::nullopt;
  return table;
}

// Takes a snapshot: settings changed later do not reach the engine through it. Without an open
// transfer file, or with a protocol that is not built in, the operation becomes Other.
peer::Settings EngineSettings(Operation operation) {
  const bool builtIn = Protocol() == TransferProtocol::Zyv || Protocol() == TransferProtocol::OldZyv;
  const bool handshakesInhibited = IsSettingOn(Id::InhibitHandshake) && IsSettingOn(Id::InhibitDc2);
  const ChannelFile* file = ChannelFileRecord(kTransferChannel);
  const int recordSize = Method() == TransferMethod::Image ? peer::kImageRecordSize : GetSetting(Id::ZyvHostRecordSize);
  return {
      .operation = builtIn && file ? operation : Operation::Other,
      .startCommand = GetSettingString(Id::HostStartCommand),
      .hostFile = ToHostText(GetSettingString(Id::HostFileName)),
      .ascii = Method() == TransferMethod::Ascii,
      .fileSize = static_cast<uint32_t>(file ? file->count : 0),
      .recordSize = static_cast<uint16_t>(recordSize),
      .frameSize = GetSetting(Id::OldZyvBlockSize),
      .subBlockLength = GetSetting(Id::OldZyvSubBlockLength),
      .startTimeout = GetSetting(Id::TransferStartTimeout),
      .receiveTimeout = GetSetting(Id::TransferReceiveTimeout),
      .retries = GetSetting(Id::TransferRetryLimit),
      .triggerCharacter = static_cast<char>(GetSetting(Id::HostTriggerCharacter)),
      .waitForPrompt = IsSettingOn(Id::HostPrompt) && !handshakesInhibited,
      .keepPendingInput = Scripts().IsYclRunning(),
      .answerFirstPrompt = IsSettingOn(Id::InhibitHandshake),
      .pageMode = IsSettingOn(Id::PageMode),
      .autoLineFeed = IsSettingOn(Id::AutoLineFeed),
      .answerEnquiry = IsSettingOn(Id::EnqAck),
      .sendSeparators = IsSettingOn(Id::ConvertEolToSeparator),
      .receiveSeparators = IsSettingOn(Id::ConvertSeparatorToEol),
      .vmsHost = GetSettingAs<HostSystem>(Id::ZyvHostSystem) == HostSystem::Vms,
      .nullEndsStart = IsSettingOn(Id::ZyvTerminateOnNull),
      .crcTable = LoadCrcTable(),
  };
}

// One transfer from start to end, and the environment in which its engine works. The inheritance
// is private, so that only the engine, which is given *this, uses the callbacks.
class Transfer final : peer::Environment {
 public:
  Transfer(Operation operation, IfExists ifExists) : engine_(EngineSettings(operation), *this), ifExists_(ifExists) {}

  Result Run();
  void RequestCancel();

 private:
  void Send(std::string_view bytes) override { ChannelWriteFlush(kHostChannel, bytes); }
  std::optional<size_t> Read(std::span<char> buffer) override {
    const size_t count = ChannelRead(kTransferChannel, buffer);
    // A count of 0 may be the end of the file or an error, so the channel's failure mark is looked
    // at after the read, and an error is passed on as no value.
    return ChannelFileRecord(kTransferChannel)->failed ? std::nullopt : std::optional{count};
  }
  uint64_t BytesRead() override { return ChannelFileRecord(kTransferChannel)->file->Position(); }
  bool Write(std::string_view bytes) override { return ChannelWriteFlush(kTransferChannel, bytes); }
  void SetLineMode(peer::LineMode mode) override {
    if (mode == peer::LineMode::CommandEchoed) SetSettingInternal(Id::EightBitsNoParity, true);
    if (mode == peer::LineMode::SevenBit) {
      // Undoes the eight-bit switch first. The order matters, because Restore would also bring
      // back the NationalSetActive that SaveCharsetsForLocal turns off.
      line_.Restore();
      line_.SaveCharsetsForLocal();
    }
    if (mode == peer::LineMode::EightBit) SavedLine::SwitchToEightBits();
  }
  void WaitOutPacing() override {
    ApplyPacingDelay();
    TakePacingHandshake();
  }

  peer::Engine::StepCode Step();
  void Idle();
  void DecideAboutHostFile();
  void UpdateStatus();

  // Must stay declared before line_. Members are built in this order, so EngineSettings sees the
  // user's InhibitHandshake and InhibitDc2 before SavedLine clears them.
  peer::Engine engine_;
  const IfExists ifExists_;
  SavedLine line_;
  const int64_t startTick_ = CurrentTick();
  int64_t idleTick_ = 0;
  TimeEstimate estimate_;
  // Empty until the first request to cancel, so it also tells whether one has been made.
  std::optional<int64_t> cancelDeadline_;
  int errorsAtCancel_ = 0;
  bool cancelOffered_ = false;
  bool exitAfterwards_ = false;
};

// Points at the Transfer on the stack of HostTransferWithOptions while it runs, and is null
// otherwise.
Transfer* running = nullptr;

peer::Engine::StepCode Transfer::Step() {
  ReceiveBuffer& receive = Session().receive;
  ReadHostData();
  const std::string_view pending = base::AsText(receive.Pending());
  std::string_view rest = pending;
  const peer::Engine::StepCode code = engine_.Step(rest, CurrentTick());
  // The engine shortens `rest` from the front. If 100 bytes were pending and 30 are left, the
  // first 70 were used, and just these are traced, logged and removed.
  const std::string_view consumed = pending.substr(0, pending.size() - rest.size());
  TraceTraffic(TraceType::Received, consumed);
  if (IsSettingOn(Id::Capture) && ChannelFileRecord(kLogChannel)) ChannelWrite(kLogChannel, consumed);
  // Comes last, because `consumed` is a view into the receive buffer.
  receive.Consume(consumed.size());
  return code;
}

void Transfer::Idle() {
  // During a wake-up burst the engine leaves its input alone, and only the clock moves it on.
  if (!Session().receive.empty()) Sleep(1);
  if (Session().receive.empty()) WaitForHostActivity(kOneTick);
  // While data keeps arriving within one tick, returns to the engine at once, so that the status
  // work below does not slow the traffic down.
  if (ReadHostData() && idleTick_ == CurrentTick()) return;
  idleTick_ = CurrentTick();
  UpdateStatus();
  Shell().IdlePoll(IdleMode::Transfer);
  // The first wish to close the program turns into a cancel. The exchange yields the old value, so
  // later wishes do not call RequestCancel again, which would abort at once. The flag is cleared
  // below and set again at the end of Run.
  if (App().closePending && !std::exchange(exitAfterwards_, true)) RequestCancel();
  App().closePending = false;
  // The host counts as ignoring the cancel when the grace period is over or when errors have been
  // added since the request.
  const bool hostIgnoresCancel =
      cancelDeadline_ && (idleTick_ >= *cancelDeadline_ || engine_.Status().errors > errorsAtCancel_);
  // The exchange stands last in the condition, so the button is enabled once, and the chance is
  // not used up while interrupting is disabled.
  if (hostIgnoresCancel && !IsSettingOn(Id::DisableInterrupt) && !std::exchange(cancelOffered_, true))
    EnableTransferCancelButton();
}

// The first call asks the engine to cancel in agreement with the host and starts the grace period.
// A second call stops waiting and aborts.
void Transfer::RequestCancel() {
  if (cancelDeadline_) return engine_.Abort(Result::Cancelled);
  cancelDeadline_ = CurrentTick() + kCancelGraceTicks;
  errorsAtCancel_ = engine_.Status().errors;
  engine_.Cancel();
  Publish(Id::TransferMessage, Result::Cancelled);
}

void Transfer::DecideAboutHostFile() {
  UpdateStatus();
  // Only Ask puts the question to the user. Otherwise Cancel declines and the remaining choices go
  // ahead.
  const bool proceed = ifExists_ == IfExists::Ask ? ShowMessage(IDS_HOST_FILE_EXISTS, Question(Buttons::YesNo),
                                                                {GetSettingString(Id::HostFileName)}) == Answer::Yes
                                                  : ifExists_ != IfExists::Cancel;
  if (proceed) Publish(Id::TransferMessage, Result::None);
  // With a cancel already under way, another RequestCancel would abort instead of letting it
  // finish.
  if (!proceed && !cancelDeadline_) RequestCancel();
}

void Transfer::UpdateStatus() {
  const peer::Progress& status = engine_.Status();
  Publish(Id::TransferBytesTotal, status.bytesTotal);
  Publish(Id::TransferBytesDone, status.bytesDone);
  Publish(Id::TransferErrorsTotal, status.errors);
  Publish(Id::ConsecutiveErrors, status.errorsInARow);
  Publish(Id::TransferMessage, status.shown);
  // The host's own words take precedence; without them the text of the current result is shown.
  PublishText(Id::HostMessage, status.hostMessage.empty() ? TextOf(status.shown) : status.hostMessage);
  PublishText(Id::HostMessage3,
              status.hostVersion.empty() ? "" : LoadLangString(IDS_HOST_PROGRAM_VERSION) + status.hostVersion);
  // The division drops fractions, so the display changes once a second at most.
  Publish(Id::ElapsedTime, (CurrentTick() - startTick_) / kTicksPerSecond);
  if (ifExists_ != IfExists::Ask && IsSettingOn(Id::QuietStatus)) return;
  if (status.hostRecordSize > 0) Publish(Id::ZyvHostRecordSize, status.hostRecordSize);
  estimate_.Sample(CurrentTick(), status.bytesDone, status.bytesTotal);
  // Covers a cancelled transfer and one whose bytes are all through but whose closing exchange is
  // still going on. The adjustment below is left out in these cases and during a run of errors.
  if (cancelDeadline_ || status.bytesDone >= status.bytesTotal) estimate_.NearlyDone();
  if (!cancelDeadline_ && status.bytesDone < status.bytesTotal && status.errorsInARow == 0)
    estimate_.Adjust(CurrentTick());
  Publish(Id::EstimatedTime, estimate_.SecondsLeft());
}

Result Transfer::Run() {
  const auto exact = UseExactTraffic();
  if (TakePacingHandshake()) InsertHostText({&peer::kXon, 1});
  // Aborting does not leave the loop: the engine is stepped on until it says Finished, so the
  // clean-up below is reached in each case.
  for (peer::Engine::StepCode code; (code = Step()) != peer::Engine::StepCode::Finished;) {
    if (code == peer::Engine::StepCode::HostFileExists) {
      DecideAboutHostFile();
    } else if (!IsConnected()) {
      engine_.Abort(Result::AbortedByHost);
    } else {
      Idle();
    }
  }
  if (ChannelFile* file = ChannelFileRecord(kTransferChannel)) {
    // The mark has to be set before the channel is closed, since the record is looked up through
    // the open channel.
    file->downloadComplete = engine_.Status().shown == Result::Complete;
    // A written file can still fail on closing, which turns even a complete transfer into
    // WriteFailed. UpdateStatus comes after this, so that the final result is what gets published.
    if (file->writing && !CloseChannel(kTransferChannel)) engine_.Abort(Result::WriteFailed);
  }
  CloseChannel(kTransferChannel);
  UpdateStatus();
  App().closePending |= exitAfterwards_;
  return engine_.Status().shown;
}

void ResetStatus() {
  for (const Id id : {Id::EstimatedTime, Id::ElapsedTime, Id::TransferBytesDone, Id::TransferBytesTotal,
                      Id::TransferErrorsTotal, Id::ConsecutiveErrors, Id::TransferSpeed}) {
    SetSettingInternal(id, 0);
  }
  for (const Id id : {Id::HostMessage, Id::HostMessage2, Id::HostMessage3}) SetSettingText(id, "");
}

bool OpenLocalFile(int channel, ChannelKind kind, ChannelMode mode, OpenFlags flags, const std::string& name) {
  const bool sending = mode == ChannelMode::Input;
  PendingDialogTexts() = {LoadLangString(sending ? IDS_SEND_FILE_TITLE : IDS_RECEIVE_FILE_TITLE),
                          LoadLangString(sending ? IDS_SEND_BUTTON : IDS_RECEIVE_BUTTON)};
  if (!OpenChannel(channel, kind, mode, flags, name)) return false;
  // Takes the name back from the channel, because the user may have picked another one in the
  // dialog.
  SetSettingText(Id::LocalFileName, ChannelFileRecord(channel)->name);
  return true;
}

bool OpenDownload(IfExists ifExists, OpenFlags flags) {
  // Whatever is neither Replace nor Append, Cancel included, asks before a local file is replaced.
  flags.Set(ifExists == IfExists::Replace  ? OpenFlag::Replace
            : ifExists == IfExists::Append ? OpenFlag::Append
                                           : OpenFlag::AskBeforeReplacing);
  std::string name = GetSettingString(Id::LocalFileName);
  if (name.empty()) {
    // A name derived from the host's is only a proposal, so the dialog appears even if the caller
    // did not ask for it.
    flags.Set(OpenFlag::AskName);
    name = DeriveLocalName(GetSettingString(Id::HostFileName));
  }
  if (!OpenLocalFile(kTransferChannel, LocalFileKind(), ChannelMode::Output, flags, name)) return false;
  if (Protocol() == TransferProtocol::Kermit) SetSettingText(Id::HostFileName, GetSettingString(Id::LocalFileName));
  return true;
}

}  // namespace

// Settles the local name first, then the host's, and opens the transfer channel last. False means
// that a file could not be opened or a dialog was given up.
bool HostTransferSetup(Operation operation, IfExists ifExists, bool report, bool ask) {
  OpenFlags flags;
  flags.Set(OpenFlag::ReportErrors, report);
  flags.Set(OpenFlag::AskName, ask);
  const bool sending = operation == Operation::Upload;
  if (sending && (ask || Protocol() != TransferProtocol::Kermit)) {
    const std::string name = GetSettingString(Id::LocalFileName);
    // An ASCII file whose name is settled is read as the transfer will read it, in the host's character set.
    const bool plainText = Method() == TransferMethod::Ascii && !ask;
    OpenFlags requestFlags = flags;
    requestFlags.Set(OpenFlag::Translate, plainText);
    const ChannelKind kind = plainText ? ChannelKind::TextFile : ChannelKind::BinaryFile;
    // A trial opening on the request channel: it finds a missing file, and lets the user choose
    // one, before the host dialog, which may propose the local name. The file is closed again and
    // reopened below for the transfer.
    if (!OpenLocalFile(kRequestChannel, kind, ChannelMode::Input, requestFlags, name)) return false;
    CloseChannel(kRequestChannel);
  }
  const bool needsHostName = Protocol() == TransferProtocol::OldZyv && GetSettingString(Id::HostFileName).empty();
  if ((ask || needsHostName) && !RunHostFileDialog(sending, ask)) return false;
  if (!sending) return OpenDownload(ifExists, flags);
  // The name was settled above, so the caller's wish to be asked is not passed on a second time.
  return OpenLocalFile(kTransferChannel, LocalFileKind(), ChannelMode::Input, OpenFlag::ReportErrors,
                       GetSettingString(Id::LocalFileName));
}

void HostTransferWithOptions(IfExists ifExists, Operation operation, bool report) {
  SetSetting(Id::Sending, operation == Operation::Upload);
  // Clears the figures of the previous transfer before the window appears, since it shows these
  // settings.
  ResetStatus();
  ShowTransferStatusWindow();
  Result result;
  {
    const ScopedFlags busy{App().state, AppState::Transfer};
    Transfer transfer{operation, ifExists};
    // Declared after `transfer`, so `running` is reset before the object is destroyed. The end of
    // this block also gives back the line settings, ahead of the beep and any message.
    const base::ScopedValue current{running, &transfer};
    result = transfer.Run();
  }
  if (result == Result::Cancelled) {
    Publish(Id::TransferBytesDone, 0);
  } else {
    // Makes the total equal to what was done: a transfer that ended at 700 of 1000 bytes then
    // shows 700 of 700.
    Publish(Id::TransferBytesTotal, GetSetting(Id::TransferBytesDone));
  }
  if (IsSettingOn(Id::Bell)) Shell().TerminalBeep();
  Publish(Id::EstimatedTime, 0);
  CloseTransferStatusWindow();
  if (result == Result::Complete) return;

  const auto status = std::ranges::find(kStatusOfResult, result, &std::pair<Result, CommandStatus>::first);
  // The status is set before the test below, so scripts learn of a failure even when no message is
  // shown.
  App().commandErrorStatus = status == std::end(kStatusOfResult) ? CommandStatus::Failed : status->second;
  if (!report || result == Result::Cancelled || App().closePending) return;
  ShowMessage(IDS_TRANSFER_FAILED, kError,
              {LoadLangString(IDS_HOST_TRANSFER_REASON), GetSettingString(Id::HostMessage)});
}

bool IsHostTransferRunning() { return running != nullptr; }

void CancelHostTransfer() {
  if (IsSettingOn(Id::DisableInterrupt)) return Shell().TerminalBeep();
  if (running) running->RequestCancel();
}

// "[DIR]REPORT.LISTING;2" loses its version and folder and becomes "REPORT.LISTING". The dot is at
// 6, so the cut falls at 6 + 1 + 3 = 10 and gives "REPORT.LIS". A second dot that comes sooner
// ends the name there: "A.B.C" becomes "A.B".
std::string DeriveLocalName(std::string_view hostName) {
  std::string_view name = TruncateAtChar(TruncateAtChar(hostName, ';', win::IsAnsiLeadByte), '/', win::IsAnsiLeadByte);
  name.remove_prefix(name.rfind(']') + 1);
  const size_t dot = name.find('.');
  if (dot <= kLastExtensionStart) name = name.substr(0, std::min(name.find('.', dot + 1), dot + 1 + kExtensionLength));
  return std::string{name};
}

}  // namespace terminal
