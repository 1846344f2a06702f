// The two sides of a Zmodem transfer.
#pragma once

#include "terminal/companions/xfrk6x/protocol/machine.h"
#include "terminal/companions/xfrk6x/protocol/zmodem_frames.h"

namespace terminal::xfer::zmodem {

struct Options {
  std::size_t packetSize = 1024;
  bool escapeControls = false;
};

class Side : public Machine {
 public:
  void Receive(std::string_view& input) final;
  void Expire() final;
  void LineLost() final { Finish(tail_ ? Status::Ok : Status::LinkFailed); }
  Duration Patience() const final;

 protected:
  Side(const Limits& limits, const Options& options);

  virtual void OnHeader(Header header) = 0;
  virtual void OnSubpacket() {}
  virtual void OnCorrupt() = 0;
  // Says the last thing again, after a silence.
  virtual void Repeat() = 0;

  // The transfer has succeeded; `tail` is what the other side still sends, to be kept off the screen.
  void Close(std::string_view tail);
  void SendAbort() final { encoder_.Abort(); }

  const Options options_;
  Encoder encoder_{outgoing_};
  Decoder decoder_;
  bool heard_ = false;

 private:
  void SwallowTail(std::string_view& input);

  bool prodded_ = false;
  std::optional<std::string_view> tail_;
};

class Receiver final : public Side {
 public:
  Receiver(Sink& sink, const Limits& limits, const Options& options = {}) : Side{limits, options}, sink_{sink} {}

  void Start() override;

 private:
  void OnHeader(Header header) override;
  void OnSubpacket() override;
  void OnCorrupt() override;
  void Repeat() override;
  void BeginFile(Header header, std::string_view description);
  void BeginData(Header header);
  void StoreData();
  void EndFile(Header header);

  Sink& sink_;
  std::optional<std::string> description_;  // of the file being received
  std::uint32_t position_ = 0;
  bool recovering_ = false;  // the sender has been sent back; what is under way is of no use
};

class Sender final : public Side {
 public:
  Sender(Source& source, const Limits& limits, const Options& options = {}) : Side{limits, options}, source_{source} {}

  void Start() override;
  bool Streaming() const override;
  void Stream() override;

 private:
  enum class State { Greeting, Options, Offered, Sending, FrameEnded, FileEnded, Finishing };

  void OnHeader(Header header) override;
  void OnCorrupt() override;
  void Repeat() override;
  void OnReceiverInit(std::uint32_t abilities);
  void OnAck(std::uint32_t position);
  void OnPosition(std::uint32_t position);
  void OfferNextFile();
  void SendFrom(std::uint32_t position);
  PacketEnd ChooseEnd(bool endOfFile);

  Source& source_;
  State state_ = State::Greeting;
  FileInfo file_;
  std::string buffer_;
  std::uint32_t receiverBuffer_ = 0;  // 0: the receiver takes an unbroken stream
  std::uint32_t position_ = 0;
  std::uint32_t acknowledged_ = 0;
  std::uint32_t lastAckRequest_ = 0;
  std::optional<std::uint32_t> sentBackTo_;  // where the receiver last sent us back to, until it acknowledges more
  bool greetingMayRepeat_ = true;
};

}  // namespace terminal::xfer::zmodem
