/*
 * Pins down how many bytes or values GL requests carry, and how extension and version strings are
 * cut to what client and server share. The image cases run from one table through two size
 * functions; the others compare single calls with literal results. Unknown names are covered too,
 * since the lookups answer them with different fallbacks.
 */
#include "xserver/ext/glx/gl_counts.h"

#include <gtest/gtest.h>

#include "xserver/ext/glx/extension_lists.h"

namespace xserver::glx {
namespace {

TEST(GlCounts, ImagesTakeWhatTheModesSay) {
  // `touched` ends at the last byte used, while `padded` counts whole rows. Three RGB pixels take
  // 9 bytes, padded to 12, so two rows touch 12 + 9 = 21 and fill 24. With a row length of 8, one
  // skipped row and two skipped pixels, the last byte is at 8 * 2 + 4 = 20, and three full rows
  // make 24. Bitmaps round bits up to bytes: 7 skipped and 2 wanted need 2 bytes. An empty image
  // is a valid 0, whereas nullopt refuses the request.
  const struct {
    const char* what;
    PixelStore store;
    uint32_t format, type;
    int64_t width, height;
    std::optional<uint64_t> touched, padded;
  } kCases[] = {
      {"RGBA bytes", {}, kGlRgba, kGlUnsignedByte, 3, 2, 24, 24},
      {"RGB bytes, rows padded to 4", {}, kGlRgb, kGlUnsignedByte, 3, 2, 21, 24},
      {"RGB bytes, no padding", {.alignment = 1}, kGlRgb, kGlUnsignedByte, 3, 2, 18, 18},
      {"shorts wider than the alignment", {.alignment = 1}, kGlLuminance, kGlShort, 3, 1, 6, 6},
      {"a longer row and skips",
       {.rowLength = 8, .skipRows = 1, .skipPixels = 2},
       kGlLuminance,
       kGlUnsignedByte,
       2,
       2,
       8 * 2 + 4,
       24},
      {"a bitmap of nine bits a row", {}, kGlColorIndex, kGlBitmap, 9, 2, 6, 8},
      {"a bitmap with skipped pixels", {.skipPixels = 7, .alignment = 1}, kGlStencilIndex, kGlBitmap, 2, 1, 2, 2},
      {"an empty image", {}, kGlRgba, kGlFloat, 0, 100, 0, 0},
      {"RGBA bitmaps do not exist", {}, kGlRgba, kGlBitmap, 8, 8, std::nullopt, std::nullopt},
      {"list-name types are no pixel types", {}, kGlRgba, kGl4Bytes, 1, 1, std::nullopt, std::nullopt},
      {"a negative skip", {.skipRows = -1}, kGlRgba, kGlUnsignedByte, 1, 1, std::nullopt, std::nullopt},
      {"a size that does not fit",
       {.rowLength = 0x7FFFFFFF, .skipRows = 0x7FFFFFFF},
       kGlRgba,
       kGlFloat,
       0x7FFFFFFF,
       0x7FFFFFFF,
       std::nullopt,
       std::nullopt},
  };
  for (const auto& [what, store, format, type, width, height, touched, padded] : kCases) {
    // Comparing optionals checks sizes and refusals alike; `what` names the failing row.
    EXPECT_EQ(ImageBytes(store, format, type, width, height), touched) << what;
    EXPECT_EQ(PaddedImageBytes(store, format, type, width, height), padded) << what;
  }
}

TEST(GlCounts, NamesStandForTheirValues) {
  // Names missing from the table give 16, the largest count expected here.
  EXPECT_EQ(GetParamCount(0x0BA6), 16);  // the modelview matrix
  EXPECT_EQ(GetParamCount(0x0B00), 4);
  EXPECT_EQ(GetParamCount(0x0B02), 3);
  EXPECT_EQ(GetParamCount(0x0DD3), 2);
  EXPECT_EQ(GetParamCount(0x0D1F), 1);  // the ends of ranges
  EXPECT_EQ(GetParamCount(0x808C), 1);
  EXPECT_EQ(GetParamCount(0x8069), 1);   // the 2D texture binding of GL 1.1
  EXPECT_EQ(GetParamCount(0x2A00), 1);   // the polygon offset units of GL 1.1
  EXPECT_EQ(GetParamCount(0x808B), 16);  // a name between two ranges
  EXPECT_EQ(GetParamCount(0x4000), 1);   // a light's switch
  EXPECT_EQ(GetParamCount(0x1234), 16);  // a name outside the table
  EXPECT_EQ(FamilyCount(ParamFamily::Light, 0x1204), 3);
  EXPECT_EQ(FamilyCount(ParamFamily::Material, 0x1602), 4);
  EXPECT_EQ(FamilyCount(ParamFamily::TexParameter, 0x8066), 1);
  // Here an unknown name gives 0, unlike the 16 that GetParamCount returns for the same value.
  EXPECT_EQ(FamilyCount(ParamFamily::Fog, 0x1234), 0);
  EXPECT_EQ(MapComponents(0x0D97), 3);
  EXPECT_EQ(MapComponents(0x0DB0), 4);
  EXPECT_EQ(MapComponents(0x0DB9), 0);
}

TEST(ExtensionLists, KeepsTheWordsThatBothKnow) {
  // A kept word brings a trailing space with it, so no match gives an empty string.
  EXPECT_EQ(IntersectExtensions("GL_EXT_a GL_EXT_bb GL_EXT_c", "GL_EXT_x GL_EXT_c"), "GL_EXT_c ");
  EXPECT_EQ(IntersectExtensions("GL_a GL_b", "GL_b GL_a"), "GL_a GL_b ");  // the first, as long, gives the order
  EXPECT_EQ(IntersectExtensions("GL_ab", "GL_a GL_b"), "");                // whole words only
  EXPECT_EQ(IntersectExtensions("", "GL_a"), "");
}

TEST(ExtensionLists, OffersOnlyWhatTheServerCarries) {
  // Words keep their order, and unlike IntersectExtensions there is no space at the end.
  EXPECT_EQ(CarriedExtensions("GL_ARB_multitexture GL_EXT_texture_object GL_ARB_vertex_program GL_EXT_vertex_array"),
            "GL_EXT_texture_object GL_EXT_vertex_array");
  // Only the leading number changes; the text after it, if there is some, is kept.
  EXPECT_EQ(CarriedVersion("4.5 (Compatibility Profile) Mesa 22.3.6"), "1.1 (Compatibility Profile) Mesa 22.3.6");
  EXPECT_EQ(CarriedVersion("2.1"), "1.1");
}

}  // namespace
}  // namespace xserver::glx
