// Uncompressed photos through ImportClientPhoto and ExportClientPhoto, over the combinations of
// depth, pixel stride, fill order, pixel order, left pad, scanline pad, band order and interleave
// that the formats allow. The bytes a client sends and the bytes it gets back are written here
// from the format's own rules, independently of the server's kernels.
#include <random>

#include "xserver/xie/tests/fake_core.h"

namespace xserver::xie::testing {
namespace {

constexpr uint16_t kImportClientPhoto = 2;
constexpr uint16_t kExportClientPhoto = 31;
constexpr uint16_t kImportPhotomap = 7;
constexpr uint16_t kUncompressedSingle = 2;
constexpr uint16_t kUncompressedTriple = 3;
constexpr uint8_t kLS = 1, kMS = 2;
constexpr uint8_t kByPixel = 1, kByPlane = 2;
constexpr uint32_t kWidth = 7, kHeight = 3;

uint32_t LevelsOf(uint32_t depth) { return depth == 1 ? 2 : 1u << depth; }

uint32_t RoundUp(uint32_t value, uint32_t unit) { return (value + unit - 1) / unit * unit; }

// The data of one stream: its bytes, bit by bit.
class Stream {
 public:
  Stream(uint8_t fill, uint64_t bits) : fill_(fill), bytes_((bits + 7) / 8) {}

  // A stream bit: bit p mod 8 of its byte with fill order LSFirst, bit 7 - p mod 8 with MSFirst.
  void SetBit(uint64_t p) { bytes_[p / 8] |= static_cast<uint8_t>(1u << (fill_ == kLS ? p % 8 : 7 - p % 8)); }

  // A field of `depth` bits from stream bit p, in groups that each end where a byte does. The
  // pixel order takes the groups from the value's low end (LSFirst) or its high end (MSFirst);
  // inside a group, a byte filled from bit 0 up (LSFirst) has the group's low bit first in the
  // stream, one filled from bit 7 down (MSFirst) its high bit.
  void Field(uint64_t p, uint32_t depth, uint32_t value, uint8_t pixelOrder) {
    uint32_t done = 0;
    while (done < depth) {
      const uint32_t group = std::min<uint32_t>(8 - p % 8, depth - done);
      const uint32_t from = pixelOrder == kLS ? done : depth - done - group;
      const uint32_t bits = (value >> from) & ((1u << group) - 1);
      for (uint32_t k = 0; k < group; ++k)
        if (bits >> k & 1) SetBit(fill_ == kLS ? p + k : p + group - 1 - k);
      p += group;
      done += group;
    }
  }

  // A value of whole bytes from byte `at`, least significant byte first or last.
  void Whole(uint64_t at, uint32_t bytes, uint32_t value, bool lowFirst) {
    for (uint32_t k = 0; k < bytes; ++k)
      bytes_[at + (lowFirst ? k : bytes - 1 - k)] = static_cast<uint8_t>(value >> (8 * k));
  }

  void Byte(uint64_t at, uint8_t value) { bytes_[at] = value; }

  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  uint8_t fill_;
  std::vector<uint8_t> bytes_;
};

// One band's layout.
struct Single {
  uint32_t depth;
  uint8_t stride, fill, pixel, leftPad, pad;
};

uint32_t PitchOf(uint32_t leftPad, uint32_t stride, uint8_t pad) {
  const uint32_t bits = leftPad + kWidth * stride;
  return pad ? RoundUp(bits, 8u * pad) : bits;
}

// The stream of a band of values: whole bytes, pairs and quads on strides of their size are
// stored whole (least significant byte first with fill order MSFirst, most significant first
// with LSFirst); every other field follows the placement rule.
std::vector<uint8_t> SingleStream(const Single& s, const std::vector<uint32_t>& values) {
  const uint32_t pitch = PitchOf(s.leftPad, s.stride, s.pad);
  Stream out{s.fill, uint64_t{pitch} * kHeight};
  const uint32_t wholeBits = s.depth <= 1 ? 0 : s.depth <= 8 ? 8 : s.depth <= 16 ? 16 : 32;
  const bool whole = wholeBits && s.stride % wholeBits == 0 && s.leftPad % wholeBits == 0;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const uint64_t p = uint64_t{y} * pitch + s.leftPad + uint64_t{x} * s.stride;
      const uint32_t v = values[y * kWidth + x];
      if (whole && p % 8 == 0)
        out.Whole(p / 8, wholeBits / 8, v, s.fill == kMS);
      else
        out.Field(p, s.depth, v, s.pixel);
    }
  }
  return out.Bytes();
}

// Three bands in one stream, their fields side by side in band order.
struct Interleaved {
  std::array<uint32_t, 3> depth;  // of bands 0, 1 and 2
  uint8_t stride, fill, pixel, leftPad, pad, bandOrder;
};

std::vector<uint8_t> PixelStream(const Interleaved& s, const std::array<std::vector<uint32_t>, 3>& bands) {
  const uint32_t pitch = PitchOf(s.leftPad, s.stride, s.pad);
  Stream out{s.fill, uint64_t{pitch} * kHeight};
  const std::array<int, 3> order = s.bandOrder == kLS ? std::array{0, 1, 2} : std::array{2, 1, 0};
  const uint32_t d0 = s.depth[order[0]], d1 = s.depth[order[1]], d2 = s.depth[order[2]];
  const bool aligned = s.stride % 8 == 0 && s.leftPad % 8 == 0;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const uint64_t p = uint64_t{y} * pitch + s.leftPad + uint64_t{x} * s.stride;
      const uint32_t i = y * kWidth + x;
      const uint32_t v0 = bands[order[0]][i], v1 = bands[order[1]][i], v2 = bands[order[2]][i];
      if (aligned && d0 == 16 && d1 == 16 && d2 == 16) {
        // Each band as two bytes: least significant first with pixel order MSFirst.
        out.Whole(p / 8, 2, v0, s.pixel == kMS);
        out.Whole(p / 8 + 2, 2, v1, s.pixel == kMS);
        out.Whole(p / 8 + 4, 2, v2, s.pixel == kMS);
      } else if (aligned && d0 + d1 + d2 <= 8) {
        // One value in the first byte: at its top with fill order MSFirst, its bottom with LSFirst.
        const uint32_t v = v0 << (d1 + d2) | v1 << d2 | v2;
        out.Byte(p / 8, static_cast<uint8_t>(s.fill == kMS ? v << (8 - d0 - d1 - d2) : v));
      } else {
        out.Field(p, d0, v0, s.pixel);
        out.Field(p + d0, d1, v1, s.pixel);
        out.Field(p + d0 + d1, d2, v2, s.pixel);
      }
    }
  }
  return out.Bytes();
}

std::vector<uint32_t> Values(uint32_t depth, std::mt19937& random) {
  std::vector<uint32_t> values(kWidth * kHeight);
  for (uint32_t& v : values) v = random() % LevelsOf(depth);
  return values;
}

// Layouts of one band: every depth class, strides that are and are not whole bytes, pairs or
// quads, both orders, left pads on and off byte boundaries, and every kind of scanline pad.
std::vector<Single> SingleLayouts() {
  std::vector<Single> layouts;
  const uint8_t pads[] = {0, 1, 2, 4, 8, 16};
  const uint8_t leftPads[] = {0, 3, 8, 16, 32};
  size_t n = 0;
  for (uint32_t depth : {1u, 2u, 4u, 7u, 8u, 9u, 12u, 16u, 17u, 24u}) {
    const uint32_t wide = depth <= 8 ? 8 : depth <= 16 ? 16 : 32;
    for (uint32_t stride : {depth, depth + 3, RoundUp(depth, 8), wide, 2 * wide}) {
      for (uint8_t fill : {kLS, kMS}) {
        for (uint8_t pixel : {kLS, kMS}) {
          layouts.push_back({depth, static_cast<uint8_t>(stride), fill, pixel, leftPads[n % std::size(leftPads)],
                             pads[n % std::size(pads)]});
          ++n;
        }
      }
    }
  }
  return layouts;
}

constexpr size_t kLayoutsPerDepth = 5 * 2 * 2;

class UncompressedFormats : public XieTest {
 protected:
  void SetUp() override {
    XieTest::SetUp();
    ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
  }

  // Starts ImportClientPhoto -> ExportClientPhoto; `importParams` and `exportParams` are the
  // techniques' parameter bytes.
  void Start(uint8_t photoClass, const std::array<uint32_t, 3>& levels, uint16_t technique,
             const std::vector<uint8_t>& importParams, const std::vector<uint8_t>& exportParams) {
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    request.U32(space_).U32(kFlo).U16(2).U8(0).U8(0);
    const auto importWords = static_cast<uint16_t>(importParams.size() / 4);
    request.U16(kImportClientPhoto).U16(12 + importWords).U8(0).U8(photoClass).U16(0);
    for (int b = 0; b < 3; ++b) request.U32(photoClass == 1 && b ? 0 : kWidth);
    for (int b = 0; b < 3; ++b) request.U32(photoClass == 1 && b ? 0 : kHeight);
    for (int b = 0; b < 3; ++b) request.U32(photoClass == 1 && b ? 0 : levels[b]);
    request.U16(technique).U16(importWords).Bytes(importParams);
    const auto exportWords = static_cast<uint16_t>(exportParams.size() / 4);
    request.U16(kExportClientPhoto).U16(3 + exportWords).U16(1).U8(1).U8(0);
    request.U16(technique).U16(exportWords).Bytes(exportParams);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty()) << "the photoflo waits for its data";
  }

  void Put(uint8_t band, const std::vector<uint8_t>& bytes) {
    base::ByteWriter put = Request(a_, Minor::PutClientData);
    put.U32(space_).U32(kFlo).U16(1).U8(1).U8(band).U32(static_cast<uint32_t>(bytes.size())).Bytes(bytes);
    ASSERT_EQ(Send(a_, std::move(put)), XStatus::Success);
  }

  std::vector<uint8_t> Get(uint8_t band) {
    base::ByteWriter get = Request(a_, Minor::GetClientData);
    EXPECT_EQ(Send(a_, std::move(get.U32(space_).U32(kFlo).U32(4096).U16(2).U8(0).U8(band))), XStatus::Success);
    base::ByteReader in = Output(a_);
    if (in.U8() != 1) return {0xEE};  // not a reply
    in.Skip(7);
    const uint32_t count = in.U32();
    in.Skip(20);
    const base::ByteSpan bytes = in.Bytes(count);
    return {bytes.begin(), bytes.end()};
  }

  // Runs ImportPhotomap -> ExportClientPhoto on the photomap with the technique's parameter bytes, and gives what
  // the export holds.
  std::vector<uint8_t> ReadPhotomap(uint32_t photomap, uint16_t technique, const std::vector<uint8_t>& exportParams) {
    base::ByteWriter read = Request(a_, Minor::ExecuteImmediate);
    read.U32(space_).U32(kFlo).U16(2).U8(0).U8(0);
    read.U16(kImportPhotomap).U16(3).U32(photomap).U8(0).Zeros(3);
    const auto words = static_cast<uint16_t>(exportParams.size() / 4);
    read.U16(kExportClientPhoto).U16(3 + words).U16(1).U8(1).U8(0).U16(technique).U16(words).Bytes(exportParams);
    EXPECT_EQ(Send(a_, std::move(read)), XStatus::Success);
    return Get(0);
  }

  static std::vector<uint8_t> DecodeSingle(const Single& s) {
    return {s.fill, s.pixel, s.stride, s.leftPad, s.pad, 0, 0, 0};
  }
  static std::vector<uint8_t> EncodeSingle(const Single& s) { return {s.fill, s.pixel, s.stride, s.pad}; }

  static constexpr uint32_t kFlo = 9;
  const uint32_t space_ = IdOf(a_, 60);
  std::mt19937 random_{7};
};

TEST_P(UncompressedFormats, OneBandInEveryLayoutReadsAndWritesTheFormat) {
  const std::vector<Single> layouts = SingleLayouts();
  for (size_t i = 0; i < layouts.size(); ++i) {
    const Single& in = layouts[i];
    // Out in another layout of the same depth, without a left pad.
    const size_t first = i / kLayoutsPerDepth * kLayoutsPerDepth;
    Single out = layouts[first + (i - first + 7) % kLayoutsPerDepth];
    out.leftPad = 0;
    const std::vector<uint32_t> values = Values(in.depth, random_);
    const std::vector<uint8_t> sent = SingleStream(in, values);
    Start(1, {LevelsOf(in.depth), 0, 0}, kUncompressedSingle, DecodeSingle(in), EncodeSingle(out));
    Put(0, sent);
    EXPECT_EQ(Get(0), SingleStream(out, values))
        << "depth " << in.depth << ": in stride " << int(in.stride) << " fill " << int(in.fill) << " pixel "
        << int(in.pixel) << " left pad " << int(in.leftPad) << " pad " << int(in.pad) << "; out stride "
        << int(out.stride) << " fill " << int(out.fill) << " pixel " << int(out.pixel) << " pad " << int(out.pad);
  }
}

// Stored in a photomap in one layout, and read back from it in that layout (the stored bytes as
// they are) and in another (unpacked and packed again).
TEST_P(UncompressedFormats, APhotomapKeepsTheLayoutItWasStoredIn) {
  constexpr uint16_t kExportPhotomap = 36;
  const uint32_t photomap = IdOf(a_, 61);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotomap).U32(photomap)), XStatus::Success);
  const std::vector<Single> layouts = SingleLayouts();
  for (size_t i = 0; i < layouts.size(); ++i) {
    const Single& in = layouts[i];
    const size_t first = i / kLayoutsPerDepth * kLayoutsPerDepth;
    Single stored = layouts[first + (i - first + 11) % kLayoutsPerDepth];
    Single other = layouts[first + (i - first + 5) % kLayoutsPerDepth];
    stored.leftPad = other.leftPad = 0;
    const std::vector<uint32_t> values = Values(in.depth, random_);
    base::ByteWriter store = Request(a_, Minor::ExecuteImmediate);
    store.U32(space_).U32(kFlo).U16(2).U8(0).U8(0);
    store.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    store.U32(kWidth).U32(0).U32(0).U32(kHeight).U32(0).U32(0).U32(LevelsOf(in.depth)).U32(0).U32(0);
    store.U16(kUncompressedSingle).U16(2).Bytes(DecodeSingle(in));
    store.U16(kExportPhotomap).U16(5).U16(1).U16(0).U32(photomap).U16(kUncompressedSingle).U16(1);
    store.Bytes(EncodeSingle(stored));
    ASSERT_EQ(Send(a_, std::move(store)), XStatus::Success);
    Put(0, SingleStream(in, values));
    ASSERT_TRUE(a_.output.empty()) << "stored without an error";
    for (const Single& out : {stored, other}) {
      EXPECT_EQ(ReadPhotomap(photomap, kUncompressedSingle, EncodeSingle(out)), SingleStream(out, values))
          << "depth " << in.depth << ": stored with stride " << int(stored.stride) << " fill " << int(stored.fill)
          << " pixel " << int(stored.pixel) << " pad " << int(stored.pad) << "; read with stride " << int(out.stride)
          << " fill " << int(out.fill) << " pixel " << int(out.pixel) << " pad " << int(out.pad);
    }
  }
}

// Data stored in the layout it comes in are the client's bytes, pad bits and all; read in another
// layout they are unpacked and packed again, with zero pads.
TEST_P(UncompressedFormats, APhotomapStoresDataInTheirOwnLayoutAsTheyCame) {
  constexpr uint16_t kExportPhotomap = 36;
  const uint32_t photomap = IdOf(a_, 63);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotomap).U32(photomap)), XStatus::Success);
  // 4 pixels of 4 bits on 6-bit strides, both orders MSFirst: 1, 2, 3, 4 with every pad bit set.
  const Single layout{4, 6, kMS, kMS, 0, 0};
  const std::vector<uint8_t> sent{0b00011100, 0b10110011, 0b11010011};
  base::ByteWriter store = Request(a_, Minor::ExecuteImmediate);
  store.U32(space_).U32(kFlo).U16(2).U8(0).U8(0);
  store.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  store.U32(4).U32(0).U32(0).U32(1).U32(0).U32(0).U32(16).U32(0).U32(0);
  store.U16(kUncompressedSingle).U16(2).Bytes(DecodeSingle(layout));
  store.U16(kExportPhotomap).U16(5).U16(1).U16(0).U32(photomap).U16(kUncompressedSingle).U16(1);
  store.Bytes(EncodeSingle(layout));
  ASSERT_EQ(Send(a_, std::move(store)), XStatus::Success);
  Put(0, sent);
  ASSERT_TRUE(a_.output.empty());
  const Single bytes{4, 8, kMS, kMS, 0, 0};
  const struct {
    Single out;
    std::vector<uint8_t> expected;
  } kReads[] = {{layout, sent}, {bytes, {1, 2, 3, 4}}};
  for (const auto& [out, expected] : kReads) {
    EXPECT_EQ(ReadPhotomap(photomap, kUncompressedSingle, EncodeSingle(out)), expected) << "stride " << int(out.stride);
  }
}

// Three bands by plane, of three depths, stored through a photomap in both band orders: each band
// keeps its own levels whichever stream carries it.
TEST_P(UncompressedFormats, APhotomapKeepsThreeBandsByPlane) {
  constexpr uint16_t kExportPhotomap = 36;
  const uint32_t photomap = IdOf(a_, 64);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotomap).U32(photomap)), XStatus::Success);
  const std::array<uint32_t, 3> depth{8, 4, 1};
  for (uint8_t storedOrder : {kLS, kMS}) {
    for (uint8_t readOrder : {kLS, kMS}) {
      std::array<std::vector<uint32_t>, 3> bands;
      for (int b = 0; b < 3; ++b) bands[b] = Values(depth[b], random_);
      // Streams of the band order's bands: 8-bit strides when stored, the depth itself when read.
      const auto streams = [&](uint8_t order, bool packed) {
        std::array<Single, 3> s{};
        for (int k = 0; k < 3; ++k) {
          const uint32_t d = depth[order == kLS ? k : 2 - k];
          s[k] = {d, static_cast<uint8_t>(packed ? d : 8), kMS, kMS, 0, 0};
        }
        return s;
      };
      const auto encode = [](const std::array<Single, 3>& s, uint8_t order) {
        return std::vector<uint8_t>{s[0].stride, s[1].stride, s[2].stride, kMS, 0, 0, 0, kMS, order, kByPlane, 0, 0};
      };
      const std::array<Single, 3> in = streams(kLS, false), stored = streams(storedOrder, false),
                                  out = streams(readOrder, true);
      base::ByteWriter store = Request(a_, Minor::ExecuteImmediate);
      store.U32(space_).U32(kFlo).U16(2).U8(0).U8(0);
      store.U16(kImportClientPhoto).U16(16).U8(0).U8(2).U16(0);
      for (int b = 0; b < 3; ++b) store.U32(kWidth);
      for (int b = 0; b < 3; ++b) store.U32(kHeight);
      for (int b = 0; b < 3; ++b) store.U32(LevelsOf(depth[b]));
      store.U16(kUncompressedTriple).U16(4).U8(0).U8(0).U8(0).U8(kMS).U8(8).U8(8).U8(8).U8(kMS);
      store.U8(0).U8(0).U8(0).U8(kLS).U8(kByPlane).Zeros(3);
      store.U16(kExportPhotomap).U16(7).U16(1).U16(0).U32(photomap).U16(kUncompressedTriple).U16(3);
      store.Bytes(encode(stored, storedOrder));
      ASSERT_EQ(Send(a_, std::move(store)), XStatus::Success);
      for (uint8_t k = 0; k < 3; ++k) Put(k, SingleStream(in[k], bands[k]));
      ASSERT_TRUE(a_.output.empty()) << "stored without an error";
      base::ByteWriter read = Request(a_, Minor::ExecuteImmediate);
      read.U32(space_).U32(kFlo).U16(2).U8(0).U8(0);
      read.U16(kImportPhotomap).U16(3).U32(photomap).U8(0).Zeros(3);
      read.U16(kExportClientPhoto).U16(6).U16(1).U8(1).U8(0).U16(kUncompressedTriple).U16(3);
      read.Bytes(encode(out, readOrder));
      ASSERT_EQ(Send(a_, std::move(read)), XStatus::Success);
      ASSERT_TRUE(a_.output.empty()) << "read without an error: " << int(a_.output.at(11)) << " stored "
                                     << int(storedOrder) << " read " << int(readOrder);
      for (uint8_t k = 0; k < 3; ++k)
        EXPECT_EQ(Get(k), SingleStream(out[k], bands[readOrder == kLS ? k : 2 - k]))
            << "stored in band order " << int(storedOrder) << ", read in " << int(readOrder) << ", stream " << int(k);
    }
  }
}

// Three bands interleaved by pixel, stored and read back through a photomap.
TEST_P(UncompressedFormats, APhotomapKeepsThreeBandsInterleavedByPixel) {
  constexpr uint16_t kExportPhotomap = 36;
  const uint32_t photomap = IdOf(a_, 62);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotomap).U32(photomap)), XStatus::Success);
  const std::array<uint32_t, 3> kDepths[] = {{1, 1, 1}, {2, 3, 3}, {5, 6, 5}, {8, 8, 8}, {16, 16, 16}, {1, 8, 16}};
  for (const auto& depth : kDepths) {
    const uint32_t sum = depth[0] + depth[1] + depth[2];
    std::array<std::vector<uint32_t>, 3> bands;
    for (int b = 0; b < 3; ++b) bands[b] = Values(depth[b], random_);
    const Interleaved in{depth, static_cast<uint8_t>(sum), kMS, kMS, 0, 0, kLS};
    const Interleaved stored{depth, static_cast<uint8_t>(RoundUp(sum, 8) + 8), kLS, kMS, 0, 1, kMS};
    const Interleaved other{depth, static_cast<uint8_t>(sum + 1), kMS, kLS, 0, 2, kLS};
    const auto encode = [](const Interleaved& l) {
      return std::vector<uint8_t>{l.stride, 0, 0, l.pixel, l.pad, 0, 0, l.fill, l.bandOrder, kByPixel, 0, 0};
    };
    base::ByteWriter store = Request(a_, Minor::ExecuteImmediate);
    store.U32(space_).U32(kFlo).U16(2).U8(0).U8(0);
    store.U16(kImportClientPhoto).U16(16).U8(0).U8(2).U16(0);
    for (int b = 0; b < 3; ++b) store.U32(kWidth);
    for (int b = 0; b < 3; ++b) store.U32(kHeight);
    for (int b = 0; b < 3; ++b) store.U32(LevelsOf(depth[b]));
    store.U16(kUncompressedTriple).U16(4);
    store.U8(0).U8(0).U8(0).U8(in.fill).U8(in.stride).U8(0).U8(0).U8(in.pixel);
    store.U8(in.pad).U8(0).U8(0).U8(in.bandOrder).U8(kByPixel).Zeros(3);
    store.U16(kExportPhotomap).U16(7).U16(1).U16(0).U32(photomap).U16(kUncompressedTriple).U16(3).Bytes(encode(stored));
    ASSERT_EQ(Send(a_, std::move(store)), XStatus::Success);
    Put(0, PixelStream(in, bands));
    ASSERT_TRUE(a_.output.empty()) << "stored without an error";
    for (const Interleaved& out : {stored, other}) {
      EXPECT_EQ(ReadPhotomap(photomap, kUncompressedTriple, encode(out)), PixelStream(out, bands))
          << "depths " << depth[0] << " " << depth[1] << " " << depth[2] << ", read with stride " << int(out.stride);
    }
  }
}

TEST_P(UncompressedFormats, ThreeBandsByPlaneEachKeepTheirOwnLayout) {
  const std::array<uint32_t, 3> kDepths[] = {{8, 4, 1}, {16, 12, 9}, {3, 5, 7}, {1, 1, 1}};
  size_t n = 0;
  for (const auto& depth : kDepths) {
    for (uint8_t bandOrder : {kLS, kMS}) {
      for (uint8_t fill : {kLS, kMS}) {
        for (uint8_t pixel : {kLS, kMS}) {
          ++n;
          std::array<std::vector<uint32_t>, 3> bands;
          for (int b = 0; b < 3; ++b) bands[b] = Values(depth[b], random_);
          // Stream k carries band k, or band 2 - k with band order MSFirst.
          std::array<Single, 3> in{}, out{};
          for (int k = 0; k < 3; ++k) {
            const uint32_t d = depth[bandOrder == kLS ? k : 2 - k];
            const uint32_t wide = d <= 8 ? 8 : 16;
            in[k] = {d, static_cast<uint8_t>(n % 2 ? d : wide), fill, pixel, static_cast<uint8_t>(k * 5), 0};
            out[k] = {d,
                      static_cast<uint8_t>(n % 2 ? wide : d + 1),
                      fill == kLS ? kMS : kLS,
                      pixel,
                      0,
                      static_cast<uint8_t>(k)};
          }
          std::vector<uint8_t> decode{in[0].leftPad,
                                      in[1].leftPad,
                                      in[2].leftPad,
                                      fill,
                                      in[0].stride,
                                      in[1].stride,
                                      in[2].stride,
                                      pixel,
                                      in[0].pad,
                                      in[1].pad,
                                      in[2].pad,
                                      bandOrder,
                                      kByPlane,
                                      0,
                                      0,
                                      0};
          std::vector<uint8_t> encode{out[0].stride, out[1].stride, out[2].stride, pixel,    out[0].pad, out[1].pad,
                                      out[2].pad,    out[0].fill,   bandOrder,     kByPlane, 0,          0};
          Start(2, {LevelsOf(depth[0]), LevelsOf(depth[1]), LevelsOf(depth[2])}, kUncompressedTriple, decode, encode);
          for (uint8_t k = 0; k < 3; ++k) Put(k, SingleStream(in[k], bands[bandOrder == kLS ? k : 2 - k]));
          for (uint8_t k = 0; k < 3; ++k)
            EXPECT_EQ(Get(k), SingleStream(out[k], bands[bandOrder == kLS ? k : 2 - k]))
                << "depths " << depth[0] << " " << depth[1] << " " << depth[2] << ", stream " << int(k)
                << ", band order " << int(bandOrder) << " fill " << int(fill) << " pixel " << int(pixel);
        }
      }
    }
  }
}

TEST_P(UncompressedFormats, ThreeBandsByPixelShareEachStride) {
  const std::array<uint32_t, 3> kDepths[] = {{1, 1, 1}, {2, 3, 3},  {3, 3, 2},    {4, 4, 4},   {8, 8, 8},
                                             {5, 6, 5}, {1, 8, 16}, {12, 12, 12}, {16, 16, 16}};
  size_t n = 0;
  for (const auto& depth : kDepths) {
    const uint32_t sum = depth[0] + depth[1] + depth[2];
    for (uint32_t stride : {sum, RoundUp(sum, 8), sum + 5}) {
      for (uint8_t fill : {kLS, kMS}) {
        for (uint8_t pixel : {kLS, kMS}) {
          ++n;
          const uint8_t bandOrder = n % 2 ? kLS : kMS;
          std::array<std::vector<uint32_t>, 3> bands;
          for (int b = 0; b < 3; ++b) bands[b] = Values(depth[b], random_);
          const Interleaved in{
              depth,    static_cast<uint8_t>(stride),    fill,
              pixel,    static_cast<uint8_t>(n % 3 * 8), static_cast<uint8_t>(n % 4 == 0 ? 0 : 1u << (n % 4)),
              bandOrder};
          Interleaved out = in;
          out.leftPad = 0;
          out.fill = fill == kLS ? kMS : kLS;
          out.pad = static_cast<uint8_t>(n % 3);
          std::vector<uint8_t> decode{in.leftPad, 0, 0, in.fill,      in.stride, 0, 0, in.pixel,
                                      in.pad,     0, 0, in.bandOrder, kByPixel,  0, 0, 0};
          std::vector<uint8_t> encode{out.stride,    0,        0, out.pixel, out.pad, 0, 0, out.fill,
                                      out.bandOrder, kByPixel, 0, 0};
          Start(2, {LevelsOf(depth[0]), LevelsOf(depth[1]), LevelsOf(depth[2])}, kUncompressedTriple, decode, encode);
          Put(0, PixelStream(in, bands));
          EXPECT_EQ(Get(0), PixelStream(out, bands))
              << "depths " << depth[0] << " " << depth[1] << " " << depth[2] << ", stride " << stride << " fill "
              << int(fill) << " pixel " << int(pixel) << " band order " << int(bandOrder) << " left pad "
              << int(in.leftPad) << " pad " << int(in.pad);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, UncompressedFormats, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
