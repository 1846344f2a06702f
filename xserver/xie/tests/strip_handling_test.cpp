// How strips are held while a photoflo streams: a client-to-client photoflo through Point or a
// downscaling Geometry keeps no more data for a tall image than for a short one, and an element
// writes over its source's strips only where nobody else reads them.
#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

#include "xserver/xie/tests/fake_core.h"

namespace xserver::xie::testing {
namespace {

constexpr uint16_t kImportClientPhoto = 2, kImportClientLUT = 1, kPoint = 27, kGeometry = 22, kExportClientPhoto = 31;
constexpr uint16_t kNearestNeighbor = 12;
constexpr uint16_t kUncompressedSingle = 2;
constexpr uint32_t kWidth = 1024;  // eight lines a standard strip
constexpr uint32_t kLinesAPut = 16;
constexpr uint32_t kStandardStripSizeForTest = 8192;  // the unit in which strips are held

class StripHandling : public XieTest {
 protected:
  void SetUp() override {
    XieTest::SetUp();
    ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
  }

  // 1 the photo, 2 Geometry that takes every second row, 3 its export.
  void ExecuteHalving(uint32_t height) {
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    request.U32(space_).U32(++flo_).U16(3).U8(0).U8(0);
    request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    request.U32(kWidth).U32(0).U32(0).U32(height).U32(0).U32(0).U32(256).U32(0).U32(0);
    request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
    request.U16(kGeometry).U16(14).U16(1).U8(1).U8(0).U32(kWidth).U32(height / 2);
    for (const float value : {1.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}) request.U32(FloatBits(value));
    request.U16(kNearestNeighbor).U16(0);
    request.U16(kExportClientPhoto).U16(4).U16(2).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty());
  }
  static uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
  }

  // 1 the photo, 2 the LUT 255 - v, 3 Point, 4 its export, and with `direct` 5 an export of the
  // photo itself.
  void Execute(uint32_t height, bool direct) {
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    request.U32(space_).U32(++flo_).U16(direct ? 5 : 4).U8(0).U8(0);
    request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    request.U32(kWidth).U32(0).U32(0).U32(height).U32(0).U32(0).U32(256).U32(0).U32(0);
    request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
    request.U16(kImportClientLUT).U16(8).U8(1).U8(1).U16(0).U32(256).U32(0).U32(0).U32(256).U32(0).U32(0);
    request.U16(kPoint).U16(5).U16(1).U16(2).U32(0).U32(0).U16(0).U8(1).U8(0);
    for (const uint16_t source : {uint16_t{3}, uint16_t{1}}) {
      if (source == 1 && !direct) break;
      request.U16(kExportClientPhoto).U16(4).U16(source).U8(1).U8(0).U16(kUncompressedSingle).U16(1);
      request.U8(2).U8(2).U8(8).U8(0);
    }
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty());
    std::vector<uint8_t> table(256);
    for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(255 - v);
    Put(2, table, true);
  }
  void Put(uint16_t tag, std::span<const uint8_t> bytes, bool final) {
    base::ByteWriter request = Request(a_, Minor::PutClientData);
    request.U32(space_).U32(flo_).U16(tag).U8(final).U8(0).U32(static_cast<uint32_t>(bytes.size())).Bytes(bytes);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty()) << "no error";
  }
  // All that the export holds now.
  std::vector<uint8_t> GetAll(uint16_t tag) {
    std::vector<uint8_t> all;
    for (std::vector<uint8_t> taken = Get(tag); !taken.empty(); taken = Get(tag))
      all.insert(all.end(), taken.begin(), taken.end());
    return all;
  }
  std::vector<uint8_t> Get(uint16_t tag) {
    base::ByteWriter request = Request(a_, Minor::GetClientData);
    EXPECT_EQ(Send(a_, std::move(request.U32(space_).U32(flo_).U32(1 << 20).U16(tag).U8(0).U8(0))), XStatus::Success);
    base::ByteReader in = Output(a_);
    in.Skip(8);
    const uint32_t count = in.U32();
    in.Skip(20);
    const base::ByteSpan bytes = in.Bytes(count);
    return {bytes.begin(), bytes.end()};
  }
  static uint8_t Pixel(uint32_t x, uint32_t y) { return static_cast<uint8_t>(x * 7 + y * 13); }

  enum class Process { Point, HalveRows };

  // Streams an image through the process, taking what is ready after every PutClientData; gives
  // the most strip bytes that the extension held at any time.
  int32_t PeakWhileStreaming(uint32_t height, Process process) {
    const uint16_t exportTag = process == Process::Point ? 4 : 3;
    if (process == Process::Point)
      Execute(height, false);
    else
      ExecuteHalving(height);
    int32_t peak = 0;
    std::vector<uint8_t> expected, exported;
    for (uint32_t y = 0; y < height; y += kLinesAPut) {
      std::vector<uint8_t> lines;
      for (uint32_t k = 0; k < kLinesAPut; ++k) {
        for (uint32_t x = 0; x < kWidth; ++x) lines.push_back(Pixel(x, y + k));
        if (process == Process::Point)
          for (uint32_t x = 0; x < kWidth; ++x) expected.push_back(static_cast<uint8_t>(255 - Pixel(x, y + k)));
        else if ((y + k) % 2 == 0)
          for (uint32_t x = 0; x < kWidth; ++x) expected.push_back(Pixel(x, y + k));
      }
      Put(1, lines, y + kLinesAPut >= height);
      peak = std::max(peak, xieStripBytes);
      const std::vector<uint8_t> taken = GetAll(exportTag);
      exported.insert(exported.end(), taken.begin(), taken.end());
    }
    EXPECT_EQ(exported.size(), expected.size());
    for (size_t i = 0; i < std::min(exported.size(), expected.size()); ++i)
      if (exported[i] != expected[i]) {
        ADD_FAILURE() << "line " << i / kWidth << " pixel " << i % kWidth;
        break;
      }
    return peak;
  }

  const uint32_t space_ = IdOf(a_, 60);
  uint32_t flo_ = 0;
};

TEST_P(StripHandling, AStreamingPhotofloHoldsNoMoreForATallerImage) {
  for (const Process process : {Process::Point, Process::HalveRows}) {
    const int32_t shortPeak = PeakWhileStreaming(64, process);
    const int32_t tallPeak = PeakWhileStreaming(1024, process);
    EXPECT_EQ(tallPeak, shortPeak);
    // The lines of one PutClientData, the LUT, and little more.
    EXPECT_LE(tallPeak, static_cast<int32_t>(4 * kWidth * kLinesAPut));
    EXPECT_EQ(xieStripBytes, 0) << "nothing is left once the photoflos are done";
  }
}

TEST_P(StripHandling, ASourceThatTwoElementsReadIsNotWrittenOver) {
  constexpr uint32_t kHeight = 40;
  Execute(kHeight, true);
  std::vector<uint8_t> image(size_t{kWidth} * kHeight);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) image[size_t{y} * kWidth + x] = Pixel(x, y);
  Put(1, image, true);
  const std::vector<uint8_t> mapped = GetAll(4);
  const std::vector<uint8_t> direct = GetAll(5);
  ASSERT_EQ(mapped.size(), image.size());
  EXPECT_EQ(direct, image) << "the photo's own export";
  for (size_t i = 0; i < image.size(); ++i) ASSERT_EQ(mapped[i], 255 - image[i]) << i;
}

// One process element between a photo and its export, with the imports that it reads besides
// the photo: tags 2 .. 1 + extra, the element after them.
struct OverwriteCase {
  const char* name;
  uint16_t extra;                                   // imports after the photo
  std::function<void(base::ByteWriter&)> elements;  // the extra imports and the element
  // What those imports take, in their order, written in the client's byte order.
  std::function<std::vector<std::vector<uint8_t>>(base::ByteOrder)> data;
};

uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

constexpr uint16_t kImportClientROI = 3, kConvolve = 20, kDither = 21, kMatchHistogram = 24, kPasteUp = 26;
constexpr uint16_t kConstantEdges = 2, kErrorDiffusion = 2, kFlat = 2;

const OverwriteCase kOverwriteCases[] = {
    // Each line adds the pixel above it and the pixel left of it.
    {"Convolve", 0,
     [](base::ByteWriter& out) {
       out.U16(kConvolve).U16(18).U16(1).U16(0).I32(0).I32(0).U16(0).U8(1).U8(3).U16(kConstantEdges).U16(3);
       for (const float w : {0.0f, 0.5f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}) out.U32(Bits(w));
       out.U32(Bits(9)).U32(0).U32(0);
     },
     nullptr},
    // Line y shows the photo's line y - 3, three pixels to the right.
    {"PasteUp", 0,
     [](base::ByteWriter& out) {
       out.U16(kPasteUp).U16(10).U16(1).U16(0).U32(kWidth).U32(40).U32(Bits(5)).U32(0).U32(0);
       out.U16(1).U16(0).I32(3).I32(3);
     },
     nullptr},
    {"Dither", 0,
     [](base::ByteWriter& out) {
       out.U16(kDither).U16(6).U16(1).U8(1).U8(0).U32(16).U32(16).U32(16).U16(kErrorDiffusion).U16(0);
     },
     nullptr},
    {"MatchHistogram", 0,
     [](base::ByteWriter& out) {
       out.U16(kMatchHistogram).U16(6).U16(1).U16(0).I32(0).I32(0).U16(0).U16(0).U16(kFlat).U16(0);
     },
     nullptr},
    // Inside a rectangle that crosses strips, 255 - v.
    {"Point in a region", 2,
     [](base::ByteWriter& out) {
       out.U16(kImportClientLUT).U16(8).U8(1).U8(1).U16(0).U32(256).U32(0).U32(0).U32(256).U32(0).U32(0);
       out.U16(kImportClientROI).U16(2).U32(1);
       out.U16(kPoint).U16(5).U16(1).U16(2).U32(0).U32(0).U16(3).U8(1).U8(0);
     },
     [](base::ByteOrder order) {
       std::vector<uint8_t> table(256);
       for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(255 - v);
       base::ByteWriter rectangle{order};
       rectangle.I32(100).I32(5).U32(700).U32(30);
       const base::ByteSpan bytes = rectangle.View();
       return std::vector<std::vector<uint8_t>>{table, {bytes.begin(), bytes.end()}};
     }},
};

// Each element gives the same lines whether its photo's strips are its own, and so could be
// written over, or a second element reads them too, or they are a photomap's, which nobody may
// write over; the second reader gets the photo unchanged.
TEST_P(StripHandling, AnElementDoesNotWriteOverASourceThatItStillReads) {
  constexpr uint32_t kHeight = 40;
  constexpr uint16_t kImportPhotomap = 7, kExportPhotomap = 36, kServerChoice = 1;
  std::vector<uint8_t> image(size_t{kWidth} * kHeight);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) image[size_t{y} * kWidth + x] = Pixel(x, y);
  const uint32_t map = IdOf(a_, 61);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotomap).U32(map)), XStatus::Success);
  base::ByteWriter store = Request(a_, Minor::ExecuteImmediate);
  store.U32(space_).U32(++flo_).U16(2).U8(0).U8(0);
  store.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  store.U32(kWidth).U32(0).U32(0).U32(kHeight).U32(0).U32(0).U32(256).U32(0).U32(0);
  store.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  store.U16(kExportPhotomap).U16(4).U16(1).U16(0).U32(map).U16(kServerChoice).U16(0);
  ASSERT_EQ(Send(a_, std::move(store)), XStatus::Success);
  Put(1, image, true);

  const base::ByteOrder order = GetParam() ? base::ByteOrder::Big : base::ByteOrder::Little;
  enum class Photo { Alone, Shared, Stored };
  for (const OverwriteCase& c : kOverwriteCases) {
    SCOPED_TRACE(c.name);
    const auto element = static_cast<uint16_t>(2 + c.extra);
    const auto run = [&](Photo photo) {
      const bool direct = photo == Photo::Shared;
      base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
      request.U32(space_).U32(++flo_).U16(static_cast<uint16_t>(element + 1 + direct)).U8(0).U8(0);
      if (photo == Photo::Stored) {
        request.U16(kImportPhotomap).U16(3).U32(map).U8(0).Zeros(3);
      } else {
        request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
        request.U32(kWidth).U32(0).U32(0).U32(kHeight).U32(0).U32(0).U32(256).U32(0).U32(0);
        request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
      }
      c.elements(request);
      for (const uint16_t source : {element, uint16_t{1}}) {
        if (source == 1 && !direct) break;
        request.U16(kExportClientPhoto).U16(4).U16(source).U8(1).U8(0).U16(kUncompressedSingle).U16(1);
        request.U8(2).U8(2).U8(8).U8(0);
      }
      EXPECT_EQ(Send(a_, std::move(request)), XStatus::Success);
      EXPECT_TRUE(a_.output.empty());
      if (c.data) {
        uint16_t tag = 2;
        for (const std::vector<uint8_t>& bytes : c.data(order)) Put(tag++, bytes, true);
      }
      // In pieces of two strips, which the photo's strips copy.
      for (uint32_t y = 0; y < kHeight && photo != Photo::Stored; y += kLinesAPut) {
        const size_t end = std::min<size_t>(size_t{y + kLinesAPut} * kWidth, image.size());
        Put(1, std::span(image).subspan(size_t{y} * kWidth, end - size_t{y} * kWidth), end == image.size());
      }
      if (direct) EXPECT_TRUE(GetAll(static_cast<uint16_t>(element + 2)) == image) << "the photo's own export";
      return GetAll(static_cast<uint16_t>(element + 1));
    };
    const std::vector<uint8_t> stored = run(Photo::Stored);
    EXPECT_EQ(stored.size(), image.size());
    EXPECT_TRUE(run(Photo::Alone) == stored) << "read once";
    EXPECT_TRUE(run(Photo::Shared) == stored) << "read by two";
  }
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyPhotomap).U32(map)), XStatus::Success);
  EXPECT_EQ(xieStripBytes, 0);
}

// A photo put whole but not yet ended: each element writes every line before the end comes,
// going on after its export has taken each strip.
TEST_P(StripHandling, AnElementRunsOnAfterItsExportTookAStrip) {
  constexpr uint32_t kHeight = 40;
  std::vector<uint8_t> image(size_t{kWidth} * kHeight);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) image[size_t{y} * kWidth + x] = Pixel(x, y);
  const base::ByteOrder order = GetParam() ? base::ByteOrder::Big : base::ByteOrder::Little;
  for (const OverwriteCase& c : kOverwriteCases) {
    SCOPED_TRACE(c.name);
    const auto element = static_cast<uint16_t>(2 + c.extra);
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    request.U32(space_).U32(++flo_).U16(static_cast<uint16_t>(element + 1)).U8(0).U8(0);
    request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    request.U32(kWidth).U32(0).U32(0).U32(kHeight).U32(0).U32(0).U32(256).U32(0).U32(0);
    request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
    c.elements(request);
    request.U16(kExportClientPhoto).U16(4).U16(element).U8(1).U8(0).U16(kUncompressedSingle).U16(1);
    request.U8(2).U8(2).U8(8).U8(0);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    if (c.data) {
      uint16_t tag = 2;
      for (const std::vector<uint8_t>& bytes : c.data(order)) Put(tag++, bytes, true);
    }
    Put(1, image, false);
    EXPECT_EQ(GetAll(static_cast<uint16_t>(element + 1)).size(), image.size());
    Put(1, {}, true);
    EXPECT_TRUE(GetAll(static_cast<uint16_t>(element + 1)).empty());
  }
  EXPECT_EQ(xieStripBytes, 0);
}

// A sheared, scaled mapping read while its source arrives a few rows at a time: each output line
// waits for the rows that it reads, whichever technique reads them.
TEST_P(StripHandling, GeometryReadsOnlyRowsThatHaveArrived) {
  constexpr uint32_t kHeight = 48, kOutWidth = 900, kOutHeight = 40;
  constexpr float kA = 1, kB = 0.25f, kC = 0.01f, kD = 0.75f, kTx = 3, kTy = 1.5f;
  std::vector<uint8_t> image;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) image.push_back(Pixel(x, y));
  struct Technique {
    uint16_t number, words;
  };
  const auto run = [&](Technique technique, uint32_t linesAPut) {
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    request.U32(space_).U32(++flo_).U16(3).U8(0).U8(0);
    request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    request.U32(kWidth).U32(0).U32(0).U32(kHeight).U32(0).U32(0).U32(256).U32(0).U32(0);
    request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
    request.U16(kGeometry).U16(static_cast<uint16_t>(14 + technique.words)).U16(1).U8(1).U8(0);
    request.U32(kOutWidth).U32(kOutHeight);
    for (const float value : {kA, kB, kC, kD, kTx, kTy, 7.0f, 0.0f, 0.0f}) request.U32(FloatBits(value));
    request.U16(technique.number).U16(technique.words);
    if (technique.words) request.U8(2).U8(0).U16(0).U32(FloatBits(1.5f)).U32(FloatBits(0.2f));  // gaussian
    request.U16(kExportClientPhoto).U16(4).U16(2).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
    EXPECT_EQ(Send(a_, std::move(request)), XStatus::Success);
    std::vector<uint8_t> exported;
    for (uint32_t y = 0; y < kHeight; y += linesAPut) {
      const size_t end = std::min<size_t>(size_t{y + linesAPut} * kWidth, image.size());
      Put(1, std::span(image).subspan(size_t{y} * kWidth, end - size_t{y} * kWidth), end == image.size());
      const std::vector<uint8_t> taken = GetAll(3);
      exported.insert(exported.end(), taken.begin(), taken.end());
    }
    return exported;
  };
  // Nearest neighbour, by the mapping itself.
  std::vector<uint8_t> expected;
  for (uint32_t y = 0; y < kOutHeight; ++y) {
    double x = kB * y + kTx, row = kD * y + kTy;
    for (uint32_t j = 0; j < kOutWidth; ++j, x += kA, row += kC) {
      const auto k = static_cast<int64_t>(x), r = static_cast<int64_t>(row);
      expected.push_back(k < kWidth && r < kHeight ? Pixel(static_cast<uint32_t>(k), static_cast<uint32_t>(r)) : 7);
    }
  }
  EXPECT_EQ(run({kNearestNeighbor, 0}, 3), expected);
  for (const Technique technique : {Technique{8, 0}, Technique{2, 0}, Technique{10, 3}})
    EXPECT_EQ(run(technique, 2), run(technique, kHeight)) << technique.number;
}

// A G4 stream put in pieces and decoded as it comes: the decoded lines taken after each piece
// are all that is held, however tall the page.
TEST_P(StripHandling, ADecodedStreamHoldsNoMoreForATallerPage) {
  constexpr uint16_t kG42D = 8;
  constexpr uint32_t kFax = 1728, kPiece = 256;
  const auto flo = [&](uint32_t height, uint16_t in, uint16_t out, uint8_t lenIn, uint8_t lenOut) {
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    request.U32(space_).U32(++flo_).U16(2).U8(0).U8(0);
    request.U16(kImportClientPhoto).U16(static_cast<uint16_t>(12 + lenIn)).U8(0).U8(1).U16(0);
    request.U32(kFax).U32(0).U32(0).U32(height).U32(0).U32(0).U32(2).U32(0).U32(0).U16(in).U16(lenIn);
    if (in == kG42D)
      request.U8(2).U8(1).U8(0).U8(0);
    else
      request.U8(2).U8(2).U8(1).U8(0).U8(1).Zeros(3);
    request.U16(kExportClientPhoto).U16(static_cast<uint16_t>(3 + lenOut)).U16(1).U8(1).U8(0).U16(out).U16(lenOut);
    if (out == kG42D)
      request.U8(2).U8(0).Zeros(2);
    else
      request.U8(2).U8(2).U8(1).U8(1);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  };
  const auto peak = [&](uint32_t height) {
    std::vector<uint8_t> page(kFax / 8 * height);
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i % 216 < 20 ? i * 29 : 0);
    flo(height, kUncompressedSingle, kG42D, 2, 1);
    Put(1, page, true);
    const std::vector<uint8_t> coded = GetAll(2);
    flo(height, kG42D, kUncompressedSingle, 1, 1);
    int32_t most = 0;
    std::vector<uint8_t> decoded;
    for (size_t at = 0; at < coded.size(); at += kPiece) {
      const size_t count = std::min<size_t>(kPiece, coded.size() - at);
      Put(1, std::span(coded).subspan(at, count), at + count == coded.size());
      most = std::max(most, xieStripBytes);
      const std::vector<uint8_t> taken = GetAll(2);
      decoded.insert(decoded.end(), taken.begin(), taken.end());
    }
    EXPECT_TRUE(decoded == page) << height;
    return most;
  };
  const int32_t shortPeak = peak(256), tallPeak = peak(2048);
  EXPECT_LE(tallPeak, shortPeak + static_cast<int32_t>(kStandardStripSizeForTest));
  EXPECT_EQ(xieStripBytes, 0);
}

// One pixel made into a tall image (every output pixel maps onto it) that goes to `exports`
// client exports, tags 3 on.
void ExecuteSpread(CoreClient& client, uint32_t space, uint32_t flo, uint32_t height, int exports) {
  base::ByteWriter request = Request(client, Minor::ExecuteImmediate);
  request.U32(space).U32(flo).U16(static_cast<uint16_t>(2 + exports)).U8(0).U8(0);
  request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  request.U32(1).U32(0).U32(0).U32(1).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  request.U16(kGeometry).U16(14).U16(1).U8(1).U8(0).U32(kWidth).U32(height);
  for (int i = 0; i < 9; ++i) request.U32(0);
  request.U16(kNearestNeighbor).U16(0);
  for (int i = 0; i < exports; ++i)
    request.U16(kExportClientPhoto).U16(4).U16(2).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
  ASSERT_EQ(Send(client, std::move(request)), XStatus::Success);
  ASSERT_TRUE(client.output.empty());
}

// What a client export gives until it is done, read in pieces: the bytes, how many of them are
// not `pixel`, and the most strip bytes held meanwhile.
struct Taken {
  size_t bytes = 0, wrong = 0;
  int32_t peak = 0;
};
Taken TakeUntilDone(CoreClient& client, uint32_t space, uint32_t flo, uint16_t tag, uint8_t pixel) {
  constexpr uint8_t kDone = 1, kEmpty = 3;
  Taken taken;
  for (uint8_t state = 0; state != kDone;) {
    base::ByteWriter get = Request(client, Minor::GetClientData);
    EXPECT_EQ(Send(client, std::move(get.U32(space).U32(flo).U32(1 << 16).U16(tag).U8(0).U8(0))), XStatus::Success);
    base::ByteReader in = Output(client);
    if (in.U8() != 1) {
      ADD_FAILURE() << "not a reply";
      break;
    }
    state = in.U8();
    in.Skip(6);
    const uint32_t count = in.U32();
    in.Skip(20);
    for (uint8_t byte : in.Bytes(count)) taken.wrong += byte != pixel;
    if (!in || (count == 0 && state == kEmpty)) {
      ADD_FAILURE() << "the export waits for nothing, after " << taken.bytes;
      break;
    }
    taken.bytes += count;
    taken.peak = std::max(taken.peak, xieStripBytes);
  }
  return taken;
}

// A client export that is not read at once holds a bounded amount; the rest is made as the client
// takes it. With two exports, the one that the client reads first is never kept waiting for the
// other.
TEST_P(StripHandling, AnExportThatIsNotReadHoldsABoundedAmount) {
  constexpr uint32_t kOutHeight = 4096;
  constexpr int32_t kBound = 1 << 20;
  constexpr uint8_t kPixel[] = {0x5A};
  ExecuteSpread(a_, space_, ++flo_, kOutHeight, 1);
  Put(1, kPixel, true);
  EXPECT_LE(xieStripBytes, kBound) << "held before the client reads";
  const Taken taken = TakeUntilDone(a_, space_, flo_, 3, kPixel[0]);
  EXPECT_EQ(taken.bytes, size_t{kWidth} * kOutHeight);
  EXPECT_EQ(taken.wrong, 0u);
  EXPECT_LE(taken.peak, kBound);
  EXPECT_EQ(LookupImmediateFlo(space_, flo_), nullptr) << "done once all is taken";
  EXPECT_EQ(xieStripBytes, 0);

  constexpr uint32_t kSpreadHeight = 2048;
  ExecuteSpread(a_, space_, ++flo_, kSpreadHeight, 2);
  Put(1, kPixel, true);
  for (const uint16_t tag : {3, 4}) {
    const Taken each = TakeUntilDone(a_, space_, flo_, tag, kPixel[0]);
    EXPECT_EQ(each.bytes, size_t{kWidth} * kSpreadHeight) << tag;
    EXPECT_EQ(each.wrong, 0u) << tag;
  }
  EXPECT_EQ(LookupImmediateFlo(space_, flo_), nullptr);
  EXPECT_EQ(xieStripBytes, 0);

  // A G4 page of white lines, one bit each, decoded into a client export.
  constexpr uint32_t kFax = 1728, kPageHeight = 32768;
  constexpr uint16_t kG42D = 8;
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space_).U32(++flo_).U16(2).U8(0).U8(0);
  request.U16(kImportClientPhoto).U16(13).U8(0).U8(1).U16(0);
  request.U32(kFax).U32(0).U32(0).U32(kPageHeight).U32(0).U32(0).U32(2).U32(0).U32(0).U16(kG42D).U16(1);
  request.U8(2).U8(1).U8(0).U8(0);
  request.U16(kExportClientPhoto).U16(4).U16(1).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(1).U8(1);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  Put(1, std::vector<uint8_t>(kPageHeight / 8, 0xFF), true);
  EXPECT_LE(xieStripBytes, kBound) << "held of the decoded page before the client reads";
  const Taken page = TakeUntilDone(a_, space_, flo_, 2, 0);
  EXPECT_EQ(page.bytes, size_t{kFax} / 8 * kPageHeight);
  EXPECT_EQ(page.wrong, 0u);
  EXPECT_EQ(xieStripBytes, 0);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, StripHandling, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
