// The input, as a stream or as changes to a valid one, must decode alike whole and in pieces.
#include <cstdlib>

#include "base/byte_reader.h"
#include "xserver/codecs/jpeg/jpeg_decoder.h"
#include "xserver/codecs/jpeg/jpeg_encoder.h"

namespace {

using namespace xserver::codecs;

struct Decoded {
  base::ByteVector samples;
  JpegError error;
};

// Feeds the stream in portions of at most `piece` bytes, only when the decoder asks, and collects
// the rows in the order they come, so that two runs can be compared byte for byte.
Decoded Decode(base::ByteSpan stream, size_t piece, bool upsample) {
  // Just over four million: 2048 x 2048 is exactly the limit and still decodes.
  constexpr size_t kMostSamples = 1 << 22;
  const auto decoder = JpegDecoder::Make(upsample);
  Decoded decoded;
  for (JpegStep step; (step = decoder->Step()) != JpegStep::Done && step != JpegStep::Failed;) {
    // The product is taken in 64 bits, so that large sizes cannot wrap round to a small one.
    if (step == JpegStep::Header && uint64_t{decoder->Width()} * decoder->Height() > kMostSamples) break;
    if (step == JpegStep::NeedsData) {
      const size_t count = std::min(piece, stream.size());
      // The flag marks the last portion: ten bytes in pieces of four go in as 4, 4 and 2, and only
      // the 2 carries it. An empty stream is fed as one empty last portion.
      decoder->Feed(stream.first(count), count == stream.size());
      stream = stream.subspan(count);
    } else if (step == JpegStep::Rows) {
      for (const JpegPlane& plane : decoder->Planes())
        for (uint32_t row = 0; row < plane.rowCount; ++row) {
          const base::ByteSpan samples = plane.Row(row);
          decoded.samples.insert(decoded.samples.end(), samples.begin(), samples.end());
        }
    }
  }
  decoded.error = decoder->Error();
  return decoded;
}

// Three components of 33 x 21, the first at twice the resolution of the others.
const base::ByteVector& ValidStream() {
  static const base::ByteVector stream = [] {
    constexpr uint32_t kWidth = 33;
    constexpr uint32_t kHeight = 21;
    base::ByteVector out;
    const auto encoder = JpegEncoder::Start({kWidth, kHeight, 3, {2, 1, 1}, {2, 1, 1}}, out);
    uint8_t rows[3][kWidth];
    const uint8_t* const components[] = {rows[0], rows[1], rows[2]};
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x)
        for (uint32_t c = 0; c < 3; ++c) rows[c][x] = static_cast<uint8_t>(x * 7 + y * 13 + c * 50);
      if (!encoder->EncodeRow(components, out)) std::abort();
    }
    return out;
  }();
  return stream;
}

// Each three bytes of the changes are a 16-bit position, taken modulo the size, and the new byte
// for it; one or two bytes left over are ignored. The valid stream must not be empty.
base::ByteVector Patched(base::ByteSpan valid, base::ByteSpan changes) {
  base::ByteVector file(valid.begin(), valid.end());
  for (base::ByteReader in(changes); in.Remaining() >= 3;) {
    const size_t position = in.U16() % file.size();
    file[position] = in.U8();
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool upsample = data[0] & 1;
  const base::ByteSpan input{data + 1, size - 1};
  const base::ByteVector patched = Patched(ValidStream(), input);
  for (const base::ByteSpan stream : {input, base::ByteSpan{patched}}) {
    const Decoded whole = Decode(stream, stream.size() + 1, upsample);
    // The first byte sets both options: 7 turns upsampling on and feeds pieces of three bytes.
    const Decoded pieces = Decode(stream, data[0] % 5 + 1, upsample);
    if (whole.samples != pieces.samples || whole.error != pieces.error) std::abort();
  }
  return 0;
}
