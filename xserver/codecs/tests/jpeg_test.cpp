#include <gtest/gtest.h>

#include <cmath>

#include "testing/host_process.h"
#include "xserver/codecs/jpeg/default_tables.h"
#include "xserver/codecs/jpeg/entropy_encoder.h"
#include "xserver/codecs/jpeg/header_writer.h"
#include "xserver/codecs/jpeg/jpeg_decoder.h"
#include "xserver/codecs/jpeg/jpeg_encoder.h"

namespace xserver::codecs {
namespace {

constexpr uint32_t kWidth = 67;
constexpr uint32_t kHeight = 45;

// Interleaved samples: waves with some noise.
std::string SampleImage(unsigned components, int noise) {
  std::string image = testing::RandomBytes(kWidth * kHeight * components);
  for (size_t at = 0; at < image.size(); ++at) {
    const double x = at / components % kWidth;
    const double y = at / components / kWidth;
    image[at] = static_cast<uint8_t>(120 + 40 * std::sin(x / 9 + at % components) + 40 * std::cos(y / 7) +
                                     static_cast<uint8_t>(image[at]) % noise);
  }
  return image;
}

std::string Filter(const std::string& command, const std::string& input) {
  const testing::TempFolder folder;
  folder.Write("in", input);
  EXPECT_EQ(testing::RunCommand("cd " + folder.Path() + " && " + command + " <in >out").output, "");
  return folder.Read("out").value();
}

std::string Cjpeg(const std::string& options, unsigned components, int noise = 50) {
  return Filter("cjpeg -dct int " + options,
                (components == 1 ? "P5" : "P6") + std::string{" 67 45 255\n"} + SampleImage(components, noise));
}

std::string Djpeg(const std::string& stream, unsigned components) {
  const std::string file = Filter("djpeg -dct int -pnm", stream);
  return file.substr(file.size() - kWidth * kHeight * components);
}

struct Decoded {
  std::string image;
  JpegError error;
};

// Without upsampling, the planes follow one another.
Decoded Decode(std::string_view stream, size_t stripSize = SIZE_MAX, bool upsample = true) {
  const auto decoder = JpegDecoder::Make(upsample);
  std::string image;
  std::vector<std::string> planes;
  for (JpegStep step; (step = decoder->Step()) != JpegStep::Done && step != JpegStep::Failed;) {
    if (step == JpegStep::NeedsData) {
      decoder->Feed(base::AsBytes(stream.substr(0, stripSize)), stream.size() <= stripSize);
      stream.remove_prefix(std::min(stripSize, stream.size()));
    } else if (step == JpegStep::Rows && upsample) {
      for (uint32_t row = 0; row < decoder->Planes()[0].rowCount; ++row)
        for (uint32_t x = 0; x < decoder->Width(); ++x)
          for (const JpegPlane& plane : decoder->Planes()) image += plane.Row(row)[x];
    } else if (step == JpegStep::Rows) {
      planes.resize(decoder->Planes().size());
      for (size_t index = 0; index < planes.size(); ++index) {
        const JpegPlane& plane = decoder->Planes()[index];
        for (uint32_t row = 0; row < plane.rowCount; ++row) planes[index] += base::AsText(plane.Row(row));
      }
    }
  }
  for (const std::string& plane : planes) image += plane;
  return {image, decoder->Error()};
}

std::string Encode(const JpegEncodeParams& params, const std::string& image) {
  base::ByteVector out;
  const auto encoder = JpegEncoder::Start(params, out);
  if (!encoder) return "";
  uint8_t rows[3][kWidth];
  const uint8_t* const components[] = {rows[0], rows[1], rows[2]};
  for (auto sample = image.begin(); sample != image.end();) {
    for (uint32_t x = 0; x < kWidth; ++x)
      for (unsigned index = 0; index < params.components; ++index) rows[index][x] = *sample++;
    EXPECT_TRUE(encoder->EncodeRow(components, out));
  }
  return std::string{base::AsText(out)};
}

constexpr size_t DivideUpForTest(size_t value, size_t divisor) { return (value + divisor - 1) / divisor; }

int Distance(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return INT_MAX;
  int distance = 0;
  for (size_t at = 0; at < a.size(); ++at) distance = std::max(distance, std::abs(uint8_t(a[at]) - uint8_t(b[at])));
  return distance;
}

TEST(Jpeg, DecodesAsDjpegDoesInStripsOfAnySize) {
  const struct {
    const char* options;
    unsigned components;
    int noise;
  } cases[] = {{"-baseline -grayscale", 1, 50}, {"-quality 100 -restart 2B -optimize", 1, 50},
               {"-rgb -quality 100", 3, 50},    {"-rgb -sample 2x2,1x1,2x1", 3, 1},
               {"-rgb -sample 2x1", 3, 1},      {"-rgb -sample 4x1", 3, 50}};
  for (const auto& [options, components, noise] : cases) {
    const std::string stream = Cjpeg(options, components, noise);
    const Decoded whole = Decode(stream);
    EXPECT_EQ(whole.error, JpegError::None) << options;
    EXPECT_LE(Distance(whole.image, Djpeg(stream, components)), noise == 1 ? 4 : 2) << options;
    EXPECT_TRUE(Decode(stream, 1).image == whole.image) << options;
  }
}

TEST(Jpeg, EncodesWithTheHeadersOfCjpeg) {
  const auto headers = [](const std::string& stream) { return stream.substr(0, stream.find("\xFF\xDA")); };
  const std::string grey = Encode({kWidth, kHeight}, SampleImage(1, 1));
  EXPECT_EQ(headers(grey), headers(Cjpeg("", 1)));
  EXPECT_LE(Distance(Djpeg(grey, 1), SampleImage(1, 1)), 5);

  const std::string colour = Encode({kWidth, kHeight, 3, {2, 1, 1}, {2, 1, 1}}, SampleImage(3, 1));
  EXPECT_EQ(headers(colour), headers(Cjpeg("-sample 2x2", 3)));
  EXPECT_NE(Djpeg(colour, 3), "");
  EXPECT_LE(Distance(Decode(colour).image, SampleImage(3, 1)), 14);

  const base::ByteVector zeros(64);  // used as ones
  const std::string noisy = SampleImage(1, 50);
  EXPECT_LE(Distance(Djpeg(Encode({.width = kWidth, .height = kHeight, .quantTables = zeros}, noisy), 1), noisy), 2);
}

// A table with an entry above 255 is written in the 16-bit form: precision 1, 64 two-byte entries.
TEST(Jpeg, WritesAQuantisationTableOfWideEntriesAsSixteenBits) {
  jpeg::Frame frame{.width = 8, .height = 8, .components = {{.id = 1}}};
  jpeg::SetDefaultTables(frame);
  (*frame.quantTables[0])[3] = 300;
  base::ByteVector out;
  jpeg::WriteHeaders(frame, out);
  const std::string stream{base::AsText(out)};
  const size_t dqt = stream.find("\xFF\xDB");
  ASSERT_NE(dqt, std::string::npos);
  EXPECT_EQ(stream.substr(dqt + 2, 3), std::string("\x00\x83\x10", 3));  // length 131, precision 1, slot 0
  EXPECT_EQ(stream.substr(dqt + 5 + 3 * 2, 2), "\x01\x2C");
  EXPECT_EQ(stream.substr(dqt + 5, 2), std::string("\x00", 1) + char((*frame.quantTables[0])[0]));
  EXPECT_EQ(stream.find("\xFF\xDB", dqt + 2), std::string::npos);  // one table for one component

  (*frame.quantTables[0])[3] = 255;
  out.clear();
  jpeg::WriteHeaders(frame, out);
  EXPECT_EQ(base::AsText(out).substr(dqt + 2, 3), std::string("\x00\x43\x00", 3));  // length 67, 8-bit
}

TEST(Jpeg, RefusesWhatItCannotCode) {
  EXPECT_EQ(Encode({kWidth, kHeight, 3, {3, 1, 1}, {3, 1, 1}}, ""), "");
  EXPECT_EQ(Encode({kWidth, kHeight, 3, {3, 2, 1}, {1, 1, 1}}, ""), "");
  EXPECT_EQ(Encode({65536, kHeight}, ""), "");

  const std::string good = Cjpeg("", 1);
  EXPECT_EQ(Decode(Cjpeg("-progressive", 1)).error, JpegError::BadHeaders);
  EXPECT_EQ(Decode(good.substr(1)).error, JpegError::BadHeaders);
  EXPECT_EQ(Decode(good.substr(0, 2) + "\xFF\xFE\x20\x02" + std::string(0x2000, 'x') + good.substr(2), 1).error,
            JpegError::BadHeaders);
  EXPECT_EQ(Decode(good.substr(0, 100)).error, JpegError::EndInHeaders);
  EXPECT_EQ(Decode(good.substr(0, good.size() - 100)).error, JpegError::EndInData);
}

// Corrupt entropy-coded data decode to something, and never fail the stream.
TEST(Jpeg, DecodesCorruptDataWithoutFailing) {
  const std::string good = Cjpeg("", 1);
  // No difference of 8-bit samples falls into category 12 or above: every DC symbol is made 12, or 200.
  const size_t dcSymbols = good.find(std::string{"\xFF\xC4\x00\x1F\x00", 5}) + 21;
  for (const char category : {'\x0C', '\xC8'}) {
    std::string largeDc = good;
    std::fill_n(&largeDc.at(dcSymbols), 12, category);
    const Decoded decoded = Decode(largeDc);
    EXPECT_EQ(decoded.error, JpegError::None) << int(uint8_t(category));
    EXPECT_EQ(decoded.image.size(), kWidth * kHeight);
  }
  // Sixteen 1 bits are longer than any code: they decode as symbol 0, and the stream goes on.
  std::string overlong = good;
  overlong.replace(good.find("\xFF\xDA") + 14, 4, "\xFF\x00\xFF\x00");
  const Decoded decoded = Decode(overlong);
  EXPECT_EQ(decoded.error, JpegError::None);
  EXPECT_EQ(decoded.image.size(), kWidth * kHeight);
  // More zeros after a restart marker than a window holds: the interval decodes from them, the rest of the zeros
  // is passed over in search of the next marker, and the intervals after it decode as before.
  std::string stream = Cjpeg("-restart 1", 1);
  const std::string expected = Decode(stream).image;
  stream.insert(stream.find("\xFF\xD0", stream.find("\xFF\xDA")) + 2, 5000, '\0');
  for (const size_t strip : {size_t{1000}, SIZE_MAX}) {
    const Decoded decoded = Decode(stream, strip);
    ASSERT_EQ(decoded.error, JpegError::None) << strip;
    ASSERT_EQ(decoded.image.size(), expected.size());
    EXPECT_TRUE(decoded.image.substr(0, 8 * kWidth) == expected.substr(0, 8 * kWidth)) << strip;
    EXPECT_TRUE(decoded.image.substr(16 * kWidth) == expected.substr(16 * kWidth)) << strip;
  }
}

// The driver's count is of frame rows, 8 x vmax a delivery and the rest of the height at the last; each plane holds
// its own rows of them. The call that reads the headers returns before memory for the rows is taken, so that a
// frame that the caller cannot take is refused first.
std::vector<int> DeliveredRows(const std::string& stream) {
  JpegDecodeRec rec;
  JpegStartDecoder(rec, false);
  std::vector<int> rows;
  while (rec.state != JpegDecodeState::Done) {
    if (rec.needsData) JpegHandOverStrip(rec, base::AsBytes(stream), true);
    const int count = JpegDecode(rec);
    if (count < 0) break;
    if (count != 0) rows.push_back(count);
  }
  return rows;
}

// A lone component declared with factors of 2 is coded block by block as any other, and delivered 16 rows at a time.
TEST(Jpeg, ALoneComponentIsDeliveredByItsFactors) {
  const std::string plain = Cjpeg("", 1);
  std::string stream = plain;
  const size_t frame = stream.find("\xFF\xC0");
  ASSERT_EQ(stream.at(frame + 11), '\x11');
  stream.at(frame + 11) = '\x22';
  EXPECT_EQ(DeliveredRows(plain), (std::vector<int>{8, 8, 8, 8, 8, 5}));
  EXPECT_EQ(DeliveredRows(stream), (std::vector<int>{16, 16, 13}));
  const Decoded decoded = Decode(stream, 7);
  EXPECT_EQ(decoded.error, JpegError::None);
  EXPECT_EQ(decoded.image, Decode(plain).image);
}

TEST(Jpeg, DeliveriesCountTheFramesRows) {
  const std::string stream = Cjpeg("-rgb -sample 2x2,1x1,1x1", 3);
  JpegDecodeRec rec;
  JpegStartDecoder(rec, false);
  std::vector<int> frameRows;
  std::vector<uint32_t> planeRows;
  while (rec.state != JpegDecodeState::Done) {
    if (rec.needsData) JpegHandOverStrip(rec, base::AsBytes(stream), true);
    const bool hadHeaders = JpegHeadersRead(rec);
    const int rows = JpegDecode(rec);
    ASSERT_GE(rows, 0);
    if (!hadHeaders && JpegHeadersRead(rec)) {
      EXPECT_EQ(rows, 0);
      EXPECT_EQ(rec.state, JpegDecodeState::AllocateRows);
    }
    if (rows == 0) continue;
    frameRows.push_back(rows);
    planeRows.push_back(JpegPlanes(rec)[1].rowCount);
  }
  EXPECT_EQ(frameRows, (std::vector<int>{16, 16, 13}));
  EXPECT_EQ(planeRows, (std::vector<uint32_t>{8, 8, 7}));
}

TEST(Jpeg, AStepAfterTheEndFails) {
  const std::string stream = Cjpeg("", 1);
  const auto decoder = JpegDecoder::Make(false);
  JpegStep step;
  while ((step = decoder->Step()) != JpegStep::Done && step != JpegStep::Failed)
    if (step == JpegStep::NeedsData) decoder->Feed(base::AsBytes(stream), true);
  ASSERT_EQ(step, JpegStep::Done);
  EXPECT_EQ(decoder->Step(), JpegStep::Failed);
  EXPECT_EQ(decoder->Error(), JpegError::CalledAfterEnd);
}

// Factors whose ratios are not whole (3, 2 and 1 across) decode at the components' own sizes, and cannot be upsampled.
TEST(Jpeg, FactorsOfOtherRatiosDecodeAtTheirOwnSizes) {
  std::string stream = Cjpeg("-rgb -sample 2x1,1x1,1x1", 3);
  const size_t frame = stream.find("\xFF\xC0");
  ASSERT_EQ(stream.at(frame + 11), '\x21');
  stream.at(frame + 11) = '\x31';
  stream.at(frame + 14) = '\x21';
  const Decoded own = Decode(stream, SIZE_MAX, false);
  EXPECT_EQ(own.error, JpegError::None);
  EXPECT_EQ(own.image.size(), (kWidth + (2 * kWidth + 2) / 3 + (kWidth + 2) / 3) * kHeight);
  // With upsampling, only the component whose factors divide the maxima is brought to the frame's size.
  const auto decoder = JpegDecoder::Make(true);
  decoder->Feed(base::AsBytes(stream), true);
  JpegStep step;
  while ((step = decoder->Step()) == JpegStep::Header || step == JpegStep::Rows) {
  }
  EXPECT_EQ(step, JpegStep::Done);
  ASSERT_EQ(decoder->Planes().size(), 3u);
  EXPECT_EQ(decoder->Planes()[0].width, kWidth);
  EXPECT_EQ(decoder->Planes()[1].width, (2 * kWidth + 2) / 3);
  EXPECT_EQ(decoder->Planes()[2].width, kWidth);
}

TEST(Jpeg, LosesOneIntervalWithItsRestartMarker) {
  std::string stream = Cjpeg("-restart 1", 1);
  std::string expected = Decode(stream).image;
  expected.erase(16 * kWidth, 8 * kWidth);
  stream.erase(stream.find("\xFF\xD1", stream.find("\xFF\xDA")), 2);
  EXPECT_TRUE(Decode(stream).image.erase(16 * kWidth, 8 * kWidth) == expected);
}

}  // namespace
}  // namespace xserver::codecs

namespace xserver::codecs {
namespace {

// The driver record, offered all rows at once as the export element offers a strip: a stream longer than the output
// buffer arrives over many calls, each stopping at an MCU, and is the stream that a row at a time gives.
// A stream of one scan a component: the first scan, of the first component, is decoded as djpeg reads that component,
// and the components that it does not name have the samples of blocks without coefficients.
TEST(Jpeg, DecodesAScanOfSomeComponents) {
  const testing::TempFolder folder;
  folder.Write("scans", "0;\n1;\n2;\n");
  const std::string stream = Filter("cjpeg -dct int -sample 2x2 -scans " + folder.Path() + "/scans",
                                    std::string{"P6 67 45 255\n"} + SampleImage(3, 50));
  const std::string luminance = Filter("djpeg -dct int -grayscale -pnm", stream);
  const std::string grey = luminance.substr(luminance.size() - kWidth * kHeight);
  for (const size_t strip : {size_t{1}, stream.size()}) {
    const Decoded decoded = Decode(stream, strip, false);
    ASSERT_EQ(decoded.error, JpegError::None);
    const size_t chroma = DivideUpForTest(kWidth, 2) * DivideUpForTest(kHeight, 2);
    ASSERT_EQ(decoded.image.size(), grey.size() + 2 * chroma);
    EXPECT_LE(Distance(decoded.image.substr(0, grey.size()), grey), 1) << strip;
    EXPECT_EQ(decoded.image.substr(grey.size()), std::string(2 * chroma, '\x80'));
  }
}

TEST(JpegEncodeRecord, StopsAtAnMcuWhenTheBufferIsFull) {
  constexpr uint32_t kTall = 400;
  const std::string image = testing::RandomBytes(size_t{kWidth} * kTall);
  const std::string whole = Encode({kWidth, kTall}, image);
  ASSERT_GT(whole.size(), 2 * jpeg::kOutputBufferSize);

  JpegEncodeRec rec;
  rec.params = {kWidth, kTall};
  JpegStartEncoder(rec);
  std::vector<const uint8_t*> rows;
  for (uint32_t row = 0; row < kTall; ++row)
    rows.push_back(reinterpret_cast<const uint8_t*>(image.data()) + row * kWidth);
  std::string coded;
  const auto call = [&] {
    const int taken = JpegEncode(rec);
    coded += base::AsText(JpegReadyBytes(rec));
    JpegDrainOutput(rec);
    return taken;
  };
  EXPECT_EQ(call(), 0) << "the header";
  EXPECT_EQ(rec.state, JpegEncodeState::HeaderProduced);
  EXPECT_EQ(call(), 0) << "no row offered";
  size_t calls = 0;
  while (rec.nextLine < kTall) {
    rec.rows[0] = rows.data() + rec.nextLine;
    rec.linesAvailable = kTall - rec.nextLine;
    ASSERT_GE(call(), 0);
    ++calls;
  }
  rec.state = JpegEncodeState::Finishing;
  while (rec.state != JpegEncodeState::Done) ASSERT_GE(call(), 0);
  EXPECT_GT(calls, 2u);
  EXPECT_EQ(coded, whole);
  EXPECT_EQ(JpegEncode(rec), -1);
  EXPECT_EQ(rec.error, JpegEncodeError::CalledWhenDone);

  // The data of an MCU row leave the encoder once the next MCU row has been taken.
  JpegEncodeRec slow;
  slow.params = {kWidth, kTall};
  JpegStartEncoder(slow);
  ASSERT_EQ(JpegEncode(slow), 0);
  JpegDrainOutput(slow);
  uint32_t firstData = 0;
  while (firstData == 0 && slow.nextLine < kTall) {
    slow.rows[0] = rows.data() + slow.nextLine;
    slow.linesAvailable = 1;
    ASSERT_EQ(JpegEncode(slow), 1);
    if (slow.bytesReady) firstData = slow.nextLine;
  }
  EXPECT_EQ(firstData, 2 * jpeg::kBlockSide);

  JpegEncodeRec eleven;
  eleven.params = {kWidth, kHeight, 3, {3, 1, 1}, {3, 1, 1}};
  JpegStartEncoder(eleven);
  EXPECT_EQ(JpegEncode(eleven), -1);
  EXPECT_EQ(eleven.error, JpegEncodeError::BadSetup);
}

}  // namespace
}  // namespace xserver::codecs
