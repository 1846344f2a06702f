// xie.jpegdecode, xie.jpegencode, xie.g4decode, xie.g4encode: the image codecs on a 4096 x 4096 image, against the
// image tools doing the same to files: djpeg and cjpeg with the integer transform, and tiffcp.
#include <random>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "bench/ratio.h"
#include "testing/host_process.h"
#include "xserver/codecs/jpeg/jpeg_decoder.h"
#include "xserver/codecs/jpeg/jpeg_encoder.h"
#include "xserver/codecs/runs/run_codec.h"

namespace {

using namespace xserver::codecs;
using base::ByteSpan;
using base::ByteVector;

// A multiple of 8, so that a row of the one-bit page fills whole bytes, 512 of them.
constexpr uint32_t kSide = 4096;
constexpr double kPixels = double{kSide} * kSide;
constexpr size_t kStripSize = 8192;  // as clients send them

// Slow waves with some noise, as a photograph has.
ByteVector GreyImage() {
  ByteVector image(size_t{kSide} * kSide);
  // Default-seeded, so that each run makes the same image. The values stay within a byte: 110 - 50
  // - 30 = 30 at the least and 110 + 50 + 30 + 15 = 205 at the most.
  std::mt19937 random;
  for (uint32_t y = 0; y < kSide; ++y)
    for (uint32_t x = 0; x < kSide; ++x)
      image[size_t{y} * kSide + x] = static_cast<uint8_t>(110 + 50 * std::sin(x / 37.0) * std::cos(y / 53.0) +
                                                          30 * std::sin((x + y) / 11.0) + random() % 16);
  return image;
}

// Lines of letter-sized black strokes, as a page of text has.
ByteVector PageImage() {
  ByteVector image(size_t{kSide} * kSide / 8);
  std::mt19937 random;
  // Fills each byte from its high bit, leftmost pixel first: column 10 is bit 0x20 of the row's
  // second byte. Strokes are cut at the image's edges.
  const auto paint = [&](uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    for (uint32_t row = y; row < std::min(y + height, kSide); ++row)
      for (uint32_t column = x; column < std::min(x + width, kSide); ++column)
        image[(size_t{row} * kSide + column) / 8] |= 0x80 >> column % 8;
  };
  // A stroke starts up to 7 rows down and is up to 31 high, so it ends within 38 rows: short of
  // the next line, 48 further on, and of the bottom edge.
  for (uint32_t line = 64; line + 40 < kSide; line += 48)
    for (uint32_t x = 128; x + 40 < kSide - 128; x += 6 + random() % 30)
      paint(x, line + random() % 8, 2 + random() % 4, 8 + random() % 24);
  return image;
}

std::string Pgm(ByteSpan image) {
  return "P5 " + std::to_string(kSide) + ' ' + std::to_string(kSide) + " 255\n" + std::string{base::AsText(image)};
}

// One strip of the whole image; black is 1.
std::string Tiff(ByteSpan strip, uint32_t compression) {
  enum Tag : uint16_t {
    ImageWidth = 256,
    ImageLength = 257,
    BitsPerSample = 258,
    Compression = 259,
    Photometric = 262,
    StripOffsets = 273,
    RowsPerStrip = 278,
    StripByteCounts = 279,
  };
  // In ascending order of tag, as TIFF requires. The strip begins at 8, right behind the header,
  // and photometric 0 makes zero bits white.
  const std::pair<uint16_t, uint32_t> fields[] = {
      {ImageWidth, kSide},   {ImageLength, kSide},
      {BitsPerSample, 1},    {Compression, compression},
      {Photometric, 0},      {StripOffsets, 8},
      {RowsPerStrip, kSide}, {StripByteCounts, static_cast<uint32_t>(strip.size())}};
  base::ByteWriter out;
  // The directory follows the strip at an even offset, so the zero first written at byte 4 is
  // patched with a place worked out from the strip's size. A strip of 5 bytes puts it at 8 + 6 =
  // 14.
  out.Text("II").U16(42).U32(0).Bytes(strip).Align(2).PatchU32(4,
                                                               static_cast<uint32_t>(8 + (strip.size() + 1) / 2 * 2));
  out.U16(std::size(fields));
  // Each value goes in as a single 32-bit number (type 4), which fits in the entry itself.
  for (const auto& [tag, value] : fields) out.U16(tag).U16(4).U32(1).U32(value);
  return std::string{base::AsText(out.U32(0).View())};
}

// Rows of one component, a row at a time.
ByteVector EncodeJpeg(ByteSpan image) {
  ByteVector out;
  const auto encoder = JpegEncoder::Start({kSide, kSide}, out);
  for (uint32_t y = 0; y < kSide; ++y) {
    const uint8_t* const row[] = {image.data() + size_t{y} * kSide};
    if (!encoder->EncodeRow(row, out)) std::abort();
  }
  return out;
}

size_t DecodeJpeg(ByteSpan stream) {
  const auto decoder = JpegDecoder::Make(false);
  size_t sum = 0;
  for (JpegStep step; (step = decoder->Step()) != JpegStep::Done;) {
    if (step == JpegStep::Failed) std::abort();
    if (step == JpegStep::NeedsData) {
      // The piece that empties the stream carries the end flag, so the sizes are compared before
      // the stream is cut: 20,000 bytes go as 8192, 8192 and 3616, with the flag on the last.
      const size_t count = std::min(kStripSize, stream.size());
      decoder->Feed(stream.first(count), count == stream.size());
      stream = stream.subspan(count);
    } else if (step == JpegStep::Rows) {
      sum += decoder->Planes()[0].Row(0)[0];
    }
  }
  return sum;
}

const RunFormat kG4{RunCoding::G42D, kSide};

ByteVector EncodeG4(ByteSpan image) {
  ByteVector out;
  const auto encoder = MakeRunEncoder(kG4);
  for (size_t at = 0; at < image.size(); at += kG4.LineBytes()) encoder->EncodeLine(image.subspan(at), out);
  encoder->Finish(out);
  return out;
}

ByteVector DecodeG4(ByteSpan coded) {
  const auto decoder = MakeRunDecoder(kG4);
  ByteVector image(size_t{kSide} * kG4.LineBytes());
  // Only a finished line moves `at`; a step that is neither that nor a stop feeds the next strip
  // and tries the same line again. The loop ends with the last line, whatever codes are still
  // unread.
  for (size_t at = 0; at < image.size();) {
    const RunStep step = decoder->DecodeLine(std::span{image}.subspan(at));
    if (step == RunStep::Stopped) std::abort();
    if (step == RunStep::Line) {
      at += kG4.LineBytes();
      continue;
    }
    const size_t count = std::min(kStripSize, coded.size());
    decoder->Feed(coded.first(count), count == coded.size());
    coded = coded.subspan(count);
  }
  return image;
}

double ToolRate(const testing::TempFolder& folder, const std::string& command) {
  return bench::Rate(kPixels, [&] {
    // The time includes starting the tool. Any output counts as a failure, so even a warning stops
    // the benchmark.
    const auto result = testing::RunCommand("cd " + folder.Path() + " && " + command);
    if (result.status != 0 || !result.output.empty()) std::abort();
  });
}

}  // namespace

int main() {
  const testing::TempFolder folder;
  const ByteVector grey = GreyImage();
  folder.Write("grey.pgm", Pgm(grey));
  // The tools' output goes nowhere, so that they are timed without the writing of files, as the codecs are.
  testing::RunCommand("cd " + folder.Path() + " && cjpeg -dct int -outfile grey.jpg grey.pgm");
  // Both JPEG decoders are timed on this one stream, made by cjpeg.
  const std::string theirs = folder.Read("grey.jpg").value();
  bench::PrintRatio("xie.jpegdecode", bench::Rate(kPixels, [&] { DecodeJpeg(base::AsBytes(theirs)); }),
                    ToolRate(folder, "djpeg -dct int -outfile /dev/null grey.jpg"));
  bench::PrintRatio("xie.jpegencode", bench::Rate(kPixels, [&] { EncodeJpeg(grey); }),
                    ToolRate(folder, "cjpeg -dct int -outfile /dev/null grey.pgm"));

  const ByteVector page = PageImage();
  folder.Write("page.tif", Tiff(page, 1));
  // tiffcp reads back what it writes, so its output is a file.
  testing::RunCommand("cd " + folder.Path() + " && tiffcp -c g4 page.tif g4.tif");
  // The encoder and decoder are checked against each other before either is timed. The decoder is
  // then timed on this stream, while tiffcp reads the one it made itself.
  const ByteVector coded = EncodeG4(page);
  if (DecodeG4(coded) != page) std::abort();
  bench::PrintRatio("xie.g4decode", bench::Rate(kPixels, [&] { DecodeG4(coded); }),
                    ToolRate(folder, "tiffcp -c none g4.tif none.tif"));
  bench::PrintRatio("xie.g4encode", bench::Rate(kPixels, [&] { EncodeG4(page); }),
                    ToolRate(folder, "tiffcp -c g4 page.tif out.tif"));
}
