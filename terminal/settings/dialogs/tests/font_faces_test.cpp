#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "base/win/guards.h"
#include "base/win/handles.h"
#include "terminal/settings/dialogs/font_page.h"
#include "testing/temp_folder.h"

namespace terminal {
namespace {

int CALLBACK AddCharset(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM found) {
  reinterpret_cast<std::set<int>*>(found)->insert(font->lfCharSet);
  return 1;
}

// The character sets in which the platform offers a face.
std::set<int> CharsetsOf(const std::string& face) {
  std::set<int> charsets;
  const win::WindowDc screen;
  LOGFONTA wanted{.lfCharSet = DEFAULT_CHARSET};
  face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
  EnumFontFamiliesExA(screen, &wanted, AddCharset, reinterpret_cast<LPARAM>(&charsets), 0);
  return charsets;
}

TEST(FontFaces, AFaceOfSeveralCharacterSetsTakesTheWindowsOneWhereItHasIt) {
  int several = 0;
  for (const FontFace& face : ListTerminalFaces()) {
    const std::set<int> charsets = CharsetsOf(face.name);
    if (charsets.size() < 2 || !charsets.contains(ANSI_CHARSET)) continue;
    ++several;
    EXPECT_EQ(ListFaceSizes(face.name, ANSI_CHARSET).charSet, ANSI_CHARSET) << face.name;
    const int other = *charsets.rbegin();
    EXPECT_EQ(ListFaceSizes(face.name, other).charSet, other) << face.name;
  }
  EXPECT_GT(several, 0) << "no installed face to try";
}

TEST(FontFaces, TheFiltersTakeTrueTypeFacesOnlyAndAdmitSymbolFonts) {
  const auto hasSymbols = [](const FontFace& face) { return CharsetsOf(face.name).contains(SYMBOL_CHARSET); };
  const std::vector<FontFace> terminalFaces = ListTerminalFaces();
  EXPECT_FALSE(std::ranges::any_of(terminalFaces, hasSymbols));
  const auto raster = std::ranges::find(terminalFaces, FaceKind::Other, &FontFace::kind);
  ASSERT_NE(raster, terminalFaces.end()) << "no raster face to leave out";

  const std::vector<FontFace> trueType = ListTerminalFaces({FaceFilter::TrueTypeOnly, FaceFilter::AdmitSymbol});
  ASSERT_FALSE(trueType.empty());
  for (const FontFace& face : trueType) EXPECT_EQ(face.kind, FaceKind::TrueType) << face.name;
  EXPECT_TRUE(std::ranges::any_of(trueType, hasSymbols));
  EXPECT_EQ(std::ranges::find(trueType, raster->name, &FontFace::name), trueType.end()) << raster->name;
}

// The national faces of the terminal, as the font page takes them: the character set found for the face, in a window
// of the set.
// How many letters of its own script follow the Latin ones in the sample.
struct NationalFace {
  const char* file;
  const char* face;
  int charSet;
  int windowCharSet;
  int nationalLetters;
};

// Only Hebrew has letters of its own in the sample; the other sets show the Latin ones.
constexpr NationalFace kNationalFaces[] = {{"v_hebre_.FON", "v_hebrew", OEM_CHARSET, HEBREW_CHARSET, 4},
                                           {"V_thai.FON", "V_thai", THAI_CHARSET, THAI_CHARSET, 0},
                                           {"v_greek_.FON", "v_greek", GREEK_CHARSET, GREEK_CHARSET, 0},
                                           {"v_cyril_.FON", "v_cyrillic", RUSSIAN_CHARSET, RUSSIAN_CHARSET, 0},
                                           {"v_turki_.FON", "v_turkish", TURKISH_CHARSET, TURKISH_CHARSET, 0},
                                           {"v_eeuro_.FON", "v_eeurope", EASTEUROPE_CHARSET, EASTEUROPE_CHARSET, 0}};

// A sample begins "AaBbYyZz".
constexpr int kLatinLetters = 8;
constexpr int kPoints = 12;
constexpr RECT kBox{0, 0, 320, 48};

class FontPreviewTest : public ::testing::TestWithParam<NationalFace> {
 protected:
  void SetUp() override {
    file_ = ::testing::ToWindowsPath(::testing::DistPath(GetParam().file));
    ASSERT_GT(AddFontResourceA(file_.c_str()), 0) << file_;
  }
  void TearDown() override { RemoveFontResourceA(file_.c_str()); }

  std::string file_;
};

// The preview drawn into a bitmap, and how many pixels of the text colour each column has.
std::vector<int> InkByColumn(const FontPreview& preview) {
  const win::Dc dc{CreateCompatibleDC(nullptr)};
  BITMAPINFO format{.bmiHeader = {.biSize = sizeof(BITMAPINFOHEADER),
                                  .biWidth = kBox.right,
                                  .biHeight = -kBox.bottom,
                                  .biPlanes = 1,
                                  .biBitCount = 32,
                                  .biCompression = BI_RGB}};
  void* bits = nullptr;
  const win::Bitmap picture{CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0)};
  const win::Selected drawn{dc, picture};
  PaintFontPreview(dc, kBox, preview);
  GdiFlush();
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  const uint32_t inkPixel = GetBValue(ink) | GetGValue(ink) << 8 | GetRValue(ink) << 16;
  std::vector<int> columns(kBox.right);
  const auto* pixels = static_cast<const uint32_t*>(bits);
  // The frame's rows and columns are left out.
  for (int y = 1; y < kBox.bottom - 1; ++y) {
    for (int x = 1; x < kBox.right - 1; ++x) columns[x] += (pixels[y * kBox.right + x] & 0xFFFFFF) == inkPixel;
  }
  return columns;
}

// The width of a character of the face at the preview's size; the faces are of fixed pitch.
int CharacterWidth(const char* face, int charSet) {
  const win::WindowDc screen;
  LOGFONTA wanted{.lfHeight = -MulDiv(kPoints, GetDeviceCaps(screen, LOGPIXELSY), 72),
                  .lfCharSet = static_cast<BYTE>(charSet),
                  .lfOutPrecision = OUT_RASTER_PRECIS};
  lstrcpynA(wanted.lfFaceName, face, LF_FACESIZE);
  const win::Font font{CreateFontIndirectA(&wanted)};
  const win::Selected inUse{screen, font};
  TEXTMETRICA metrics{};
  GetTextMetricsA(screen, &metrics);
  return metrics.tmAveCharWidth;
}

// Each letter of the sample leaves ink in its cell of the centred sample.
TEST_P(FontPreviewTest, ShowsEveryLetterOfItsSample) {
  const NationalFace& face = GetParam();
  const std::vector<int> ink =
      InkByColumn({.face = face.face, .charSet = face.charSet, .points = kPoints, .windowCharSet = face.windowCharSet});
  const int width = CharacterWidth(face.face, face.charSet);
  ASSERT_GT(width, 0);
  const int letters = kLatinLetters + face.nationalLetters;
  const int left = (kBox.right - letters * width) / 2;
  for (int letter = 0; letter < letters; ++letter) {
    const int first = left + letter * width;
    int inked = 0;
    for (int x = first; x < first + width; ++x) inked += ink[x];
    EXPECT_GT(inked, 0) << face.face << ": no ink in the cell of character " << letter;
  }
}

INSTANTIATE_TEST_SUITE_P(NationalFaces, FontPreviewTest, ::testing::ValuesIn(kNationalFaces),
                         [](const auto& info) { return std::string{info.param.face}; });

}  // namespace
}  // namespace terminal
