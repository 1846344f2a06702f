// Encoded photos: client photos and photomaps through the run-length and JPEG codecs, in pieces of
// any size, their events and errors, and encoded data kept as they came.
#include <cmath>
#include <functional>
#include <string>

#include "testing/host_process.h"
#include "xserver/codecs/tests/tiff_strips.h"
#include "xserver/xie/protocol/extension_state.h"
#include "xserver/xie/tests/fake_core.h"

namespace xserver::xie::testing {
namespace {

constexpr uint16_t kImportClientPhoto = 2, kImportPhotomap = 7, kExportClientPhoto = 31, kExportPhotomap = 36;
constexpr uint16_t kUncompressedSingle = 2, kUncompressedTriple = 3, kServerChoice = 1;
constexpr uint16_t kG31D = 4, kG32D = 6, kG42D = 8, kJpeg = 10, kTiff2 = 14, kPackBits = 16;
constexpr uint8_t kLSFirst = 1, kMSFirst = 2;
constexpr uint8_t kDecodeNotify = 1, kFloError = 6, kFloImplementation = 19, kFloTechnique = 17, kFloValue = 18;
constexpr uint8_t kEnded = 1;  // the state of GetClientData when the band is done

// A technique and its parameter words, written in the client's byte order.
struct Coding {
  uint16_t technique = 0;
  uint16_t words = 0;
  std::function<void(base::ByteWriter&)> params;
};

Coding Uncompressed(uint8_t stride = 1) {
  return {kUncompressedSingle, 2,
          [=](base::ByteWriter& out) { out.U8(kMSFirst).U8(kMSFirst).U8(stride).U8(0).U8(1).Zeros(3); }};
}
Coding UncompressedOut(uint8_t stride = 1) {
  return {kUncompressedSingle, 1, [=](base::ByteWriter& out) { out.U8(kMSFirst).U8(kMSFirst).U8(stride).U8(1); }};
}
// Decoding of a run-length technique: encodedOrder, normal 1, radiometric.
Coding RunDecode(uint16_t technique, uint8_t order = kMSFirst, uint8_t radiometric = 0) {
  return {technique, 1, [=](base::ByteWriter& out) { out.U8(order).U8(1).U8(radiometric).U8(0); }};
}
// Encoding: the layouts differ by technique.
Coding RunEncode(uint16_t technique, uint8_t order = kMSFirst) {
  switch (technique) {
    case kG31D:
      return {technique, 1, [=](base::ByteWriter& out) { out.U8(order).U8(0).U8(0).U8(0); }};
    case kG32D:
      return {technique, 2, [=](base::ByteWriter& out) { out.U8(order).U8(0).U8(0).U8(0).U32(2); }};
    case kPackBits:
      return {technique, 1, [=](base::ByteWriter& out) { out.U8(order).Zeros(3); }};
    default:
      return {technique, 1, [=](base::ByteWriter& out) { out.U8(order).U8(0).Zeros(2); }};
  }
}
Coding JpegDecode(uint8_t interleave = 2, uint8_t bandOrder = kLSFirst) {
  return {kJpeg, 1, [=](base::ByteWriter& out) { out.U8(interleave).U8(bandOrder).U8(0).U8(0); }};
}
// With interleaved bands, band 0 may be sampled `sampling` times as finely as the others.
Coding JpegEncode(uint8_t interleave = 2, uint8_t sampling = 1) {
  return {kJpeg, 4, [=](base::ByteWriter& out) {
            out.U8(interleave).U8(kLSFirst).U8(sampling).U8(1).U8(1).U8(sampling).U8(1).U8(1);
            out.U16(0).U16(0).U16(0).U16(0);
          }};
}

// Three byte bands, each in a stream of its own.
Coding ByPlane() {
  return {kUncompressedTriple, 4, [](base::ByteWriter& out) {
            out.U8(0).U8(0).U8(0).U8(kMSFirst).U8(8).U8(8).U8(8).U8(kMSFirst);
            out.U8(1).U8(1).U8(1).U8(kLSFirst).U8(2).Zeros(3);
          }};
}
Coding ByPlaneOut() {
  return {kUncompressedTriple, 3, [](base::ByteWriter& out) {
            out.U8(8).U8(8).U8(8).U8(kMSFirst).U8(1).U8(1).U8(1).U8(kMSFirst).U8(kLSFirst).U8(2);
            out.Zeros(2);
          }};
}

struct Image {
  uint32_t width = 0, height = 0, levels = 2;
  uint8_t bands = 1;
};

// 24 x 20 bitonal: line y is black from x = y to x = y + 4, one byte a line of 8 pixels.
std::vector<uint8_t> Diagonal(uint32_t height = 20) {
  std::vector<uint8_t> bits(3 * height, 0);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = y % 20; x < y % 20 + 5; ++x) bits[3 * y + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return bits;
}

// A smooth 16 x 16 grey ramp, one byte a pixel.
std::vector<uint8_t> Ramp(uint8_t bias = 0) {
  std::vector<uint8_t> pixels(256);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(bias + (i % 16) * 8 + (i / 16) * 4);
  return pixels;
}

class PhotoCoding : public XieTest {
 protected:
  void SetUp() override {
    XieTest::SetUp();
    ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
    ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotomap).U32(map_)), XStatus::Success);
  }

  static void Import(base::ByteWriter& out, const Image& image, const Coding& coding, uint8_t notify = 0) {
    out.U16(kImportClientPhoto).U16(static_cast<uint16_t>(12 + coding.words)).U8(notify).U8(image.bands == 3 ? 2 : 1);
    out.U16(0);
    const uint32_t others = image.bands == 3 ? 1 : 0;
    out.U32(image.width).U32(image.width * others).U32(image.width * others);
    out.U32(image.height).U32(image.height * others).U32(image.height * others);
    out.U32(image.levels).U32(image.levels * others).U32(image.levels * others);
    out.U16(coding.technique).U16(coding.words);
    coding.params(out);
  }
  static void Export(base::ByteWriter& out, uint16_t source, const Coding& coding, uint8_t notify = 1) {
    out.U16(kExportClientPhoto).U16(static_cast<uint16_t>(3 + coding.words)).U16(source).U8(notify).U8(0);
    out.U16(coding.technique).U16(coding.words);
    coding.params(out);
  }
  void StoreInto(base::ByteWriter& out, uint16_t source, const Coding& coding) const {
    out.U16(kExportPhotomap).U16(static_cast<uint16_t>(4 + coding.words)).U16(source).U16(0).U32(map_);
    out.U16(coding.technique).U16(coding.words);
    if (coding.params) coding.params(out);
  }
  void FromPhotomap(base::ByteWriter& out, uint8_t notify = 0) const {
    out.U16(kImportPhotomap).U16(3).U32(map_).U8(notify).Zeros(3);
  }

  // An immediate photoflo of two elements with notify; the packets it sent so far are kept.
  void Execute(const std::function<void(base::ByteWriter&)>& elements, uint16_t count = 2) {
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    request.U32(space_).U32(++flo_).U16(count).U8(1).U8(0);
    elements(request);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    Keep();
  }
  // The last piece ends the band, unless `more` follow.
  void Put(std::span<const uint8_t> bytes, size_t piece, uint8_t band = 0, bool more = false) {
    for (size_t at = 0; at < bytes.size() || at == 0; at += piece) {
      const size_t count = std::min(piece, bytes.size() - at);
      const bool final = at + count >= bytes.size() && !more;
      base::ByteWriter request = Request(a_, Minor::PutClientData);
      request.U32(space_).U32(flo_).U16(1).U8(final).U8(band).U32(static_cast<uint32_t>(count));
      request.Bytes(bytes.subspan(at, count));
      ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
      Keep();
      if (at + count >= bytes.size()) break;
    }
  }
  // Everything the export holds of the band, until it is done.
  std::vector<uint8_t> Get(uint8_t band = 0, uint16_t tag = 2) {
    std::vector<uint8_t> bytes;
    for (int round = 0; round < 1000; ++round) {
      base::ByteWriter request = Request(a_, Minor::GetClientData);
      EXPECT_EQ(Send(a_, std::move(request.U32(space_).U32(flo_).U32(4096).U16(tag).U8(0).U8(band))), XStatus::Success);
      if (a_.output.empty() || a_.output[0] != 1) {
        Keep();
        break;
      }
      base::ByteReader in = Output(a_);
      in.Skip(1);
      const uint8_t state = in.U8();
      in.Skip(6);
      const uint32_t count = in.U32();
      in.Skip(20);
      const base::ByteSpan data = in.Bytes(count);
      bytes.insert(bytes.end(), data.begin(), data.end());
      in.Align(4);
      const base::ByteSpan rest = in.Rest();
      for (size_t at = 0; at + 32 <= rest.size(); at += 32)
        packets_.emplace_back(rest.begin() + at, rest.begin() + at + 32);
      if (state == kEnded || count == 0) break;
    }
    return bytes;
  }
  void Keep() {
    for (size_t at = 0; at + 32 <= a_.output.size(); at += 32)
      packets_.emplace_back(a_.output.begin() + at, a_.output.begin() + at + 32);
    a_.output.clear();
  }
  // The first photoflo error of any code.
  const std::vector<uint8_t>* AnyFloError() const {
    for (const auto& packet : packets_)
      if (packet[0] == 0 && packet[1] == kErrorBase + kFloError) return &packet;
    return nullptr;
  }
  const std::vector<uint8_t>* Packet(uint8_t code, bool error = false) const {
    for (const auto& packet : packets_)
      if (error ? packet[0] == 0 && packet[1] == kErrorBase + kFloError && packet[11] == code
                : packet[0] == kEventBase + code)
        return &packet;
    return nullptr;
  }
  size_t EventCount(uint8_t code) const {
    return static_cast<size_t>(std::count_if(packets_.begin(), packets_.end(),
                                             [&](const auto& packet) { return packet[0] == kEventBase + code; }));
  }
  uint32_t U32At(const std::vector<uint8_t>& packet, size_t at) const {
    base::ByteReader in{std::span(packet).subspan(at), a_.swapped ? base::ByteOrder::Big : base::ByteOrder::Little};
    return in.U32();
  }

  // Uncompressed client data through the coding and back.
  std::vector<uint8_t> Encode(const Image& image, std::span<const uint8_t> pixels, const Coding& in,
                              const Coding& out) {
    Execute([&](base::ByteWriter& request) {
      Import(request, image, in);
      Export(request, 1, out);
    });
    Put(pixels, pixels.size());
    return Get();
  }
  std::vector<uint8_t> Decode(const Image& image, std::span<const uint8_t> coded, const Coding& in, const Coding& out,
                              size_t piece, uint8_t notify = 0) {
    Execute([&](base::ByteWriter& request) {
      Import(request, image, in, notify);
      Export(request, 1, out);
    });
    Put(coded, piece);
    return Get();
  }
  uint16_t StoredTechnique() {
    EXPECT_EQ(Send(a_, Request(a_, Minor::QueryPhotomap).U32(map_)), XStatus::Success);
    base::ByteReader reply = Output(a_);
    reply.Skip(10);
    const uint16_t technique = reply.U16();
    a_.output.clear();
    return technique;
  }

  const uint32_t space_ = IdOf(a_, 50), map_ = IdOf(a_, 51);
  uint32_t flo_ = 0;
  std::vector<std::vector<uint8_t>> packets_;
};

TEST_P(PhotoCoding, EveryRunCodingComesBackWholeFromPiecesOfAnySize) {
  const Image image{24, 20};
  const std::vector<uint8_t> pixels = Diagonal();
  for (const uint16_t technique : {kG31D, kG32D, kG42D, kTiff2, kPackBits}) {
    for (const uint8_t order : {kLSFirst, kMSFirst}) {
      const std::vector<uint8_t> coded = Encode(image, pixels, Uncompressed(), RunEncode(technique, order));
      ASSERT_FALSE(coded.empty()) << technique;
      for (const size_t piece : {size_t{1}, size_t{3}, coded.size()}) {
        EXPECT_EQ(Decode(image, coded, RunDecode(technique, order), UncompressedOut(), piece), pixels)
            << technique << " order " << int(order) << " in pieces of " << piece;
      }
    }
  }
  // PackBits codes the bits of deeper lines too.
  const Image grey{16, 16, 256};
  const std::vector<uint8_t> ramp = Ramp();
  for (const uint8_t order : {kLSFirst, kMSFirst}) {
    const std::vector<uint8_t> packed = Encode(grey, ramp, Uncompressed(8), RunEncode(kPackBits, order));
    EXPECT_EQ(Decode(grey, packed, RunDecode(kPackBits, order), UncompressedOut(8), 3), ramp) << int(order);
  }
  EXPECT_EQ(AnyFloError(), nullptr);
}

// A fax page's width: tiffcp's streams decode to the image, whole and in 3-byte pieces, and
// tiffcp decodes the extension's own streams to it.
TEST_P(PhotoCoding, StreamsAgreeWithTiffcpBothWays) {
  constexpr uint32_t kFaxWidth = 1728, kLines = 64;
  const Image page{kFaxWidth, kLines};
  std::vector<uint8_t> image(kFaxWidth / 8 * kLines);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i / 216 % 7 == 0 ? i * 37 >> 3 : 0);
  const struct {
    uint16_t technique;
    const char* name;
    uint32_t compression, options;
  } codings[] = {{kG31D, "g3:1d", 3, 0},
                 {kG32D, "g3:2d", 3, 1},
                 {kG42D, "g4", 4, 0},
                 {kTiff2, nullptr, 2, 0},
                 {kPackBits, "packbits", 32773, 0}};
  for (const auto& [technique, name, compression, options] : codings) {
    SCOPED_TRACE(technique);
    if (name) {
      const base::ByteVector theirs = codecs::Recode(codecs::Tiff(image, 1, 0, kFaxWidth, kLines), name);
      for (const size_t piece : {size_t{3}, theirs.size()})
        EXPECT_TRUE(Decode(page, theirs, RunDecode(technique), UncompressedOut(), piece) == image) << piece;
    }
    const std::vector<uint8_t> ours = Encode(page, image, Uncompressed(), RunEncode(technique));
    EXPECT_TRUE(codecs::Recode(codecs::Tiff(ours, compression, options, kFaxWidth, kLines), "none") == image);
  }
  EXPECT_EQ(AnyFloError(), nullptr);
}

TEST_P(PhotoCoding, WhiteLinesCodeAsTheStandardsSay) {
  // T.6: a white line over a white reference line is one vertical mode code, the bit 1.
  const std::vector<uint8_t> white(3 * 8, 0);
  EXPECT_EQ(Encode({24, 8}, white, Uncompressed(), RunEncode(kG42D)), std::vector<uint8_t>{0xFF});
  // PackBits: three equal bytes are the repeat count -2 and the byte.
  EXPECT_EQ(Encode({24, 2}, std::vector<uint8_t>(6, 0), Uncompressed(), RunEncode(kPackBits)),
            (std::vector<uint8_t>{0xFE, 0x00, 0xFE, 0x00}));
  // The same bytes, LSFirst: each byte's bits reversed.
  EXPECT_EQ(Encode({24, 2}, std::vector<uint8_t>(6, 0), Uncompressed(), RunEncode(kPackBits, kLSFirst)),
            (std::vector<uint8_t>{0x7F, 0x00, 0x7F, 0x00}));
  // Decoding with normal 0 gives pixel i in bit i mod 8.
  const Coding reversed{kG42D, 1, [](base::ByteWriter& out) { out.U8(kMSFirst).U8(0).U8(0).U8(0); }};
  const std::vector<uint8_t> pixels = Diagonal();
  const std::vector<uint8_t> coded = Encode({24, 20}, pixels, Uncompressed(), RunEncode(kG42D));
  const std::vector<uint8_t> decoded = Decode({24, 20}, coded, reversed, UncompressedOut(), coded.size());
  ASSERT_EQ(decoded.size(), pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    uint8_t mirrored = 0;
    for (int bit = 0; bit < 8; ++bit) mirrored |= static_cast<uint8_t>(((pixels[i] >> bit) & 1) << (7 - bit));
    EXPECT_EQ(decoded[i], mirrored) << i;
  }
}

TEST_P(PhotoCoding, ShortRunCodedDataEndTheImageOrFailIt) {
  const std::vector<uint8_t> coded = Encode({24, 20}, Diagonal(), Uncompressed(), RunEncode(kG31D));
  // Ten lines missing: the image ends white, and DecodeNotify tells of the lines made.
  packets_.clear();
  const std::vector<uint8_t> filled = Decode({24, 30}, coded, RunDecode(kG31D), UncompressedOut(), 5, 1);
  std::vector<uint8_t> expected = Diagonal();
  expected.resize(3 * 30, 0);
  EXPECT_EQ(filled, expected);
  const std::vector<uint8_t>* notify = Packet(kDecodeNotify);
  ASSERT_NE(notify, nullptr);
  EXPECT_EQ((*notify)[22], 0) << "not aborted";
  EXPECT_EQ(U32At(*notify, 24), 24u) << "width";
  EXPECT_EQ(U32At(*notify, 28), 20u) << "lines made";
  EXPECT_EQ(AnyFloError(), nullptr);

  // With radiometric 1 the white lines are 1 bits.
  const std::vector<uint8_t> ones =
      Decode({24, 30},
             Encode({24, 20}, Diagonal(), Uncompressed(),
                    {kG31D, 1, [](base::ByteWriter& out) { out.U8(kMSFirst).U8(0).U8(1).U8(0); }}),
             RunDecode(kG31D, kMSFirst, 1), UncompressedOut(), 7);
  ASSERT_EQ(ones.size(), 90u);
  EXPECT_EQ(std::vector<uint8_t>(ones.begin() + 60, ones.end()), std::vector<uint8_t>(30, 0xFF));

  // Twenty lines missing: the photoflo fails with the lines made and the decoder's error.
  packets_.clear();
  Decode({24, 40}, coded, RunDecode(kG31D), UncompressedOut(), coded.size(), 1);
  notify = Packet(kDecodeNotify);
  ASSERT_NE(notify, nullptr);
  EXPECT_EQ((*notify)[22], 1) << "aborted";
  EXPECT_EQ(U32At(*notify, 28), 20u);
  const std::vector<uint8_t>* error = Packet(kFloValue, true);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(U32At(*error, 20) & 0xFFFF, 20u) << "lines made";
  EXPECT_NE(U32At(*error, 20) >> 16, 0u) << "the decoder's error";
}

// A program's output for its input.
std::string Filter(const std::string& command, const std::string& input) {
  const ::testing::TempFolder folder;
  folder.Write("in", input);
  EXPECT_EQ(::testing::RunCommand("cd " + folder.Path() + " && " + command + " <in >out").output, "") << "no warning";
  return folder.Read("out").value_or("");
}

TEST_P(PhotoCoding, JpegImagesComeBackCloseFromPiecesOfAnySize) {
  const Image grey{16, 16, 256};
  const std::vector<uint8_t> pixels = Ramp();
  const std::vector<uint8_t> coded = Encode(grey, pixels, Uncompressed(8), JpegEncode());
  ASSERT_GE(coded.size(), 4u);
  EXPECT_EQ(coded[0], 0xFF);
  EXPECT_EQ(coded[1], 0xD8) << "start of image";
  EXPECT_EQ(coded[coded.size() - 2], 0xFF);
  EXPECT_EQ(coded.back(), 0xD9) << "end of image, and nothing after it";
  const std::vector<uint8_t> whole = Decode(grey, coded, JpegDecode(), UncompressedOut(8), coded.size());
  EXPECT_EQ(Decode(grey, coded, JpegDecode(), UncompressedOut(8), 1), whole);
  ASSERT_EQ(whole.size(), pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) EXPECT_NEAR(whole[i], pixels[i], 6) << i;
  EXPECT_EQ(AnyFloError(), nullptr);

  // A frame of another size than the element's is refused before any row.
  Decode({16, 8, 256}, coded, JpegDecode(), UncompressedOut(8), coded.size());
  EXPECT_NE(Packet(kFloImplementation, true), nullptr);
  // The baseline codes bytes: the decoder makes no bitonal band, and says so when the photoflo runs.
  packets_.clear();
  Execute([&](base::ByteWriter& request) {
    Import(request, {16, 16, 2}, JpegDecode());
    Export(request, 1, UncompressedOut());
  });
  EXPECT_NE(Packet(kFloImplementation, true), nullptr);
  EXPECT_EQ(Packet(kFloTechnique, true), nullptr);
}

// The codings refuse only what their coders cannot run on: the run decoders make a single bit band, and say so when
// the photoflo runs; a JPEG stream of three bands needs every band as wide as band 0.
TEST_P(PhotoCoding, CodersRefuseOnlyWhatTheyCannotRun) {
  Execute([&](base::ByteWriter& request) {
    Import(request, {24, 20, 256}, RunDecode(kG31D));
    Export(request, 1, UncompressedOut(8));
  });
  EXPECT_NE(Packet(kFloImplementation, true), nullptr);
  EXPECT_EQ(Packet(kFloTechnique, true), nullptr);
  packets_.clear();

  // kFactor 0 codes as 1: every line one-dimensional.
  const auto g32d = [](uint32_t kFactor) {
    return Coding{kG32D, 2, [=](base::ByteWriter& out) { out.U8(kMSFirst).U8(0).U8(0).U8(0).U32(kFactor); }};
  };
  const std::vector<uint8_t> pixels = Diagonal();
  const std::vector<uint8_t> coded = Encode({24, 20}, pixels, Uncompressed(), g32d(0));
  EXPECT_FALSE(coded.empty());
  EXPECT_EQ(coded, Encode({24, 20}, pixels, Uncompressed(), g32d(1)));
  EXPECT_EQ(AnyFloError(), nullptr);

  for (const uint32_t middleWidth : {8u, 16u}) {
    packets_.clear();
    Execute([&](base::ByteWriter& request) {
      request.U16(kImportClientPhoto).U16(16).U8(0).U8(2).U16(0);
      request.U32(16).U32(middleWidth).U32(16).U32(16).U32(16).U32(16).U32(256).U32(256).U32(256);
      request.U16(kUncompressedTriple).U16(4);
      ByPlane().params(request);
      Export(request, 1, JpegEncode(1));
    });
    EXPECT_EQ(Packet(kFloTechnique, true) != nullptr, middleWidth < 16) << middleWidth;
  }

  // Sampling factors that the encoder cannot set up: a technique error for the client's export, the
  // encoder's failure for a photomap's.
  for (const bool client : {true, false}) {
    packets_.clear();
    Execute([&](base::ByteWriter& request) {
      Import(request, {16, 16, 256, 3}, ByPlane());
      if (client)
        Export(request, 1, JpegEncode(1, 3));
      else
        StoreInto(request, 1, JpegEncode(1, 3));
    });
    EXPECT_NE(Packet(client ? kFloTechnique : kFloImplementation, true), nullptr) << client;
  }
}

// Baseline JPEG codes 8-bit samples: a band of any other depth is refused when the photoflo starts, before a byte
// of it is coded.
TEST_P(PhotoCoding, JpegTakesOnlyEightBitBands) {
  for (const uint32_t levels : {128u, 512u, 65536u}) {
    packets_.clear();
    Execute([&](base::ByteWriter& request) {
      Import(request, {16, 16, levels}, Uncompressed(16));
      Export(request, 1, JpegEncode());
    });
    EXPECT_NE(Packet(kFloTechnique, true), nullptr) << levels;
  }
  packets_.clear();
  Execute([&](base::ByteWriter& request) {
    Import(request, {16, 16, 256}, Uncompressed(8));
    Export(request, 1, JpegEncode());
  });
  EXPECT_EQ(AnyFloError(), nullptr);
}

// A stream of several strips, as djpeg reads it, and as the import reads it again.
TEST_P(PhotoCoding, DjpegReadsAJpegExportOfSeveralStrips) {
  constexpr uint32_t kWidth = 320, kHeight = 200;
  const Image grey{kWidth, kHeight, 256};
  std::vector<uint8_t> pixels(size_t{kWidth} * kHeight);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const double wave = 110 + 50 * std::sin(i % kWidth / 5.0) + 40 * std::cos(i / kWidth / 3.0);
    pixels[i] = static_cast<uint8_t>(wave + (i * 2654435761u >> 13) % 50);  // at most 249
  }
  const std::vector<uint8_t> coded = Encode(grey, pixels, Uncompressed(8), JpegEncode());
  ASSERT_GT(coded.size(), 8192u) << "more than one strip";
  const std::string file = Filter("djpeg -dct int -pnm", std::string(coded.begin(), coded.end()));
  ASSERT_GE(file.size(), pixels.size());
  const std::string peer = file.substr(file.size() - pixels.size());
  const std::vector<uint8_t> decoded = Decode(grey, coded, JpegDecode(), UncompressedOut(8), 1000);
  ASSERT_EQ(decoded.size(), pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) ASSERT_NEAR(decoded[i], static_cast<uint8_t>(peer[i]), 2) << i;
}

// Three bands in streams of their own: each stream has its band's size, and with band order
// MSFirst stream 0 holds band 2.
TEST_P(PhotoCoding, SeparateJpegStreamsTakeTheirBandsSizeAndOrder) {
  const std::array<Image, 3> sizes{{{16, 16, 256}, {8, 8, 256}, {8, 16, 256}}};
  std::array<std::vector<uint8_t>, 3> planes;
  for (uint8_t b = 0; b < 3; ++b)
    for (uint32_t i = 0; i < sizes[b].width * sizes[b].height; ++i)
      planes[b].push_back(static_cast<uint8_t>(40 + 60 * b + (i % sizes[b].width) * 3));
  for (const uint8_t order : {kLSFirst, kMSFirst}) {
    SCOPED_TRACE(int{order});
    Execute([&](base::ByteWriter& request) {
      const Coding byPlane = ByPlane();
      request.U16(kImportClientPhoto).U16(static_cast<uint16_t>(12 + byPlane.words)).U8(0).U8(2).U16(0);
      for (const Image& size : sizes) request.U32(size.width);
      for (const Image& size : sizes) request.U32(size.height);
      for (const Image& size : sizes) request.U32(size.levels);
      request.U16(byPlane.technique).U16(byPlane.words);
      byPlane.params(request);
      request.U16(kExportClientPhoto).U16(7).U16(1).U8(1).U8(0).U16(kJpeg).U16(4);
      request.U8(2).U8(order).U8(1).U8(1).U8(1).U8(1).U8(1).U8(1).U16(0).U16(0).U16(0).U16(0);
    });
    for (uint8_t b = 0; b < 3; ++b) Put(planes[b], planes[b].size(), b);
    std::array<std::vector<uint8_t>, 3> streams;
    for (uint8_t b = 0; b < 3; ++b) streams[b] = Get(b);
    EXPECT_EQ(AnyFloError(), nullptr);
    for (uint8_t k = 0; k < 3; ++k) {
      const uint8_t b = order == kMSFirst ? 2 - k : k;
      const std::vector<uint8_t> decoded =
          Decode(sizes[b], streams[k], JpegDecode(), UncompressedOut(8), streams[k].size());
      ASSERT_EQ(decoded.size(), planes[b].size()) << "stream " << int{k};
      for (size_t i = 0; i < decoded.size(); ++i) EXPECT_NEAR(decoded[i], planes[b][i], 6) << int{k} << " " << i;
    }
  }
}

TEST_P(PhotoCoding, InterleavedJpegBandsFollowTheBandOrder) {
  const Image colour{16, 16, 256, 3};
  std::vector<uint8_t> planes;
  for (const uint8_t value : {40, 130, 220}) planes.insert(planes.end(), 256, value);
  const Coding byPlane = ByPlane(), byPlaneOut = ByPlaneOut();
  Execute([&](base::ByteWriter& request) {
    Import(request, colour, byPlane);
    Export(request, 1, JpegEncode(1));
  });
  for (uint8_t band = 0; band < 3; ++band) Put(std::span(planes).subspan(256 * band, 256), 256, band);
  const std::vector<uint8_t> coded = Get();
  ASSERT_FALSE(coded.empty());
  // Band 0 sampled twice as finely both ways, as djpeg reads it.
  Execute([&](base::ByteWriter& request) {
    Import(request, colour, byPlane);
    Export(request, 1, JpegEncode(1, 2));
  });
  for (uint8_t band = 0; band < 3; ++band) Put(std::span(planes).subspan(256 * band, 256), 256, band);
  const std::vector<uint8_t> sampled = Get();
  const std::string read = Filter("djpeg -pnm", std::string(sampled.begin(), sampled.end()));
  EXPECT_EQ(read.size(), std::string("P6\n16 16\n255\n").size() + 3 * 256);

  // Decoded with band order MSFirst, the first component fills band 2.
  Execute([&](base::ByteWriter& request) {
    Import(request, colour, JpegDecode(1, kMSFirst));
    Export(request, 1, byPlaneOut);
  });
  Put(coded, 10);
  for (uint8_t band = 0; band < 3; ++band) {
    const std::vector<uint8_t> bytes = Get(band);
    ASSERT_EQ(bytes.size(), 256u) << int(band);
    const int expected = band == 0 ? 220 : band == 1 ? 130 : 40;
    for (const uint8_t value : bytes) ASSERT_NEAR(value, expected, 2) << int(band);
  }
}

// Three interleaved bands over several output strips each: every band's rows reach its own
// strips in order, whatever the pieces the stream comes in.
TEST_P(PhotoCoding, InterleavedJpegBandsFillSeveralStripsEach) {
  constexpr uint32_t kWidth = 64, kHeight = 300, kPlane = kWidth * kHeight;
  const Image colour{kWidth, kHeight, 256, 3};
  std::vector<uint8_t> planes(3 * kPlane);
  for (size_t i = 0; i < planes.size(); ++i)
    planes[i] = static_cast<uint8_t>(i % kWidth * 2 + i % kPlane / kWidth / 4 + 20 * (i / kPlane));
  Execute([&](base::ByteWriter& request) {
    Import(request, colour, ByPlane());
    Export(request, 1, JpegEncode(1));
  });
  for (uint8_t band = 0; band < 3; ++band) Put(std::span(planes).subspan(kPlane * band, kPlane), kPlane, band);
  const std::vector<uint8_t> coded = Get();
  ASSERT_FALSE(coded.empty());
  for (const size_t piece : {size_t{997}, coded.size()}) {
    Execute([&](base::ByteWriter& request) {
      Import(request, colour, JpegDecode(1));
      Export(request, 1, ByPlaneOut());
    });
    Put(coded, piece);
    for (uint8_t band = 0; band < 3; ++band) {
      const std::vector<uint8_t> bytes = Get(band);
      ASSERT_EQ(bytes.size(), kPlane) << int(band);
      for (size_t i = 0; i < kPlane; ++i) ASSERT_NEAR(bytes[i], planes[kPlane * band + i], 6) << int(band) << " " << i;
    }
  }
  EXPECT_EQ(AnyFloError(), nullptr);
}

TEST_P(PhotoCoding, AProgressiveFrameFailsWithDecodeNotify) {
  std::string grey = "P5 67 45 255\n";
  for (int i = 0; i < 67 * 45; ++i) grey += static_cast<char>(i % 67 * 3);
  const std::string progressive = Filter("cjpeg -progressive -grayscale", grey);
  ASSERT_FALSE(progressive.empty());
  Decode({67, 45, 256}, base::AsBytes(progressive), JpegDecode(), UncompressedOut(8), 1, 1);
  const std::vector<uint8_t>* notify = Packet(kDecodeNotify);
  ASSERT_NE(notify, nullptr);
  EXPECT_EQ((*notify)[22], 1) << "aborted";
  EXPECT_EQ(U32At(*notify, 24), 67u);
  const std::vector<uint8_t>* error = Packet(kFloValue, true);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(U32At(*error, 20), 45u) << "the band's height";
}

TEST_P(PhotoCoding, EncodedPhotomapsDecodeAndKeepTheirStream) {
  const Image image{24, 20};
  const std::vector<uint8_t> pixels = Diagonal();
  const std::vector<uint8_t> coded = Encode(image, pixels, Uncompressed(), RunEncode(kG42D));

  // Lines encoded into the photomap.
  Execute([&](base::ByteWriter& request) {
    Import(request, image, Uncompressed());
    StoreInto(request, 1, RunEncode(kG42D));
  });
  Put(pixels, 7);
  EXPECT_EQ(StoredTechnique(), kG42D);
  Execute([&](base::ByteWriter& request) {
    FromPhotomap(request);
    Export(request, 1, UncompressedOut());
  });
  EXPECT_EQ(Get(), pixels) << "decoded";
  Execute([&](base::ByteWriter& request) {
    FromPhotomap(request);
    Export(request, 1, RunEncode(kG42D));
  });
  EXPECT_EQ(Get(), coded) << "the stored stream as it is";

  // A stream that arrives in the encoding asked for is stored unchanged, bytes after its last
  // line included, which encoding again would drop.
  std::vector<uint8_t> padded = coded;
  padded.insert(padded.end(), {0x00, 0x00});
  Execute([&](base::ByteWriter& request) {
    Import(request, image, RunDecode(kG42D));
    StoreInto(request, 1, RunEncode(kG42D));
  });
  Put(padded, 3);
  Execute([&](base::ByteWriter& request) {
    FromPhotomap(request);
    Export(request, 1, RunEncode(kG42D));
  });
  EXPECT_EQ(Get(), padded);
  // In another encoding it is decoded and encoded again.
  Execute([&](base::ByteWriter& request) {
    FromPhotomap(request);
    Export(request, 1, RunEncode(kTiff2));
  });
  EXPECT_EQ(Get(), Encode(image, pixels, Uncompressed(), RunEncode(kTiff2)));
  EXPECT_EQ(AnyFloError(), nullptr);
}

TEST_P(PhotoCoding, ServerChoiceKeepsBitonalLinesCompact) {
  const Image image{24, 20};
  const std::vector<uint8_t> pixels = Diagonal();
  const Coding compact{kServerChoice, 1, [](base::ByteWriter& out) { out.U8(1).Zeros(3); }};
  Execute([&](base::ByteWriter& request) {
    Import(request, image, Uncompressed());
    StoreInto(request, 1, compact);
  });
  Put(pixels, pixels.size());
  EXPECT_EQ(StoredTechnique(), kPackBits);
  Execute([&](base::ByteWriter& request) {
    FromPhotomap(request);
    Export(request, 1, UncompressedOut());
  });
  EXPECT_EQ(Get(), pixels);

  // Encoded data are kept in their own encoding.
  const std::vector<uint8_t> coded = Encode(image, pixels, Uncompressed(), RunEncode(kG31D));
  Execute([&](base::ByteWriter& request) {
    Import(request, image, RunDecode(kG31D));
    StoreInto(request, 1, compact);
  });
  Put(coded, 4);
  EXPECT_EQ(StoredTechnique(), kG31D);
  Execute([&](base::ByteWriter& request) {
    FromPhotomap(request);
    Export(request, 1, UncompressedOut());
  });
  EXPECT_EQ(Get(), pixels);

  // Deeper lines are kept as they are, and so are bitonal ones without the preference.
  const Coding compactOne{kServerChoice, 1, [](base::ByteWriter& out) { out.U8(1).Zeros(3); }};
  Execute([&](base::ByteWriter& request) {
    Import(request, {16, 16, 256}, Uncompressed(8));
    StoreInto(request, 1, compactOne);
  });
  Put(Ramp(), 256);
  EXPECT_EQ(StoredTechnique(), kUncompressedSingle);
  Execute([&](base::ByteWriter& request) {
    Import(request, image, Uncompressed());
    StoreInto(request, 1, {kServerChoice, 0, nullptr});
  });
  Put(pixels, pixels.size());
  EXPECT_EQ(StoredTechnique(), kUncompressedSingle);
  EXPECT_EQ(AnyFloError(), nullptr);
}

// A stream that the client ends early holds none of its band's lines, while the other streams
// go on to their ends.
TEST_P(PhotoCoding, AJpegStreamEndedByTheClientLetsGoOfItsBand) {
  constexpr uint32_t kWidth = 16, kHeight = 2048, kPlane = kWidth * kHeight;
  const Image colour{kWidth, kHeight, 256, 3};
  std::vector<uint8_t> planes(3 * kPlane);
  for (size_t i = 0; i < planes.size(); ++i) planes[i] = static_cast<uint8_t>(i * 7 % 251);
  Execute([&](base::ByteWriter& request) {
    Import(request, colour, ByPlane());
    Export(request, 1, JpegEncode());
  });
  base::ByteWriter end = Request(a_, Minor::GetClientData);
  ASSERT_EQ(Send(a_, std::move(end.U32(space_).U32(flo_).U32(4096).U16(2).U8(1).U8(0))), XStatus::Success);
  a_.output.clear();
  const int32_t before = xieStripCount;
  Put(std::span(planes).first(kPlane), 4096, 0);
  EXPECT_LE(xieStripCount, before + 1) << "band 0's lines are not kept";
  for (uint8_t band = 1; band < 3; ++band) {
    Put(std::span(planes).subspan(kPlane * band, kPlane), kPlane, band);
    const std::vector<uint8_t> stream = Get(band);
    ASSERT_GE(stream.size(), 2u);
    EXPECT_EQ(stream[stream.size() - 2], 0xFF);
    EXPECT_EQ(stream.back(), 0xD9) << "band " << int{band} << " ends its stream";
  }
  EXPECT_EQ(AnyFloError(), nullptr);
}

// Stored as three streams, the last band first, the bands come back each in its place.
TEST_P(PhotoCoding, ThreeJpegStreamsInReverseOrderAreStoredAndComeBack) {
  const Image colour{16, 16, 256, 3};
  std::vector<uint8_t> planes;
  for (const uint8_t value : {40, 130, 220}) planes.insert(planes.end(), 256, value);
  const Coding reversed{kJpeg, 4, [](base::ByteWriter& out) {
                          out.U8(2).U8(kMSFirst).U8(1).U8(1).U8(1).U8(1).U8(1).U8(1);
                          out.U16(0).U16(0).U16(0).U16(0);
                        }};
  Execute([&](base::ByteWriter& request) {
    Import(request, colour, ByPlane());
    StoreInto(request, 1, reversed);
  });
  for (uint8_t band = 0; band < 3; ++band) Put(std::span(planes).subspan(256 * band, 256), 256, band);
  EXPECT_EQ(StoredTechnique(), kJpeg);
  Execute([&](base::ByteWriter& request) {
    FromPhotomap(request);
    Export(request, 1, ByPlaneOut());
  });
  for (uint8_t band = 0; band < 3; ++band) {
    const std::vector<uint8_t> bytes = Get(band);
    ASSERT_EQ(bytes.size(), 256u) << int(band);
    for (const uint8_t value : bytes) ASSERT_NEAR(value, planes[256 * band], 2) << int(band);
  }
  EXPECT_EQ(AnyFloError(), nullptr);
}

// Three streams coded in one activation are told of stream by stream: the last band first when
// the band order is MSFirst.
TEST_P(PhotoCoding, SeparateJpegStreamsAreAvailableInTheirOrder) {
  constexpr uint8_t kExportAvailable = 2, kNewData = 3;
  const Image colour{16, 16, 256, 3};
  std::vector<uint8_t> planes;
  for (const uint8_t value : {40, 130, 220}) planes.insert(planes.end(), 256, value);
  Execute([&](base::ByteWriter& request) {
    Import(request, colour, ByPlane());
    StoreInto(request, 1, ByPlaneOut());
  });
  for (uint8_t band = 0; band < 3; ++band) Put(std::span(planes).subspan(256 * band, 256), 256, band);
  for (const auto& [order, first] : {std::pair{kMSFirst, 2}, {kLSFirst, 0}}) {
    SCOPED_TRACE(int{order});
    packets_.clear();
    const Coding separate{kJpeg, 4, [order](base::ByteWriter& out) {
                            out.U8(2).U8(order).U8(1).U8(1).U8(1).U8(1).U8(1).U8(1);
                            out.U16(0).U16(0).U16(0).U16(0);
                          }};
    Execute([&](base::ByteWriter& request) {
      FromPhotomap(request);
      Export(request, 1, separate, kNewData);
    });
    std::vector<int> bands;
    for (const auto& packet : packets_)
      if (packet[0] == kEventBase + kExportAvailable) bands.push_back(packet[1]);
    EXPECT_EQ(bands, (std::vector<int>{first, 1, 2 - first}));
  }
  EXPECT_EQ(AnyFloError(), nullptr);
}

TEST_P(PhotoCoding, ThreeBandsInOneJpegStreamAreStoredAndComeBack) {
  const Image colour{16, 16, 256, 3};
  std::vector<uint8_t> planes;
  for (const uint8_t value : {40, 130, 220}) planes.insert(planes.end(), 256, value);
  Execute([&](base::ByteWriter& request) {
    Import(request, colour, ByPlane());
    StoreInto(request, 1, JpegEncode(1));
  });
  for (uint8_t band = 0; band < 3; ++band) Put(std::span(planes).subspan(256 * band, 256), 256, band);
  ASSERT_EQ(Send(a_, Request(a_, Minor::QueryPhotomap).U32(map_)), XStatus::Success);
  base::ByteReader reply = Output(a_);
  reply.Skip(8);
  EXPECT_EQ(reply.U8(), 2) << "three bands";
  reply.Skip(1);
  EXPECT_EQ(reply.U16(), kJpeg);
  for (const uint32_t expected : {16, 16, 16, 16, 16, 16, 256, 256, 256}) EXPECT_EQ(reply.U32(), expected);
  a_.output.clear();

  // Kept by ServerChoice in the form it is stored in, and read back from there.
  const uint32_t copy = IdOf(a_, 52);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotomap).U32(copy)), XStatus::Success);
  Execute([&](base::ByteWriter& request) {
    FromPhotomap(request);
    request.U16(kExportPhotomap).U16(5).U16(1).U16(0).U32(copy).U16(kServerChoice).U16(1).U8(1).Zeros(3);
  });
  ASSERT_EQ(Send(a_, Request(a_, Minor::QueryPhotomap).U32(copy)), XStatus::Success);
  base::ByteReader copied = Output(a_);
  copied.Skip(10);
  EXPECT_EQ(copied.U16(), kJpeg);
  a_.output.clear();
  Execute([&](base::ByteWriter& request) {
    request.U16(kImportPhotomap).U16(3).U32(copy).U8(0).Zeros(3);
    Export(request, 1, ByPlaneOut());
  });
  for (uint8_t band = 0; band < 3; ++band) {
    const std::vector<uint8_t> bytes = Get(band);
    ASSERT_EQ(bytes.size(), 256u) << int(band);
    for (const uint8_t value : bytes) ASSERT_NEAR(value, planes[256 * band], 2) << int(band);
  }
  EXPECT_EQ(AnyFloError(), nullptr);
}

// Photoflos ended in the middle of a stream leave nothing behind (the fixture counts the records).
TEST_P(PhotoCoding, CodersStoppedHalfwayLeaveNothing) {
  const Image image{24, 20};
  const std::vector<uint8_t> pixels = Diagonal();
  const std::vector<uint8_t> coded = Encode(image, pixels, Uncompressed(), RunEncode(kG32D));
  const std::vector<uint8_t> jpeg = Encode({16, 16, 256}, Ramp(), Uncompressed(8), JpegEncode());
  const auto abort = [&] {
    ASSERT_EQ(Send(a_, Request(a_, Minor::Abort).U32(space_).U32(flo_)), XStatus::Success);
    Keep();
  };
  const auto half = [](const std::vector<uint8_t>& bytes) { return std::span(bytes).first(bytes.size() / 2); };
  Execute([&](base::ByteWriter& request) {
    Import(request, image, RunDecode(kG32D));
    Export(request, 1, UncompressedOut());
  });
  Put(half(coded), 2, 0, true);
  abort();
  Execute([&](base::ByteWriter& request) {
    Import(request, {16, 16, 256}, JpegDecode());
    Export(request, 1, UncompressedOut(8));
  });
  Put(half(jpeg), 5, 0, true);
  abort();
  Execute([&](base::ByteWriter& request) {
    Import(request, {16, 16, 256}, Uncompressed(8));
    Export(request, 1, JpegEncode());
  });
  const std::vector<uint8_t> ramp = Ramp();
  Put(std::span(ramp).first(100), 100, 0, true);
  abort();
  EXPECT_EQ(AnyFloError(), nullptr);
  EXPECT_EQ(xieStripCount, 0);
}

// One encoded import read by two exports: one decodes it, the other passes it through, and gets
// the client's bytes unchanged although the decoder takes them in the other bit order. The
// encoder tells of its first data once.
TEST_P(PhotoCoding, OneStreamServesADecoderAndAPassThrough) {
  constexpr uint8_t kExportAvailable = 2, kFirstData = 2;
  const Image image{24, 20};
  const std::vector<uint8_t> pixels = Diagonal();
  packets_.clear();
  Execute([&](base::ByteWriter& request) {
    Import(request, image, Uncompressed());
    Export(request, 1, RunEncode(kG42D, kLSFirst), kFirstData);
  });
  Put(pixels, 6);
  const std::vector<uint8_t> coded = Get();
  EXPECT_EQ(EventCount(kExportAvailable), 1u);
  Execute(
      [&](base::ByteWriter& request) {
        Import(request, image, RunDecode(kG42D, kLSFirst));
        Export(request, 1, UncompressedOut());
        Export(request, 1, RunEncode(kG42D, kLSFirst));
      },
      3);
  // Bytes after the last line show that the stream was not encoded again.
  std::vector<uint8_t> sent = coded;
  sent.insert(sent.end(), {0x00, 0x00, 0x00});
  Put(sent, 4);
  EXPECT_EQ(Get(0, 2), pixels);
  EXPECT_EQ(Get(0, 3), sent);
  EXPECT_EQ(AnyFloError(), nullptr);
}

// Three bands interleaved by pixel in one stream pass through as one stream: the pad byte of every pixel, which an
// encoder would write as 0, comes back as it was sent.
TEST_P(PhotoCoding, PixelInterleavedDataPassThroughWhole) {
  const Coding byPixel{kUncompressedTriple, 4, [](base::ByteWriter& out) {
                         out.U8(0).U8(0).U8(0).U8(kMSFirst).U8(32).U8(32).U8(32).U8(kMSFirst);
                         out.U8(1).U8(1).U8(1).U8(kLSFirst).U8(1).Zeros(3);
                       }};
  const Coding byPixelOut{kUncompressedTriple, 3, [](base::ByteWriter& out) {
                            out.U8(32).U8(32).U8(32).U8(kMSFirst).U8(1).U8(1).U8(1).U8(kMSFirst).U8(kLSFirst).U8(1);
                            out.Zeros(2);
                          }};
  std::vector<uint8_t> sent(4 * 2 * 4);
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i % 4 == 3 ? 0xEE : i);
  Execute([&](base::ByteWriter& request) {
    Import(request, {4, 2, 256, 3}, byPixel);
    Export(request, 1, byPixelOut);
  });
  Put(sent, 5);
  EXPECT_EQ(Get(), sent);
  EXPECT_EQ(AnyFloError(), nullptr);
}

// ExportAvailable: with first data once, when the band's first strip is ready; with new data
// whenever data are ready again after the client took what there was.
TEST_P(PhotoCoding, ExportAvailableComesAsTheNotifyModeSays) {
  constexpr uint8_t kExportAvailable = 2, kFirstData = 2, kNewData = 3;
  constexpr uint32_t kWidth = 100, kHeight = 400;
  const Image noise{kWidth, kHeight, 256};
  std::vector<uint8_t> pixels(size_t{kWidth} * kHeight);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 2654435761u >> 11);
  const std::span<const uint8_t> half = std::span(pixels).first(pixels.size() / 2);
  for (const auto& [notify, events] : {std::pair{kFirstData, 1u}, {kNewData, 2u}}) {
    SCOPED_TRACE(int{notify});
    packets_.clear();
    Execute([&](base::ByteWriter& request) {
      Import(request, noise, Uncompressed(8));
      Export(request, 1, RunEncode(kPackBits), notify);
    });
    Put(half, half.size(), 0, true);
    EXPECT_EQ(EventCount(kExportAvailable), 1u) << "a full strip";
    // Take what there is, a strip a reply, without ending the band.
    constexpr uint8_t kMore = 2;
    for (uint8_t state = kMore; state == kMore;) {
      base::ByteWriter request = Request(a_, Minor::GetClientData);
      ASSERT_EQ(Send(a_, std::move(request.U32(space_).U32(flo_).U32(65536).U16(2).U8(0).U8(0))), XStatus::Success);
      ASSERT_GE(a_.output.size(), 32u);
      state = a_.output[1];
      a_.output.clear();
    }
    base::ByteWriter rest = Request(a_, Minor::PutClientData);
    rest.U32(space_).U32(flo_).U16(1).U8(1).U8(0).U32(static_cast<uint32_t>(half.size()));
    ASSERT_EQ(Send(a_, std::move(rest.Bytes(std::span(pixels).subspan(half.size())))), XStatus::Success);
    Keep();
    Get();
    EXPECT_EQ(EventCount(kExportAvailable), events);
    EXPECT_EQ(AnyFloError(), nullptr);
  }
}

// A stream put a byte at a time passes through collected: one reply gives all of it.
TEST_P(PhotoCoding, PassedThroughBytesComeInWholeStrips) {
  const Image image{24, 20};
  const std::vector<uint8_t> coded = Encode(image, Diagonal(), Uncompressed(), RunEncode(kG42D));
  Execute([&](base::ByteWriter& request) {
    Import(request, image, RunDecode(kG42D));
    Export(request, 1, RunEncode(kG42D));
  });
  Put(coded, 1);
  base::ByteWriter request = Request(a_, Minor::GetClientData);
  ASSERT_EQ(Send(a_, std::move(request.U32(space_).U32(flo_).U32(4096).U16(2).U8(0).U8(0))), XStatus::Success);
  base::ByteReader in = Output(a_);
  in.Skip(1);
  EXPECT_EQ(in.U8(), kEnded);
  in.Skip(6);
  const uint32_t count = in.U32();
  in.Skip(20);
  const base::ByteSpan bytes = in.Bytes(count);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), coded);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, PhotoCoding, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
