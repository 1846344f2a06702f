/*
 * Drives the packet side of a transfer: checks what the assembler has collected, answers it, and
 * picks the next packet by phase_. An intact packet passes from OnPacket through IsExpected to
 * HandlePacket, which mostly notes what came and waits for the host's handshake; AfterHandshake
 * then sends what follows. For the terminal's own packets, Send numbers them, Transmit puts them
 * on the line and OnAccepted goes on from there. A failure settles in outcome_ and steers the
 * exchange towards an End packet and Finish.
 */
#include <utility>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/text.h"
#include "terminal/companions/peer_protocol/engine.h"

namespace terminal::peer {
namespace {

constexpr size_t kFileBlock = 256;
constexpr size_t kOptionBytes = 2;
constexpr size_t kOpeningPacketSize = kDefaultFrame + kFrameOverhead;

base::ByteReader ReaderOf(const std::string& body) {
  return base::ByteReader{base::AsBytes(body), base::ByteOrder::Big};
}

}  // namespace

void Engine::OnPacket() {
  const std::optional<Packet> packet = assembler_.Result();
  // A VMS terminal driver garbles what it sends while it switches to eight bits.
  if (std::exchange(refuseFirstPacket_, false)) {
    // This refusal comes once, whatever the CRC says, and bypasses CountError so that it does not
    // show up as an error.
    Reply(kRefuse);
    progress_.shown = Result::StartingEightBit;
    return Receive(expected_);
  }
  if (!packet) return RefusePacket();

  const bool hostError = packet->Is(PacketType::HostError);
  // Once something has failed, a packet in these phases is answered with 'T' and its contents are
  // dropped; after the handshake AfterHandshake sends the End.
  const bool stop = Stopping() && (phase_ == Phase::Downloading || phase_ == Phase::Ending || phase_ == Phase::EndSent);
  Reply(hostError || stop ? kAcceptAndStop : kAccept);
  progress_.errorsInARow = 0;
  if (stop && !hostError) {
    progress_.shown = Result::Cancelled;
    phase_ = Phase::Ending;
    return Await(Wait::Handshake);
  }

  // A packet with the last number again has been handled already. Answering it is enough; handling
  // it twice would write its data to the file twice.
  const bool repeat = packet->sequence != 0 && packet->sequence == lastReceived_;
  if (repeat && !hostError && packet->packetClass != PacketClass::RetransmitRequest) return Receive(expected_);
  // At first lastReceived_ is 0, so 1 is due; after 0xFFFF it is 1 again. Number 0 passes at any
  // time and makes 1 the next.
  const bool inOrder = repeat || packet->sequence == 0 || packet->sequence == NextSequence(lastReceived_);
  if (!inOrder || !IsExpected(*packet)) return Fail(Result::ProtocolError);
  lastReceived_ = packet->sequence;
  HandlePacket(*packet);
}

void Engine::RefusePacket() {
  Reply(kRefuse);
  CountError(Error::Refusal);
  if (progress_.errorsInARow > settings_.retries) return Fail(Result::TooManyErrors);
  progress_.shown = Result::Recovering;
  Receive(expected_);
}

bool Engine::IsExpected(const Packet& packet) const {
  // The order of the tests matters: before the version packet not even a host error passes, and a
  // retransmission request passes only while data or an interruption is expected.
  if (expected_ == Expected::Version) return packet.Is(PacketType::Version);
  if (packet.Is(PacketType::HostError)) return true;
  if (expected_ == Expected::HeaderReply) return packet.Is(PacketType::HeaderReply);
  if (expected_ == Expected::FinalStatus) return packet.Is(PacketType::FinalStatus);
  if (packet.packetClass == PacketClass::RetransmitRequest) return true;
  if (expected_ == Expected::Interruption) return packet.packetClass == PacketClass::Init;
  return packet.Is(PacketType::Data) || packet.Is(PacketType::EndOfFile);
}

void Engine::HandlePacket(const Packet& packet) {
  if (packet.packetClass == PacketClass::Init) {
    // The difference is an int, so a field below 12 turns negative and is rejected. A field of 490
    // sets a frame size of 478.
    const int frameSize = packet.typeField - kFrameOverhead;
    if (frameSize < kSmallestFrame || frameSize > kLargestFrame) return Fail(Result::ProtocolError);
    settings_.frameSize = frameSize;
    return Receive(expected_);
  }
  if (packet.packetClass == PacketClass::RetransmitRequest) {
    if (expected_ == Expected::Data) return Receive(expected_);
    retransmitRequested_ = true;
  } else if (packet.Is(PacketType::Data)) {
    return HandleData(packet);
  } else if (packet.Is(PacketType::Version)) {
    versionBody_ = packet.body;
  } else if (packet.Is(PacketType::EndOfFile)) {
    progress_.shown = Result::Closing;
  } else {
    return HandleStatus(packet);
  }
  Await(Wait::Handshake);
}

// The reply to the file header, the final status and the host's error report all begin alike.
void Engine::HandleStatus(const Packet& packet) {
  base::ByteReader in = ReaderOf(packet.body);
  const uint16_t status = in.U16();
  if (!in && !packet.Is(PacketType::HostError)) return Fail(Result::ProtocolError);
  const std::string_view message = in.FixedText(std::min(in.Remaining(), kMessageField));
  const bool isReply = packet.Is(PacketType::HeaderReply);
  if (isReply) progress_.hostRecordSize = in.U16();

  // For an upload, status 100 leads to the Decision wait, while status 0 leaves phase_ at
  // HeaderSent, from which AfterHandshake starts sending data.
  if (isReply && status == kStatusFileExists && settings_.operation == Operation::Upload) {
    phase_ = Phase::MayUpload;
  } else if (status != kStatusGood || packet.Is(PacketType::HostError)) {
    // This must come before Record, which makes Stopping() true. A later message then cannot
    // replace that of the first failure.
    if (!Stopping()) progress_.hostMessage = base::Trim(message);
    Record(packet.Is(PacketType::HostError) ? Result::AbortedByHost : Result::HostFailed);
    phase_ = Phase::Ending;
  } else if (!isReply) {
    progress_.shown = Result::Closing;
  } else if (settings_.operation == Operation::Download) {
    progress_.bytesTotal = in.U32();
    phase_ = Phase::Downloading;
    return Receive(Expected::Data);
  }
  Await(Wait::Handshake);
}

void Engine::HandleData(const Packet& packet) {
  const auto payload = packet.Payload();
  if (!payload) return Fail(Result::ProtocolError);
  progress_.bytesDone += payload->size();
  progress_.shown = Result::Receiving;
  std::string bytes;
  decoder_.Decode(*payload, bytes);
  // The packet has already been accepted, so a failed write can only be recorded here; OnPacket
  // tells the host to stop when it answers the next one.
  if (!environment_.Write(bytes)) Record(Result::WriteFailed);
  Receive(Expected::Data);
}

void Engine::HandleVersion() {
  base::ByteReader in = ReaderOf(versionBody_);
  if (in.Text(kProtocolVersion.size()) != kProtocolVersion) return Fail(Result::Incompatible);
  in.Skip(1);
  progress_.hostVersion = in.FixedText(kProgramVersionField);
  hostOptions_ = in.Text(kOptionBytes);
  PayloadFormat format{.ascii = settings_.ascii,
                       .eightBitText = hostOptions_.starts_with(kEightBitTextOption),
                       .separators = settings_.sendSeparators,
                       .compression = base::ToLower(hostOptions_).ends_with(kCompressionOption)};
  encoder_ = PayloadEncoder{format};
  format.separators = settings_.receiveSeparators;
  decoder_ = PayloadDecoder{format};
  // A frame size of 116 is in force without asking. Any other needs an init packet, which proposes
  // it with the overhead added: 478 travels as 490.
  if (settings_.frameSize == kDefaultFrame) return SendHeader();
  Send({PacketClass::Init, 0, static_cast<uint16_t>(settings_.frameSize + kFrameOverhead)}, Phase::InitSent);
}

void Engine::AfterHandshake() {
  if (std::exchange(retransmitRequested_, false)) return Retransmit();
  // An End that has gone through must be recognised before Stopping() is asked, or a failed
  // transfer would send End after End.
  if (phase_ == Phase::EndSent) {
    environment_.WaitOutPacing();
    return Finish();
  }
  if (Stopping()) return SendEnd();
  if (phase_ == Phase::StartUp) return HandleVersion();
  if (phase_ == Phase::HeaderSent) return SendNextData();
  if (phase_ != Phase::MayUpload) return SendEnd();
  progress_.shown = Result::HostFileExists;
  wait_ = Wait::Decision;
}

void Engine::OnAccepted() {
  progress_.errorsInARow = 0;
  switch (phase_) {
    case Phase::InitSent:
      return Stopping() ? SendEnd() : SendHeader();
    case Phase::HeaderSent:
      return Receive(Expected::HeaderReply);
    case Phase::EndOfFileSent:
      return Receive(Expected::FinalStatus);
    case Phase::EndSent:
      return Await(Wait::Handshake);
    default:
      return SendNextData();
  }
}

void Engine::Retransmit() {
  CountError(Error::Retransmission);
  if (progress_.errorsInARow >= settings_.retries) return Fail(Result::TooManyErrors);
  // After a wake-up burst the numbering starts afresh.
  if (nextSequence_ == 0) return Send(sent_, phase_);
  // The packet keeps its number, so that a receiver that already has it can tell the repeat.
  Transmit();
}

void Engine::SendHeader() {
  const bool upload = settings_.operation == Operation::Upload;
  base::ByteWriter body{base::ByteOrder::Big};
  body.U16(settings_.recordSize).U32(upload ? settings_.fileSize : 0);
  body.U8(settings_.ascii ? kAsciiMethod : kBinaryMethod).U8(upload);
  body.FixedText(settings_.hostFile, kHostNameField).Text(hostOptions_);
  Send(Packet::Of(PacketType::FileHeader, std::string{base::AsText(body.View())}), Phase::HeaderSent);
}

void Engine::SendNextData() {
  if (Stopping()) return SendEnd();
  const size_t frameSize = settings_.frameSize;
  // Encoding can shrink or hold back bytes, so filling a frame may take several blocks.
  // Uncompressed, 1000 bytes in frames of 478 leave as 478, 478 and 44. Flush waits for the file's
  // end, so that a run may span blocks.
  while (unsent_.size() < frameSize && !fileExhausted_) {
    char block[kFileBlock];
    const auto count = environment_.Read(block);
    if (!count) return Fail(Result::WriteFailed);
    encoder_.Encode({block, *count}, unsent_);
    fileExhausted_ = *count == 0;
    if (fileExhausted_) encoder_.Flush(unsent_);
  }
  progress_.bytesDone = environment_.BytesRead();
  progress_.shown = Result::Sending;
  if (unsent_.empty()) return Send(Packet::Of(PacketType::EndOfFile), Phase::EndOfFileSent);
  Send(Packet::OfData(std::string_view{unsent_}.substr(0, frameSize)), Phase::Uploading);
  unsent_.erase(0, frameSize);
}

void Engine::SendEnd() { Send(Packet::Of(PacketType::End), Phase::EndSent); }

void Engine::Send(Packet packet, Phase phase) {
  sent_ = std::move(packet);
  sent_.sequence = phase == Phase::EndSent ? 0 : nextSequence_;
  nextSequence_ = NextSequence(nextSequence_);
  if (phase == Phase::InitSent) phase_ = phase;
  // Transmit must still see the phase being left: an eight-bit End sent from StartUp is padded to
  // 128 bytes, not to the full frame.
  Transmit();
  phase_ = phase;
}

void Engine::Transmit() {
  std::string packet = FormatPacket(sent_, startByte_, *settings_.crcTable);
  if (!SevenBit()) {
    const bool opening = !sent_.Is(PacketType::FileHeader) && (phase_ == Phase::StartUp || phase_ == Phase::InitSent);
    // The padding is zeros after the CRC, so at a frame size of 478 even a short packet fills 490
    // bytes.
    packet.resize(std::max<size_t>(packet.size(), opening ? kOpeningPacketSize : settings_.frameSize + kFrameOverhead));
  }
  if (sent_.packetClass != PacketClass::Init) subBlockCount_ = 0;
  std::string wire;
  // At a sub-block length of 40, a CR follows bytes 40 and 80 of a packet of 100. The count goes
  // up before it is compared, so a length of 0 splits nothing.
  for (const char byte : packet) {
    wire += byte;
    if (++subBlockCount_ != settings_.subBlockLength) continue;
    wire += '\r';
    subBlockCount_ = 0;
  }
  if (SevenBit()) {
    wire += '\r';
    subBlockCount_ = 0;
  }
  environment_.Send(wire);
  Await(Wait::Reply);
}

void Engine::Reply(char letter) { environment_.Send(SevenBit() ? std::string{letter, '\r'} : std::string{letter}); }

void Engine::CountError(Error kind) {
  ++progress_.errors;
  ++progress_.errorsInARow;
  ++(kind == Error::Refusal          ? progress_.refusals
     : kind == Error::Retransmission ? progress_.retransmissions
                                     : progress_.timeouts);
}

// The first failure is the one that the user needs to hear of.
void Engine::Record(Result failure) {
  if (!Stopping()) outcome_ = failure;
  progress_.shown = outcome_;
}

void Engine::Fail(Result failure) {
  Record(failure);
  // When the End itself fails, sending another could go on without limit, so the transfer finishes
  // without the host's consent.
  phase_ == Phase::EndSent ? Finish() : SendEnd();
}

void Engine::Finish() {
  progress_.shown = outcome_;
  progress_.hostVersion.clear();
  wait_ = Wait::Finished;
}

}  // namespace terminal::peer
