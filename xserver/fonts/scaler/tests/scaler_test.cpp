/*
 * Tests the choice of a source bitmap and the scaling of its glyphs, metrics and properties. The
 * Scaler fixture registers bitmaps by name in a directory, completes a requested name as a font
 * open would need it, and runs FindBestToScale; Scale goes on to ScaleFont with glyphs read from
 * BDF text. The chosen source depends only on the names and values in the directory, so the glyphs
 * can be supplied separately.
 */
#include <gtest/gtest.h>

#include "xserver/fonts/scaler/scale_font.h"
#include "xserver/fonts/testing/sample_fonts.h"

namespace xserver {
namespace {

using namespace samples;

const XlfdContext kContext{FontResolution{72, 72}};

// `sizes` fills the six fields from pixel size to average width.
std::string Name(std::string_view sizes) { return "-a-b-medium-r-normal--" + std::string(sizes) + "-iso8859-1"; }

class Scaler : public testing::Test {
 protected:
  void AddBitmap(std::string_view sizes) { directory_.AddFontFile(Name(sizes), std::string(sizes) + ".pcf", kContext); }

  // Needs a bitmap added before, as it takes the first scalable family. The completed request
  // stays in values_, where Scale and the tests read what FindBestToScale changed.
  ScaleSource Choose(const std::string& name) {
    values_ = *ParseXlfdName(name);
    values_.ranges = ParseCharRanges(name);
    values_.xlfdName = name;
    EXPECT_TRUE(FontFileCompleteXLFD(values_, {}, kContext));
    const FontDirectory* const directories[] = {&directory_};
    return FindBestToScale(directories, &directory_, *directory_.scalable.All()[0], values_, kContext).value();
  }

  std::unique_ptr<FontRec> Scale(const std::string& bdf, const std::string& name) {
    AddBitmap("8-0-72-72-p-50");
    // Sets the source size to exactly 8 pixels, because the name gives a point size of 0. This has
    // to happen before Choose compares sizes.
    directory_.scalable.All()[0]->scaled[0].values.pixel = FontSize::Scalar(8);
    const ScaleSource source = Choose(name);
    return ScaleFont(*ReadBdf(bdf), source, values_, RangeList::Append);
  }

  FontDirectory directory_{"d"};
  FontScalableRec values_;
};

TEST_F(Scaler, PrefersNoScalingAndThenDoubling) {
  AddBitmap("12-120-72-72-p-60");
  AddBitmap("24-241-72-72-p-120");
  AddBitmap("18-130-100-100-p-90");
  // No bitmap of the 72 dots per inch family is 18 high, so that request is met by looking up its
  // own name.
  for (const char* sizes : {"24-*-*-*-p-*", "18-*-*-*-p-*"}) EXPECT_EQ(Choose(Name(sizes)).factors.dy, 1) << sizes;
  // Doubling 24 scores 40 + 4 = 44; enlarging 12 four times scores 7 + 0.
  EXPECT_EQ(Choose(Name("48-*-*-*-p-*")).bitmap->name, Name("24-241-72-72-p-120"));
  // Enlarging 12 slightly scores 30 + 3, while shrinking 24 scores 0.
  EXPECT_EQ(Choose(Name("13-*-*-*-p-*")).bitmap->name, Name("12-120-72-72-p-60"));
  EXPECT_EQ(Choose(Name("12-*-*-*-p-90")).bitmap->name, Name("12-120-72-72-p-60"));
  // The width of 90 against 60 stretches the font by 1.5, and 12 * 1.5 = 18.
  EXPECT_NEAR(values_.pixel.matrix[0], 18, 0.1);
  // Of its own directory only the family asked for is scaled: not the bitmap of another resolution that doubles.
  EXPECT_EQ(Choose(Name("36-*-*-*-p-*")).bitmap->name, Name("24-241-72-72-p-120"));
}

// At 75 dots per inch a bitmap's point size implies a height other than its pixel size; the pixels are what is scaled.
TEST(ScaleSource, ScalesTheHeightThatABitmapHas) {
  // Here 10 points are about 10.4 pixels. Measured from that height, a request for 20 would give a
  // factor of about 1.9 and not 2.
  const XlfdContext context{FontResolution{75, 75}};
  FontDirectory directory{"d"};
  for (const char* sizes : {"10-100-75-75-c-60", "18-180-75-75-c-90"}) {
    directory.AddFontFile(Name(sizes), std::string(sizes) + ".pcf", context);
  }
  const FontDirectory* const directories[] = {&directory};
  for (const auto& [request, source, factor] : {std::tuple{"20-*-*-*-c-*", "10-100-75-75-c-60", 2.0},
                                                {"36-*-*-*-c-*", "18-180-75-75-c-90", 2.0},
                                                {"18-*-*-*-c-*", "18-180-75-75-c-90", 1.0}}) {
    FontScalableRec values = *ParseXlfdName(Name(request));
    ASSERT_TRUE(FontFileCompleteXLFD(values, {}, context));
    const auto chosen = FindBestToScale(directories, &directory, *directory.scalable.All()[0], values, context);
    ASSERT_TRUE(chosen) << request;
    EXPECT_EQ(chosen->bitmap->name, Name(source)) << request;
    EXPECT_DOUBLE_EQ(chosen->factors.dy, factor) << request;
    EXPECT_DOUBLE_EQ(chosen->factors.dx, factor) << request;
  }
}

TEST_F(Scaler, DoublesGlyphsMetricsAndProperties) {
  const auto font = Scale(WideBdf(), Name("16-*-*-*-p-*"));
  EXPECT_EQ(PictureOf(*font, 0x141),
            (Picture{"##..##", "##..##", "..##..", "..##..", "##..##", "##..##", "######", "######"}));
  EXPECT_EQ(font->GlyphAt(0, 'B')->metrics, (CharMetrics{2, 22, 24, 2, 4, 1500}));
  EXPECT_EQ(font->info.inkMaxBounds.width, 24);
  EXPECT_EQ(font->info.fontAscent, 12);
  EXPECT_EQ(font->bitmap.defaultGlyph->metrics.width, 4);
  EXPECT_EQ(font->info.StringProperty("FONT"), Name("16-161-72-72-p-128"));
  // The source is 8 pixels high, so raw values are its own times 125: 6 gives 750 and 7 gives 875.
  // WEIGHT is copied as it is.
  const std::pair<const char*, int> kProperties[] = {{"PIXEL_SIZE", 16}, {"RAW_ASCENT", 750},
                                                     {"QUAD_WIDTH", 14}, {"RAW_QUAD_WIDTH", 875},
                                                     {"WEIGHT", 445},    {"RAW_AVERAGE_WIDTH", 8000}};
  for (const auto& [name, value] : kProperties) EXPECT_EQ(font->info.FindProperty(name)->value, value) << name;
  // On none of the lists of properties that can be kept.
  EXPECT_FALSE(font->info.FindProperty("COPYRIGHT"));
}

TEST_F(Scaler, RotatesAndCutsToRanges) {
  const auto font = Scale(WideBdf(), Name("[0 8 ~8 0]-*-*-*-p-*") + "[0x141_0x150]");
  // The range asks for codes up to 0x150, but the bounds shrink to the characters that exist,
  // 0x141 and 0x142.
  EXPECT_EQ(std::tuple(font->info.firstRow, font->info.lastRow, font->info.firstCol, font->info.lastCol),
            std::tuple(1, 1, 'A', 'B'));
  // Each row is a column of the upright glyph, whose rows are "#.#", ".#.", "#.#" and "###".
  EXPECT_EQ(PictureOf(*font, 0x141), (Picture{"#.##", ".#.#", "#.##"}));
}

TEST_F(Scaler, ShrinkingKeepsAThinStroke) {
  const auto font = Scale(Bdf("x", 8, 0, {{'A', 9, 0, 0, Picture(8, "..#.....")}, {'B', 8, 0, 0, {"#"}}}),
                          Name("[4 0 0 4]-*-*-*-p-*"));
  // At half size two source columns fall on one pixel; the stroke, one pixel wide, must leave ink
  // in every row whichever of them it is in.
  for (const std::string& row : PictureOf(*font, 'A')) EXPECT_NE(row.find('#'), row.npos);
}

TEST_F(Scaler, RefusesWhatCannotBeRepresented) {
  // At 30000 the 12-pixel width of 'B' would be 45000, too much for a 16-bit metric; at 20000 it
  // would be 30000, which still fits. [8 8 8 8] is singular, as 8 * 8 - 8 * 8 = 0.
  for (const char* size : {"30000", "20000", "[8 8 8 8]", "[1e300 0 0 8]"}) {
    EXPECT_FALSE(Scale(WideBdf(), Name(size + std::string("-*-*-*-p-*")))) << size;
  }
  // The font has no character from 1 to 9, so nothing would be left.
  EXPECT_FALSE(Scale(WideBdf(), Name("8-*-*-*-p-*") + "[1_9]"));
}

}  // namespace
}  // namespace xserver
