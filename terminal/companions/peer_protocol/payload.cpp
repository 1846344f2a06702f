/*
 * Packs a file's bytes into a stream and unpacks them again, shortening spaces and line ends in
 * text and runs of equal bytes in binary data. The encoder keeps the current run in runByte_ and
 * runLength_ across calls, so its caller must Flush once the input ends; the decoder likewise
 * remembers a half-read code from one payload to the next.
 */
#include "terminal/companions/peer_protocol/payload.h"

#include <utility>

namespace terminal::peer {
namespace {

constexpr uint8_t kTopBit = 0x80;
constexpr uint8_t kHighPrefix = 0xFE;
constexpr uint8_t kSeparator = 0xFF;
// 0x80 + 125 is 0xFD, the last value below the two reserved ones.
constexpr size_t kLongestSpaceRun = 125;

constexpr char kRunPrefix = '~';
constexpr size_t kShortestRun = 4;
constexpr size_t kLongestRun = 256;
constexpr size_t kCountBias = 32;

}  // namespace

void PayloadEncoder::Encode(std::string_view bytes, std::string& out) {
  if (!format_.ascii && !format_.compression) {
    out += bytes;
    return;
  }
  for (const char byte : bytes) {
    if (format_.ascii) {
      EncodeText(byte, out);
      continue;
    }
    if (byte != runByte_ || runLength_ == kLongestRun) Flush(out);
    runByte_ = byte;
    ++runLength_;
  }
}

void PayloadEncoder::EncodeText(char byte, std::string& out) {
  // A held CR and this LF become a single 0xFF. Without separators no CR is held, so both pass as
  // they are.
  if (byte == '\n' && runByte_ == '\r' && runLength_ != 0) {
    runLength_ = 0;
    out += static_cast<char>(kSeparator);
    return;
  }
  if (byte != ' ' || runByte_ != ' ' || runLength_ == kLongestSpaceRun) Flush(out);
  if (byte == ' ' || (byte == '\r' && format_.separators)) {
    runByte_ = byte;
    ++runLength_;
    return;
  }
  if ((byte & kTopBit) && format_.eightBitText) out += static_cast<char>(kHighPrefix);
  out += static_cast<char>(byte & ~kTopBit & 0xFF);
}

void PayloadEncoder::Flush(std::string& out) {
  const size_t length = std::exchange(runLength_, 0);
  if (format_.ascii && length > 1) {
    out += static_cast<char>(kTopBit + length);
  } else if (length >= kShortestRun || (length != 0 && runByte_ == kRunPrefix)) {
    // Four times 'x' becomes "~$x", since 4 + 32 is '$'. Even a lone '~' is coded, or the decoder
    // would take it for a prefix.
    out += {kRunPrefix, static_cast<char>(length + kCountBias), runByte_};
  } else {
    out.append(length, runByte_);
  }
}

void PayloadDecoder::Decode(std::string_view payload, std::string& out) {
  for (const char byte : payload) format_.ascii ? DecodeText(byte, out) : DecodeBinary(byte, out);
}

void PayloadDecoder::DecodeText(uint8_t byte, std::string& out) {
  if (std::exchange(prefixed_, false)) {
    out += static_cast<char>(byte | kTopBit);
  } else if (byte == kSeparator) {
    if (format_.separators) out += "\r\n";
  } else if (byte == kHighPrefix && format_.eightBitText) {
    prefixed_ = true;
  } else if (byte >= kTopBit) {
    out.append(byte - kTopBit, ' ');
  } else {
    out += static_cast<char>(byte);
  }
}

// The count travels modulo 256, and 0 stands for 256.
void PayloadDecoder::DecodeBinary(char byte, std::string& out) {
  // A pending count is used up before the prefix is looked for, so the '~' of a coded run does not
  // start a new code.
  if (runLength_) {
    out.append(*std::exchange(runLength_, std::nullopt), byte);
  } else if (std::exchange(prefixed_, false)) {
    const uint8_t count = static_cast<uint8_t>(byte - kCountBias);
    runLength_ = count == 0 ? kLongestRun : count;
  } else if (byte == kRunPrefix) {
    prefixed_ = true;
  } else {
    out += byte;
  }
}

}  // namespace terminal::peer
