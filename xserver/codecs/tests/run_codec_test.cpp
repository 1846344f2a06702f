/*
 * Checks the run-length encoders and decoders for the fax codings, TIFF compression 2 and PackBits
 * against tiffcp, against code words written out as digits, and against each other. Encode and
 * Decode drive the line interfaces over a whole image, Decode cutting the data into strips of a
 * chosen size; Bits turns digits into bytes and SampleImage supplies pictures with a wide spread
 * of runs. The record tests go below those interfaces: they hand over strips of three bytes or
 * buffers of one byte themselves, use Encode's stream as input or as the expected result, and
 * check that a call made out of turn gets its own error.
 */
#include "xserver/codecs/runs/run_codec.h"

#include <gtest/gtest.h>

#include <random>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "testing/host_process.h"
#include "xserver/codecs/bit_order.h"
#include "xserver/codecs/runs/fax_codes.h"
#include "xserver/codecs/runs/fax_lines.h"
#include "xserver/codecs/runs/g4_image.h"
#include "xserver/codecs/runs/run_decoding.h"
#include "xserver/codecs/runs/run_encoding.h"
#include "xserver/codecs/tests/tiff_strips.h"

namespace xserver::codecs {
namespace {

using base::ByteSpan;
using base::ByteVector;

// The image must be a whole number of lines, since each step cuts a full LineBytes() from it: 216
// zero bytes at width 1728 are one line, nine bytes at width 8 are nine lines. Finish comes last,
// because some codings write a closing code after the last line.
ByteVector Encode(const RunFormat& format, ByteSpan image) {
  ByteVector out;
  const auto encoder = MakeRunEncoder(format);
  for (size_t at = 0; at < image.size(); at += format.LineBytes())
    encoder->EncodeLine(image.subspan(at, format.LineBytes()), out);
  encoder->Finish(out);
  return out;
}

// The image holds just the lines completed before decoding stopped, so a test of bad data can
// check both what was kept and why it ended.
struct Decoded {
  ByteVector image;
  RunError error;
};

// Feeds a strip only when a step yields neither a line nor a stop. The strip that empties the data
// is marked final; if the decoder asks again after that, it gets an empty strip, again final.
// Decoding ends at the wanted number of lines or at Stopped, whichever comes first, so a caller
// that wants to see the error asks for more lines than the data hold.
Decoded Decode(const RunFormat& format, ByteSpan data, size_t lines, size_t stripSize) {
  const auto decoder = MakeRunDecoder(format);
  ByteVector image;
  ByteVector line(format.LineBytes());
  while (image.size() < lines * line.size()) {
    const RunStep step = decoder->DecodeLine(line);
    if (step == RunStep::Stopped) break;
    if (step == RunStep::Line) {
      image.insert(image.end(), line.begin(), line.end());
      continue;
    }
    const size_t count = std::min(stripSize, data.size());
    decoder->Feed(data.first(count), count == data.size());
    data = data.subspan(count);
  }
  return {image, decoder->Error()};
}

// The first digit becomes the top bit of the first byte, and a last partial byte is filled with 0
// bits: "001 1" gives 0x30. Spaces only separate codes for the reader.
ByteVector Bits(std::string digits) {
  std::erase(digits, ' ');
  ByteVector bytes((digits.size() + 7) / 8);
  for (size_t at = 0; at < digits.size(); ++at) bytes[at / 8] |= (digits[at] == '1') << (7 - at % 8);
  return bytes;
}

// Wide enough for a white run of 2560, the longest make-up code, and a black run of the same
// length behind it, which take 5120 pixels.
constexpr uint32_t kWidth = 5400;
constexpr uint32_t kHeight = 256;

// Runs of every code of both colours, then lines that drift against one another, as far as the size allows. The
// width is a multiple of 8.
ByteVector SampleImage(uint32_t width = kWidth, uint32_t height = kHeight) {
  // Painted pixels are 1 bits, the leftmost pixel in the top bit of its byte. Runs that would pass
  // the right edge are cut there, and one that starts beyond it paints nothing, so at width 8 the
  // lines from 8 on are blank.
  ByteVector image(width / 8 * height);
  const auto paint = [&](uint32_t y, uint32_t from, uint32_t count) {
    for (uint32_t x = from; x < std::min(from + count, width); ++x) image[(y * width + x) / 8] |= 0x80 >> x % 8;
  };
  uint32_t y = 0;
  // Line y has y white pixels and then y + 1 black ones: white runs 0 to 63 and black runs 1 to
  // 64.
  for (; y < std::min(64u, height); ++y) paint(y, y, y + 1);
  for (; y < std::min(108u, height); ++y) paint(y, (y - 63) * 64, (y - 63) * 64);
  std::mt19937 random;
  // Seven cells of 30 pixels in eight get a black run. It starts at most 4 pixels into its cell
  // and is at most 20 long, so at least 6 white pixels part it from the next one and runs never
  // merge. The generator keeps its default seed, which makes the picture repeatable.
  for (; y < height; ++y)
    for (uint32_t x = 0; x < width; x += 30)
      if (random() % 8) paint(y, x + random() % 5, 1 + random() % 20);
  return image;
}

TEST(RunCodec, AgreesWithTiffcpBothWays) {
  const struct {
    RunFormat format;
    uint32_t compression;
    uint32_t options;
    const char* name;
  } cases[] = {
      {{RunCoding::G31D, kWidth}, 3, 0, "g3:1d"},
      {{RunCoding::G32D, kWidth, false, true, 4}, 3, 5, "g3:2d:fill"},
      {{RunCoding::G32D, kWidth, false, false, 3}, 3, 1, "g3:2d"},
      {{RunCoding::G42D, kWidth}, 4, 0, "g4"},
      {{RunCoding::Tiff2, kWidth}, 2, 0, nullptr},
      {{RunCoding::PackBits, kWidth}, 32773, 0, "packbits"},
  };
  // Long runs, and the page width of a fax.
  for (const auto& [width, height] : {std::pair{kWidth, kHeight}, std::pair{1728u, 64u}}) {
    const ByteVector image = SampleImage(width, height);
    // The format is taken by value because its width is replaced for each picture size.
    for (auto [format, compression, options, name] : cases) {
      SCOPED_TRACE(testing::Message() << compression << ' ' << width);
      format.width = width;
      const ByteVector ours = Encode(format, image);
      EXPECT_TRUE(Recode(Tiff(ours, compression, options, width, height), "none") == image);
      // A null name means that tiffcp is not asked to encode this coding; the decoder then reads
      // our own stream, which the line before has already had tiffcp decode.
      const ByteVector theirs = name ? Recode(Tiff(image, 1, 0, width, height), name) : ours;
      for (const size_t stripSize : {1u, 3u, 1u << 30})
        EXPECT_TRUE(Decode(format, theirs, height, stripSize).image == image);
      // Asked for more, the decoder finds that the data end after the last line.
      const Decoded more = Decode(format, ours, height + 1, 3);
      EXPECT_TRUE(more.image == image);
      EXPECT_EQ(more.error, RunError::EndOfData);
    }
  }
}

// tiffcp ends a G4 strip with EOFB: with it asked for, the coded bytes are the peer's own.
TEST(RunCodec, G4EndOfBlockIsTiffcps) {
  for (const uint32_t width : {kWidth, 1728u, 8u}) {
    SCOPED_TRACE(width);
    const ByteVector image = SampleImage(width, 40);
    RunFormat format{RunCoding::G42D, width};
    format.endOfBlock = true;
    EXPECT_TRUE(Encode(format, image) == Recode(Tiff(image, 1, 0, width, 40), "g4"));
  }
}

TEST(RunCodec, ReversesTheBitsOfEitherSide) {
  const ByteVector image = SampleImage();
  ByteVector reversed = image;
  ReverseBits(reversed);
  // One coding built of bit codes and one built of whole bytes, as the bit order of the code has
  // to hold for both.
  for (const RunCoding coding : {RunCoding::G32D, RunCoding::PackBits}) {
    const RunFormat format{coding, kWidth, false, false, 3};
    RunFormat lsFirst = format;
    lsFirst.codeLsFirst = true;
    lsFirst.pixelsLsFirst = true;
    ByteVector coded = Encode(lsFirst, reversed);
    // Decoding has to come before the next line, which turns the coded bytes round in place. After
    // that they must equal the plain coding: the reversed picture read from the low bit is the
    // same picture, so only the order of the code's bits may differ.
    EXPECT_TRUE(Decode(lsFirst, coded, kHeight, 5).image == reversed);
    ReverseBits(coded);
    EXPECT_TRUE(coded == Encode(format, image));
  }
}

TEST(RunCodec, CodesWholeImagesForG4) {
  // Lines are 678 bytes apart but only 675 hold pixels. The three padding bytes must leave no
  // trace in the code, so the result is compared with that of the unpadded image, and after
  // decoding only the 675 bytes are compared.
  const G4ImageLayout layout{kWidth, kHeight, kWidth / 8 + 3, true};
  const ByteVector image = SampleImage();
  ByteVector padded(layout.bytesPerLine * kHeight);
  for (size_t line = 0; line < kHeight; ++line)
    std::ranges::copy(std::span{image}.subspan(line * kWidth / 8, kWidth / 8), &padded[line * layout.bytesPerLine]);
  const ByteVector coded = EncodeG4Image(padded, layout);
  EXPECT_TRUE(coded == Encode({RunCoding::G42D, kWidth, true}, image));
  const auto decoded = DecodeG4Image(coded, layout);
  ASSERT_TRUE(decoded);
  for (size_t line = 0; line < kHeight; ++line)
    EXPECT_TRUE(std::ranges::equal(std::span{*decoded}.subspan(line * layout.bytesPerLine, kWidth / 8),
                                   std::span{image}.subspan(line * kWidth / 8, kWidth / 8)));

  // Black is 0 here: horizontal, white 0, black 8.
  EXPECT_EQ(EncodeG4Image(ByteVector{0}, {8, 1, 1, true}), Bits("001 00110101 000101"));
  EXPECT_FALSE(DecodeG4Image(std::span{coded}.first(coded.size() / 2), layout));

  // Uncompressed pixels: black, white and black, five white, then an exit to white; then four white and black, an
  // exit after two white to black, and horizontal mode for black 3 and white 6.
  const std::string uncompressed = "0000001111 ";
  EXPECT_EQ(DecodeG4Image(Bits(uncompressed + "1 01 000001 0000001 0"), {8, 1, 1}), ByteVector{0xA0});
  EXPECT_EQ(DecodeG4Image(Bits(uncompressed + "00001 000000001 1 001 10 1110"), {16, 1, 2}), (ByteVector{0x09, 0xC0}));
  // The same code as in the first case, whose pixels are 0xA0. With 0 as black they become 0x5F,
  // and with the leftmost pixel in the low bit 0xFA.
  EXPECT_EQ(DecodeG4Image(Bits(uncompressed + "1 01 000001 0000001 0"), {8, 1, 1, true, true}), ByteVector{0xFA});
  // The line decoder does not take uncompressed mode: the code that DecodeG4Image accepts above
  // ends here with BadMode.
  EXPECT_EQ(Decode({RunCoding::G42D, 8}, Bits(uncompressed + "1 01 000001 0000001 0"), 1, 9).error, RunError::BadMode);
}

TEST(RunCodec, ToleratesSixteenMissingLines) {
  const struct {
    uint32_t linesMade;
    RunError error;
    RunImageEnd end;
  } cases[] = {
      {100, RunError::EndOfData, {}},
      {100, RunError::BadMode, {}},
      {84, RunError::EndOfData, {16, false, 0}},
      {90, RunError::BadRunCode, {10, false, 0}},
      {83, RunError::EndOfData, {0, true, 83 + 65536}},
      {80, RunError::LineTooLong, {0, true, 80 + 7 * 65536}},
  };
  // With 100 lines wanted, 84 made leave 16 missing, which is accepted, while 83 leave 17 and
  // fail. The failure value has the lines made in its low 16 bits and the error's number above
  // them, as in 80 + 7 * 65536. An error after the last wanted line counts for nothing.
  for (const auto& [linesMade, error, end] : cases) {
    const RunImageEnd result = EndRunImage(linesMade, 100, error);
    EXPECT_EQ(result.missingLines, end.missingLines) << linesMade;
    EXPECT_EQ(result.failed, end.failed) << linesMade;
    EXPECT_EQ(result.failureValue, end.failureValue) << linesMade;
  }
}

TEST(RunCodec, WritesTheExactCodes) {
  const std::string eol = "000000000001 ";
  // A run of 1728 is a make-up code and needs a terminating code even though nothing is left, here
  // white 0. The EOL at the end comes from Finish.
  EXPECT_EQ(Encode({RunCoding::G31D, 1728}, ByteVector(216)), Bits(eol + "010011011 00110101" + eol));
  // Zero bits are black here, so the line is white 0 and black 3, and the low five bits of 0x1F
  // lie outside it. Each EOL is padded to end on a byte boundary: 4 + 12 bits make 16, then 10
  // bits of runs, 2 of padding and 12 of EOL make 40.
  EXPECT_EQ(Encode({RunCoding::G31D, 3, true, true}, ByteVector{0x1F}), Bits("0000" + eol + "00110101 10 00" + eol));
  // The bit after each EOL tells how the next line is coded: 1 for runs, 0 for changes against the
  // line above. With a K of 2 the second line is the single code for "no change".
  EXPECT_EQ(Encode({RunCoding::G32D, 2, false, false, 2}, ByteVector(2)),
            Bits(eol + "1 0111" + eol + "0 1" + eol + "1"));
  EXPECT_EQ(Encode({RunCoding::G42D, 8}, ByteVector(9)), Bits("11111111 1"));
  // A header byte n above 128 repeats the next byte 257 - n times, 128 at most: 0x81 stands for
  // 128, and the one byte left over becomes a literal.
  EXPECT_EQ(Encode({RunCoding::PackBits, 129 * 8}, ByteVector(129, 7)), (ByteVector{0x81, 7, 0, 7}));
  // 300 is 128 + 128 + 44, and 257 - 0xD5 is 44.
  EXPECT_EQ(Encode({RunCoding::PackBits, 300 * 8}, ByteVector(300, 9)), (ByteVector{0x81, 9, 0x81, 9, 0xD5, 9}));
  // The opening pair stays within a literal of three bytes (header 2); the three 3s become a
  // repeat, 257 - 0xFE.
  EXPECT_EQ(Encode({RunCoding::PackBits, 48}, ByteVector{1, 1, 2, 3, 3, 3}), (ByteVector{2, 1, 1, 2, 0xFE, 3}));
}

TEST(RunCodec, TreatsBadDataByCoding) {
  const std::string eol = "000000000001 ";
  const std::string emptyRuns = "00110101 0000110111 ";
  // The lines are 8 pixels wide. In the fax codings with EOLs, a bad line can be given up and the
  // next EOL found: "101" before the first EOL is passed over, and runs of 2 and 1 that end early
  // give 0x20, the rest white. G4 and TIFF 2 have no such mark and stop, as when white 7 and black
  // 2 make 9 pixels.
  const struct {
    RunCoding coding;
    std::string bits;
    ByteVector lines;
    RunError error;
  } cases[] = {
      {RunCoding::G31D, "101" + eol + "0111 11" + eol + "1011 011", {0x30, 0x0F}, RunError::EndInEolSearch},
      {RunCoding::G32D, eol + "0 0000001" + eol + "1 1011 011", {0x0F}, RunError::EndInEolSearch},
      {RunCoding::G42D, "11111111", ByteVector(8), RunError::EndOfData},
      {RunCoding::G42D, "0001", {}, RunError::PassOnEmptyReference},
      {RunCoding::G42D, "1 010 011", {0}, RunError::BadMode},
      {RunCoding::G42D, "001 1111 11", {}, RunError::LineTooLong},
      {RunCoding::G42D, "001 0111 0010 0001", {0x3F}, RunError::BadPass},
      {RunCoding::G32D, eol + "1 00110101 0000110111", {}, RunError::BadPass},
      {RunCoding::G31D, eol + "0111 010" + eol + "10011" + eol, {0x20, 0x00}, RunError::EndOfData},
      {RunCoding::Tiff2, "10100", {}, RunError::LineTooLong},
      {RunCoding::Tiff2, "0111" + eol, {}, RunError::UnexpectedEol},
      {RunCoding::Tiff2, "00000000 00000000", {}, RunError::OnlyZeros},
      {RunCoding::Tiff2,
       emptyRuns + emptyRuns + emptyRuns + emptyRuns + emptyRuns + emptyRuns,
       {},
       RunError::LineTooLong},
      {RunCoding::PackBits, "10000000 00000000 00000101 11111111 00000001", {5}, RunError::LineTooLong},
  };
  for (const auto& [coding, bits, lines, error] : cases) {
    // No case holds 100 lines, so each runs on to its error, and strips of one byte split the
    // longer codes between strips.
    const Decoded decoded = Decode({coding, 8}, Bits(bits), 100, 1);
    EXPECT_EQ(decoded.image, lines) << bits;
    EXPECT_EQ(decoded.error, error) << bits;
  }
}

}  // namespace
}  // namespace xserver::codecs

namespace xserver::codecs {
namespace {

// The record's calling protocol: lines are asked for many at a time and strips handed over only when the decoder asks,
// and a call that breaks the protocol is refused with its code.
TEST(RunDecodeRecord, FollowsTheStripProtocol) {
  constexpr uint32_t kLines = 12;
  for (const RunCoding coding : {RunCoding::G31D, RunCoding::G42D, RunCoding::Tiff2, RunCoding::PackBits}) {
    const RunFormat format{coding, 40};
    ByteVector image(kLines * format.LineBytes());
    for (size_t at = 0; at < image.size(); ++at) image[at] = static_cast<uint8_t>(at * 37 % 251);
    const ByteVector coded = Encode(format, image);

    RunDecodeRec rec;
    StartRunDecode(rec, format);
    ByteVector decoded(image.size());
    std::vector<uint8_t*> lines;
    for (uint32_t line = 0; line < kLines; ++line) lines.push_back(decoded.data() + line * format.LineBytes());
    rec.lines = lines.data();
    rec.linesWanted = kLines;
    // Without a first strip the call returns -1, whereas a missing later strip, below, returns 0;
    // only the error tells that one from a call that finished no line.
    EXPECT_EQ(rec.decode(rec), -1) << int(coding);
    EXPECT_EQ(rec.error, RunError::NoFirstStrip);

    StartRunDecode(rec, format);
    uint32_t done = 0;
    size_t at = 0;
    bool refused = false;
    while (done < kLines && rec.error == RunError::None) {
      if (rec.stripState == StripState::None || rec.needsStrip) {
        if (at == coded.size()) {
          EndStrips(rec);
        } else {
          const size_t count = std::min<size_t>(3, coded.size() - at);
          HandOverStrip(rec, ByteSpan{coded}.subspan(at, count), at + count == coded.size());
          at += count;
        }
      }
      // A call may finish fewer lines than asked, so both the pointer and the count move on by
      // what is done.
      rec.lines = lines.data() + done;
      rec.linesWanted = kLines - done;
      const int finished = rec.decode(rec);
      ASSERT_GE(finished, 0);
      done += static_cast<uint32_t>(finished);
      // The refused call is made on a copy, which keeps its error out of the record that goes on
      // decoding. It needs a strip still to come; otherwise the request would be for the end of
      // the data.
      if (!refused && rec.needsStrip && at < coded.size()) {
        // Called again without the strip it asked for.
        RunDecodeRec copy = rec;
        EXPECT_EQ(copy.decode(copy), 0);
        EXPECT_EQ(copy.error, RunError::NoNextStrip) << int(coding);
        refused = true;
      }
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(done, kLines) << int(coding) << " error " << int(rec.error);
    EXPECT_EQ(decoded, image) << int(coding);
  }
}

// Buffers of one byte give the stream that one large buffer gives, a call without a buffer is refused, and lines cut
// by a full buffer are offered again.
TEST(RunCodes, LookUpAPieceOfARunAtATime) {
  struct Case {
    int64_t run;
    unsigned colour;
    const char* code;  // T.4's code word
    bool terminating;
    int64_t left;
  };
  // Runs up to 63 take one terminating code. Longer ones give the largest make-up code that fits
  // and leave the remainder in the run: 100 leaves 36, and 6000 leaves 3440, which needs further
  // make-up codes. A run of 64 leaves 0 and yet is not terminated, so a caller has to go by the
  // flag and not by the remainder.
  const Case cases[] = {
      {0, kWhite, "00110101", true, 0},
      {63, kBlack, "000001100111", true, 0},
      {64, kWhite, "11011", false, 0},
      {100, kBlack, "0000001111", false, 36},
      {1792, kWhite, "00000001000", false, 0},
      {2600, kBlack, "000000011111", false, 40},
      {6000, kWhite, "000000011111", false, 3440},
  };
  for (const Case& c : cases) {
    // The lookup lowers the run it is given, so it works on a copy.
    int64_t run = c.run;
    const auto piece = LookupRunCode(c.colour, run);
    ASSERT_TRUE(piece) << c.run;
    const FaxCode expected{c.code};
    EXPECT_EQ(piece->code.bits, expected.bits) << c.run;
    EXPECT_EQ(piece->code.length, expected.length) << c.run;
    EXPECT_EQ(piece->terminating, c.terminating) << c.run;
    EXPECT_EQ(run, c.left) << c.run;
  }
  int64_t negative = -1;
  EXPECT_FALSE(LookupRunCode(kWhite, negative));
}

TEST(RunCodes, ExtractsRunsWhiteFirst) {
  Changes changes;
  // 0 is white: 0000 1110 01 ends in runs 4, 3, 2 and 1.
  EXPECT_EQ(ExtractRuns(ByteVector{0x0E, 0x40}, 10, false, changes), 4);
  // Changes holds the position at which each run ends, not its length: 4, 4 + 3, 7 + 2 and 9 + 1.
  // The last one is the width.
  EXPECT_EQ(changes, (Changes{4, 7, 9, 10}));
  // A line that starts black has an empty white run first.
  EXPECT_EQ(ExtractRuns(ByteVector{0x0F}, 8, true, changes), 3);
  // The same vector is passed again and holds only the new line's changes.
  EXPECT_EQ(changes, (Changes{0, 4, 8}));
  // A line with fewer pixels than the width has no runs that add up to it.
  EXPECT_EQ(ExtractRuns(ByteVector{0x00}, 9, false, changes), -1);
}

TEST(RunEncodeRecord, StopsWhereverTheBufferFills) {
  constexpr uint32_t kLines = 9;
  // At 70 pixels the last two bits of a line's ninth byte lie outside it; PackBits codes whole
  // bytes and gets 72.
  const RunFormat formats[] = {{RunCoding::G31D, 70, false, true},
                               {.coding = RunCoding::G32D, .width = 70, .kFactor = 3},
                               {RunCoding::G42D, 70},
                               {RunCoding::Tiff2, 70},
                               {RunCoding::PackBits, 72}};
  for (const RunFormat& format : formats) {
    ByteVector image(kLines * format.LineBytes());
    for (size_t at = 0; at < image.size(); ++at) image[at] = static_cast<uint8_t>(at % 5 == 0 ? 0 : at * 29 % 253);
    const ByteVector whole = Encode(format, image);

    RunEncodeRec rec;
    StartRunEncode(rec, format);
    std::vector<const uint8_t*> lines;
    for (uint32_t line = 0; line < kLines; ++line) lines.push_back(image.data() + line * format.LineBytes());
    rec.lines = lines.data();
    rec.linesOffered = kLines;
    EXPECT_EQ(rec.encode(rec), -1);
    EXPECT_EQ(rec.error, RunEncodeError::NoFirstBuffer);

    StartRunEncode(rec, format);
    ByteVector coded;
    uint8_t byte = 0;
    uint32_t done = 0;
    bool refused = false;
    while (done < kLines) {
      // The buffer has room for one byte, so nearly any code can be cut by its end, and the
      // encoder has to carry the rest over to the next call.
      GiveBuffer(rec, {&byte, 1});
      rec.lines = lines.data() + done;
      rec.linesOffered = kLines - done;
      const int finished = rec.encode(rec);
      ASSERT_GE(finished, 0);
      ASSERT_EQ(rec.error, RunEncodeError::None);
      done += static_cast<uint32_t>(finished);
      // The byte has to be saved before the next buffer is given, as the same variable serves each
      // time; outputPosition tells whether it was written.
      coded.insert(coded.end(), &byte, &byte + rec.outputPosition);
      if (!refused && rec.bufferFull) {
        RunEncodeRec copy = rec;
        EXPECT_LE(copy.encode(copy), 0);
        EXPECT_EQ(copy.error, RunEncodeError::NoNewBuffer);
        refused = true;
      }
    }
    // Finishing may need several buffers too. The call that reports the end can still have written
    // a byte, so the output is collected after it as well.
    for (bool finished = false; !finished;) {
      GiveBuffer(rec, {&byte, 1});
      finished = FinishRunEncode(rec);
      coded.insert(coded.end(), &byte, &byte + rec.outputPosition);
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(coded, whole) << int(format.coding);
  }
}

}  // namespace
}  // namespace xserver::codecs
