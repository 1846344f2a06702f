/*
 * Plays the socket library in memory: a stream is a FakeSocket with one string for each direction,
 * and datagrams pass through two queues. ConnectFrom queues a connection and hands the test a
 * shared pointer to it; Accept then moves it into the table of handles, where Read, Write and
 * Select find it. No call ever waits: one that would block sets the error to WouldBlock and
 * returns at once.
 */
#include "xserver/testing/simulation/fake_network.h"

#include <algorithm>

#include "base/bytes.h"

namespace testing {

using xserver::SocketError;

std::shared_ptr<FakeSocket> FakeNetwork::ConnectFrom(uint32_t address) {
  constexpr uint16_t kPeerPort = 40000;
  // Ownership is shared so that the test can still inspect the socket after the server has closed
  // its handle.
  return waiting_.emplace_back(std::make_shared<FakeSocket>(FakeSocket{Address::Internet(address, kPeerPort)}));
}

std::optional<FakeNetwork::Handle> FakeNetwork::Socket(xserver::SocketKind kind, Transport) {
  return kind == xserver::SocketKind::Stream ? kListener : kDatagramSocket;
}

std::optional<FakeNetwork::Handle> FakeNetwork::Accept(Handle, Address& peer) {
  // The error is set before the outcome is known and stays set on success, so LastError means
  // something only after a failure.
  error_ = SocketError::WouldBlock;
  if (waiting_.empty()) return std::nullopt;
  peer = waiting_.front()->peer;
  // Handles start at 3, above the two shared ones, and are not reused, so a stale handle cannot
  // reach a newer stream.
  streams_[++lastHandle_] = waiting_.front();
  waiting_.pop_front();
  return lastHandle_;
}

bool FakeNetwork::Shutdown(Handle socket, xserver::ShutdownHow) {
  const auto stream = streams_.find(socket);
  if (stream == streams_.end()) return false;
  stream->second->shutDownByServer = true;
  return true;
}

bool FakeNetwork::Close(Handle socket) {
  // Closing a shared handle, or one already closed, changes nothing and still succeeds.
  if (const auto stream = streams_.extract(socket)) stream.mapped()->closedByServer = true;
  return true;
}

int FakeNetwork::Read(Handle socket, std::span<uint8_t> buffer) {
  FakeSocket& stream = *streams_.at(socket);
  // Unread bytes go first: the end of the stream, 0, is reported only once toServer is empty, even
  // if the peer closed long before.
  if (stream.toServer.empty()) return stream.closedByPeer ? 0 : Fail(SocketError::WouldBlock);
  const size_t count = stream.toServer.copy(reinterpret_cast<char*>(buffer.data()), buffer.size());
  stream.toServer.erase(0, count);
  return static_cast<int>(count);
}

int FakeNetwork::Write(Handle socket, std::span<const uint8_t> data) {
  FakeSocket& stream = *streams_.at(socket);
  if (stream.writeError != SocketError::None) return Fail(stream.writeError);
  if (stream.fromServer.size() >= stream.capacity) return Fail(SocketError::WouldBlock);
  // Writes may be partial: with a capacity of 10 and 8 bytes held, a write of 5 takes 2. The check
  // above keeps the subtraction from wrapping.
  const size_t count = std::min(data.size(), stream.capacity - stream.fromServer.size());
  stream.fromServer += base::AsText(data.first(count));
  return static_cast<int>(count);
}

int FakeNetwork::ReceiveFrom(Handle, std::span<uint8_t> buffer, Address& sender) {
  if (datagramsToServer.empty()) return Fail(SocketError::WouldBlock);
  const Datagram datagram = datagramsToServer.front();
  datagramsToServer.pop_front();
  sender = datagram.peer;
  // A datagram longer than the buffer is cut, and its rest is lost because it has already left the
  // queue.
  return static_cast<int>(datagram.bytes.copy(reinterpret_cast<char*>(buffer.data()), buffer.size()));
}

int FakeNetwork::SendTo(Handle, std::span<const uint8_t> data, const Address& receiver) {
  if (datagramsBlocked) return Fail(SocketError::WouldBlock);
  datagramsFromServer.push_back({receiver, std::string(base::AsText(data))});
  return static_cast<int>(data.size());
}

bool FakeNetwork::Select(HandleSets& sets, std::optional<uint32_t>, bool) {
  for (const Handle socket : sets.read) {
    // Checking contains first keeps the lookup by index from adding an empty entry for the shared
    // handles.
    if (!streams_.contains(socket) || !streams_[socket]->invalid) continue;
    error_ = SocketError::NotASocket;
    return false;
  }
  // The timeout is ignored, so the sets may both come back empty. The write set must name accepted
  // streams only.
  std::erase_if(sets.read, [&](Handle socket) { return !IsReadable(socket); });
  std::erase_if(sets.write,
                [&](Handle socket) { return streams_[socket]->fromServer.size() >= streams_[socket]->capacity; });
  sets.except.clear();
  return true;
}

std::optional<xserver::HostEntry> FakeNetwork::HostByName(const std::string& name, Transport) {
  error_ = SocketError::HostNotFound;
  if (!hosts.contains(name)) return std::nullopt;
  return xserver::HostEntry{name, {hosts[name]}};
}

int FakeNetwork::Fail(SocketError error) {
  error_ = error;
  return -1;
}

bool FakeNetwork::IsReadable(Handle socket) const {
  if (socket == kListener) return !waiting_.empty();
  if (socket == kDatagramSocket) return !datagramsToServer.empty();
  // A closed peer counts as readable, so that the server comes to read the 0 that ends the stream.
  return !streams_.at(socket)->toServer.empty() || streams_.at(socket)->closedByPeer;
}

}  // namespace testing
