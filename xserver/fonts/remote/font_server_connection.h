// The byte stream to one font server: connecting, sending requests, framing replies, and connecting again after a
// loss. The socket is read only when it is ready, so a slow server delays nobody but the clients that wait for it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "xserver/core/protocol/types.h"
#include "xserver/core/scheduler/wait_handlers.h"
#include "xserver/fonts/element/font_path_kinds.h"
#include "xserver/fonts/protocol/fs_replies.h"

namespace xserver {

// Whether anything accepts connections at an address such as "tcp/host:7100".
bool FsProbeServer(const std::string& name);

class FontServerConnection {
 public:
  class Listener {
   public:
    virtual void OnMessage(const fs::ServerMessage& message) = 0;
    // The stream made no sense, and the connection is about to be dropped.
    virtual void OnCorruptStream() = 0;
    // A lost connection is up again. The server knows nothing of the earlier one.
    virtual void OnRestart() = 0;

   protected:
    ~Listener() = default;
  };

  explicit FontServerConnection(Listener& listener) : listener_(listener) {}
  FontServerConnection(const FontServerConnection&) = delete;
  FontServerConnection& operator=(const FontServerConnection&) = delete;
  ~FontServerConnection() { Close(); }

  // Tries the server of that name, and then the alternates that it offered.
  bool Open(const std::string& name);
  bool IsUp() const { return socket_ != kNoSocket; }
  int Version() const { return version_; }
  // Changes each time the connection is set up.
  unsigned Generation() const { return generation_; }

  // Gives the sequence number that the reply will carry. While the connection is down the request is lost.
  uint16_t Send(base::ByteSpan request);

  // The connection's part in the server's wait for its sockets.
  void BeforeWait(WaitRequest& wait) const;
  void AfterWait(bool anyReady, const SocketSet& readable);

  // While held, no more messages are read or handled, so that what the listener keeps for a slow taker is bounded.
  // WaitUntil reads all the same.
  void HoldReading(bool hold);

  // Handles messages, serving nobody else, until `done` holds. False when the connection is lost first.
  bool WaitUntil(const std::function<bool()>& done);

  // Closes the connection for good: it is not made again.
  void Shut();

 private:
  bool SetUp(const std::string& name);
  bool Write(base::ByteSpan bytes);
  bool Receive();
  void DeliverMessages(bool mayHold = true);
  void Close();
  void Died();
  void TryReconnect();

  Listener& listener_;
  int socket_ = kNoSocket;
  std::string serverName_;
  std::vector<std::string> alternates_;
  int version_ = 0;
  unsigned generation_ = 0;
  uint16_t sequence_ = 0;
  base::ByteVector input_;        // the beginning of a message
  std::optional<Time> deadline_;  // for the rest of that message, or, while down, for the next attempt to connect
  uint32_t reconnectDelay_ = 0;
  bool held_ = false;
  bool undelivered_ = false;  // whole messages wait in `input_` for the hold to end
};

}  // namespace xserver
