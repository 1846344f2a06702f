/*
 * Checks converted and native fonts against the real GDI. The ConvertedFont tests turn sample BDF
 * fonts into .fon files, add them to Windows and compare what GDI draws with the source pictures.
 * The WindowsFaces tests turn metrics into X names and back, and open an installed face. They
 * expect a display of 96 dots per inch and an installed Tahoma.
 */
#include <gtest/gtest.h>

#include "base/win/files.h"
#include "base/win/guards.h"
#include "testing/temp_folder.h"
#include "xserver/core/report/report.h"
#include "xserver/fonts/formats/fon_writer.h"
#include "xserver/fonts/testing/sample_fonts.h"
#include "xserver/fonts/windows/face_names.h"
#include "xserver/fonts/windows/native_font.h"
#include "xserver/fonts/windows/win_font_resources.h"

namespace xserver {
namespace {

using namespace samples;

// What GDI draws for one character, from the top left corner of its cell.
Picture Drawn(HFONT font, char character, int width, int height) {
  const win::Dc dc(CreateCompatibleDC(nullptr));
  // One bit per pixel leaves only black and white, so GetPixel gives 0 exactly where ink was
  // drawn.
  const win::Bitmap bitmap(CreateBitmap(width, height, 1, 1, nullptr));
  const win::Selected bitmapInUse(dc, bitmap);
  const win::Selected fontInUse(dc, font);
  // A new bitmap has undefined contents, so the ground is whitened before the text goes on in the
  // default black.
  PatBlt(dc, 0, 0, width, height, WHITENESS);
  ExtTextOutA(dc, 0, 0, 0, nullptr, &character, 1, nullptr);
  Picture picture(height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture[y] += GetPixel(dc, x, y) == 0 ? '#' : '.';
  }
  return picture;
}

// Set by NoteReport and not cleared again, so the check that nothing was reported has to come
// before the name that is too long.
std::optional<xserver::Message> lastReport;

Answer NoteReport(ReportKind, WindowHandle, xserver::Message message, Inserts) {
  lastReport = message;
  return Answer::None;
}

class ConvertedFont : public testing::Test {
 protected:
  // The file must be on disk before AddFile, and the rows prepared before the first RowFont. Tests
  // hold the result in a local variable, so the font leaves Windows before the fixture's folder is
  // destroyed.
  std::unique_ptr<WinFontResources> Install(const FontRec& font, const std::string& fileName) {
    base::ByteVector file;
    EXPECT_EQ(ConvertFontToFon(font, fileName, file), FontStatus::Successful);
    folder_.Write(fileName, base::AsText(file));
    auto resources = std::make_unique<WinFontResources>();
    EXPECT_TRUE(resources->AddFile(folder_.WindowsPath(fileName)));
    resources->PrepareRows(font.info.firstRow, font.info.RowCount());
    return resources;
  }

  testing::TempFolder folder_;
};

TEST_F(ConvertedFont, DrawsEveryCodeWithItsOwnGlyph) {
  std::vector<SampleGlyph> glyphs;
  for (int code = 0; code < 256; ++code) {
    std::string bits;
    // The top row spells the code in bits, lowest at the left: code 5 gives "#.#.....". All 256
    // glyphs therefore differ, and one drawn for the wrong code shows up.
    for (int bit = 0; bit < 8; ++bit) bits += code >> bit & 1 ? '#' : '.';
    glyphs.push_back({code, 8, 0, 0, {bits, "#......#"}});
  }
  const auto font = ReadBdf(Bdf("all", 3, 1, glyphs));
  const auto resources = Install(*font, "tmp1a.fon");
  EXPECT_EQ(resources->FaceName(0), "tmp1a_0");
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(Drawn(resources->RowFont(0), code, 8, 4), PictureOf(*font, code)) << code;
}

TEST_F(ConvertedFont, HasAFontForEachRowAndLeavesNothingBehind) {
  auto resources = Install(*ReadBdf(WideBdf(3)), "tmp2.fon");
  resources->SetTemporary(true);
  EXPECT_EQ(Drawn(resources->RowFont(0), 'A', 9, 4), (Picture{".........", "...#...#.", "....###..", "...#...#."}));
  // The row picks the font and the low byte picks the character, so 'A' gives a different picture
  // here than in row 0.
  EXPECT_EQ(Drawn(resources->RowFont(1), 'A', 3, 4), WideGlyphs().back().picture);
  EXPECT_FALSE(resources->RowFont(2));
  // Destroying the object takes the faces out of Windows and, as the file is temporary, deletes
  // it; the two checks below depend on both.
  resources.reset();
  EXPECT_FALSE(EnumWinFonts("tmp2_0"));
  EXPECT_FALSE(folder_.Has("tmp2.fon"));
}

TEST_F(ConvertedFont, IsFoundByItsFaceNameInEitherCaseOfLatin1) {
  const auto resources = Install(*ReadBdf(WideBdf(1)), "tmp4\xE9.fon");
  // In Latin-1, 0xC9 is the capital of 0xE9. The search ignores case, but the description found
  // keeps the face's own spelling.
  const std::optional<LOGFONTA> face = EnumWinFonts("TMP4\xC9_0");
  ASSERT_TRUE(face);
  EXPECT_STREQ(face->lfFaceName, "tmp4\xE9_0");
  // Only a whole name matches; the beginning of one finds nothing.
  EXPECT_FALSE(EnumWinFonts("tmp4\xE9_"));
}

TEST_F(ConvertedFont, TheLeastUsedRowsAreTrimmed) {
  const auto resources =
      Install(*ReadBdf(Bdf("rows", 2, 0, {{0x2141, 2, 0, 0, {"#"}}, {0x2441, 3, 0, 0, {"#"}}})), "tmp3.fon");
  std::vector<HFONT> fonts;
  // Rows 0x22 and 0x23 have no glyphs of their own but lie within the font's range, so they get
  // fonts too.
  for (const auto& [row, uses] : {std::pair{0x21, 5}, {0x22, 1}, {0x23, 9}, {0x24, 3}}) {
    fonts.push_back(resources->RowFont(row));
    resources->CountRowUse(row, uses);
  }
  // Four fonts are held and one open font may keep three, so the row with weight 1 goes. The
  // second call finds three left and frees nothing.
  EXPECT_TRUE(WinFontResources::TrimRowFonts());
  EXPECT_FALSE(WinFontResources::TrimRowFonts());
  // Index 1 is row 0x22, whose handle no longer names a font once it is freed.
  for (size_t i = 0; i < fonts.size(); ++i) EXPECT_EQ(GetObjectType(fonts[i]) == OBJ_FONT, i != 1) << i;
}

TEST(WindowsFaces, AreNamedAndFoundAgain) {
  // The weight lies between two names on purpose: 650 is named bold and so reads back as 700. The
  // low pitch bit means proportional, hence the "p".
  const TEXTMETRICA metrics{.tmHeight = 16,
                            .tmAveCharWidth = 7,
                            .tmWeight = 650,
                            .tmItalic = 1,
                            .tmPitchAndFamily = FF_SWISS | 1,
                            .tmCharSet = OEM_CHARSET};
  const std::string name = WinFontToXLFD(metrics, "Some Face");
  // The point size is 16 * 720 / 96 = 120, and the average width of 7 pixels is written as 70
  // tenths.
  EXPECT_EQ(name, "-microsoft-Some Face-bold-i-normal-swiss-16-120-96-96-p-70-mswindows-oem");
  EXPECT_EQ(WinFontToXLFD(metrics, "@Vertical"), "");
  // What the code page could not hold of a face name comes as question marks, which a name cannot carry.
  EXPECT_EQ(WinFontToXLFD(metrics, "\x9B???"), "");
  EXPECT_EQ(WinFontToXLFD(metrics, "Split-Face"), "");
  EXPECT_TRUE(WinFontToXLFD(metrics, "\x95\x57\x8F\x80\x96\xBE\x92\xA9").starts_with("-hyojun-mincho-bold"));
  // The name of "Some Face" has 72 characters; 256 is too many.
  reportHooks.Report = &NoteReport;
  // Without the 9 characters of "Some Face" the name has 63, so a face of 192 makes 255, the
  // longest allowed, and 193 makes 256.
  EXPECT_EQ(WinFontToXLFD(metrics, std::string(192, 'F')).size(), 255u);
  EXPECT_EQ(lastReport, std::nullopt);
  EXPECT_EQ(WinFontToXLFD(metrics, std::string(193, 'F')), "");
  EXPECT_EQ(lastReport, xserver::Message::WindowsFontNameTooLong);
  // The hook is global, so it is cleared for the tests that follow.
  reportHooks.Report = nullptr;

  const LOGFONTA face = XlfdToWinFont(name, false).value();
  EXPECT_EQ(
      std::tuple(face.lfHeight, face.lfWidth, face.lfWeight, face.lfItalic, face.lfCharSet, face.lfPitchAndFamily),
      std::tuple(16, 7, 700, 1, OEM_CHARSET, FF_SWISS | VARIABLE_PITCH));
  // The added letter makes the set "mswindows-oemx", which is in no table and falls back to ANSI.
  EXPECT_EQ(XlfdToWinFont(name + "x", false)->lfCharSet, ANSI_CHARSET);
  // With no pixel size, 120 tenths of a point at 75 dots per inch come to 12.5 pixels, cut to 12.
  // The second byte of the face name shows that the Shift-JIS name was put in place of "Gothic".
  const LOGFONTA japanese =
      XlfdToWinFont("-microsoft-Gothic-*-r-normal--0-120-75-75-c-0-jisx0208.1983-0", true).value();
  EXPECT_EQ(std::tuple(japanese.lfHeight, japanese.lfCharSet, japanese.lfFaceName[1]),
            std::tuple(12, SHIFTJIS_CHARSET, '\x6C'));
}

TEST(WindowsFaces, OpenWithTheMetricsOfGdi) {
  const FontNameList names = EnumWinFontFamilies();
  // Windows reports this style once for each character set; a count of 1 shows that the repeats
  // were merged.
  EXPECT_EQ(std::ranges::count(names, "-microsoft-Tahoma-normal-r-normal-swiss-0-0-96-96-p-0-iso8859-1"), 1);

  FontRec font;
  // The family is in small letters here, since GDI matches face names without regard to case.
  ASSERT_EQ(
      WinFontReadFont(font, *XlfdToWinFont("-microsoft-tahoma-bold-r-normal-swiss-20-0-96-96-p-0-iso8859-1", true)),
      FontStatus::Successful);
  // The height asked for is that of the cell, so ascent and descent together should come to it,
  // give or take a pixel.
  EXPECT_NEAR(font.info.fontAscent + font.info.fontDescent, 20, 1);
  EXPECT_LT(font.GlyphAt(0, 'i')->metrics.width, font.GlyphAt(0, 'W')->metrics.width);
  EXPECT_GT(font.info.inkMinBounds.width, 0);
  EXPECT_EQ(font.info.properties.size(), 17);
  EXPECT_EQ(font.info.FindProperty("RESOLUTION")->value, 96);
  EXPECT_EQ(font.info.StringProperty("WEIGHT_NAME"), "bold");
}

}  // namespace
}  // namespace xserver
