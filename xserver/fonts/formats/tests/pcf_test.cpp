// The files come from the tools that make them in the field.
#include <gtest/gtest.h>

#include "testing/host_process.h"
#include "xserver/fonts/formats/font_file.h"
#include "xserver/fonts/formats/lzw.h"
#include "xserver/fonts/formats/pcf_reader.h"
#include "xserver/fonts/testing/sample_fonts.h"

namespace xserver {
namespace {

using namespace samples;

// Runs a shell command as a filter from input to output. The command itself is not quoted, so that
// it can carry options; only the folder's path is.
std::string Filtered(const std::string& command, std::string_view input) {
  const testing::TempFolder folder;
  folder.Write("in", input);
  testing::RunCommand("cd " + testing::ShellQuote(folder.Path()) + " && " + command + " <in >out");
  return folder.Read("out").value();
}

TEST(PcfReader, GivesTheSameFontInEveryStoredFormat) {
  // The options vary how bdftopcf stores bitmaps: -p sets the row padding, -u the scan unit, -m or
  // -l the bit order and -M or -L the byte order. With -t it pads a font to its cell where it can,
  // as the BDF reader does for the terminal sample.
  const std::pair<std::string, std::string> kCases[] = {{TerminalBdf(), "-t -p1"},
                                                        {TerminalBdf(), "-t -p2 -l -L"},
                                                        {WideBdf(-2), "-p4 -m -M"},
                                                        {WideBdf(-2), "-p4 -u4 -l -M"},
                                                        {WideBdf(-2), "-p4 -u2 -m -L"}};
  for (const auto& [bdf, options] : kCases) {
    const auto expected = ReadBdf(bdf);
    const std::string file = Filtered("bdftopcf " + options, bdf);
    for (const GlyphFormat& format : {GlyphFormat{}, GlyphFormat{false, false, 4, 1}}) {
      FontRec font;
      // Has to be set before the call, because the reader converts the bitmaps to the format it
      // finds here.
      font.format = format;
      ASSERT_EQ(PcfReadFont(font, base::AsBytes(file)), FontStatus::Successful) << options;
      for (const unsigned code : {0x3F, 0x40, 0x41, 0x42, 0x141})
        EXPECT_EQ(PictureOf(font, code), PictureOf(*expected, code)) << options;
      EXPECT_EQ(font.info.inkMaxBounds, expected->info.inkMaxBounds);
      // Compares pointers: the default glyph must be the very entry in the encoding table, not an
      // equal copy.
      EXPECT_EQ(font.bitmap.defaultGlyph, font.GlyphAt(0, '?'));

      FontInfo info;
      ASSERT_EQ(PcfReadInfo(info, base::AsBytes(file)), FontStatus::Successful);
      // Reading only the information must give the same result as reading the whole font.
      EXPECT_EQ(info, font.info);
    }
  }
}

TEST(PcfReader, RefusesEveryTruncationAndSurvivesEveryChangedByte) {
  const std::string file = Filtered("bdftopcf", WideBdf());
  for (size_t i = 0; i < file.size(); ++i) {
    FontRec cut;
    EXPECT_EQ(PcfReadFont(cut, base::AsBytes(file).first(i)), FontStatus::AllocError) << i;

    std::string changed = file;
    // Flips the upper four bits of one byte, which turns 0x04 into 0xF4 and so makes small counts
    // and offsets large.
    changed[i] ^= '\xF0';
    FontRec font;
    // Some changes still leave a readable font, so success is allowed here. Its pictures are then
    // fetched only to make sure that the bitmaps can be reached.
    if (PcfReadFont(font, base::AsBytes(changed)) != FontStatus::Successful) continue;
    for (const SampleGlyph& glyph : WideGlyphs()) PictureOf(font, glyph.code);
  }
}

TEST(Lzw, UnpacksWhatCompressPacked) {
  // Long strings, a full code table, and then a change of content that makes the packer clear it.
  std::string text(5'000'000, 'a');
  text += testing::RandomBytes(200'000);
  for (int i = 0; i < 200; ++i) text += WideBdf(i);
  // The widest code that the packer may use: 12 bits give 4096 codes, 16 bits give 65536.
  for (const std::string width : {"12", "16"}) {
    const auto unpacked = DecompressLzw(base::AsBytes(Filtered("compress -c -b " + width, text)), SIZE_MAX);
    EXPECT_TRUE(unpacked && base::AsText(*unpacked) == text) << width;
  }
}

TEST(Lzw, RefusesBadHeadersAndEndsAtAnUndefinedCode) {
  using namespace std::string_view_literals;
  // The low five bits of the third byte are the widest code: 0x8B asks for 11 bits and 0x91 for
  // 17, and both are refused. The third header has another second byte, and the last one ends too
  // early.
  for (const auto header : {"\x1F\x9D\x8B"sv, "\x1F\x9D\x91"sv, "\x1F\x8B\x90"sv, "\x1F\x9D"sv}) {
    EXPECT_FALSE(DecompressLzw(base::AsBytes(header), SIZE_MAX));
  }
  // The codes 65, 300 and 66.
  EXPECT_EQ(DecompressLzw(base::AsBytes("\x1F\x9D\x90\x41\x58\x0A\x01"sv), SIZE_MAX), base::ByteVector{'A'});
}

TEST(FontFile, OnlyACapitalZMeansCompressed) {
  const testing::TempFolder folder;
  const std::string packed = Filtered("compress -c", WideBdf());
  for (const char* name : {"f.bdf.Z", "g.bdf.z"}) folder.Write(name, packed);
  // The same packed bytes lie under both names, so only the name can make the difference.
  EXPECT_EQ(base::AsText(*ReadFontFile(folder.Path("f.bdf.Z"))), WideBdf());
  EXPECT_EQ(base::AsText(*ReadFontFile(folder.Path("g.bdf.z"))), packed);
}

}  // namespace
}  // namespace xserver
