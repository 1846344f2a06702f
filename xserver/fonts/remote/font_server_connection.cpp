/*
 * Keeps one TCP stream to a font server, cutting incoming bytes into messages for a listener.
 * Normally BeforeWait registers the socket and any deadline, and AfterWait then reads, delivers or
 * reconnects; WaitUntil runs the same reading and delivery in a blocking loop. Bytes of unfinished
 * messages stay in `input_` between reads. Failed writes, a closed stream and expired message
 * deadlines all end in Died, which closes the socket and schedules the next attempt.
 */
#include "xserver/fonts/remote/font_server_connection.h"

#include <algorithm>
#include <utility>

#include "base/text.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/transport/transport.h"
#include "xserver/fonts/protocol/fs_requests.h"

namespace xserver {
namespace {

// Counts the set-ups of every connection of the process.
unsigned lastGeneration = 0;

// All in milliseconds.
constexpr uint32_t kLongestSilence = 5000;
constexpr uint32_t kFirstReconnectDelay = 5000;
constexpr uint32_t kLongestReconnectDelay = 80000;

constexpr size_t kReadBlockSize = 64 << 10;

// A deadline that has passed gives 0; without the clamp the cast would turn a negative difference
// into a very long wait.
uint32_t MillisUntil(Time deadline) {
  return static_cast<uint32_t>(std::max(0, MillisBetween(GetTimeInMillis(), deadline)));
}

std::optional<SocketAddress> FsParseAddress(std::string_view name) {
  if (base::StartsWithIgnoringCase(name, kFontServerPrefix)) name.remove_prefix(kFontServerPrefix.size());
  const size_t colon = name.find(':');
  if (colon == name.npos || !transportStatus.Enabled(Transport::Tcp)) return std::nullopt;
  // For "host:7100/x" the colon is at 4 and the slash at 9, so 4 characters are taken. With no
  // slash the count becomes huge and `substr` cuts it at the end of the name.
  const auto port = base::ParseNumber<uint16_t>(name.substr(colon + 1, name.find('/', colon) - colon - 1));
  const auto host = port ? TransGetHostByName(std::string(name.substr(0, colon)), Transport::Tcp) : std::nullopt;
  if (!host) return std::nullopt;
  return SocketAddress::Internet(host->addresses.front(), *port);
}

int FsConnect(std::string_view name) {
  const auto address = FsParseAddress(name);
  const int socket = address ? TransSocket(SocketKind::Stream, Transport::Tcp) : kNoSocket;
  if (socket == kNoSocket) return kNoSocket;
  if (TransConnect(socket, *address) && TransSetNonBlocking(socket)) {
    TransSetOption(socket, SocketOption::NoDelay, 1);  // an open sends several small requests in a row
    return socket;
  }
  TransClose(socket);
  return kNoSocket;
}

// Waits for the socket to be ready in the set that `readiness` chooses.
bool WaitFor(int socket, SocketSet SelectSets::*readiness, Time deadline) {
  while (MillisUntil(deadline) > 0) {
    SelectSets sets{.except = SocketSet::Of(socket)};
    (sets.*readiness).Add(socket);
    const int ready = TransSelect(sets, MillisUntil(deadline));
    // Only an interrupted wait is repeated, with the time that is left. A timeout, another error
    // or an exceptional condition on the socket gives false.
    if (ready >= 0 || TransLastError() != SocketError::Interrupted) return ready > 0 && sets.except.Empty();
  }
  return false;
}

bool IsPassingFailure() { return IsWouldBlock(TransLastError()) || TransLastError() == SocketError::Interrupted; }

}  // namespace

// Only connects; the set-up exchange is not tried, so a server that would refuse this client still
// counts as present.
bool FsProbeServer(const std::string& name) {
  const int socket = FsConnect(name);
  if (socket != kNoSocket) TransClose(socket);
  return socket != kNoSocket;
}

bool FontServerConnection::Open(const std::string& name) {
  if (SetUp(name)) return true;
  const std::vector<std::string> alternates = alternates_;  // each attempt may replace them
  return std::ranges::any_of(alternates, [this](const std::string& alternate) { return SetUp(alternate); });
}

// The connection must be down on entry, because `socket_` is overwritten without being closed.
bool FontServerConnection::SetUp(const std::string& name) {
  socket_ = FsConnect(name);
  const Time deadline = GetTimeInMillis() + kLongestSilence;
  fs::SetupReply reply;
  size_t size = 0;
  // A failed connect or write starts as Corrupt, which skips the loop and ends in the common
  // failure path.
  fs::Framing framing = IsUp() && Write(fs::ClientPrefix()) ? fs::Framing::Incomplete : fs::Framing::Corrupt;
  while (framing == fs::Framing::Incomplete && WaitFor(socket_, &SelectSets::read, deadline) && Receive()) {
    framing = fs::ParseSetupReply(input_, reply, size);
  }
  // Kept even from a refusal, since that is when Open goes on to the alternates.
  if (framing == fs::Framing::Complete && !reply.alternates.empty()) alternates_ = reply.alternates;
  if (framing != fs::Framing::Complete || !reply.accepted) {
    Close();
    return false;
  }

  // Only the reply is removed; bytes that arrived behind it already belong to the message stream.
  input_.erase(input_.begin(), input_.begin() + static_cast<ptrdiff_t>(size));
  serverName_ = name;
  version_ = reply.version;
  // Replies are matched by number, so counting restarts with each connection and its first request
  // is 1.
  sequence_ = 0;
  deadline_.reset();
  generation_ = ++lastGeneration;
  InterruptWait();
  return true;
}

// The number advances even when nothing is sent. A failed write takes the connection down within
// this call, so callers that care must check IsUp afterwards.
uint16_t FontServerConnection::Send(base::ByteSpan request) {
  if (IsUp() && !Write(request)) Died();
  return ++sequence_;
}

bool FontServerConnection::Write(base::ByteSpan bytes) {
  // Set once for the whole request, so partial writes do not extend the time allowed for waiting.
  const Time deadline = GetTimeInMillis() + kLongestSilence;
  while (!bytes.empty()) {
    const int written = TransWrite(socket_, bytes);
    if (written > 0) {
      bytes = bytes.subspan(static_cast<size_t>(written));
    } else if (!IsPassingFailure() || !WaitFor(socket_, &SelectSets::write, deadline)) {
      return false;
    }
  }
  return true;
}

// False at the end of the stream.
bool FontServerConnection::Receive() {
  const size_t kept = input_.size();
  // Grows the buffer by a full block, then trims it to what arrived. A read that would block adds
  // nothing but still counts as success.
  input_.resize(kept + kReadBlockSize);
  const int count = TransRead(socket_, std::span(input_).subspan(kept));
  input_.resize(kept + static_cast<size_t>(std::max(count, 0)));
  return count > 0 || (count < 0 && IsPassingFailure());
}

void FontServerConnection::DeliverMessages(bool mayHold) {
  // The listener may send, and so lose the connection; the bytes stay valid meanwhile.
  base::ByteVector input = std::exchange(input_, {});
  base::ByteSpan rest = input;
  for (fs::ServerMessage message; IsUp() && !(mayHold && held_); rest = rest.subspan(message.size)) {
    const fs::Framing framing = fs::ParseMessage(rest, message);
    if (framing == fs::Framing::Incomplete) break;
    if (framing == fs::Framing::Corrupt) {
      listener_.OnCorruptStream();
      return Died();
    }
    if (message.IsKeepAlive()) Send(fs::Noop());
    if (message.type != fs::MessageType::Event) listener_.OnMessage(message);
  }
  // Died has already set `deadline_` to the time of the next attempt, which the code below would
  // overwrite.
  if (!IsUp()) return;
  undelivered_ = held_ && !rest.empty();
  input.erase(input.begin(), input.end() - static_cast<ptrdiff_t>(rest.size()));
  input_ = std::move(input);
  // Only the rest of a message that has begun to arrive is waited for.
  deadline_ = input_.empty() || undelivered_ ? std::nullopt : std::optional(GetTimeInMillis() + kLongestSilence);
}

void FontServerConnection::BeforeWait(WaitRequest& wait) const {
  if (held_) return;
  wait.read.Add(socket_);
  // The bytes are already in memory, so the socket may never become readable on their account; a
  // zero delay makes AfterWait run at once.
  if (undelivered_) wait.AdjustWaitForDelay(0);
  if (deadline_) wait.AdjustWaitForDelay(MillisUntil(*deadline_));
}

void FontServerConnection::AfterWait(bool anyReady, const SocketSet& readable) {
  if (held_) return;
  if (undelivered_) {
    DeliverMessages();
    // Delivery can start a new hold or lose the connection, and `readable` then no longer applies.
    if (held_ || !IsUp()) return;
  }
  if (anyReady && readable.Has(socket_)) {
    Receive() ? DeliverMessages() : Died();
  } else if (deadline_ && MillisUntil(*deadline_) == 0) {
    IsUp() ? Died() : TryReconnect();
  }
}

void FontServerConnection::HoldReading(bool hold) {
  // Goes on only when a hold really ends. Any leftover bytes set the flag, even part of a message;
  // the next delivery sorts that out and restarts the deadline.
  if (std::exchange(held_, hold) == hold || hold) return;
  undelivered_ = !input_.empty();
  InterruptWait();
}

bool FontServerConnection::WaitUntil(const std::function<bool()>& done) {
  // What an earlier hold left in `input_` may already satisfy `done`, and waiting on the socket
  // would not reveal it.
  if (IsUp() && !done()) DeliverMessages(false);
  while (IsUp() && !done()) {
    // Each pass allows a fresh five seconds, so a long answer may take longer as long as bytes
    // keep coming.
    const bool received = WaitFor(socket_, &SelectSets::read, GetTimeInMillis() + kLongestSilence) && Receive();
    received ? DeliverMessages(false) : Died();
  }
  return done();
}

void FontServerConnection::Close() {
  if (IsUp()) TransClose(std::exchange(socket_, kNoSocket));
  input_.clear();
  // A hold must not outlive its connection: BeforeWait and AfterWait do nothing while held, so no
  // reconnection would happen.
  held_ = false;
  undelivered_ = false;
}

void FontServerConnection::Shut() {
  Close();
  // Without a deadline AfterWait never gets to TryReconnect.
  deadline_.reset();
}

void FontServerConnection::Died() {
  Close();
  reconnectDelay_ = kFirstReconnectDelay;
  deadline_ = GetTimeInMillis() + reconnectDelay_;
}

// Starts from the server that last accepted, which may have been an alternate. Failures double the
// delay, giving waits of 5, 10, 20, 40 and then 80 seconds each time.
void FontServerConnection::TryReconnect() {
  if (Open(std::string(serverName_))) return listener_.OnRestart();
  reconnectDelay_ = std::min(2 * reconnectDelay_, kLongestReconnectDelay);
  deadline_ = GetTimeInMillis() + reconnectDelay_;
}

}  // namespace xserver
