// What a proxy sends that the server decodes by itself: option lists, G4 images, stream packets and deltas.
#include "base/byte_reader.h"
#include "xserver/ext/lbx/delta_cache.h"
#include "xserver/ext/lbx/g4_codec.h"
#include "xserver/ext/lbx/options.h"
#include "xserver/ext/lbx/zlib_stream.h"

// The first byte modulo four chooses the codec, and in the image case its bit of value 4 is used
// as well: 5 means images with that flag set.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace xserver::lbx;
  base::ByteReader in{{data, size}};
  const uint8_t kind = in.U8();
  const base::ByteSpan rest = in.Rest();
  switch (kind % 4) {
    case 0:
      LbxOptionParse(rest);
      break;
    case 1: {
      base::ByteReader shape{rest};
      const uint32_t width = shape.U16() % 4096 + 1;
      const uint32_t lines = shape.U8() % 64 + 1;
      // Lines are padded to whole 32-bit units: a width of 33 takes 8 bytes.
      const BitmapLayout layout{width, (width + 31) / 32 * 4, (kind & 4) != 0};
      base::ByteVector image(size_t{layout.bytesPerLine} * lines);
      LbxImageDecodeFaxG42D(shape.Rest(), image, layout);
      // Encodes whatever the decoder left in the image, so the encoder sees results of broken data
      // too.
      LbxImageEncodeFaxG42D(image, layout, image.size());
      break;
    }
    case 2: {
      // No socket stands behind the handle: the packets are stuffed, and the output goes to a sink.
      const LbxStreamOps ops = ZlibStreamOps(6);
      void* handle = ops.init(0, 6);
      if (!handle) break;
      ops.stuffInput(0, rest);
      std::array<uint8_t, 512> buffer;
      // Reads until nothing more comes or an error is returned, before the same bytes go the other
      // way.
      while (ops.read(0, buffer) > 0) {
      }
      base::ByteVector sink;
      ZlibDivertOutput(0, &sink);
      const base::ByteSpan buffers[] = {rest};
      ops.writeVector(0, std::span<const base::ByteSpan>(buffers));
      ops.flush(0);
      ops.freeHandle(handle);
      break;
    }
    case 3: {
      DeltaCache cache{4, 64};
      base::ByteReader items{rest};
      while (!items.AtEnd()) {
        const base::ByteSpan message = items.Bytes(items.U8() % 80);
        cache.Add(message);
        const uint8_t differences = items.U8();
        const uint8_t index = items.U8();
        // A difference takes two bytes and there are at most eight: a count byte of 20 gives 2
        // differences and 4 bytes. The index is passed on as it comes, from 0 to 255.
        cache.Decode(items.Bytes(2u * (differences % 9)), differences % 9, index);
        if (const auto match = cache.MinDiffs(message, 8)) {
          // Sized from the match, two bytes for each difference, before the encoder writes into
          // it.
          base::ByteVector out(2 * match->differences);
          cache.Encode(message, match->index, out);
        }
      }
      break;
    }
  }
  return 0;
}
