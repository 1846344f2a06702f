/*
 * Codes a whole bitonal image as G4 data and decodes it back, one line at a time through the run
 * codecs. Both directions check the layout with Fits before they touch a line, and take the same
 * settings from G4Format.
 */
#include "xserver/codecs/runs/g4_image.h"

namespace xserver::codecs {
namespace {

RunFormat G4Format(const G4ImageLayout& layout) {
  RunFormat format;
  format.coding = RunCoding::G42D;
  format.width = layout.width;
  format.whiteIsOne = layout.whiteIsOne;
  format.pixelsLsFirst = layout.pixelsLsFirst;
  format.uncompressedMode = true;
  return format;
}

// Dividing, not multiplying, keeps bytesPerLine * height from overflowing here: decoding passes
// SIZE_MAX, so it accepts just the products that a size_t can hold. The maximum with 1 avoids a
// division by zero for lines of no bytes.
bool Fits(size_t bytes, const G4ImageLayout& layout) {
  return layout.bytesPerLine >= G4Format(layout).LineBytes() &&
         bytes / std::max<size_t>(layout.bytesPerLine, 1) >= layout.height;
}

}  // namespace

base::ByteVector EncodeG4Image(base::ByteSpan image, const G4ImageLayout& layout) {
  base::ByteVector coded;
  if (!Fits(image.size(), layout)) return coded;
  const auto encoder = MakeRunEncoder(G4Format(layout));
  for (size_t line = 0; line < layout.height; ++line)
    encoder->EncodeLine(image.subspan(line * layout.bytesPerLine, layout.bytesPerLine), coded);
  encoder->Finish(coded);
  return coded;
}

std::optional<base::ByteVector> DecodeG4Image(base::ByteSpan coded, const G4ImageLayout& layout) {
  if (!Fits(SIZE_MAX, layout)) return std::nullopt;
  base::ByteVector image(layout.bytesPerLine * layout.height);
  const auto decoder = MakeRunDecoder(G4Format(layout));
  decoder->Feed(coded, true);
  for (size_t line = 0; line < layout.height; ++line) {
    const std::span<uint8_t> target = std::span{image}.subspan(line * layout.bytesPerLine, layout.bytesPerLine);
    if (decoder->DecodeLine(target) != RunStep::Line) return std::nullopt;
  }
  return image;
}

}  // namespace xserver::codecs
