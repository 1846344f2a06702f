// The two sides of an Xmodem transfer, and of Ymodem, which puts a block with the file's name and
// size before each file. The receiver takes either.
#pragma once

#include "terminal/companions/xfrk6x/protocol/machine.h"

namespace terminal::xfer::xmodem {

enum class Extension : std::uint16_t { None, Crc, OneK };

class Side : public Machine {
 public:
  void Receive(std::string_view& input) final;

 protected:
  Side(const Limits& limits, Extension extension) : Machine{limits}, extension_{extension} {}

  virtual void Take(char byte) = 0;
  void SendAbort() final;
  // To be asked about each byte outside a block; two cancel characters in a row end the transfer.
  bool IsCancel(char byte);
  std::string Check(std::string_view data) const;

  const Extension extension_;
  bool crc_ = false;

 private:
  bool cancelSeen_ = false;
};

class Receiver final : public Side {
 public:
  Receiver(Sink& sink, const Limits& limits, Extension extension) : Side{limits, extension}, sink_{sink} {}

  void Start() override;
  void Expire() override;
  Duration Patience() const override;

 private:
  enum class State { Inviting, BetweenBlocks, InBlock, Purging };

  void Take(char byte) override;
  void Invite();
  void FinishBlock();
  void TakeBatchHeader(std::string_view data);
  bool BeginFile(const FileInfo& file);
  bool StoreHeldBlock(bool last);
  void EndFile();

  Sink& sink_;
  State state_ = State::Inviting;
  std::string block_;
  std::size_t dataSize_ = 0;
  std::string held_;  // the latest block, whose padding is known only at the end
  std::optional<std::uint64_t> remaining_;
  std::optional<Sink::Answer> file_;
  std::uint8_t lastNumber_ = 0;
  int invitations_ = 0;
  bool heard_ = false;
  bool batch_ = false;
  bool hasData_ = false;
  bool endSeen_ = false;
};

class Sender final : public Side {
 public:
  Sender(Source& source, const Limits& limits, Extension extension, bool batch)
      : Side{limits, extension}, source_{source}, batch_{batch} {}

  void Start() override;
  void Expire() override;
  void LineLost() override { Finish(receiverLeft_ ? Status::Ok : Status::LinkFailed); }
  Duration Patience() const override;

 private:
  enum class Sent { Nothing, Header, Data, EndOfFile, EndOfBatch };

  void Take(char byte) override;
  void Proceed();
  void Acknowledged();
  void SendHeader();
  void SendData();
  void SendBlock(std::string data, char padding);

  Source& source_;
  const bool batch_;
  FileInfo file_;
  Sent sent_ = Sent::Nothing;
  std::string block_;
  std::uint8_t number_ = 0;
  bool awaitingInvitation_ = true;
  bool invited_ = false;
  // Receivers flush their terminal as they exit, which can take the last acknowledgement with it. The shell's prompt
  // stands in for that: sent to a shell, a repeated end mark would log the user out.
  bool receiverLeft_ = false;
  int endRepeats_ = 0;
};

}  // namespace terminal::xfer::xmodem
