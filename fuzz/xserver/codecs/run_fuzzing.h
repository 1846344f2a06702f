// What the fuzzers of the run-length decoders share: the input is a small header and coded data, which must decode to
// the same lines and the same end whole and in pieces; the data, taken as an image, must survive its own coding.
#pragma once

#include <cstdlib>

#include "base/byte_reader.h"
#include "xserver/codecs/runs/run_codec.h"

namespace xserver::codecs {

inline constexpr size_t kMostLines = 64;

struct Decoded {
  base::ByteVector lines;
  RunError error;
};

inline Decoded DecodeInPieces(const RunFormat& format, base::ByteSpan data, size_t piece) {
  const auto decoder = MakeRunDecoder(format);
  Decoded decoded;
  base::ByteVector line(format.LineBytes());
  for (size_t lines = 0; lines < kMostLines;) {
    const RunStep step = decoder->DecodeLine(line);
    if (step == RunStep::Stopped) break;
    if (step == RunStep::Line) {
      decoded.lines.insert(decoded.lines.end(), line.begin(), line.end());
      ++lines;
      continue;
    }
    const size_t count = std::min(piece, data.size());
    decoder->Feed(data.first(count), count == data.size());
    data = data.subspan(count);
  }
  decoded.error = decoder->Error();
  return decoded;
}

inline void FuzzRunCoding(RunCoding coding, const uint8_t* bytes, size_t size) {
  constexpr uint32_t kWidestLine = 4096;
  base::ByteReader in{base::ByteSpan{bytes, size}};
  RunFormat format;
  format.coding = coding;
  format.width = in.U16() % kWidestLine + 1;
  const uint8_t options = in.U8();
  format.whiteIsOne = options & 1;
  format.alignEol = options & 2;
  format.codeLsFirst = options & 4;
  format.pixelsLsFirst = options & 8;
  format.uncompressedMode = options & 16;
  format.kFactor = options >> 5;
  const size_t piece = in.U8() % 7 + 1;
  if (!in) return;
  const base::ByteSpan data = in.Rest();

  const Decoded whole = DecodeInPieces(format, data, data.size() + 1);
  const Decoded pieces = DecodeInPieces(format, data, piece);
  if (whole.lines != pieces.lines || whole.error != pieces.error) std::abort();

  // The data as lines. The bits past the width are not coded, and decode white, except in PackBits.
  const size_t lineBytes = format.LineBytes();
  const size_t lines = std::min(data.size() / lineBytes, kMostLines);
  base::ByteVector image(data.begin(), data.begin() + static_cast<ptrdiff_t>(lines * lineBytes));
  const unsigned spare = coding == RunCoding::PackBits ? 0 : lineBytes * 8 - format.width;
  if (spare) {
    const auto padding = static_cast<uint8_t>(format.pixelsLsFirst ? 0xFF << (8 - spare) : 0xFF >> (8 - spare));
    for (size_t line = 1; line <= lines; ++line) {
      uint8_t& last = image[line * lineBytes - 1];
      last = static_cast<uint8_t>((last & ~padding) | (format.whiteIsOne ? padding : 0));
    }
  }
  base::ByteVector coded;
  const auto encoder = MakeRunEncoder(format);
  for (size_t at = 0; at < image.size(); at += lineBytes) encoder->EncodeLine(std::span{image}.subspan(at), coded);
  encoder->Finish(coded);
  const Decoded again = DecodeInPieces(format, coded, piece);
  if (!std::equal(image.begin(), image.end(), again.lines.begin(), again.lines.end())) std::abort();
}

}  // namespace xserver::codecs
