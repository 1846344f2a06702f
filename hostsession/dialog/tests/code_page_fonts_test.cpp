#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "hostsession/dialog/tests/session_fixture.h"
#include "testing/temp_folder.h"

namespace q7dlg::testing {
namespace {

using CodePageFonts = SessionTest;

// The terminal face that the user's language brings, and the file that holds it; the build runs these tests in
// several languages.
struct LanguageFont {
  WORD language;
  const char* face;
  const char* file;  // none where the code page has no file of its own
};

constexpr LanguageFont kLanguageFonts[] = {
    {LANG_ENGLISH, "v_ansi", nullptr},
    {LANG_RUSSIAN, "v_cyrillic", "v_cyrill.fon"},
    {LANG_BULGARIAN, "v_cyrillic", "v_cyrill.fon"},
    {LANG_POLISH, "v_eeurope", "v_eeurop.fon"},
    {LANG_GREEK, "v_greek", "v_greek.fon"},
    {LANG_TURKISH, "v_turkish", "v_turkis.fon"},
    {LANG_HEBREW, "v_hebrew", "v_hebrew.fon"},
    // The code page's font is a TrueType collection, whose name with ".fon" no file has.
    {LANG_JAPANESE, "v_ibmasc", nullptr},
};

struct FaceFound {
  bool found = false;
  DWORD type = 0;
  BYTE pitch = 0;
};

int CALLBACK NoteFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM data) {
  auto& face = *reinterpret_cast<FaceFound*>(data);
  face = {true, type, BYTE(font->lfPitchAndFamily & 0x3)};
  return 0;
}

FaceFound Find(const char* name) {
  FaceFound face;
  const HDC dc = GetDC(nullptr);
  LOGFONTA wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(wanted.lfFaceName, name, LF_FACESIZE);
  EnumFontFamiliesExA(dc, &wanted, NoteFace, LPARAM(&face), 0);
  ReleaseDC(nullptr, dc);
  return face;
}

// The language of the locale that the test was started in, such as "ru_RU.UTF-8"; none when it names none.
std::optional<WORD> StartedInLanguage() {
  char locale[64] = "";
  if (!GetEnvironmentVariableA("LC_ALL", locale, sizeof locale)) return std::nullopt;
  std::string name{locale};
  name = name.substr(0, name.find('.'));
  std::wstring wide(name.begin(), name.end());
  std::ranges::replace(wide, L'_', L'-');
  const LCID id = LocaleNameToLCID(wide.c_str(), 0);
  if (!id) return std::nullopt;
  return PRIMARYLANGID(LANGIDFROMLCID(id));
}

// The file of the code page is registered while the fonts are, and its face is a fixed-pitch bitmap face that the
// framework's terminals may use on this system.
TEST_F(CodePageFonts, TheUsersLanguageBringsItsFaceFromItsOwnFile) {
  const WORD language = PRIMARYLANGID(GetUserDefaultLangID());
  if (const auto started = StartedInLanguage()) {
    ASSERT_EQ(language, *started) << "the locale was not taken";
  }
  const LanguageFont* expected = nullptr;
  for (const LanguageFont& row : kLanguageFonts) {
    if (row.language == language) expected = &row;
  }
  if (!expected) GTEST_SKIP() << "no font is expected for language " << language;
  if (expected->file) {
    EXPECT_TRUE(::testing::FileIsThere(::testing::DistPath(expected->file))) << expected->file;
    const std::string file = expected->file;
    EXPECT_STRCASEEQ(determineSystemVantorelFont(TRUE), file.substr(0, file.find('.')).c_str());
    EXPECT_FALSE(Find(expected->face).found) << "the face is there before its file is registered";
  }

  ASSERT_EQ(initFonts(kSession, nullptr), 1);
  EXPECT_STREQ(getDefaultFontName(), expected->face);
  if (expected->file) {
    const FaceFound face = Find(expected->face);
    EXPECT_TRUE(face.found);
    EXPECT_TRUE(face.type & RASTER_FONTTYPE);
    EXPECT_EQ(face.pitch, FIXED_PITCH);
    EXPECT_TRUE(verifyFontName(kSession, expected->face));
    EXPECT_TRUE(findFontFit(expected->face, FALSE, 8, 16));
  }
  EXPECT_EQ(uninitFonts(), 1);
  if (expected->file) {
    EXPECT_FALSE(Find(expected->face).found) << "the file is taken out again";
  }
}

}  // namespace
}  // namespace q7dlg::testing
