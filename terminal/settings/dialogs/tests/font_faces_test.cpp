#include <gtest/gtest.h>

#include <set>

#include "base/win/guards.h"
#include "terminal/settings/dialogs/font_page.h"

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

}  // namespace
}  // namespace terminal
