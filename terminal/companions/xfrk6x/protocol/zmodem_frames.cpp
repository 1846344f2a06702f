/*
 * Turns headers and subpackets into bytes and back. The encoder appends to a string it does not
 * own; the decoder takes input in pieces of any size and keeps a partial frame between calls. Both
 * build their checksums with the same helpers, so the two directions must change together. After a
 * header the decoder hunts for the next one unless ExpectSubpackets is called before more input is
 * given, and the header's format also sets the CRC width of its subpackets.
 */
#include "terminal/companions/xfrk6x/protocol/zmodem_frames.h"

#include <array>
#include <utility>

#include "terminal/companions/xfrk6x/protocol/checksums.h"

namespace terminal::xfer::zmodem {
namespace {

constexpr char kPad = '*';
constexpr char kEscape = 0x18;  // also the cancel character
constexpr char kDataLinkEscape = 0x10;
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;
constexpr char kBinary16 = 'A';
constexpr char kHex = 'B';
constexpr char kBinary32 = 'C';
constexpr char kEscapedDelete = 'l';
constexpr char kEscapedFf = 'm';
constexpr std::uint8_t kEscapeBit = 0x40;
constexpr std::uint8_t kControlBits = 0x60;
constexpr std::uint8_t kSevenBits = 0x7F;
// The frame type and the four bytes of the value.
constexpr std::size_t kHeaderSize = 5;
constexpr int kCancelsToAbort = 5;
constexpr std::string_view kHexDigits = "0123456789abcdef";

constexpr bool IsFlowControl(std::uint8_t byte) { return (byte & kSevenBits) == kXon || (byte & kSevenBits) == kXoff; }

// Bytes that the decoder may copy into data without looking further: all but the escape and XON
// and XOFF, the latter two with or without the high bit.
constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (unsigned byte = 0; byte < plain.size(); ++byte) {
    plain[byte] = byte != kEscape && !IsFlowControl(static_cast<std::uint8_t>(byte));
  }
  return plain;
}();

std::string LittleEndian(std::uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

// `more` continues the CRC over `data`, which lets the end mark be counted in. The 32-bit CRC goes
// out lowest byte first, the 16-bit one highest byte first.
std::string CrcBytes(bool crc32, std::string_view data, std::string_view more = {}) {
  if (crc32) return LittleEndian(Crc32(more, Crc32(data)));
  const std::uint16_t crc = CrcXmodem(more, CrcXmodem(data));
  return {static_cast<char>(crc >> 8), static_cast<char>(crc)};
}

// The value goes lowest byte first: position 5000, or 0x1388, becomes 09 88 13 00 00 before the
// CRC.
std::string HeaderBytes(Header header, bool crc32) {
  const std::string bytes = static_cast<char>(header.frame) + LittleEndian(header.value);
  return bytes + CrcBytes(crc32, bytes);
}

}  // namespace

// Uses the 16-bit CRC whatever crc32 says, as the decoder expects of this format: 7 bytes, 14
// digits.
void Encoder::HexHeader(Header header) {
  out_ += {kPad, kPad, kEscape, kHex};
  for (const std::uint8_t byte : HeaderBytes(header, false)) {
    out_ += {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
  }
  out_ += "\r\x8A";
  // XON frees a peer that a stray XOFF has stopped.
  if (header.frame != Frame::Ack && header.frame != Frame::Finish) out_ += kXon;
}

void Encoder::BinaryHeader(Header header) {
  out_ += {kPad, kEscape, crc32 ? kBinary32 : kBinary16};
  Escape(HeaderBytes(header, crc32));
}

void Encoder::Subpacket(std::string_view data, PacketEnd end) {
  const char mark = static_cast<char>(end);
  Escape(data);
  out_ += {kEscape, mark};
  // The CRC covers the mark too, so a damaged mark cannot silently change how the frame goes on.
  Escape(CrcBytes(crc32, data, {&mark, 1}));
  if (end == PacketEnd::LastWithAck) out_ += kXon;
}

// The backspaces rub the cancel characters out again when a shell is what reads them.
void Encoder::Abort() { out_.append(2 * kCancelsToAbort, kEscape).append(2 * kCancelsToAbort, '\b'); }

void Encoder::Escape(std::string_view bytes) {
  for (const std::uint8_t byte : bytes) {
    const char low = static_cast<char>(byte & kSevenBits);
    // Either setting of the high bit counts for XON, XOFF, data link escape and carriage return.
    // XON, 0x11, goes out as 0x18 0x51; flipping the same bit again restores it.
    const bool troublesome = !kPlain[byte] || low == kDataLinkEscape || low == '\r';
    if ((byte & kControlBits) == 0 && (escapeControls || troublesome)) {
      out_ += kEscape;
      out_ += static_cast<char>(byte ^ kEscapeBit);
    } else {
      out_ += static_cast<char>(byte);
    }
  }
}

// Returns at the first event and leaves the rest in `input`, so the caller can act on a header
// before what follows it is decoded.
Decoder::Event Decoder::Next(std::string_view& input) {
  while (!input.empty()) {
    if (state_ == State::Data && !escaped_) TakePlainRun(input);
    if (input.empty()) break;
    const std::uint8_t byte = input.front();
    input.remove_prefix(1);
    if (const Event event = Take(byte); event != Event::None) return event;
  }
  return Event::None;
}

// A hex header is followed by a line end that is not data; a binary one is followed by data at
// once.
void Decoder::ExpectSubpackets() { state_ = hex_ ? State::LineEnd : State::NextData; }

void Decoder::TakePlainRun(std::string_view& input) {
  // Cannot wrap around, since data_ never grows past the limit.
  const std::size_t most = std::min(input.size(), kLargestSubpacket - data_.size());
  std::size_t length = 0;
  while (length < most && kPlain[static_cast<std::uint8_t>(input[length])]) ++length;
  // These bytes bypass Take, which would have broken the row of cancels.
  if (length != 0) cancelsInARow_ = 0;
  data_.append(input.data(), length);
  input.remove_prefix(length);
}

Decoder::Event Decoder::Take(std::uint8_t byte) {
  // Dropped even inside a frame: the encoder escapes such bytes, so a bare one was put in along
  // the way.
  if (IsFlowControl(byte)) return Event::None;
  cancelsInARow_ = byte == kEscape ? cancelsInARow_ + 1 : 0;
  if (cancelsInARow_ >= kCancelsToAbort) return Event::Cancelled;
  const char low = static_cast<char>(byte & kSevenBits);
  switch (state_) {
    case State::Hunt:
    case State::Pad:
      if (state_ == State::Pad && byte == kEscape) {
        state_ = State::Format;
      } else {
        state_ = low == kPad ? State::Pad : State::Hunt;
      }
      return Event::None;
    case State::Format:
      return TakeFormat(low);
    case State::HexHeader:
      return TakeHexDigit(low);
    case State::LineEnd:
      // A line end may lack either character. Any other byte is already data and falls through; a
      // carriage return in the data itself arrives escaped.
      if (low == '\n') state_ = State::NextData;
      if (low == '\r' || low == '\n') return Event::None;
      [[fallthrough]];
    case State::NextData:
      // Cleared only now, so that Data() keeps the previous subpacket until the next one begins.
      data_.clear();
      state_ = State::Data;
      [[fallthrough]];
    default:
      return TakeEscaped(byte);
  }
}

Decoder::Event Decoder::TakeFormat(std::uint8_t byte) {
  field_.clear();
  escaped_ = false;
  hex_ = byte == kHex;
  crc32_ = byte == kBinary32;
  // An unknown format letter sends the decoder back to hunting without reporting damage.
  state_ = hex_ ? State::HexHeader : crc32_ || byte == kBinary16 ? State::BinaryHeader : State::Hunt;
  return Event::None;
}

Decoder::Event Decoder::TakeHexDigit(std::uint8_t byte) {
  const std::size_t digit = kHexDigits.find(static_cast<char>(byte));
  if (digit == kHexDigits.npos) return Corrupt();
  field_ += static_cast<char>(digit);
  if (field_.size() < 2 * (kHeaderSize + CrcSize())) return Event::None;
  // Packs pairs of digits in place, 0 and 9 becoming 0x09; the write index never passes the digits
  // still to be read.
  for (std::size_t i = 0; 2 * i < field_.size(); ++i) {
    field_[i] = static_cast<char>(field_[2 * i] << 4 | field_[2 * i + 1]);
  }
  field_.resize(field_.size() / 2);
  return FinishHeader();
}

Decoder::Event Decoder::TakeEscaped(std::uint8_t byte) {
  const bool escaped = std::exchange(escaped_, byte == kEscape);
  // A second escape in a row just stays pending, which lets a run of cancels reach its count
  // without being reported as damage.
  if (escaped_) return Event::None;
  if (!escaped) return TakeDecoded(static_cast<char>(byte));
  // Escaped controls have only the upper of the two control bits set, while the end marks and the
  // letters l and m have both, so they cannot be confused.
  if ((byte & kControlBits) == kEscapeBit) return TakeDecoded(static_cast<char>(byte ^ kEscapeBit));
  if (byte == kEscapedDelete) return TakeDecoded('\x7F');
  if (byte == kEscapedFf) return TakeDecoded('\xFF');
  end_ = static_cast<PacketEnd>(byte);
  // An end mark is valid only inside data; in a header or a CRC it means damage.
  if (state_ != State::Data || end_ < PacketEnd::Last || end_ > PacketEnd::LastWithAck) {
    return Corrupt();
  }
  field_.clear();
  state_ = State::Crc;
  return Event::None;
}

Decoder::Event Decoder::TakeDecoded(char byte) {
  if (state_ == State::Data) {
    // A full subpacket may still be ended by its mark, but one more byte is an error.
    if (data_.size() == kLargestSubpacket) return Corrupt();
    data_ += byte;
    return Event::None;
  }
  field_ += byte;
  if (state_ == State::Crc) return field_.size() == CrcSize() ? FinishSubpacket() : Event::None;
  return field_.size() == kHeaderSize + CrcSize() ? FinishHeader() : Event::None;
}

// Rebuilds the header from the parsed value and compares all its bytes, CRC included. header_ is
// overwritten even on a mismatch, so it is meaningful only after a Header event.
Decoder::Event Decoder::FinishHeader() {
  header_ = {static_cast<Frame>(field_[0]), 0};
  for (std::size_t i = kHeaderSize - 1; i > 0; --i) {
    header_.value = header_.value << 8 | static_cast<std::uint8_t>(field_[i]);
  }
  if (field_ != HeaderBytes(header_, crc32_)) return Corrupt();
  state_ = State::Hunt;
  return Event::Header;
}

Decoder::Event Decoder::FinishSubpacket() {
  const char mark = static_cast<char>(end_);
  if (field_ != CrcBytes(crc32_, data_, {&mark, 1})) return Corrupt();
  const bool more = end_ == PacketEnd::More || end_ == PacketEnd::MoreWithAck;
  // After More or MoreWithAck the next subpacket follows with no new header and no new call to
  // ExpectSubpackets.
  state_ = more ? State::NextData : State::Hunt;
  return Event::Subpacket;
}

Decoder::Event Decoder::Corrupt() {
  state_ = State::Hunt;
  return Event::Corrupt;
}

}  // namespace terminal::xfer::zmodem
