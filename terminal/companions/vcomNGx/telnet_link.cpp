/*
 * Opens a Telnet connection over TCP and carries its traffic. OpenTelnetLink resolves the host,
 * tries its addresses in turn and gives the first connected socket to a TelnetLink. There
 * telnet::Client decodes what arrives and holds what is to go out, replies to the host included;
 * Flush moves that queue to the non-blocking socket. What the socket does not take stays queued
 * until a later call flushes again, so the caller must keep calling Receive or Queued while output
 * is pending.
 */
#include "base/win/socket.h"
// Windows Sockets must come before the other Windows headers.
#include <ws2tcpip.h>

#include <algorithm>

#include "base/win/handles.h"
#include "protocols/telnet/telnet.h"
#include "terminal/companions/vcomNGx/link.h"

namespace terminal::vcom {
namespace {

// Counts for each address separately, so a host with several addresses can take a multiple of it.
constexpr ULONGLONG kConnectTimeoutMs = 30'000;
constexpr DWORD kConnectSliceMs = 50;
constexpr DWORD kSendSliceMs = 10;
constexpr size_t kLargestSend = 256 * 1024;

// The seconds stay 0, so this is for slices below one second: 50 ms becomes 50,000 microseconds.
timeval AsTimeval(DWORD milliseconds) { return {0, static_cast<long>(milliseconds * 1000)}; }

fd_set SetOf(const win::Socket& socket) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(socket.Get(), &set);
  return set;
}

class TelnetLink final : public Link {
 public:
  explicit TelnetLink(win::Socket socket) : socket_(std::move(socket)) {
    socket_.SetOption(IPPROTO_TCP, TCP_NODELAY, true);
    socket_.SetOption(SOL_SOCKET, SO_KEEPALIVE, true);
    // A host's "synch" marks one byte of a command as urgent; taken out of line it would be missing from the stream.
    socket_.SetOption(SOL_SOCKET, SO_OOBINLINE, true);
    // Also makes the socket non-blocking, on which Receive and Flush depend. Only reading and
    // closing set the event; room for sending does not, hence the second way of waiting in Wait.
    WSAEventSelect(socket_.Get(), readable_, FD_READ | FD_CLOSE);
  }

  void Configure(const ConnectionSettings& settings) override {
    const bool emulated = settings.IsOn(Property::TelnetUseEmulatorTerminal);
    telnet_.SetPreferences({
        .terminalType = settings.Text(emulated ? Property::EmulatorTerminal : Property::TelnetTerminal),
        .initiate = settings.IsOn(Property::TelnetNegotiation),
        .binary = settings.IsOn(Property::TelnetBinary),
        .reportWindowSize = settings.IsOn(Property::TelnetSetWindowSize),
        .lineFeedAfterReturn = settings.IsOn(Property::TelnetLineFeedAfterReturn),
    });
    breakCommand_ = settings.IsOn(Property::TelnetBreak) ? telnet::Command::Break : telnet::Command::InterruptProcess;
    localEcho_ = settings.IsOn(Property::TelnetEcho);
    Flush();
  }

  size_t Receive(std::span<char> buffer) override {
    const int count = recv(socket_.Get(), buffer.data(), static_cast<int>(buffer.size()), 0);
    // A count of 0 means that the host closed the connection. WSAEWOULDBLOCK only means that
    // nothing has arrived yet.
    if (count == 0 || (count < 0 && WSAGetLastError() != WSAEWOULDBLOCK)) ended = true;
    // Decoding happens in place and can leave fewer bytes than were read. If ten bytes were all
    // commands, the result is 0 although the link is alive, and the event is set so that the next
    // wait returns at once.
    const size_t data = count > 0 ? telnet_.Decode(buffer.first(count)) : 0;
    // The end of the connection is signalled only once, and may lie behind what was just read.
    if (count > 0 && data == 0) SetEvent(readable_);
    Flush();
    return data;
  }

  void Send(std::string_view bytes, Traffic traffic) override {
    telnet_.Send(bytes, traffic == Traffic::Exact ? telnet::Payload::Exact : telnet::Payload::Text);
    Flush();
  }

  // Flushes first, so polling it also drives the sending; the result is what the socket has not
  // yet taken.
  size_t Queued() override {
    Flush();
    return telnet_.Outgoing().size();
  }

  void Wait(DWORD milliseconds) override {
    // With nothing to send, the event or a window message ends the wait.
    if (telnet_.Outgoing().empty()) return WaitForEventOrMessage({{readable_.Get()}}, milliseconds);
    fd_set readable = SetOf(socket_);
    fd_set writable = readable;
    // Neither messages nor the event are watched here, so the wait is cut short: a request for 500
    // ms lasts at most 10. Nothing is sent either; the next Flush does that.
    timeval slice = AsTimeval(std::min(milliseconds, kSendSliceMs));
    select(0, &readable, &writable, nullptr, &slice);
  }

  // What is queued may hold half a command, so it cannot be dropped.
  void Reset() override {}

  void SetBreak(bool on) override {
    // Telnet's break is a single command with no end, so switching it off sends nothing new.
    if (on) telnet_.Send(breakCommand_);
    Flush();
  }

  // Once set, the end stays set: passing false does not revive the link.
  void SetDisconnectSignal(bool on) override { ended |= on; }

  void SetWindowSize(int columns, int rows) override {
    telnet_.SetWindowSize(static_cast<uint16_t>(columns), static_cast<uint16_t>(rows));
    Flush();
  }

  Signals ReadSignals() override { return {!ended, !ended, !ended}; }
  // Echoing here while the host echoes too would show each typed character twice.
  bool WantsLocalEcho() const override { return localEcho_ && !telnet_.HostEchoes(); }

 private:
  // A failed send does not end the link: what the host sent before it went is still to be read.
  void Flush() {
    std::string& outgoing = telnet_.Outgoing();
    while (!outgoing.empty()) {
      const int sent =
          send(socket_.Get(), outgoing.data(), static_cast<int>(std::min(outgoing.size(), kLargestSend)), 0);
      if (sent < 0 && WSAGetLastError() == WSAEWOULDBLOCK) return;
      // A partial send removes just the bytes taken; a failure empties the queue, which ends the
      // loop. Of 300 KiB, the first call offers 262,144 bytes, and if all are taken, 45,056 remain
      // for the second.
      outgoing.erase(0, sent < 0 ? outgoing.size() : sent);
    }
  }

  win::Handle readable_{CreateEventA(nullptr, FALSE, FALSE, nullptr)};
  win::Socket socket_;
  telnet::Client telnet_;
  telnet::Command breakCommand_ = telnet::Command::Break;
  bool localEcho_ = false;
};

Error ConnectError(int socketError) {
  if (socketError == WSAECONNREFUSED) return Error::Refused;
  if (socketError == WSAETIMEDOUT) return Error::TimedOut;
  return socketError == WSAENETDOWN ? Error::NetworkUnavailable : Error::Unreachable;
}

Error ConnectTo(const addrinfo& address, win::Socket& connected) {
  connected.Reset(socket(address.ai_family, SOCK_STREAM, IPPROTO_TCP));
  if (!connected || !connected.SetNonBlocking()) return Error::NetworkUnavailable;
  // A child process that inherited the socket would keep the connection open after this program
  // closed it.
  SetHandleInformation(reinterpret_cast<HANDLE>(connected.Get()), HANDLE_FLAG_INHERIT, 0);
  if (connect(connected.Get(), address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0) return Error::None;
  if (WSAGetLastError() != WSAEWOULDBLOCK) return ConnectError(WSAGetLastError());
  for (const ULONGLONG deadline = GetTickCount64() + kConnectTimeoutMs; GetTickCount64() < deadline;) {
    fd_set succeeded = SetOf(connected);
    // Windows reports a failed connection attempt in the third set, not in the set for writing, so
    // both are watched.
    fd_set failed = succeeded;
    timeval slice = AsTimeval(kConnectSliceMs);
    if (select(0, nullptr, &succeeded, &failed, &slice) != 0) {
      int error = 0;
      int size = sizeof error;
      getsockopt(connected.Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
      // The socket must be writable as well as free of an error to count as connected.
      return error == 0 && succeeded.fd_count != 0 ? Error::None : ConnectError(error);
    }
    if (RepaintAndCheckEscape()) return Error::Cancelled;
  }
  return Error::TimedOut;
}

}  // namespace

// Other messages stay queued, so that nothing can close the connection object under the caller.
bool RepaintAndCheckEscape() {
  MSG message;
  // A single message per call: a window that does not validate its area would get WM_PAINT again
  // without end.
  if (PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&message);
  // Key messages are removed and not dispatched, so what is typed while connecting is lost.
  while (PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) return true;
  }
  return false;
}

Error OpenTelnetLink(const ConnectionSettings& settings, std::unique_ptr<Link>& link) {
  const addrinfo hints{.ai_socktype = SOCK_STREAM};
  const std::string service = std::to_string(settings.Number(Property::TelnetPort));
  win::Owner<addrinfo*, freeaddrinfo> addresses;
  if (getaddrinfo(settings.Text(Property::Host).c_str(), service.c_str(), &hints, addresses.Put()) != 0) {
    return Error::HostUnknown;
  }
  // Stands if the address list is empty; otherwise the caller gets the outcome of the last address
  // tried. Escape ends the whole search, not just the current attempt.
  Error error = Error::HostUnknown;
  for (const addrinfo* address = addresses; address && error != Error::Cancelled; address = address->ai_next) {
    win::Socket socket;
    error = ConnectTo(*address, socket);
    if (error != Error::None) continue;
    link = std::make_unique<TelnetLink>(std::move(socket));
    break;
  }
  return error;
}

}  // namespace terminal::vcom
