// The two sides of a Kermit transfer, with long packets, sliding windows and file attributes, and
// the requests to a Kermit server.
#pragma once

#include <deque>
#include <map>

#include "terminal/companions/xfrk6x/protocol/kermit_packets.h"
#include "terminal/companions/xfrk6x/protocol/machine.h"

namespace terminal::xfer::kermit {

class Side : public Machine {
 public:
  void Start() final;
  void Receive(std::string_view& input) final;
  void Expire() final;
  Duration Patience() const final;

 protected:
  Side(const Limits& limits, const Options& options) : Machine{limits}, options_{options} {}

  virtual void OnPacket(const Packet& packet) = 0;
  // Opens the exchange, or prods the other side after a silence or a damaged packet.
  virtual void Prod() = 0;

  void SendAbort() final;
  // Gives the packet as it went out.
  std::string Send(Type type, int sequence, std::string data = {});
  std::string Encoded(std::string_view text) const;
  std::string OwnParameters() const;

  const Options options_;
  Agreement agreement_;
  int sequence_ = 0;     // of the next packet to send, or to receive
  bool opened_ = false;  // the two sides have exchanged their first packets

 private:
  Decoder decoder_{options_};
  bool prodded_ = false;
};

class Receiver final : public Side {
 public:
  // With a `request`, a server is asked for those files.
  Receiver(Sink& sink, const Limits& limits, const Options& options, std::string request = {})
      : Side{limits, options}, sink_{sink}, request_{std::move(request)} {}

 private:
  void OnPacket(const Packet& packet) override;
  void Prod() override;
  void Open(const Packet& packet);
  void Accept(const Packet& packet);
  bool BeginFile();
  void EndFile(bool discard);
  void Acknowledge(int sequence);

  Sink& sink_;
  const std::string request_;
  std::string openingAck_;
  std::map<int, Packet> early_;  // data that overtook a damaged packet
  std::optional<FileInfo> file_;
  std::optional<Sink::Answer> answer_;
  bool discarded_ = false;
};

class Sender final : public Side {
 public:
  Sender(Source& source, const Limits& limits, const Options& options) : Side{limits, options}, source_{source} {}

 private:
  struct Unacknowledged {
    int sequence;
    std::string wire;
  };

  void OnPacket(const Packet& packet) override;
  void Prod() override;
  void Acknowledged(const std::string& reply);
  void Post(Type type, std::string data = {});
  void PostNextFile();
  void PostData();

  Source& source_;
  std::deque<Unacknowledged> window_;
  Type lastType_ = Type::SendInit;
  FileInfo file_;
  std::string unsent_;
  bool endOfFile_ = false;
  bool refused_ = false;
};

// Tells a server to end, and with `logOut` to end the host session too.
class ServerShutdown final : public Side {
 public:
  ServerShutdown(const Limits& limits, const Options& options, bool logOut) : Side{limits, options}, logOut_{logOut} {}

 private:
  void OnPacket(const Packet& packet) override;
  void Prod() override;

  const bool logOut_;
};

}  // namespace terminal::xfer::kermit
