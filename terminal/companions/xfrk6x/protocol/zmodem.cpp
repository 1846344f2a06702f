/*
 * Runs either end of a Zmodem transfer as a state machine driven by received bytes and by
 * silences. Side::Receive lets the decoder find headers and subpackets and hands them to the
 * derived side, whose answers go out through the encoder. Subpackets are decoded only if the
 * handler of their header asked for them. Both sides keep a byte position in the file: the
 * receiver uses it to send the sender back, the sender to limit what is unacknowledged. Repeat
 * says whatever the current state calls for, so the state must be set before it is called.
 */
#include "terminal/companions/xfrk6x/protocol/zmodem.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "terminal/companions/xfrk6x/protocol/batch_header.h"

namespace terminal::xfer::zmodem {
namespace {

using namespace std::chrono_literals;

constexpr auto kGreetingInterval = 5s;
constexpr auto kQuietAfterCommand = 1s;
constexpr auto kTailPatience = 1s;
constexpr std::string_view kOverAndOut = "OO";
constexpr std::uint32_t kManagementMask = 0x1F;
// The sender stays this close to the receiver, so that a cancel or an error costs little.
constexpr std::uint32_t kWindow = 128 * 1024;
// Well below the window, so that an acknowledgement has been asked for before a full window stops
// the stream. With 1024-byte packets, every 32nd one asks.
constexpr std::uint32_t kAckInterval = kWindow / 4;

// Searched in both directions, and the first match wins, so the order matters: Update goes out as
// Newer, Overwrite as Replace, and an incoming Replace is read as Overwrite, not as Delete or
// Purge.
constexpr std::pair<Management, Disposition> kWishes[] = {
    {Management::Append, Disposition::Append},       {Management::Replace, Disposition::Overwrite},
    {Management::Replace, Disposition::Delete},      {Management::Replace, Disposition::Purge},
    {Management::Newer, Disposition::Update},        {Management::NewerOrLonger, Disposition::Update},
    {Management::Protect, Disposition::Skip},        {Management::Rename, Disposition::Rename},
    {Management::Different, Disposition::Overwrite}, {Management::DifferentCrc, Disposition::Overwrite},
};

// The conversion fills the top byte and the management the next: a binary file to overwrite gives
// 0x01040000. Resume has no entry in the table; it travels as a conversion, giving 0x03000000, and
// only for a file not marked as text.
std::uint32_t FileFlags(const FileInfo& file) {
  Conversion conversion = file.text.value_or(false) ? Conversion::Text : Conversion::Binary;
  if (file.disposition == Disposition::Resume && conversion == Conversion::Binary) {
    conversion = Conversion::Resume;
  }
  const auto wish = std::ranges::find_if(kWishes, [&](const auto& entry) { return entry.second == file.disposition; });
  const Management management = wish == std::end(kWishes) ? Management::Unstated : wish->first;
  return FirstFlag(static_cast<std::uint32_t>(conversion)) | static_cast<std::uint32_t>(management) << 16;
}

// A disposition already set in `file` outranks the management flag, but a Resume conversion
// outranks both.
void ReadFileFlags(std::uint32_t flags, FileInfo& file) {
  const auto conversion = static_cast<Conversion>(flags >> 24);
  const auto management = static_cast<Management>(flags >> 16 & kManagementMask);
  if (conversion != Conversion::Unstated) file.text = conversion == Conversion::Text;
  for (const auto& [stated, disposition] : kWishes) {
    if (stated == management && !file.disposition) file.disposition = disposition;
  }
  if (conversion == Conversion::Resume) file.disposition = Disposition::Resume;
}

}  // namespace

Side::Side(const Limits& limits, const Options& options) : Machine{limits}, options_{options} {
  encoder_.escapeControls = options.escapeControls;
}

// Stops as soon as there is a result and leaves the unread rest in `input`. The tail is checked on
// every turn because a header handled in this same loop may have set it.
void Side::Receive(std::string_view& input) {
  while (!input.empty() && !Result()) {
    if (tail_) return SwallowTail(input);
    switch (decoder_.Next(input)) {
      case Decoder::Event::Header:
        heard_ = true;
        OnHeader(decoder_.LastHeader());
        break;
      case Decoder::Event::Subpacket:
        OnSubpacket();
        break;
      case Decoder::Event::Corrupt:
        // Before the first valid header, ordinary terminal output may look like a damaged frame,
        // so it costs no retry.
        if (heard_) OnCorrupt();
        break;
      case Decoder::Event::Cancelled:
        Finish(Status::HostError);
        break;
      case Decoder::Event::None:
        break;
    }
  }
}

// Silence during the tail still ends in success. Otherwise the half-read frame is dropped first,
// or the answer to the repeated message would be taken for its continuation.
void Side::Expire() {
  if (tail_) return Finish(Status::Ok);
  decoder_.Resynchronise();
  if (heard_ ? Retry(Status::NoResponse) : KeepWaitingForStart()) Repeat();
  prodded_ = true;
}

// With a starting host the first wait is 1 s and later ones 5 s, until a valid header brings in
// the configured timeout.
Machine::Duration Side::Patience() const {
  if (tail_) return kTailPatience;
  if (heard_) return limits_.timeout;
  return limits_.hostStarting && !prodded_ ? kQuietAfterCommand : kGreetingInterval;
}

// Only a view is kept, so the text must outlive the machine; both callers pass literals.
void Side::Close(std::string_view tail) { tail_ = tail; }

// Any part of the tail may be missing; the first byte that is not of it belongs to the terminal.
void Side::SwallowTail(std::string_view& input) {
  // Each turn uses up one tail byte, matched or not. With the tail \r\nOO and the input \n$, the
  // \r is passed over, the \n removed, both Os passed over, and the $ left in the input. The mask
  // is there because a hex header's line feed has its high bit set.
  while (!input.empty() && !tail_->empty()) {
    if ((input.front() & 0x7F) == tail_->front()) input.remove_prefix(1);
    tail_->remove_prefix(1);
  }
  if (tail_->empty()) Finish(Status::Ok);
}

void Receiver::Start() {
  if (!limits_.hostStarting) Repeat();
}

// An open file decides between asking for data from position_ and greeting. The greeting leaves
// the buffer size zero, which tells the sender that it may stream without a pause.
void Receiver::Repeat() {
  const std::uint32_t escapes = options_.escapeControls ? kEscapeControls : 0;
  if (description_) {
    encoder_.HexHeader({Frame::Position, position_});
  } else {
    encoder_.HexHeader({Frame::ReceiverInit, kFullDuplex | kOverlapsIo | kTakesCrc32 | escapes});
  }
}

void Receiver::OnHeader(Header header) {
  switch (header.frame) {
    case Frame::RequestInit:
    case Frame::Nak:
      return Repeat();
    case Frame::SenderInit:
    case Frame::File:
    case Frame::Command:
      return decoder_.ExpectSubpackets();
    case Frame::Data:
      return BeginData(header);
    case Frame::EndOfFile:
      return EndFile(header);
    case Frame::FreeSpace:
      return encoder_.HexHeader({Frame::Ack, std::numeric_limits<std::uint32_t>::max()});
    case Frame::Finish:
      encoder_.HexHeader({Frame::Finish});
      // A finish while a file is open means that the file was cut short.
      return description_ ? Finish(Status::HostError) : Close("\r\nOO");
    case Frame::Abort:
    case Frame::FileError:
    case Frame::Cancel:
      return Fail(Status::HostError);
    default:
      return;
  }
}

void Receiver::OnSubpacket() {
  // The decoder keeps the last header through all of its subpackets, so the frame tells what this
  // one belongs to.
  const Header header = decoder_.LastHeader();
  if (header.frame == Frame::Data) return StoreData();
  if (header.frame == Frame::File) return BeginFile(header, decoder_.Data());
  // A host never gets to run a command here: it is told that its command failed.
  encoder_.HexHeader({header.frame == Frame::Command ? Frame::Complete : Frame::Ack, 1});
}

void Receiver::OnCorrupt() {
  // One request to go back is enough; further damage in what was already under way would only use
  // up the retries.
  if (recovering_ || !Retry(Status::TooManyErrors)) return;
  if (!description_) return encoder_.HexHeader({Frame::Nak});
  recovering_ = true;
  Repeat();
}

void Receiver::BeginFile(Header header, std::string_view description) {
  // The same description again means that our position was lost, so it is repeated without opening
  // the sink twice.
  if (description_ == description) return Repeat();
  if (description_) return Fail(Status::ProtocolError);
  FileInfo file = ParseBatchHeader(description);
  ReadFileFlags(header.value, file);
  const Sink::Answer answer = sink_.Begin(file);
  if (answer.status != Status::Ok) return Fail(answer.status);
  NoteProgress();
  // description_ stays empty here, so the next offer is not mistaken for a second open file.
  if (answer.skip) return encoder_.HexHeader({Frame::Skip});
  description_ = description;
  position_ = static_cast<std::uint32_t>(answer.offset);
  Repeat();
}

// Data is taken only from exactly position_. At 3072, a frame starting at 4096 is left undecoded
// and 3072 is asked for again; the frame that starts there ends the recovery.
void Receiver::BeginData(Header header) {
  if (!description_) return;
  recovering_ = header.value != position_;
  if (!recovering_) return decoder_.ExpectSubpackets();
  if (Retry(Status::TooManyErrors)) Repeat();
}

// Runs only for subpackets whose CRC matched, so position_ counts bytes that the sink has taken
// and can be acknowledged as it stands.
void Receiver::StoreData() {
  if (!sink_.Write(decoder_.Data())) return Fail(Status::WriteFailed);
  position_ += static_cast<std::uint32_t>(decoder_.Data().size());
  NoteProgress();
  if (decoder_.End() == PacketEnd::MoreWithAck || decoder_.End() == PacketEnd::LastWithAck) {
    encoder_.HexHeader({Frame::Ack, position_});
  }
}

// The end counts only if it agrees with position_; otherwise bytes are missing and are asked for.
// With no file open it is a repeated end whose answer was lost: nothing is committed again, and
// the greeting that acknowledges it is repeated.
void Receiver::EndFile(Header header) {
  if (description_ && header.value != position_) return OnCorrupt();
  if (description_ && !sink_.Commit()) return Fail(Status::WriteFailed);
  description_.reset();
  recovering_ = false;
  Repeat();
}

void Sender::Start() {
  if (!limits_.hostStarting) Repeat();
}

void Sender::Repeat() {
  switch (state_) {
    case State::Greeting:
      return encoder_.HexHeader({Frame::RequestInit});
    case State::Options:
      encoder_.BinaryHeader({Frame::SenderInit, kEscapeControls});
      // The explicit length makes this one zero byte, not an empty subpacket.
      return encoder_.Subpacket({"", 1}, PacketEnd::LastWithAck);
    case State::Offered:
      encoder_.BinaryHeader({Frame::File, FileFlags(file_)});
      return encoder_.Subpacket(FormatBatchHeader(file_), PacketEnd::LastWithAck);
    case State::Sending:
    case State::FrameEnded:
      // Bytes past the last acknowledgement may never have arrived, so they are sent again.
      return SendFrom(acknowledged_);
    case State::FileEnded:
      return encoder_.BinaryHeader({Frame::EndOfFile, position_});
    case State::Finishing:
      return encoder_.HexHeader({Frame::Finish});
  }
}

void Sender::OnHeader(Header header) {
  // Relies on the order of State: everything from Offered to FileEnded has a source file open.
  const bool fileOpen = state_ >= State::Offered && state_ <= State::FileEnded;
  switch (header.frame) {
    case Frame::ReceiverInit:
      return OnReceiverInit(header.value);
    case Frame::Ack:
      return OnAck(header.value);
    case Frame::Position:
      if (fileOpen) OnPosition(header.value);
      return;
    case Frame::Skip:
      if (!fileOpen) return;
      source_.Close(false);
      return OfferNextFile();
    case Frame::Nak:
      if (Retry(Status::TooManyErrors)) Repeat();
      return;
    case Frame::Challenge:
      return encoder_.HexHeader({Frame::Ack, header.value});
    case Frame::Finish:
      if (state_ != State::Finishing) return Fail(Status::HostError);
      // Sent bare, outside any frame; what remains to be swallowed is the line end of the
      // receiver's finish header.
      outgoing_ += kOverAndOut;
      return Close("\r\n");
    case Frame::Abort:
    case Frame::FileError:
    case Frame::Cancel:
      return Fail(Status::HostError);
    default:
      return;
  }
}

void Sender::OnCorrupt() {
  // A stream under way goes on after a garbled answer, though the retry is still counted.
  if (Retry(Status::TooManyErrors) && state_ != State::Sending) Repeat();
}

void Sender::OnReceiverInit(std::uint32_t abilities) {
  if (state_ == State::Greeting) {
    const bool streams = (abilities & kFullDuplex) && (abilities & kOverlapsIo);
    receiverBuffer_ = abilities & kBufferSizeMask;
    // A receiver that cannot take data while it works gets the smallest nonzero buffer, which
    // makes ChooseEnd stop after each packet.
    if (!streams && receiverBuffer_ == 0) receiverBuffer_ = 1;
    encoder_.crc32 = abilities & kTakesCrc32;
    encoder_.escapeControls = options_.escapeControls || (abilities & kEscapeControls);
    // The receiver has to be told to expect escaped controls only when we want them and it did not
    // ask for them itself.
    if (!options_.escapeControls || (abilities & kEscapeControls)) return OfferNextFile();
    state_ = State::Options;
    return Repeat();
  }
  // The greeting is also the receipt for the end of a file, and only now is the source closed as
  // sent.
  if (state_ == State::FileEnded) {
    source_.Close(true);
    return OfferNextFile();
  }
  // The receiver greets when it starts and again when our request reaches it.
  if (!std::exchange(greetingMayRepeat_, false) && Retry(Status::TooManyErrors)) Repeat();
}

void Sender::OnAck(std::uint32_t position) {
  if (state_ == State::Options) return OfferNextFile();
  // Stale or impossible positions are dropped; the subtraction in Streaming depends on
  // acknowledged_ never passing position_.
  if (state_ < State::Sending || position <= acknowledged_ || position > position_) return;
  acknowledged_ = position;
  sentBackTo_.reset();
  NoteProgress();
  if (state_ == State::FrameEnded && position == position_) SendFrom(position);
}

// A receiver that has sent us back asks again for each stretch of what was already on its way to it; the first
// request has been answered, and the rest are the same one. Should the new start be lost, the silence that follows
// starts again.
void Sender::OnPosition(std::uint32_t position) {
  const bool streaming = state_ == State::Sending || state_ == State::FrameEnded;
  if (streaming && sentBackTo_ == position) return;
  sentBackTo_ = position;
  if (state_ == State::Offered || position > acknowledged_) NoteProgress();
  // The first position after an offer is its acceptance and costs no retry.
  if (state_ == State::Offered || Retry(Status::TooManyErrors)) SendFrom(position);
}

void Sender::OfferNextFile() {
  NoteProgress();
  state_ = source_.HasNext() ? State::Offered : State::Finishing;
  position_ = 0;
  sentBackTo_.reset();
  file_ = {};
  const Status status = state_ == State::Offered ? source_.OpenNext(file_) : Status::Ok;
  if (status != Status::Ok) return Fail(status);
  Repeat();
}

// Also opens the first frame of a file. The old frame must be ended before a new header, and Seek
// is spared when the source already stands at `position`.
void Sender::SendFrom(std::uint32_t position) {
  if (position != position_ && !source_.Seek(position)) return Fail(Status::ReadFailed);
  if (state_ == State::Sending) encoder_.Subpacket({}, PacketEnd::Last);
  position_ = acknowledged_ = lastAckRequest_ = position;
  state_ = State::Sending;
  encoder_.BinaryHeader({Frame::Data, position});
}

bool Sender::Streaming() const { return !Result() && state_ == State::Sending && position_ - acknowledged_ < kWindow; }

// A short read marks the end of the file. A file of 2048 bytes in packets of 1024 thus takes a
// third, empty packet. position_ must move on before ChooseEnd, which counts the packet just read.
void Sender::Stream() {
  buffer_.resize(std::clamp<std::size_t>(options_.packetSize, 1, kLargestSubpacket));
  if (receiverBuffer_ > 1 && buffer_.size() > receiverBuffer_) buffer_.resize(receiverBuffer_);
  const auto length = source_.Read(buffer_);
  if (!length) return Fail(Status::ReadFailed);
  position_ += static_cast<std::uint32_t>(*length);
  const PacketEnd end = ChooseEnd(*length < buffer_.size());
  encoder_.Subpacket({buffer_.data(), *length}, end);
  if (end == PacketEnd::LastWithAck) state_ = State::FrameEnded;
  if (end != PacketEnd::Last) return;
  state_ = State::FileEnded;
  Repeat();
}

PacketEnd Sender::ChooseEnd(bool endOfFile) {
  if (endOfFile) return PacketEnd::Last;
  if (receiverBuffer_ != 0) {
    // Asks whether one more packet would overflow the receiver. With a buffer of 4096 and packets
    // of 1024, the fourth gives 4096 + 1024 and ends the frame.
    const bool full = position_ - acknowledged_ + buffer_.size() > receiverBuffer_;
    return full ? PacketEnd::LastWithAck : PacketEnd::More;
  }
  if (position_ - lastAckRequest_ < kAckInterval) return PacketEnd::More;
  lastAckRequest_ = position_;
  return PacketEnd::MoreWithAck;
}

}  // namespace terminal::xfer::zmodem
