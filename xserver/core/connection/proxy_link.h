// One socket that carries many clients. This is the connection's side of an LBX proxy: it queues the clients' output
// in order and marks each change of client. The extension derives from it and supplies the encoding.
#pragma once

#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "xserver/core/connection/connection.h"

namespace xserver {

class ProxyLink {
 public:
  // Turns the client's own connection into the proxy's.
  explicit ProxyLink(ClientRec& proxyClient);
  ProxyLink(const ProxyLink&) = delete;
  ProxyLink& operator=(const ProxyLink&) = delete;
  virtual ~ProxyLink() = default;

  int Socket() const { return socket_; }

  // A new client without a socket of its own; null when the client table is full.
  ClientRec* AllocClientConnection();
  // Takes away the bytes that were read beyond the current request, for a decompressor that starts now.
  static std::vector<uint8_t> TakeUnreadInput(ClientRec& client);
  // Makes this the client that is served when the socket is ready, and says whether it is ready now.
  void SwitchClientInput(ClientRec& client, bool pending);

  // Moves the pending output of every client to the queue, highest slot first.
  void ForceOutput();
  // Queues data behind the client's pending output, to bypass stream compression.
  void UncompressedWriteToClient(ClientRec& client, std::span<const uint8_t> data);
  // Sends all that is pending, as far as the socket takes it: 0, or -1 when the socket has failed, which ends it.
  int Flush();
  // Gives the socket back to the proxy's own client as a connection of its own; what is still queued goes out first.
  // The carried clients must be gone.
  void ReturnConnection();

  // As TransRead.
  virtual int Read(std::span<uint8_t> buffer);
  // Whether Read has more to give although the socket is idle.
  virtual bool HasBufferedInput() const { return false; }
  // In place of closing a socket. For the proxy's own client it ends with CloseDownFileDescriptor.
  virtual void CloseClient(ClientRec& client) = 0;
  // The client's `ignored` flag has been cleared; it may have requests waiting.
  virtual void ClientAttended(ClientRec& client) = 0;

 protected:
  // Gives a block of the client's output its form on the wire; it may become empty. `pending` is the client's block
  // queued last, which is still unpacked and may be shortened too; null when the last block was another's or has
  // gone to the compressor.
  virtual void Reencode(ClientRec& client, std::vector<uint8_t>* pending, std::vector<uint8_t>& block) = 0;
  // The event that tells the proxy whose output follows.
  virtual std::vector<uint8_t> SwitchEvent(ClientRec& client) = 0;
  // Gives a block to the stream's compressor, and gives what is then to be sent; nothing when the compressor sends it.
  virtual std::vector<uint8_t> Pack(std::vector<uint8_t> block, bool /*compress*/) { return block; }
  // Sends what the compressor holds, once the queue is out: the bytes that it still holds, or -1 as a socket's write.
  virtual int FlushStream() { return 0; }
  // Takes what the compressor still holds, for a connection that goes on without it.
  virtual std::vector<uint8_t> TakeStreamOutput() { return {}; }

  // For a client that is being closed, whose slot may be given to another.
  void ForgetClient(const ClientRec& client);

 private:
  void AppendOutput(ClientRec& client, std::vector<uint8_t> block);
  std::vector<uint8_t>* PendingOf(const ClientRec& client) { return pendingClient_ == &client ? &pending_ : nullptr; }
  // Gives the block queued last to the compressor.
  void CommitPending();
  void Enqueue(std::vector<uint8_t> bytes);

  ClientRec& proxyClient_;
  const int socket_;
  const ClientRec* outputClient_;
  std::deque<std::vector<uint8_t>> queue_;
  // The block queued last stays unpacked until the next, whose start may continue one of its replies.
  std::vector<uint8_t> pending_;
  const ClientRec* pendingClient_ = nullptr;
  size_t frontSent_ = 0;
};

// A large request that a proxy sends in pieces.
bool PrepareLargeReqBuffer(ClientRec& client, size_t size);
// False when no request is being gathered, or the piece does not fit.
bool AppendToLargeReqBuffer(ClientRec& client, std::span<const uint8_t> piece);
// Makes a complete request the current one and gives its size; drops an incomplete one and gives 0.
int FinishLargeRequest(ClientRec& client);

}  // namespace xserver
