#include "terminal/companions/xfrk6x/protocol/xmodem.h"

#include <numeric>
#include <utility>

#include "terminal/companions/xfrk6x/protocol/batch_header.h"
#include "terminal/companions/xfrk6x/protocol/checksums.h"

namespace terminal::xfer::xmodem {
namespace {

using namespace std::chrono_literals;

constexpr char kShortBlock = 0x01;
constexpr char kLongBlock = 0x02;
constexpr char kEndOfFile = 0x04;
constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
constexpr char kCancel = 0x18;
constexpr char kPadding = 0x1A;
constexpr char kCrcInvitation = 'C';
constexpr std::size_t kShortSize = 128;
constexpr std::size_t kLongSize = 1024;
constexpr std::size_t kNumberSize = 2;
constexpr std::size_t kAbortLength = 8;
constexpr int kCrcInvitations = 5;
constexpr auto kInvitationInterval = 3s;
constexpr auto kQuietLine = 500ms;
constexpr auto kQuietAfterInvitation = 100ms;
constexpr int kEndRepeats = 2;

}  // namespace

void Side::Receive(std::string_view& input) {
  for (; !input.empty() && !Result(); input.remove_prefix(1)) Take(input.front());
}

void Side::SendAbort() { outgoing_.append(kAbortLength, kCancel).append(kAbortLength, '\b'); }

bool Side::IsCancel(char byte) {
  if (std::exchange(cancelSeen_, byte == kCancel) && cancelSeen_) Finish(Status::HostError);
  return cancelSeen_;
}

std::string Side::Check(std::string_view data) const {
  if (!crc_) return {static_cast<char>(std::accumulate(data.begin(), data.end(), 0))};
  const std::uint16_t crc = CrcXmodem(data);
  return {static_cast<char>(crc >> 8), static_cast<char>(crc)};
}

void Receiver::Start() {
  if (!limits_.hostStarting) Invite();
}

// A sender that has ignored several requests for a CRC probably knows only the checksum.
void Receiver::Invite() {
  if (!heard_) crc_ = extension_ != Extension::None && invitations_ < kCrcInvitations;
  ++invitations_;
  state_ = State::Inviting;
  outgoing_ += crc_ ? kCrcInvitation : kNak;
}

Machine::Duration Receiver::Patience() const {
  if (state_ == State::Purging || invitations_ == 0) return kQuietLine;
  return state_ == State::Inviting ? kInvitationInterval : limits_.timeout;
}

void Receiver::Expire() {
  if (state_ == State::Inviting && !heard_) {
    if (KeepWaitingForStart()) Invite();
  } else if (Retry(state_ == State::Purging ? Status::TooManyErrors : Status::NoResponse)) {
    if (state_ == State::Inviting) return Invite();
    state_ = State::BetweenBlocks;
    outgoing_ += kNak;
  }
}

void Receiver::Take(char byte) {
  if (state_ == State::Purging) return;
  if (state_ == State::InBlock) {
    block_ += byte;
    if (block_.size() == kNumberSize + dataSize_ + (crc_ ? 2 : 1)) FinishBlock();
  } else if (byte == kShortBlock || byte == kLongBlock) {
    dataSize_ = byte == kLongBlock ? kLongSize : kShortSize;
    block_.clear();
    endSeen_ = false;
    state_ = State::InBlock;
  } else if (byte == kEndOfFile) {
    EndFile();
  } else if (!IsCancel(byte) && state_ == State::BetweenBlocks) {
    state_ = State::Purging;
  }
}

void Receiver::FinishBlock() {
  const std::uint8_t number = block_[0];
  const std::string_view data = std::string_view{block_}.substr(kNumberSize, dataSize_);
  state_ = State::Purging;
  if (block_[1] != static_cast<char>(~number) || !block_.ends_with(Check(data))) return;
  state_ = State::BetweenBlocks;
  heard_ = true;
  if (number == 0 && !hasData_) return TakeBatchHeader(data);
  if (number != lastNumber_) {
    if (number != ++lastNumber_) return Fail(Status::ProtocolError);
    if ((!file_ && !BeginFile({})) || !StoreHeldBlock(false)) return;
    held_ = data;
    hasData_ = true;
    NoteProgress();
  }
  outgoing_ += kAck;
}

void Receiver::TakeBatchHeader(std::string_view data) {
  const FileInfo file = ParseBatchHeader(data);
  batch_ = true;
  if (!file.name.empty() && !file_ && !BeginFile(file)) return;
  outgoing_ += kAck;
  if (file.name.empty()) return Finish(file_ ? Status::HostError : Status::Ok);
  Invite();
}

bool Receiver::BeginFile(const FileInfo& file) {
  file_ = sink_.Begin(file);
  remaining_ = file.size;
  if (file_->status != Status::Ok) Fail(file_->status);
  return !Result();
}

// The protocol cannot decline a file, so one that is skipped is received and dropped.
bool Receiver::StoreHeldBlock(bool last) {
  if (remaining_) {
    if (held_.size() > *remaining_) held_.resize(static_cast<std::size_t>(*remaining_));
    *remaining_ -= held_.size();
  } else if (last && file_->text) {
    held_.erase(held_.find_last_not_of(std::string{kPadding, '\0'}) + 1);
  }
  if (!file_->skip && !sink_.Write(held_)) Fail(Status::WriteFailed);
  held_.clear();
  return !Result();
}

// The end mark is a single unchecked byte, so it is believed only when it is repeated.
void Receiver::EndFile() {
  if (!std::exchange(endSeen_, true)) {
    outgoing_ += kNak;
    return;
  }
  if (!file_ && !batch_ && !BeginFile({})) return;
  if (file_) {
    if (!StoreHeldBlock(true)) return;
    if (remaining_.value_or(0) != 0) return Fail(Status::ProtocolError);
    if (!file_->skip && !sink_.Commit()) return Fail(Status::WriteFailed);
  }
  outgoing_ += kAck;
  if (!batch_) return Finish(Status::Ok);
  file_.reset();
  hasData_ = false;
  lastNumber_ = 0;
  Invite();
}

void Sender::Start() {
  const Status status = source_.OpenNext(file_);
  if (status != Status::Ok) Fail(status);
}

Machine::Duration Sender::Patience() const {
  if (invited_) return kQuietAfterInvitation;
  if (receiverLeft_) return kQuietLine;
  return sent_ == Sent::Nothing ? kInvitationInterval : limits_.timeout;
}

void Sender::Expire() {
  if (invited_) return Proceed();
  if (sent_ == Sent::Nothing) {
    KeepWaitingForStart();
  } else if (sent_ == Sent::EndOfBatch && !receiverLeft_ && endRepeats_ < kEndRepeats) {
    ++endRepeats_;
    outgoing_ += block_;  // the receiver may have flushed it away while inviting it
  } else if (sent_ == Sent::EndOfBatch || receiverLeft_) {
    Finish(Status::Ok);  // every file has been acknowledged
  } else if (Retry(Status::NoResponse) && !awaitingInvitation_ && sent_ != Sent::Data) {
    // A data block is sent again only when the receiver asks: its own time-out asks too, and were
    // both copies acknowledged, the second acknowledgement would be taken for the next block's.
    outgoing_ += block_;
  }
}

void Sender::Take(char byte) {
  if (IsCancel(byte)) return;
  if (awaitingInvitation_) {
    // A "C" may be part of the host program's greeting, so an invitation counts only before a pause;
    // receivers also flush their input right after inviting, which would take a quick answer with it.
    invited_ = byte == kCrcInvitation || byte == kNak;
    if (invited_) crc_ = byte == kCrcInvitation;
  } else if (byte == kAck) {
    Acknowledged();
  } else if (byte == kNak) {
    receiverLeft_ = false;
    if (Retry(Status::TooManyErrors)) outgoing_ += block_;
  } else {
    receiverLeft_ = sent_ == (batch_ ? Sent::EndOfBatch : Sent::EndOfFile);
  }
}

void Sender::Proceed() {
  awaitingInvitation_ = invited_ = false;
  if (!batch_ || sent_ == Sent::Header) {
    number_ = 1;
    return SendData();
  }
  SendHeader();
}

void Sender::Acknowledged() {
  NoteProgress();
  if (sent_ == Sent::Data) return SendData();
  if (sent_ == Sent::EndOfFile) source_.Close(true);
  if (!batch_ || sent_ == Sent::EndOfBatch) return Finish(Status::Ok);
  awaitingInvitation_ = true;
}

void Sender::SendHeader() {
  number_ = 0;
  if (sent_ == Sent::EndOfFile && !source_.HasNext()) {
    sent_ = Sent::EndOfBatch;
    return SendBlock({}, '\0');
  }
  if (sent_ == Sent::EndOfFile) Start();
  if (Result()) return;
  sent_ = Sent::Header;
  if (file_.text == true) file_.size.reset();  // conversion changes it, and the receiver cuts there
  SendBlock(FormatBatchHeader(file_), '\0');
}

void Sender::SendData() {
  std::string data(extension_ == Extension::OneK && crc_ ? kLongSize : kShortSize, '\0');
  const auto length = source_.Read(data);
  if (!length) return Fail(Status::ReadFailed);
  data.resize(*length);
  sent_ = data.empty() ? Sent::EndOfFile : Sent::Data;
  if (!data.empty()) return SendBlock(std::move(data), kPadding);
  block_ = kEndOfFile;
  outgoing_ += block_;
}

void Sender::SendBlock(std::string data, char padding) {
  const bool isLong = data.size() > kShortSize;
  data.resize(isLong ? kLongSize : kShortSize, padding);
  block_ = {isLong ? kLongBlock : kShortBlock, static_cast<char>(number_), static_cast<char>(~number_)};
  block_ += data + Check(data);
  ++number_;
  outgoing_ += block_;
}

}  // namespace terminal::xfer::xmodem
