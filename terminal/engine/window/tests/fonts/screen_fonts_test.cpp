#include <windows.h>

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/font_files.h"
#include "terminal/services/product_folders.h"
#include "testing/temp_folder.h"

namespace terminal {
namespace {

struct FaceFile {
  const char* file;
  const char* face;
  BYTE charset;
};

constexpr FaceFile kBitmapFiles[] = {
    {"v_ansi_.FON", "v_ansi", ANSI_CHARSET},         {"v_symbo_.FON", "v_symbol", SYMBOL_CHARSET},
    {"v_contr_.FON", "v_control", SYMBOL_CHARSET},   {"V_thai.FON", "V_thai", THAI_CHARSET},
    {"DIALOG.FON", "dialog", ANSI_CHARSET},          {"v_greek_.FON", "v_greek", GREEK_CHARSET},
    {"v_turki_.FON", "v_turkish", TURKISH_CHARSET},  {"v_eeuro_.FON", "v_eeurope", EASTEUROPE_CHARSET},
    {"v_cyril_.FON", "v_cyrillic", RUSSIAN_CHARSET}, {"v_hebre_.FON", "v_hebrew", OEM_CHARSET}};
constexpr const char* kTrueTypeFiles[] = {"v_ansi.TTF", "v_symbol.TTF", "v_contro.TTF", "V_thai.TTF"};

// Every cell height from 10 to 36 pixels, with half its width rounded up; larger cells take the TrueType copy.
constexpr int kSmallestHeight = 10;
constexpr int kLargestHeight = 36;

struct Cell {
  int width;
  int height;
  auto operator<=>(const Cell&) const = default;
};

struct RasterFont {
  Cell cell;
  BYTE charset;
  bool fixedPitch;
  LONG weight;
  auto operator<=>(const RasterFont&) const = default;
};

std::string DistFile(const char* name) { return testing::ToWindowsPath(testing::DistPath(name)); }

int CALLBACK NoteRaster(const LOGFONTA*, const TEXTMETRICA* metrics, DWORD type, LPARAM out) {
  if (type & RASTER_FONTTYPE) {
    // The pitch bit of the metrics is set for a font that is not of fixed pitch.
    reinterpret_cast<std::vector<RasterFont>*>(out)->push_back({{metrics->tmAveCharWidth, metrics->tmHeight},
                                                                metrics->tmCharSet,
                                                                !(metrics->tmPitchAndFamily & TMPF_FIXED_PITCH),
                                                                metrics->tmWeight});
  }
  return 1;
}

std::vector<RasterFont> RasterFonts(const char* face) {
  LOGFONTA wanted{.lfCharSet = DEFAULT_CHARSET};
  lstrcpynA(wanted.lfFaceName, face, LF_FACESIZE);
  std::vector<RasterFont> fonts;
  EnumFontFamiliesExA(win::WindowDc{}, &wanted, NoteRaster, reinterpret_cast<LPARAM>(&fonts), 0);
  std::ranges::sort(fonts);
  return fonts;
}

// The glyph of one character as rows of "#" and ".", drawn black on white.
std::vector<std::string> Glyph(const LOGFONTA& description, char character) {
  const win::Font font{CreateFontIndirectA(&description)};
  const win::Dc dc{CreateCompatibleDC(nullptr)};
  const win::Selected selected{dc, font};
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  const int width = metrics.tmAveCharWidth;
  const int height = metrics.tmHeight;
  BITMAPINFO format{.bmiHeader = {.biSize = sizeof(BITMAPINFOHEADER),
                                  .biWidth = width,
                                  .biHeight = -height,
                                  .biPlanes = 1,
                                  .biBitCount = 32,
                                  .biCompression = BI_RGB}};
  void* bits = nullptr;
  const win::Bitmap picture{CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0)};
  const win::Selected drawn{dc, picture};
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  const RECT all{0, 0, width, height};
  // As the terminal draws its cells: the system neither shapes nor reorders the text of Thai or Hebrew.
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE | ETO_IGNORELANGUAGE, &all, &character, 1, nullptr);
  GdiFlush();
  std::vector<std::string> rows;
  const auto* pixels = static_cast<const uint32_t*>(bits);
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) row += (pixels[y * width + x] & 0xFFFFFF) == 0 ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

LOGFONTA Describe(const char* face, int height, BYTE charset, BYTE precision) {
  LOGFONTA description{.lfHeight = height,
                       .lfWeight = FW_NORMAL,
                       .lfCharSet = charset,
                       .lfOutPrecision = precision,
                       .lfQuality = NONANTIALIASED_QUALITY,
                       .lfPitchAndFamily = FIXED_PITCH | FF_MODERN};
  lstrcpynA(description.lfFaceName, face, LF_FACESIZE);
  return description;
}

std::vector<std::string> Scaled(const std::vector<std::string>& rows, int times) {
  std::vector<std::string> scaled;
  for (const std::string& row : rows) {
    std::string wide;
    for (const char dot : row) wide += std::string(times, dot);
    for (int i = 0; i < times; ++i) scaled.push_back(wide);
  }
  return scaled;
}

// The letter H of the terminal face at its smallest whole size: seven rows of capital below two of accents, and
// the descenders and the gap below.
const std::vector<std::string> kLetterH = {"......", "......", "#...#.", "#...#.", "#...#.", "#####.",
                                           "#...#.", "#...#.", "#...#.", "......", "......", "......"};

TEST(ScreenFontFilesTest, EachBitmapFileHasEveryCellSizeOfItsFaceAndGoesAgain) {
  std::vector<RasterFont> expected;
  for (const FaceFile& file : kBitmapFiles) {
    SCOPED_TRACE(file.file);
    expected.clear();
    for (int height = kSmallestHeight; height <= kLargestHeight; ++height)
      expected.push_back({{(height + 1) / 2, height}, file.charset, true, FW_NORMAL});
    const std::string path = DistFile(file.file);
    ASSERT_GT(AddFontResourceA(path.c_str()), 0);
    EXPECT_EQ(RasterFonts(file.face), expected);
    EXPECT_TRUE(RemoveFontResourceA(path.c_str()));
    EXPECT_TRUE(RasterFonts(file.face).empty());
  }
}

TEST(ScreenFontFilesTest, BitmapAndTrueTypeFacesDrawTheSameDotsAtWholeSizes) {
  const std::string bitmap = DistFile("v_ansi_.FON");
  const std::string outline = DistFile("v_ansi.TTF");
  ASSERT_GT(AddFontResourceA(bitmap.c_str()), 0);
  ASSERT_GT(AddFontResourceA(outline.c_str()), 0);
  EXPECT_EQ(Glyph(Describe("v_ansi", 12, ANSI_CHARSET, OUT_RASTER_PRECIS), 'H'), kLetterH);
  EXPECT_EQ(Glyph(Describe("v_ansi", 24, ANSI_CHARSET, OUT_RASTER_PRECIS), 'H'), Scaled(kLetterH, 2));
  // Beyond the bitmap sizes the TrueType copy draws, a dot being 100 of the 1200 units of its em.
  EXPECT_EQ(Glyph(Describe("v_ansi", 48, ANSI_CHARSET, OUT_TT_PRECIS), 'H'), Scaled(kLetterH, 4));
  RemoveFontResourceA(outline.c_str());
  RemoveFontResourceA(bitmap.c_str());
}

// The smallest cells have no room for the row above the accents; what stands there comes down into the next row
// rather than being lost, so that an accented capital looks neither like its plain letter nor like another accent.
TEST(ScreenFontFilesTest, AccentedCapitalsStayApartAtTheSmallestSizes) {
  struct Pair {
    const char* file;
    const char* face;
    BYTE charset;
    char one;
    char other;
  };
  constexpr Pair kPairs[] = {{"v_ansi_.FON", "v_ansi", ANSI_CHARSET, '\xC4', 'A'},
                             {"v_ansi_.FON", "v_ansi", ANSI_CHARSET, '\xD6', 'O'},
                             {"v_ansi_.FON", "v_ansi", ANSI_CHARSET, '\xDC', 'U'},
                             {"v_ansi_.FON", "v_ansi", ANSI_CHARSET, '\xCB', 'E'},
                             {"v_ansi_.FON", "v_ansi", ANSI_CHARSET, '\xC0', '\xC1'},
                             {"v_ansi_.FON", "v_ansi", ANSI_CHARSET, '\xD2', '\xD3'},
                             {"v_ansi_.FON", "v_ansi", ANSI_CHARSET, '\xC2', '\xC5'},
                             {"v_greek_.FON", "v_greek", GREEK_CHARSET, '\xA2', '\xC1'},
                             {"v_greek_.FON", "v_greek", GREEK_CHARSET, '\xDA', '\xC9'},
                             {"v_cyril_.FON", "v_cyrillic", RUSSIAN_CHARSET, '\xC9', '\xC8'},
                             {"v_cyril_.FON", "v_cyrillic", RUSSIAN_CHARSET, '\xA8', '\xC5'},
                             {"v_turki_.FON", "v_turkish", TURKISH_CHARSET, '\xDD', 'I'},
                             {"v_eeuro_.FON", "v_eeurope", EASTEUROPE_CHARSET, '\xAF', 'Z'},
                             {"v_eeuro_.FON", "v_eeurope", EASTEUROPE_CHARSET, '\xC8', '\xC6'},
                             {"v_eeuro_.FON", "v_eeurope", EASTEUROPE_CHARSET, '\x8A', '\x8C'},
                             {"v_eeuro_.FON", "v_eeurope", EASTEUROPE_CHARSET, '\xDA', '\xD9'}};
  for (const Pair& pair : kPairs) {
    const std::string path = DistFile(pair.file);
    ASSERT_GT(AddFontResourceA(path.c_str()), 0);
    for (const int height : {kSmallestHeight, kSmallestHeight + 1, kSmallestHeight + 2}) {
      SCOPED_TRACE(testing::Message() << pair.face << " " << height << " " << int(BYTE(pair.one)) << " "
                                      << int(BYTE(pair.other)));
      const LOGFONTA description = Describe(pair.face, height, pair.charset, OUT_RASTER_PRECIS);
      EXPECT_NE(Glyph(description, pair.one), Glyph(description, pair.other));
    }
    RemoveFontResourceA(path.c_str());
  }
}

// Each letter, mark and figure of the script of a national face, at its byte of the face's Windows code page, is
// drawn, and looks like no other of them, down to the smallest size.
TEST(ScreenFontFilesTest, TheNationalFacesDrawEachCharacterOfTheirScriptsDifferently) {
  struct Script {
    const char* file;
    const char* face;
    BYTE charset;
    UINT codePage;
    int first;  // the bytes of the script's characters
    int last;
  };
  constexpr Script kScripts[] = {{"v_greek_.FON", "v_greek", GREEK_CHARSET, 1253, 0xB8, 0xFE},
                                 {"v_cyril_.FON", "v_cyrillic", RUSSIAN_CHARSET, 1251, 0xC0, 0xFF},
                                 {"v_hebre_.FON", "v_hebrew", OEM_CHARSET, 1255, 0xC0, 0xFA},
                                 {"V_thai.FON", "V_thai", THAI_CHARSET, 874, 0xA1, 0xFB}};
  for (const Script& script : kScripts) {
    const std::string path = DistFile(script.file);
    ASSERT_GT(AddFontResourceA(path.c_str()), 0);
    for (const int height : {kSmallestHeight, kSmallestHeight + 1, 16}) {
      const LOGFONTA description = Describe(script.face, height, script.charset, OUT_RASTER_PRECIS);
      std::map<std::vector<std::string>, int> seen;
      for (int code = script.first; code <= script.last; ++code) {
        const char byte = static_cast<char>(code);
        wchar_t character = 0;
        if (MultiByteToWideChar(script.codePage, MB_ERR_INVALID_CHARS, &byte, 1, &character, 1) != 1) continue;
        if (character == 0xBB || character == 0xBD) continue;  // the Latin signs among the Greek letters
        SCOPED_TRACE(testing::Message() << script.face << " " << height << " " << std::hex << code);
        const std::vector<std::string> glyph = Glyph(description, byte);
        EXPECT_TRUE(std::ranges::any_of(glyph, [](const std::string& row) { return row.find('#') != row.npos; }));
        const auto [earlier, added] = seen.try_emplace(glyph, code);
        EXPECT_TRUE(added) << "looks like " << earlier->second;
      }
    }
    RemoveFontResourceA(path.c_str());
  }
}

TEST(ScreenFontFilesTest, TheSymbolAndControlFacesHaveTheirPiecesAtTheirCodes) {
  const std::string symbol = DistFile("v_symbo_.FON");
  const std::string control = DistFile("v_contr_.FON");
  ASSERT_GT(AddFontResourceA(symbol.c_str()), 0);
  ASSERT_GT(AddFontResourceA(control.c_str()), 0);
  // The horizontal line of the special graphics set crosses the whole cell at its middle, and the vertical one
  // runs from top to bottom; at 8 by 16 the pen is one pixel.
  const std::vector<std::string> across = Glyph(Describe("v_symbol", 16, SYMBOL_CHARSET, OUT_RASTER_PRECIS), 'q');
  ASSERT_EQ(across.size(), 16u);
  EXPECT_EQ(std::ranges::count(across, std::string(8, '#')), 1);
  const std::vector<std::string> down = Glyph(Describe("v_symbol", 16, SYMBOL_CHARSET, OUT_RASTER_PRECIS), 'x');
  EXPECT_TRUE(std::ranges::all_of(down, [](const std::string& row) { return std::ranges::count(row, '#') == 1; }));
  // The pieces of a large integral, the technical set's 0x24 and 0x25 with the high bit set, meet across the rows.
  const LOGFONTA symbols = Describe("v_symbol", 16, SYMBOL_CHARSET, OUT_RASTER_PRECIS);
  EXPECT_NE(Glyph(symbols, '\xA4').back().find('#'), std::string::npos);
  EXPECT_NE(Glyph(symbols, '\xA5').front().find('#'), std::string::npos);
  // The picture of ESC, at 0x40 + 0x1B, has ink; the code below the pictures has none.
  const LOGFONTA pictures = Describe("v_control", 16, SYMBOL_CHARSET, OUT_RASTER_PRECIS);
  const auto inked = [](const std::vector<std::string>& rows) {
    return std::ranges::any_of(rows, [](const std::string& row) { return row.find('#') != row.npos; });
  };
  EXPECT_TRUE(inked(Glyph(pictures, 0x5B)));
  EXPECT_FALSE(inked(Glyph(pictures, 0x20)));
  RemoveFontResourceA(control.c_str());
  RemoveFontResourceA(symbol.c_str());
}

class FontInstallationTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const FaceFile& file : kBitmapFiles) Copy(file.file);
    for (const char* file : kTrueTypeFiles) Copy(file);
  }
  void SetUp() override {
    SetUserDirectory(folder_.WindowsPath());
    DisplayHooks& display = Display();
    display.FontsFolder = [] { return LocateProductDir(ProductFolder::Fonts); };
    display.LocateFontFile = [](const std::string& name) { return LocateProductFile(ProductFolder::Fonts, name); };
    display.UserDirectory = GetUserDirectory;
  }
  void TearDown() override { RemoveBitmapFonts(); }

  static std::string FontsFolder() { return ShellFolder(CSIDL_FONTS); }
  static void Copy(const char* name) {
    ASSERT_TRUE(CopyFileA(testing::DistPath(name).c_str(), base::JoinPath(FontsFolder(), name).c_str(), FALSE));
  }
  // Where the resource files go when no place is stored: the user's own, not the folder of the bitmap fonts.
  static bool InUsersOwnFolder(const char* name) {
    const std::string own = base::JoinPath(ShellFolder(CSIDL_LOCAL_APPDATA), "Vantorel\\Kesta");
    return GetFileAttributesA(base::JoinPath(own, name).c_str()) != INVALID_FILE_ATTRIBUTES &&
           GetFileAttributesA(base::JoinPath(FontsFolder(), name).c_str()) == INVALID_FILE_ATTRIBUTES;
  }

  testing::TempFolder folder_;
};

// A session that finds the faces loaded by another takes a face's TrueType copy as registered only when the system
// gives it; the Thai bitmap font has the copy's name, but is no copy. This comes before the tests that register the
// Thai copy, since a registered resource file stays registered while the process runs.
TEST_F(FontInstallationTest, ASessionThatFindsTheFacesLoadedTellsABitmapFaceFromItsTrueTypeCopy) {
  const std::string ansi = base::JoinPath(FontsFolder(), "v_ansi_.FON");
  const std::string thai = base::JoinPath(FontsFolder(), "V_thai.FON");
  // As where no session has registered the copy yet; the system may know it by its resource file or by its own.
  for (const char* file : {"V_thai.FOT", "V_thai.TTF"})
    RemoveFontResourceA(base::JoinPath(FontsFolder(), file).c_str());
  ASSERT_GT(AddFontResourceA(ansi.c_str()), 0);
  ASSERT_GT(AddFontResourceA(thai.c_str()), 0);
  ASSERT_TRUE(InstallBitmapFonts());
  EXPECT_TRUE(IsBitmapFaceLoaded(ProgramFace::Thai));
  EXPECT_FALSE(HasTrueTypeCopy(ProgramFace::Thai));
  RemoveFontResourceA(thai.c_str());
  RemoveFontResourceA(ansi.c_str());
}

TEST_F(FontInstallationTest, LoadsTheBitmapFacesAndRegistersTheTrueTypeCopiesOfTwo) {
  ASSERT_TRUE(InstallBitmapFonts());
  for (int face = 0; face < kProgramFaceCount; ++face)
    EXPECT_TRUE(IsBitmapFaceLoaded(ProgramFace(face))) << ProgramFaceName(ProgramFace(face));
  EXPECT_TRUE(HasTrueTypeCopy(ProgramFace::Ansi));
  EXPECT_TRUE(HasTrueTypeCopy(ProgramFace::Symbol));
  EXPECT_FALSE(HasTrueTypeCopy(ProgramFace::Control));
  EXPECT_FALSE(HasTrueTypeCopy(ProgramFace::Thai));
  EXPECT_TRUE(InUsersOwnFolder("v_ansi.FOT"));
  EXPECT_TRUE(InUsersOwnFolder("v_symbol.FOT"));
  EXPECT_TRUE(IsFontAvailable(ProgramFace::Ansi));

  EXPECT_EQ(GetFontVersion("v_symbo_"), "1.0");
  EXPECT_EQ(GetFontVersion("V_ANSI"), "1.0");
  EXPECT_EQ(GetFontVersion(""), "1.0");  // a prefix of every stem: the first, the ANSI face
  EXPECT_EQ(GetFontVersion("no such face"), "");
}

TEST_F(FontInstallationTest, RegistersAgainOverItsOwnFileAndNamesTheControlFaceByEightCharacters) {
  ASSERT_TRUE(InstallBitmapFonts());
  EXPECT_TRUE(IsTrueTypeFontInstalled(ProgramFace::Ansi));  // from the stored place, replacing its .FOT
  EXPECT_EQ(TrueTypeFileName(ProgramFace::Control), "v_contro.TTF");
  EXPECT_EQ(BitmapFontFileName(ProgramFace::Control), "v_contr_.FON");
  EXPECT_TRUE(IsTrueTypeFontInstalled(ProgramFace::Control));
  EXPECT_TRUE(InUsersOwnFolder("v_contro.FOT"));
  EXPECT_TRUE(IsFontAvailable(ProgramFace::Control));
  // The Thai face's resource file goes to the default place too, which is the only one that it tries.
  EXPECT_EQ(TrueTypeFileName(ProgramFace::Thai), "V_thai.TTF");
  EXPECT_TRUE(IsTrueTypeFontInstalled(ProgramFace::Thai));
  EXPECT_TRUE(InUsersOwnFolder("V_thai.FOT"));
  EXPECT_TRUE(HasTrueTypeCopy(ProgramFace::Thai));
  EXPECT_EQ(GetFontVersion("V_thai"), "1.0");
}

TEST_F(FontInstallationTest, AResourceFileGoesToTheNextPlaceWhenTheDefaultFolderCannotTakeIt) {
  ASSERT_TRUE(InstallBitmapFonts());
  std::string resourceFolder;
  ASSERT_TRUE(InstallFontFile(ProgramFace::Symbol, resourceFolder, "", "C:\\no\\such\\folder"));
  EXPECT_TRUE(base::EqualsIgnoringCase(resourceFolder, FontsFolder())) << resourceFolder;

  // A known folder whose TrueType file is not there fails.
  std::string known = FontsFolder();
  EXPECT_FALSE(InstallFontFile(ProgramFace::Symbol, known, "C:\\no\\such\\folder", ""));
}

TEST_F(FontInstallationTest, TakesTheBitmapFacesOutAgain) {
  ASSERT_TRUE(InstallBitmapFonts());
  ASSERT_FALSE(RasterFonts("v_ansi").empty());
  RemoveBitmapFonts();
  EXPECT_FALSE(IsBitmapFaceLoaded(ProgramFace::Ansi));
  EXPECT_TRUE(RasterFonts("v_ansi").empty());
  EXPECT_TRUE(RasterFonts("v_symbol").empty());
}

TEST_F(FontInstallationTest, GivesUpWithoutTheSymbolFaceAndLeavesNoFontLoaded) {
  const std::string symbol = base::JoinPath(FontsFolder(), "v_symbo_.FON");
  ASSERT_TRUE(DeleteFileA(symbol.c_str()));
  EXPECT_FALSE(InstallBitmapFonts());
  EXPECT_TRUE(RasterFonts("v_ansi").empty());
  EXPECT_FALSE(IsBitmapFaceLoaded(ProgramFace::Ansi));
  Copy("v_symbo_.FON");
}

TEST_F(FontInstallationTest, KeepsTheFacesOfASessionThatStartedLaterWhenAnEarlierOneEnds) {
  const std::string earlier = base::JoinPath(FontsFolder(), "v_ansi_.FON");
  ASSERT_GT(AddFontResourceA(earlier.c_str()), 0);
  ASSERT_TRUE(InstallBitmapFonts());
  EXPECT_TRUE(RemoveFontResourceA(earlier.c_str()));
  EXPECT_FALSE(RasterFonts("v_ansi").empty());
  RemoveBitmapFonts();
  EXPECT_TRUE(RasterFonts("v_ansi").empty());
}

}  // namespace
}  // namespace terminal
