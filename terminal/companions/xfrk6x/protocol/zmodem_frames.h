// Zmodem's headers and data subpackets on the wire.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace terminal::xfer::zmodem {

enum class Frame : std::uint8_t {
  RequestInit,
  ReceiverInit,
  SenderInit,
  Ack,
  File,
  Skip,
  Nak,
  Abort,
  Finish,
  Position,
  Data,
  EndOfFile,
  FileError,
  Crc,
  Challenge,
  Complete,
  Cancel,
  FreeSpace,
  Command,
};

// The four bytes of a header are a file position, or flags of which the first is the highest byte.
struct Header {
  Frame frame = Frame::RequestInit;
  std::uint32_t value = 0;
};

constexpr std::uint32_t FirstFlag(std::uint32_t flag) { return flag << 24; }

constexpr std::uint32_t kFullDuplex = FirstFlag(0x01);
constexpr std::uint32_t kOverlapsIo = FirstFlag(0x02);
constexpr std::uint32_t kTakesCrc32 = FirstFlag(0x20);
constexpr std::uint32_t kEscapeControls = FirstFlag(0x40);
constexpr std::uint32_t kBufferSizeMask = 0xFFFF;

// The first and second flag of a file header.
enum class Conversion : std::uint8_t { Unstated, Binary, Text, Resume };
enum class Management : std::uint8_t {
  Unstated,
  NewerOrLonger,
  DifferentCrc,
  Append,
  Replace,
  Newer,
  Different,
  Protect,
  Rename,
};

enum class PacketEnd : char { Last = 'h', More = 'i', MoreWithAck = 'j', LastWithAck = 'k' };

constexpr std::size_t kLargestSubpacket = 8192;

class Encoder {
 public:
  explicit Encoder(std::string& out) : out_{out} {}

  void HexHeader(Header header);
  void BinaryHeader(Header header);
  void Subpacket(std::string_view data, PacketEnd end);
  void Abort();

  bool crc32 = false;
  bool escapeControls = false;

 private:
  void Escape(std::string_view bytes);

  std::string& out_;
};

class Decoder {
 public:
  enum class Event { None, Header, Subpacket, Corrupt, Cancelled };

  // Takes bytes off `input` up to the next event.
  Event Next(std::string_view& input);
  // Subpackets follow the header just reported; they are decoded up to one that ends the frame.
  void ExpectSubpackets();
  // Gives up the frame under way and looks for a header.
  void Resynchronise() { state_ = State::Hunt; }

  const Header& LastHeader() const { return header_; }
  std::string_view Data() const { return data_; }
  PacketEnd End() const { return end_; }

 private:
  enum class State { Hunt, Pad, Format, HexHeader, BinaryHeader, LineEnd, NextData, Data, Crc };

  Event Take(std::uint8_t byte);
  Event TakeFormat(std::uint8_t byte);
  Event TakeHexDigit(std::uint8_t byte);
  Event TakeEscaped(std::uint8_t byte);
  Event TakeDecoded(char byte);
  Event FinishHeader();
  Event FinishSubpacket();
  Event Corrupt();
  void TakePlainRun(std::string_view& input);
  std::size_t CrcSize() const { return crc32_ ? 4 : 2; }

  State state_ = State::Hunt;
  bool escaped_ = false;
  bool crc32_ = false;
  bool hex_ = false;
  int cancelsInARow_ = 0;
  std::string field_;  // the header or the CRC so far
  std::string data_;
  Header header_;
  PacketEnd end_ = PacketEnd::Last;
};

}  // namespace terminal::xfer::zmodem
