/*
 * Runs a Kermit transfer from either end, and the request that ends a server, as state machines
 * driven by packets and silences. Side turns input into packets for OnPacket, and silences or
 * damage into calls of Prod, which repeats what the other side should react to. The receiver
 * answers each packet it can place and hands decoded data to its sink; the sender keeps unanswered
 * packets in a window, and each acknowledgement decides what is posted next. Both replace the
 * default agreement_ once, when the opening packets have been exchanged.
 */
#include "terminal/companions/xfrk6x/protocol/kermit.h"

#include <algorithm>
#include <utility>

namespace terminal::xfer::kermit {
namespace {

using namespace std::chrono_literals;

constexpr auto kQuietAfterCommand = 500ms;
constexpr auto kOpeningInterval = 5s;
constexpr std::size_t kReadAhead = 32 * 1024;
constexpr char kSkipFile[] = "X";
constexpr char kSkipBatch[] = "Z";
constexpr char kRefuseFile[] = "N";
constexpr char kDiscardFile[] = "D";
constexpr char kLogOut[] = "L";
constexpr char kFinish[] = "F";

int After(int sequence) { return (sequence + 1) % kSequenceCount; }

// Steps forward around the circle: from 62 to 1 is 3. A number just behind gives a large result,
// so from 10 to 8 is 62.
int Distance(int from, int to) { return (to - from + kSequenceCount) % kSequenceCount; }

}  // namespace

void Side::Start() {
  prodded_ = !limits_.hostStarting;
  if (prodded_) Prod();
}

void Side::Receive(std::string_view& input) {
  while (!input.empty() && !Result()) {
    // The check type is read afresh each time, as the packet just handled may have changed the
    // agreement.
    const Decoder::Event event = decoder_.Next(input, agreement_.checkType);
    const Packet& packet = decoder_.LastPacket();
    if (event == Decoder::Event::Corrupt && opened_ && Retry(Status::TooManyErrors)) Prod();
    if (event != Decoder::Event::Packet) continue;
    prodded_ = true;
    if (packet.type == Type::Error) {
      hostMessage_ = agreement_.received.Decode(packet.data);
      return Finish(Status::HostError);
    }
    OnPacket(packet);
  }
}

Machine::Duration Side::Patience() const {
  if (!prodded_) return kQuietAfterCommand;
  return opened_ ? limits_.timeout : kOpeningInterval;
}

void Side::Expire() {
  // KeepWaitingForStart adds the current Patience(), so prodded_ may change only afterwards. With
  // a starting host and the default limits the silences add up to 0.5, 5.5, 10.5, 15.5, 20.5 and
  // 25.5 seconds, and the last one fails the transfer.
  if (!(opened_ ? Retry(Status::NoResponse) : KeepWaitingForStart())) return;
  prodded_ = true;
  Prod();
}

void Side::SendAbort() { Send(Type::Error, sequence_, "Cancelled"); }

std::string Side::Send(Type type, int sequence, std::string data) {
  std::string wire = FormatPacket({type, sequence, std::move(data)}, options_.sendStart, agreement_);
  outgoing_ += wire;
  return wire;
}

std::string Side::Encoded(std::string_view text) const { return agreement_.sent.Encode(text, agreement_.DataRoom()); }

std::string Side::OwnParameters() const {
  return FormatParameters(options_, static_cast<int>(limits_.timeout.count()));
}

void Receiver::Prod() {
  if (opened_ || request_.empty()) {
    Send(Type::Nak, sequence_);
  } else {
    Send(Type::Get, 0, Encoded(request_));
  }
}

void Receiver::OnPacket(const Packet& packet) {
  if (packet.type == Type::SendInit) return Open(packet);
  if (!opened_ || packet.type == Type::Nak || packet.type == Type::Ack) return;
  const int lead = Distance(sequence_, packet.sequence);
  // A packet comes again when our acknowledgement was lost, so one from the window behind us is
  // acknowledged but not accepted twice. With a window of 4 and 10 expected, 6 to 9 have leads of
  // 60 to 63.
  if (lead >= kSequenceCount - agreement_.windowSize) return Acknowledge(packet.sequence);
  if (lead == 0) {
    Accept(packet);
    while (!Result() && early_.contains(sequence_)) Accept(early_.extract(sequence_).mapped());
    // The end of the batch sets a result inside Accept, yet its sender still waits for this
    // acknowledgement.
    if (!Result() || Result() == Status::Ok || discarded_) Acknowledge(packet.sequence);
  } else if (lead < agreement_.windowSize && packet.type == Type::Data) {
    // The missing packet is asked for when the first one overtakes it, not again for each that
    // follows.
    if (early_.empty()) Prod();
    early_[packet.sequence] = packet;
    Acknowledge(packet.sequence);
  } else if (Retry(Status::TooManyErrors)) {
    Prod();
  }
}

// The answer is part of the negotiation, so it goes out under the protocol's defaults.
void Receiver::Open(const Packet& packet) {
  if (opened_) {
    // The stored bytes go out again as they were, since Send would now use the new agreement.
    outgoing_ += openingAck_;
    return;
  }
  const Agreement agreed = Agree(options_, packet.data);
  Options answer = options_;
  answer.checkType = agreed.checkType;
  openingAck_ = Send(Type::Ack, packet.sequence, FormatParameters(answer, static_cast<int>(limits_.timeout.count())));
  agreement_ = agreed;
  sequence_ = After(packet.sequence);
  opened_ = true;
}

void Receiver::Acknowledge(int sequence) { Send(Type::Ack, sequence, answer_ && answer_->skip ? kSkipFile : ""); }

void Receiver::Accept(const Packet& packet) {
  NoteProgress();
  sequence_ = After(sequence_);
  // A file header or the end of the batch may come only between files, everything else only within
  // one.
  const bool needsFile = packet.type != Type::File && packet.type != Type::EndOfBatch;
  if (needsFile != file_.has_value()) return Fail(Status::ProtocolError);
  switch (packet.type) {
    case Type::File:
      file_.emplace().name = agreement_.received.Decode(packet.data);
      return;
    case Type::Attributes:
      return ParseAttributes(packet.data, *file_);
    case Type::Data:
      if (!BeginFile() || answer_->skip) return;
      if (!sink_.Write(agreement_.received.Decode(packet.data))) Fail(Status::WriteFailed);
      return;
    case Type::EndOfFile:
      return EndFile(packet.data == kDiscardFile);
    case Type::EndOfBatch:
      return Finish(discarded_ ? Status::HostError : Status::Ok);
    default:
      return Fail(Status::ProtocolError);
  }
}

// The sink hears of a file with its first data, when all of its attributes are known.
bool Receiver::BeginFile() {
  // The sink is asked once per file. EndFile comes here too, so that an empty file, which has no
  // data packet, is also begun.
  if (!answer_) answer_ = sink_.Begin(*file_);
  if (answer_->status != Status::Ok) Fail(answer_->status);
  return !Result();
}

void Receiver::EndFile(bool discard) {
  if (discard) {
    // A file that we asked to skip is discarded at our own wish and does not spoil the result of
    // the batch.
    discarded_ |= !answer_ || !answer_->skip;
  } else if (BeginFile() && !answer_->skip && !sink_.Commit()) {
    Fail(Status::WriteFailed);
  }
  file_.reset();
  answer_.reset();
}

void Sender::Prod() {
  if (window_.empty()) return Post(Type::SendInit, OwnParameters());
  outgoing_ += window_.front().wire;
  // Every file has been acknowledged, and a receiver that has exited will not answer again.
  if (lastType_ == Type::EndOfBatch) Finish(Status::Ok);
}

void Sender::OnPacket(const Packet& packet) {
  if (window_.empty()) return Prod();
  const auto sent = std::ranges::find(window_, packet.sequence, &Unacknowledged::sequence);
  if (packet.type == Type::Ack && sent != window_.end()) {
    window_.erase(sent);
    return Acknowledged(packet.data);
  }
  if (packet.type != Type::Nak) return;
  // Being asked for the packet after the last one means that all have arrived.
  if (packet.sequence == sequence_ && opened_) {
    window_.clear();
    return Acknowledged({});
  }
  if (sent != window_.end() && Retry(Status::TooManyErrors)) outgoing_ += sent->wire;
}

void Sender::Acknowledged(const std::string& reply) {
  NoteProgress();
  // Outside the data phase just one packet is in flight, so lastType_ tells which one was
  // answered.
  switch (lastType_) {
    case Type::SendInit:
      agreement_ = Agree(options_, reply);
      opened_ = true;
      return PostNextFile();
    case Type::File:
      if (std::string attributes = FormatAttributes(file_);
          agreement_.attributes && attributes.size() <= agreement_.DataRoom()) {
        return Post(Type::Attributes, std::move(attributes));
      }
      return PostData();
    case Type::Attributes:
      refused_ = reply.starts_with(kRefuseFile);
      return PostData();
    case Type::Data:
      // Later acknowledgements in the window may lack the mark, so it is kept once seen.
      refused_ |= reply.starts_with(kSkipFile) || reply.starts_with(kSkipBatch);
      return PostData();
    case Type::EndOfFile:
      source_.Close(!refused_);
      return PostNextFile();
    default:
      return Finish(Status::Ok);
  }
}

void Sender::Post(Type type, std::string data) {
  window_.push_back({sequence_, Send(type, sequence_, std::move(data))});
  sequence_ = After(sequence_);
  lastType_ = type;
}

void Sender::PostNextFile() {
  if (!source_.HasNext()) return Post(Type::EndOfBatch);
  file_ = {};
  unsent_.clear();
  endOfFile_ = refused_ = false;
  const Status status = source_.OpenNext(file_);
  if (status != Status::Ok) return Fail(status);
  Post(Type::File, Encoded(file_.name));
}

void Sender::PostData() {
  // The span counts from the oldest unanswered packet, even if later ones are answered. With a
  // window of 4, the oldest 62 and the next 1, the distance is 3 and one more may go.
  while (!refused_ && (window_.empty() || Distance(window_.front().sequence, sequence_) < agreement_.windowSize)) {
    if (const std::size_t kept = unsent_.size(); !endOfFile_ && kept < agreement_.DataRoom()) {
      unsent_.resize(kept + kReadAhead);
      const auto length = source_.Read(std::span{unsent_}.subspan(kept));
      if (!length) return Fail(Status::ReadFailed);
      unsent_.resize(kept + *length);
      // A full read leaves the end open: a file of 64 KiB takes two full reads and a third that
      // gives 0.
      endOfFile_ = *length < kReadAhead;
    }
    if (unsent_.empty()) break;
    std::string_view rest = unsent_;
    Post(Type::Data, agreement_.sent.Encode(rest, agreement_.DataRoom()));
    unsent_.erase(0, unsent_.size() - rest.size());
  }
  // The end of the file waits until every data packet is answered; until then the next
  // acknowledgement leads back here.
  if (window_.empty()) Post(Type::EndOfFile, refused_ ? kDiscardFile : "");
}

// opened_ stays false in this class, so silences count against the start time-out.
void ServerShutdown::Prod() { Send(Type::Generic, 0, logOut_ ? kLogOut : kFinish); }

void ServerShutdown::OnPacket(const Packet& packet) {
  if (packet.type == Type::Ack) return Finish(Status::Ok);
  if (packet.type == Type::Nak && Retry(Status::TooManyErrors)) Prod();
}

}  // namespace terminal::xfer::kermit
