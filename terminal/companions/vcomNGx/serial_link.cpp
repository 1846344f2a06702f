/*
 * Drives a serial device with overlapped reads and writes behind the Link interface, at most one
 * of each at a time. No thread stands behind it: bytes to send gather in a queue, and a write is
 * started or finished off when Receive, Send or Queued calls Flush, so a caller has to keep
 * calling one of them. Configure turns the settings into the driver's state, which opening a link
 * does not do by itself. A read or write that fails sets `ended`, unless it was aborted or timed
 * out.
 */
#include <algorithm>
#include <array>

#include "base/win/handles.h"
#include "terminal/companions/vcomNGx/link.h"

namespace terminal::vcom {
namespace {

constexpr DWORD kDriverBufferSize = 4096;
constexpr DWORD kEnhancedDriverBufferSize = 32768;
// With the 4096-byte buffer the other side is stopped at 3584 bytes, when 512 are free, and may go
// on once the buffer has drained to 512.
constexpr WORD kFlowControlMargin = 512;
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;
constexpr DWORD kPollMs = 10;

struct Format {
  BYTE bits;
  BYTE parity;
};

// In the order of DataFormat.
constexpr Format kFormats[] = {{8, NOPARITY},    {7, EVENPARITY}, {7, ODDPARITY}, {7, MARKPARITY},
                               {7, SPACEPARITY}, {8, EVENPARITY}, {8, ODDPARITY}, {7, NOPARITY}};

// One overlapped read or write, and the bytes that it works on.
struct Operation {
  // Manual reset: it stays signalled after an operation is over until the next one starts, which
  // Wait has to allow for.
  win::Handle done{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  OVERLAPPED overlapped{.hEvent = done};
  std::string bytes;
  bool pending = false;
};

class SerialLink final : public Link {
 public:
  explicit SerialLink(win::Handle device) : device_(std::move(device)) {
    // A read takes what is there. With nothing there Windows ends it at once, and Wine when the first byte comes.
    COMMTIMEOUTS timeouts{.ReadIntervalTimeout = MAXDWORD};
    SetCommTimeouts(device_, &timeouts);
    read_.bytes.resize(kDriverBufferSize);
  }

  ~SerialLink() override {
    CancelIo(device_);
    DWORD count;
    for (Operation* operation : {&read_, &write_}) {
      // Windows may use the buffers and the OVERLAPPED until the cancelled operation is really
      // over, so the members must not be freed before that.
      if (operation->pending) GetOverlappedResult(device_, &operation->overlapped, &count, TRUE);
    }
    if (dropsTerminalReady_) EscapeCommFunction(device_, CLRDTR);
  }

  void Configure(const ConnectionSettings& settings) override {
    const auto received = static_cast<Pacing>(settings.Number(Property::ReceivePacing));
    const auto sent = static_cast<Pacing>(settings.Number(Property::TransmitPacing));
    const Format format = kFormats[settings.Number(Property::DataFormat)];
    state_.BaudRate = BitsPerSecond(settings.Number(Property::Baud));
    state_.ByteSize = format.bits;
    state_.Parity = format.parity;
    state_.StopBits = static_cast<BYTE>(settings.Number(Property::StopBits));
    state_.fParity = settings.IsOn(Property::CheckParity);
    state_.fInX = received == Pacing::XonXoff;
    state_.fOutX = sent == Pacing::XonXoff;
    state_.fRtsControl = received == Pacing::Hardware ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    state_.fOutxCtsFlow = sent == Pacing::Hardware || settings.IsOn(Property::CtsRequired);
    state_.fOutxDsrFlow = settings.IsOn(Property::DsrRequired);
    dropsTerminalReady_ = settings.IsOn(Property::DisconnectOnExit);
    longestStopMs_ = settings.Number(Property::MaxXoffTime) * 1000;
    const DWORD size = settings.IsOn(Property::EnhancedSerial) ? kEnhancedDriverBufferSize : kDriverBufferSize;
    SetupComm(device_, size, size);
    ApplyState();
  }

  size_t Receive(std::span<char> buffer) override {
    Flush();
    if (!read_.pending) {
      const BOOL done = ReadFile(device_, read_.bytes.data(), kDriverBufferSize, nullptr, &read_.overlapped);
      NoteStart(read_, done);
    }
    const size_t count = Finished(read_);
    if (count != 0) CountErrors();
    return read_.bytes.copy(buffer.data(), count);
  }

  // XON and XOFF are data to a file transfer, so the driver must leave them alone while one runs.
  void Send(std::string_view bytes, Traffic traffic) override {
    if (std::exchange(traffic_, traffic) != traffic && state_.fOutX) ApplyState();
    queued_ += bytes;
    Flush();
  }

  size_t Queued() override {
    Flush();
    return queued_.size() + (write_.pending ? write_.bytes.size() : 0);
  }

  void Wait(DWORD milliseconds) override {
    // With no read pending no event would tell of new bytes, so the wait is cut to 10 ms for the
    // caller to try again.
    if (!read_.pending) return WaitForEventOrMessage({}, std::min(milliseconds, kPollMs));
    const std::array events{read_.done.Get(), write_.done.Get()};
    // The write event is left out when no write is pending, because it may still be signalled from
    // the last one and would end the wait at once.
    WaitForEventOrMessage(std::span{events}.first(write_.pending ? 2 : 1), milliseconds);
  }

  void Reset() override {
    queued_.clear();
    // The aborted write ends with ERROR_OPERATION_ABORTED, which Finished does not take for the
    // end of the line. A pending read goes on.
    PurgeComm(device_, PURGE_TXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    EscapeCommFunction(device_, SETXON);
  }

  void SetBreak(bool on) override { EscapeCommFunction(device_, on ? SETBREAK : CLRBREAK); }
  void SetDisconnectSignal(bool on) override { EscapeCommFunction(device_, on ? CLRDTR : SETDTR); }

  Signals ReadSignals() override {
    DWORD status = 0;
    GetCommModemStatus(device_, &status);
    return {(status & MS_CTS_ON) != 0, (status & MS_DSR_ON) != 0, (status & MS_RLSD_ON) != 0};
  }

 private:
  void ApplyState() {
    // A copy, so that state_ keeps the configured pacing for typed text that follows a transfer.
    DCB state = state_;
    if (traffic_ == Traffic::Exact) state.fOutX = false;
    SetCommState(device_, &state);
  }

  void NoteStart(Operation& operation, BOOL done) {
    // An operation that ends at once counts as pending too, so that its result is fetched by
    // Finished like any other.
    operation.pending = done || GetLastError() == ERROR_IO_PENDING;
    ended |= !operation.pending;
  }

  // The bytes that the operation has moved, once it is over.
  size_t Finished(Operation& operation) {
    if (!operation.pending || !HasOverlappedIoCompleted(&operation.overlapped)) return 0;
    DWORD count = 0;
    if (!GetOverlappedResult(device_, &operation.overlapped, &count, FALSE)) {
      ended |= GetLastError() != ERROR_OPERATION_ABORTED && GetLastError() != ERROR_TIMEOUT;
    }
    operation.pending = false;
    return count;
  }

  void Flush() {
    Finished(write_);
    // With a limit of 30 s, a write started at 100000 ms makes the driver act as if an XON had
    // come from 130001 ms on, at each call until the write is over.
    if (write_.pending && longestStopMs_ != 0 && GetTickCount64() - writeStart_ > longestStopMs_) {
      EscapeCommFunction(device_, SETXON);
    }
    if (write_.pending || queued_.empty()) return;
    // The driver reads from write_.bytes until the write is over, so new bytes go to queued_
    // meanwhile.
    write_.bytes = std::exchange(queued_, {});
    writeStart_ = GetTickCount64();
    NoteStart(write_, WriteFile(device_, write_.bytes.data(), static_cast<DWORD>(write_.bytes.size()), nullptr,
                                &write_.overlapped));
  }

  void CountErrors() {
    DWORD errors = 0;
    ClearCommError(device_, &errors, nullptr);
    // The flags tell that an error happened, not how often, so a call adds at most 1 to a counter.
    counters.parityErrors += (errors & CE_RXPARITY) != 0;
    counters.framingErrors += (errors & CE_FRAME) != 0;
    counters.overruns += (errors & (CE_OVERRUN | CE_RXOVER)) != 0;
  }

  win::Handle device_;
  DCB state_{.DCBlength = sizeof(DCB),
             .fBinary = true,
             .fDtrControl = DTR_CONTROL_ENABLE,
             .fTXContinueOnXoff = true,
             .XonLim = kFlowControlMargin,
             .XoffLim = kFlowControlMargin,
             .XonChar = kXon,
             .XoffChar = kXoff};
  Operation read_;
  Operation write_;
  std::string queued_;
  Traffic traffic_ = Traffic::Typed;
  ULONGLONG writeStart_ = 0;
  ULONGLONG longestStopMs_ = 0;
  bool dropsTerminalReady_ = true;
};

}  // namespace

Error OpenSerialLink(const ConnectionSettings& settings, std::unique_ptr<Link>& link) {
  // Windows needs this prefix for COM10 and above.
  const std::string name = "\\\\.\\" + settings.Text(Property::Type);
  win::Handle device{CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED, nullptr)};
  if (!device) {
    // The device is opened without sharing, so one that is already open elsewhere fails with one
    // of these codes.
    const bool taken = GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_SHARING_VIOLATION;
    return taken ? Error::PortInUse : Error::PortUnusable;
  }
  link = std::make_unique<SerialLink>(std::move(device));
  return Error::None;
}

}  // namespace terminal::vcom
