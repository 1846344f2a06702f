#include "xserver/ext/lbx/g4_codec.h"

#include <algorithm>
#include <cstring>

#include "xserver/codecs/bit_order.h"
#include "xserver/codecs/runs/run_codec.h"

namespace xserver::lbx {
namespace {

codecs::RunFormat FormatOf(const BitmapLayout& layout) {
  return {.coding = codecs::RunCoding::G42D,
          .width = layout.width,
          .whiteIsOne = true,
          .uncompressedMode = true,
          .endOfBlock = true,
          .cutLongRuns = true};
}

bool Fits(const BitmapLayout& layout) {
  return layout.width > 0 && layout.bytesPerLine >= FormatOf(layout).LineBytes();
}

}  // namespace

std::optional<base::ByteVector> LbxImageEncodeFaxG42D(base::ByteSpan image, const BitmapLayout& layout,
                                                      size_t outSize) {
  if (!Fits(layout)) return std::nullopt;
  const std::unique_ptr<codecs::RunEncoder> encoder = codecs::MakeRunEncoder(FormatOf(layout));
  base::ByteVector line(layout.bytesPerLine);
  base::ByteVector out;
  for (size_t start = 0; start + layout.bytesPerLine <= image.size() && out.size() < outSize;
       start += layout.bytesPerLine) {
    std::memcpy(line.data(), image.data() + start, line.size());
    if (layout.reverse) codecs::ReverseBits(line);
    encoder->EncodeLine(line, out);
  }
  // EOFB follows the last line's codes directly; only the last byte is padded.
  encoder->Finish(out);
  // A byte of the output must stay unused.
  if (out.size() >= outSize) return std::nullopt;
  return out;
}

size_t LbxImageDecodeFaxG42D(base::ByteSpan coded, std::span<uint8_t> image, const BitmapLayout& layout) {
  std::ranges::fill(image, 0);
  if (!Fits(layout)) return 0;
  const std::unique_ptr<codecs::RunDecoder> decoder = codecs::MakeRunDecoder(FormatOf(layout));
  decoder->Feed(coded, true);
  const size_t lines = image.size() / layout.bytesPerLine;
  for (size_t index = 0; index < lines; ++index) {
    const std::span<uint8_t> line = image.subspan(index * layout.bytesPerLine, layout.bytesPerLine);
    if (decoder->DecodeLine(line) != codecs::RunStep::Line) return 0;
    // The codec paints the bits past the width white; they stay clear, as the rest of the line does.
    if (layout.width % 8 != 0) line[layout.width / 8] &= static_cast<uint8_t>(0xFF << (8 - layout.width % 8));
    if (layout.reverse) codecs::ReverseBits(line);
  }
  return lines * layout.bytesPerLine;
}

}  // namespace xserver::lbx
