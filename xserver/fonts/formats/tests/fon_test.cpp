/*
 * Tests the conversion of fonts to Windows FON files and the way back. Sample fonts are read from
 * BDF text and converted in memory; the tests then compare the font read back, look at single
 * bytes of the file, or damage it and expect a refusal. The information record is also tested by
 * itself, through the SNF resource functions.
 */
#include <gtest/gtest.h>

#include "base/byte_reader.h"
#include "xserver/fonts/formats/fon_reader.h"
#include "xserver/fonts/formats/fon_writer.h"
#include "xserver/fonts/formats/snf_resource.h"
#include "xserver/fonts/testing/sample_fonts.h"

namespace xserver {
namespace {

using namespace samples;

// The name matters to the layout test, which expects it in lower case, without folder and
// extension, inside the file.
base::ByteVector Converted(const FontRec& font) {
  base::ByteVector file;
  EXPECT_EQ(ConvertFontToFon(font, "C:\\cache\\FNT00012.fon", file), FontStatus::Successful);
  return file;
}

base::ByteReader At(base::ByteSpan bytes, size_t offset) {
  base::ByteReader in(bytes);
  in.Seek(offset);
  return in;
}

// The first raster font resource.
base::ByteSpan FirstRow(base::ByteSpan file) { return file.subspan(At(file, 128 + 30).U16() * 16); }

// Makes solid squares. Odd codes are one pixel wider than even ones, so the font has no constant
// width.
std::string LargeBdf(int glyphCount, int side) {
  std::vector<SampleGlyph> glyphs;
  for (int code = 0; code < glyphCount; ++code)
    glyphs.push_back({code, side + code % 2, 0, 0, Picture(side, std::string(side, '#'))});
  return Bdf("large", side, 0, glyphs);
}

TEST(FonFile, ReadsBackAsTheSameFont) {
  // The samples cover a padded cell, glyphs shifted both ways, and a font large enough for version
  // 0x300, which starts at 157 glyphs of this size.
  for (const std::string& bdf : {TerminalBdf(), WideBdf(3), WideBdf(-2), LargeBdf(200, 32)}) {
    const auto font = ReadBdf(bdf);
    FontRec copy;
    ASSERT_EQ(FonReadFont(copy, Converted(*font)), FontStatus::Successful);
    copy.info.maxOverlap = font->info.maxOverlap;  // not stored
    EXPECT_EQ(copy.info, font->info);
    // Two rows of 256 codes, so that codes without a glyph are compared as well.
    for (unsigned code = 0; code < 0x200; ++code) {
      ASSERT_EQ(PictureOf(copy, code), PictureOf(*font, code)) << code;
      if (const GlyphRec* glyph = font->GlyphAt(code / 256, code % 256)) {
        EXPECT_EQ(copy.InkMetrics(*copy.GlyphAt(code / 256, code % 256)), font->InkMetrics(*glyph));
      }
    }
  }
}

TEST(FonFile, HasTheLayoutThatWindowsExpects) {
  const base::ByteVector file = Converted(*ReadBdf(TerminalBdf()));
  EXPECT_EQ(At(file, 0).Text(2), "MZ");
  EXPECT_EQ(At(file, 18).U16(), 0xEB10);
  EXPECT_EQ(At(file, At(file, 60).U32()).Text(2), "NE");
  EXPECT_EQ(At(file, 64 + 38).U16(), 64 + 12 + 71);
  // The text is stored behind its length: "FONTRES : fnt00012" has 18 characters, which is 22 in
  // octal.
  EXPECT_EQ(At(file, At(file, 64 + 44).U32()).CString(), "\22FONTRES : fnt00012");

  const base::ByteSpan row = FirstRow(file);
  // Pairs of a byte offset and the 16-bit value there. The sample's cell shows up as an ascent of
  // 11, a width of 6 and a height of 11 + 2 = 13.
  const std::pair<size_t, int> kWords[] = {{0, 0x200}, {68, 130}, {70, 72}, {74, 11},
                                           {83, 400},  {86, 6},   {88, 13}, {93, 6}};
  for (const auto& [offset, value] : kWords) EXPECT_EQ(At(row, offset).U16(), value) << offset;
  EXPECT_EQ(row[85], 44);
  EXPECT_EQ(row[90], 0x52);
  // First and last code, then the default and break characters, both counted from the first code:
  // "?" is 63 - 32 = 0x1F, and the blank is 0.
  EXPECT_EQ(At(row, 95).Text(4), std::string_view(" B\x1F\0", 4));
  EXPECT_EQ(At(row, At(row, 105).U32()).CString(), "fnt00012_0");
  // Codes 32 to 66 take 35 entries of four bytes from byte 118, so this one is at byte 258.
  EXPECT_EQ(At(row, 118 + 35 * 4).U16(), 16);  // the blank character that ends the table

  // "A" stands three pixels into its cell, and the cell is as high as the highest glyph.
  const base::ByteVector wideFile = Converted(*ReadBdf(WideBdf(3)));
  const base::ByteSpan wide = FirstRow(wideFile);
  // "A" is 33 codes after the blank, which puts its entry at 118 + 132 = 250. The entry holds the
  // width and then the bitmap's offset, so the two reads below depend on their order.
  base::ByteReader entry = At(wide, 118 + ('A' - ' ') * 4);
  EXPECT_EQ(entry.U16(), 9);
  // Six rows of the leftmost eight pixels. 0x11 sets columns 3 and 7, the two ends of a five pixel
  // wide row that starts at column 3.
  EXPECT_EQ(At(wide, entry.U16()).Text(6), std::string_view("\0\x11\x0E\x11\0\0", 6));
}

TEST(FonFile, LargeFontsChangeVersionOrAreRefused) {
  // 156 and 157 glyphs lie on either side of the point where the version changes.
  EXPECT_EQ(At(FirstRow(Converted(*ReadBdf(LargeBdf(156, 32)))), 0).U16(), 0x200);
  EXPECT_EQ(At(FirstRow(Converted(*ReadBdf(LargeBdf(157, 32)))), 0).U16(), 0x300);
  base::ByteVector file;
  EXPECT_EQ(ConvertFontToFon(*ReadBdf(LargeBdf(300, 170)), "tmp0.fon", file), FontStatus::FileTooLarge);
  EXPECT_EQ(ConvertFontToFon(*ReadBdf(WideBdf()), std::string(40, 'n') + ".fon", file), FontStatus::BadFontName);
}

TEST(FonFile, InformationRecordVersions) {
  // 34 bytes of words and flags, two bounds entries of 16 bytes and two more words: 34 + 32 + 4.
  constexpr size_t kClosingVersion = 70;
  const auto resource = WriteSnfResource(*ReadBdf(TerminalBdf()));
  ASSERT_TRUE(resource);
  ASSERT_EQ(At(*resource, kClosingVersion).U16(), 4);
  const auto withVersions = [&](uint8_t opening, uint8_t closing) {
    base::ByteVector bytes = *resource;
    // Only the low byte of each version word is replaced; the high byte is zero already, as the
    // check for 4 shows.
    bytes[0] = opening;
    bytes[kClosingVersion] = closing;
    return bytes;
  };
  struct Case {
    uint8_t opening, closing;
    FontStatus drawn, information;
  };
  // The pair 5, 5 sets the modes apart: the words agree, which is enough for information but not
  // for drawing.
  const Case kCases[] = {{4, 4, FontStatus::Successful, FontStatus::Successful},
                         {5, 5, FontStatus::BadFontName, FontStatus::Successful},
                         {4, 5, FontStatus::BadFontName, FontStatus::BadFontFormat},
                         {3, 4, FontStatus::BadFontName, FontStatus::BadFontFormat}};
  for (const Case& c : kCases) {
    const base::ByteVector bytes = withVersions(c.opening, c.closing);
    FontRec drawn, information;
    EXPECT_EQ(ReadSnfResource(drawn, bytes, SnfVersions::BothCurrent), c.drawn) << int{c.opening} << int{c.closing};
    EXPECT_EQ(ReadSnfResource(information, bytes, SnfVersions::Equal), c.information)
        << int{c.opening} << int{c.closing};
  }
}

TEST(FonFile, RefusesEveryTruncation) {
  const base::ByteVector file = Converted(*ReadBdf(TerminalBdf()));
  // Stops one byte short of the whole file, so even the loss of the last byte must be noticed.
  for (size_t size = 0; size < file.size(); ++size) {
    FontRec font;
    EXPECT_EQ(FonReadFont(font, base::ByteSpan(file).first(size)), FontStatus::BadFontFormat) << size;
  }
}

}  // namespace
}  // namespace xserver
