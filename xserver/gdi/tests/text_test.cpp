// Text from glyph bitmaps and through Windows fonts. A font at a size that no file has is scaled and converted.
#include "xserver/gdi/tests/painter.h"

namespace testing {
namespace {

constexpr const char* kFonts[] = {
    "fixed",
    "-adobe-times-medium-i-normal--14-*-iso8859-1",
    "-misc-fixed-medium-r-normal--17-0-75-75-c-0-iso8859-1",
    "-adobe-times-medium-i-normal--19-0-75-75-p-0-iso8859-1",
};
constexpr uint16_t kWidth = 1500;  // more than the work area
constexpr uint16_t kHeight = 24;
constexpr int16_t kLeft = 4;
constexpr int16_t kBaseline = 18;
constexpr uint32_t kFg = 0x35C6A9;
constexpr uint32_t kBg = 0xCA5317;

class Text : public Test {
 protected:
  Text() {
    while (text_.size() < 250) text_ += "W f j_M|g ";
  }

  void PolyText(xcb_drawable_t drawable, xcb_gcontext_t gc, int16_t x, const std::string& text) const {
    // An item is a length byte, an extra offset of 0 and the characters. The braces make a string
    // of these two bytes; parentheses would take them as a count and a fill character.
    const std::string item = std::string{static_cast<char>(text.size()), 0} + text;
    xcb_poly_text_8(x_.client, drawable, gc, x, kBaseline, item.size(), reinterpret_cast<const uint8_t*>(item.data()));
  }

  auto Extents(xcb_font_t font, const std::string& text) const {
    std::vector<xcb_char2b_t> wide;
    for (const char character : text) wide.push_back({0, static_cast<uint8_t>(character)});
    return x_.client.Reply(xcb_query_text_extents_reply,
                           xcb_query_text_extents(x_.client, font, wide.size(), wide.data()));
  }

  // The text drawn one character at a time.
  Image InkOf(xcb_font_t font) const {
    // The pixmap starts at 0 and the text is drawn with 1, so the image serves as a mask of the
    // glyphs, the reference against which whole strings are checked.
    const xcb_pixmap_t pixmap = x_.Blank(kWidth, kHeight);
    const xcb_gcontext_t gc = x_.client.CreateGC(pixmap, {{XCB_GC_FOREGROUND, 1}, {XCB_GC_FONT, font}});
    int16_t x = kLeft;
    for (const char character : text_) {
      PolyText(pixmap, gc, x, {character});
      // The pen moves on by the width the server reports for this one character; a whole string
      // must end up with the same spacing.
      x += Extents(font, {character})->overall_width;
    }
    return x_.client.Pixels(pixmap, {0, 0, kWidth, kHeight});
  }

  Painter x_{{{Setting::ScaleFonts, 1}, {Setting::RepeatBatching, 1}}};
  std::string text_;
};

TEST_F(Text, EveryWayOfDrawingShowsTheSameGlyphs) {
  const PixelRule before = Repeated(Noise(1), 7, 5);
  const PixelRule tile = Repeated(Noise(2), 3, 4);
  const xcb_pixmap_t target = x_.client.CreatePixmap(kWidth, kHeight);
  const xcb_pixmap_t tilePixmap = x_.Pixmap(3, 4, tile);
  const PixelRule bits = Repeated(Noise(3, 1), 5, 3);
  const xcb_pixmap_t stipple = x_.Pixmap(5, 3, bits, 1);
  // This GC paints the pattern of before over the target, which wipes out one way of drawing ahead
  // of the next.
  const xcb_gcontext_t reset =
      x_.client.CreateGC(target, {{XCB_GC_FILL_STYLE, XCB_FILL_STYLE_TILED}, {XCB_GC_TILE, x_.Pixmap(7, 5, before)}});
  const struct {
    uint32_t function, planes, fill;
  } ways[] = {{XCB_GX_COPY, kAllPlanes, XCB_FILL_STYLE_SOLID},
              {XCB_GX_COPY, 0x0F0F0F, XCB_FILL_STYLE_SOLID},
              {XCB_GX_OR_INVERTED, kAllPlanes, XCB_FILL_STYLE_SOLID},
              {XCB_GX_COPY, kAllPlanes, XCB_FILL_STYLE_TILED},
              {XCB_GX_AND, 0x0F0F0F, XCB_FILL_STYLE_TILED},
              {XCB_GX_COPY, kAllPlanes, XCB_FILL_STYLE_STIPPLED},
              {XCB_GX_COPY, kAllPlanes, XCB_FILL_STYLE_OPAQUE_STIPPLED}};

  for (const char* name : kFonts) {
    const xcb_font_t font = x_.client.OpenFont(name);
    const Image ink = InkOf(font);
    // Without this a font that draws nothing would match an empty mask and pass.
    ASSERT_GT(ink.Count(1), 1000) << name;
    const auto extents = Extents(font, text_);
    // ImageText fills this box: as wide as the total advance, and from the ascent above the
    // baseline to the descent below it.
    const xcb_rectangle_t background{kLeft, static_cast<int16_t>(kBaseline - extents->font_ascent),
                                     static_cast<uint16_t>(extents->overall_width),
                                     static_cast<uint16_t>(extents->font_ascent + extents->font_descent)};
    for (const auto& way : ways) {
      const xcb_gcontext_t gc = x_.client.CreateGC(target, {{XCB_GC_FUNCTION, way.function},
                                                            {XCB_GC_PLANE_MASK, way.planes},
                                                            {XCB_GC_FOREGROUND, kFg},
                                                            {XCB_GC_BACKGROUND, kBg},
                                                            {XCB_GC_FILL_STYLE, way.fill},
                                                            {XCB_GC_TILE, tilePixmap},
                                                            {XCB_GC_STIPPLE, stipple},
                                                            {XCB_GC_FONT, font}});
      x_.Fill(target, reset, {0, 0, kWidth, kHeight});
      PolyText(target, gc, kLeft, text_);
      EXPECT_TRUE(x_.Shows(
          target, kWidth, kHeight,
          [&](int i, int j) {
            const bool opaque = way.fill == XCB_FILL_STYLE_OPAQUE_STIPPLED;
            // A tile supplies its own pixel, an opaque stipple gives the background where its bit
            // is clear, and the other styles give the foreground. The clear bits of a plain
            // stipple are left out by the next condition.
            const uint32_t source = way.fill == XCB_FILL_STYLE_TILED ? tile(i, j) : opaque && !bits(i, j) ? kBg : kFg;
            const bool painted = ink.At(i, j) && (way.fill != XCB_FILL_STYLE_STIPPLED || bits(i, j));
            return painted ? ApplyFunction(way.function, source, before(i, j), way.planes) : before(i, j);
          }))
          << name << ' ' << way.function << ' ' << way.planes << ' ' << way.fill;

      x_.Fill(target, reset, {0, 0, kWidth, kHeight});
      xcb_image_text_8(x_.client, text_.size(), target, gc, kLeft, kBaseline, text_.data());
      EXPECT_TRUE(x_.Shows(target, kWidth, kHeight,
                           [&](int i, int j) {
                             // Glyphs may reach past the box, and such ink must be painted too.
                             // Pixels outside both stay as they were.
                             if (!ink.At(i, j) && !Inside(background, i, j)) return before(i, j);
                             // ImageText ignores the GC's function and fill style, so the result
                             // is a plain copy of foreground or background. The plane mask still
                             // applies.
                             return ApplyFunction(XCB_GX_COPY, ink.At(i, j) ? kFg : kBg, before(i, j), way.planes);
                           }))
          << "image text " << name << ' ' << way.planes;
    }
  }
}

TEST_F(Text, RepeatedLinesLeaveThePictureOfSingleOnes) {
  for (const int depth : {1, 24}) {
    std::vector<Image> pictures;
    // The first pass puts a NoOperation after each string, the second sends the strings back to
    // back. Both must leave the same picture.
    for (const bool interrupted : {true, false}) {
      const xcb_pixmap_t pixmap = x_.Pixmap(60, 90, Noise(1, 1), depth);
      const auto gc = x_.client.CreateGC(
          pixmap, {{XCB_GC_FOREGROUND, 0}, {XCB_GC_BACKGROUND, 1}, {XCB_GC_FONT, x_.client.OpenFont(kFonts[2])}});
      // Other text between two runs of the same.
      for (int16_t row = 15; row < 60; ++row) {
        // Rows 15 to 59 get one string each, one pixel lower than the last, so the strings overlap
        // and their order counts. The text differs for rows 30 to 39, and the column from row 55.
        // The escape \xC5 ends before the x, so both strings have three characters.
        xcb_image_text_8(x_.client, 3, pixmap, gc, row < 55 ? 2 : 20, row, row >= 30 && row < 40 ? "Mw_" : "|\xC5x");
        if (interrupted) xcb_no_operation(x_.client);
      }
      pictures.push_back(x_.client.Pixels(pixmap, {0, 0, 60, 90}));
    }
    EXPECT_EQ(pictures[0], pictures[1]) << depth;
  }
}

TEST_F(Text, AFontOfOneRowHasNoOtherRows) {
  for (const char* name : {kFonts[0], kFonts[2]}) {
    const auto pictureOf = [&](xcb_char2b_t character) {
      const xcb_pixmap_t pixmap = x_.Blank(20, kHeight);
      const auto gc = x_.client.CreateGC(pixmap, {{XCB_GC_FONT, x_.client.OpenFont(name)}});
      xcb_image_text_16(x_.client, 1, pixmap, gc, 0, kBaseline, &character);
      return x_.client.Pixels(pixmap, {0, 0, 20, kHeight});
    };
    // A character in row 1 must not be taken for the one with the same low byte in row 0.
    EXPECT_NE(pictureOf({1, 'A'}), pictureOf({0, 'A'})) << name;
    // Two characters that the font lacks look alike, whatever their low bytes.
    EXPECT_EQ(pictureOf({1, 'A'}), pictureOf({2, 'B'})) << name;
  }
}

}  // namespace
}  // namespace testing
