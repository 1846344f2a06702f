// How a file's bytes are packed into the data packets. Both directions are streams: a packet may end anywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace terminal::peer {

struct PayloadFormat {
  bool ascii = false;
  bool eightBitText = false;  // otherwise text loses its top bits
  bool separators = true;     // CR LF travels as a record separator; a receiver without this drops the separators
  bool compression = false;   // for sending; received binary data is always expanded
};

class PayloadEncoder {
 public:
  explicit PayloadEncoder(const PayloadFormat& format = {}) : format_(format) {}

  void Encode(std::string_view bytes, std::string& out);
  // Writes the run or the CR that is held back.
  void Flush(std::string& out);

 private:
  void EncodeText(char byte, std::string& out);

  PayloadFormat format_;
  char runByte_ = 0;
  size_t runLength_ = 0;
};

class PayloadDecoder {
 public:
  explicit PayloadDecoder(const PayloadFormat& format = {}) : format_(format) {}

  void Decode(std::string_view payload, std::string& out);

 private:
  void DecodeText(uint8_t byte, std::string& out);
  void DecodeBinary(char byte, std::string& out);

  PayloadFormat format_;
  bool prefixed_ = false;
  std::optional<size_t> runLength_;
};

}  // namespace terminal::peer
