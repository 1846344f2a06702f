/*
 * Converts text by feeding each character a decoder reads to an encoder, whose Close then
 * completes the output, and counts Shift-JIS characters by stepping over lead bytes.
 */
#include "xserver/codecs/codeset/code_set.h"

#include "xserver/codecs/codeset/decoder.h"
#include "xserver/codecs/codeset/encoder.h"

namespace xserver {

std::string ConvertCodeSet(std::string_view text, CodeSet from, CodeSet to, const JapaneseCodePages& codePages) {
  codeset::Decoder decoder{text, from, codePages};
  codeset::Encoder encoder{to, codePages};
  while (const auto character = decoder.GetChar()) encoder.PutChar(*character);
  return encoder.Close();
}

size_t CountDbcsChars(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); ++count) {
    const auto byte = static_cast<uint8_t>(text[at]);
    const bool lead = codeset::InRange(byte, 0x80, 0x9F) || codeset::InRange(byte, 0xE0, 0xFE);
    // A lead byte at the very end steps past the size, which ends the loop; it still counts as one
    // character.
    at += lead ? 2 : 1;
  }
  return count;
}

}  // namespace xserver
