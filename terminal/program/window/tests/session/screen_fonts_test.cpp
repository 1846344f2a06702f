/*
 * Checks the program's own bitmap faces: which face a character set gets, how a cell is fitted to
 * a room and which fonts end up in the slots. A size goes through ComputeCellSize into a record,
 * and CreateTerminalFonts makes that record current and fills the slots that GetTerminalFont
 * reads. Font questions are put to Windows itself, since the font that is drawn can differ from
 * the one asked for.
 */
#include <array>
#include <optional>
#include <tuple>
#include <utility>

#include "base/win/guards.h"
#include "terminal/engine/window/font_files.h"
#include "terminal/engine/window/fonts.h"
#include "terminal/program/window/tests/session/session_test.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/shell/frame/about.h"
#include "terminal/shell/frame/layout.h"

namespace terminal {
namespace {

TEST_F(SessionTest, DrawsWithItsOwnFacesAndNamesTheTerminalFacesVersion) {
  EXPECT_EQ(GetSettingString(SettingId::FontName), "v_ansi");
  EXPECT_TRUE(IsBitmapFaceLoaded(ProgramFace::Ansi));
  EXPECT_TRUE(IsBitmapFaceLoaded(ProgramFace::Symbol));
  EXPECT_EQ(InstalledFaceFor("v_ansi"), "v_ansi");
  EXPECT_NE(SupportReport().find("v_ansi  1.0"), std::string::npos) << SupportReport();
}

TEST_F(SessionTest, WritesTheStatusLineInTheTerminalsFace) {
  SetSettingOn(SettingId::ShowStatusBar);
  LayoutFrame();
  const HWND bar = GetDlgItem(MainWindow(), IDC_STATUS_LINE);
  ASSERT_TRUE(bar);
  win::WindowDc dc{bar};
  // A device context does not start with the window's font, so the bar's font is selected first.
  // GetTextFaceA then names the face Windows really uses, which need not be the one requested.
  const win::Selected inUse{dc, reinterpret_cast<HFONT>(SendMessageA(bar, WM_GETFONT, 0, 0))};
  std::array<char, LF_FACESIZE> face{};
  GetTextFaceA(dc, LF_FACESIZE, face.data());
  EXPECT_STREQ(face.data(), "v_ansi");
}

TEST_F(SessionTest, FitsCellsToTheSizesOfTheBitmapFaces) {
  // The faces have every height from 10 to 36 pixels at half that width, rounded up; a cell is a size of theirs.
  struct Fit {
    SIZE room;
    SIZE cell;
  };
  // In a room of 8 by 30 a face 30 high would be 15 wide. The tallest that fits has 16 pixels, as
  // half of 16 is 8.
  constexpr Fit kFits[] = {
      {{12, 20}, {10, 20}},  // the width is the face's, the height that of the room
      {{8, 30}, {8, 16}},    // the width decides
      {{3, 2}, {5, 10}},     // below the least cell of 5 by 6 and below the smallest size
      {{40, 80}, {18, 36}},  // beyond the largest size
  };
  for (const Fit& fit : kFits) {
    const SIZE cell = ComputeCellSize(fit.room);
    EXPECT_EQ(std::pair(cell.cx, cell.cy), std::pair(fit.cell.cx, fit.cell.cy)) << fit.room.cx << "x" << fit.room.cy;
  }
  const SIZE smallest = GetMinimumCellSize();
  // The smallest face is 10 high and half as wide. The members of SIZE are longs, hence the
  // suffixes.
  EXPECT_EQ(std::pair(smallest.cx, smallest.cy), std::pair(5L, 10L));
}

// Gives the description the font was created from, which tells what was asked for, not what
// Windows chose. It stays zeroed if the handle is no font.
LOGFONTA FontOf(HFONT font) {
  LOGFONTA description{};
  GetObjectA(font, sizeof description, &description);
  return description;
}

// Measures the font as Windows realizes it, so it can differ from the height in FontOf's
// description. The font is selected only for the time of the call.
int HeightOf(HFONT font) {
  const win::WindowDc screen;
  const win::Selected inUse{screen, font};
  TEXTMETRICA metrics{};
  GetTextMetricsA(screen, &metrics);
  return metrics.tmHeight;
}

TEST_F(SessionTest, PointSizesBeyondTheirRangeAreTakenAtItsEnds) {
  // A negative height stands for a point size. The record is a new one for each call, so no result
  // can leak from one size into the next.
  const auto cellFor = [](int height) {
    TerminalFontRecord record;
    ComputeCellSize(0, height, record);
    return std::tuple(record.cellWidth, record.cellHeight, record.fontHeight);
  };
  EXPECT_EQ(cellFor(-40), cellFor(-28));
  EXPECT_EQ(cellFor(-3), cellFor(-5));
  // The two ends must differ, or the equalities above would also hold if the height were ignored.
  EXPECT_NE(cellFor(-5), cellFor(-28));
}

TEST_F(SessionTest, MakingACellCurrentFillsTheRecordAndTheSlots) {
  TerminalFontRecord record;
  // Only fills the record; the slots and the current cell change with CreateTerminalFonts on the
  // next line.
  ComputeCellSize(10, 20, record);
  CreateTerminalFonts(record);
  EXPECT_EQ(std::pair(record.cellWidth, record.cellHeight), std::pair(10, 20));
  EXPECT_EQ(std::pair(record.symbolWidth, record.symbolHeight), std::pair(10, 20));
  EXPECT_EQ(std::pair(record.fontWidth, record.fontHeight), std::pair(10, 20));
  EXPECT_EQ(record.current, 1);
  EXPECT_LE(record.metricA, record.cellHeight - 2);
  // Asked without the record, to show that the program's current cell has changed and not just the
  // local copy.
  EXPECT_EQ(std::pair(GetCellSize().cx, GetCellSize().cy), std::pair(10L, 20L));
  EXPECT_EQ(GetTerminalFontRecord().cellHeight, 20);

  // The mirror slot shares the handle of the plain terminal font, so the same font is behind both.
  EXPECT_EQ(GetTerminalFont(kMirrorSlot), GetTerminalFont(kTerminalSlots));
  EXPECT_TRUE(FontOf(GetTerminalFont(kTerminalSlots + kSlotUnderline)).lfUnderline);
  EXPECT_EQ(FontOf(GetTerminalFont(kTerminalSlots + kSlotBold)).lfWeight, FW_BOLD);
  EXPECT_STREQ(FontOf(GetTerminalFont(kSymbolSlots + kSlotBold)).lfFaceName, "v_symbol");
  // The ANSI face is taken one pixel lower for a cell of 10 by 20.
  EXPECT_EQ(HeightOf(GetTerminalFont(kAnsiSlots)), 19);
  EXPECT_EQ(HeightOf(GetTerminalFont(kSymbolSlots)), 20);
  // An index just past the last slot gives the plain terminal font.
  EXPECT_EQ(GetTerminalFont(kFontSlotCount), GetTerminalFont(kTerminalSlots));
}

TEST_F(SessionTest, FollowsTheFaceOfTheSettingsAndKeepsTheStatusFontForTheLatinSet) {
  const HWND bar = GetDlgItem(MainWindow(), IDC_STATUS_LINE);
  const auto statusFont = [bar] { return SendMessageA(bar, WM_GETFONT, 0, 0); };
  // The handle itself is compared, so even a new font of the same look would count as a change.
  const LRESULT before = statusFont();
  SetSetting(SettingId::FontItalic, 1);
  EXPECT_EQ(statusFont(), before);  // character set 0 before and after
  EXPECT_TRUE(FontOf(GetTerminalFont(kTerminalSlots)).lfItalic);
  SetSetting(SettingId::FontItalic, 0);
  // Asking for the Latin set gives that set back, which means it was not replaced by another.
  EXPECT_EQ(ApplyTerminalFontSettings(ANSI_CHARSET), ANSI_CHARSET);
}

TEST_F(SessionTest, OffersItsNationalFacesForTheirCharacterSets) {
  struct Offer {
    WinCharset charset;
    const char* face;
  };
  constexpr Offer kOffers[] = {{WinCharset::Ansi, "v_ansi"},       {WinCharset::Greek, "v_greek"},
                               {WinCharset::Turkish, "v_turkish"}, {WinCharset::Cyrillic, "v_cyrillic"},
                               {WinCharset::Hebrew, "v_hebrew"},   {WinCharset::EastEurope, "v_eeurope"},
                               {WinCharset::Thai, "V_thai"},       {WinCharset::Arabic, ""}};
  for (const Offer& offer : kOffers)
    EXPECT_EQ(GetProgramFaceForCharset(offer.charset), offer.face) << static_cast<int>(offer.charset);
  // The Thai face is offered once its TrueType copy is registered; the Hebrew face is one of the OEM set.
  EXPECT_TRUE(HasTrueTypeCopy(ProgramFace::Thai));
  // Looked up by character set, the Hebrew face comes with Oem as its own set; a caller must take
  // the set from the result, not from its request.
  const auto hebrew = GetFarEastFont(WinCharset::Hebrew);
  ASSERT_TRUE(hebrew);
  EXPECT_EQ(hebrew->face, "v_hebrew");
  EXPECT_EQ(hebrew->charset, WinCharset::Oem);
}

// A host of a national set gets the program's face of that set, which draws its letters; the Hebrew face takes the
// bytes of the Windows Hebrew code page.
TEST_F(SessionTest, AHostOfANationalSetGetsTheFaceOfThatSet) {
  struct Host {
    HostCharacterSet set;
    const char* face;
    char16_t letter;
    // Set where the face is drawn by bytes of a code page, as the Hebrew one with 1255; empty for
    // the other faces.
    std::optional<UINT> byteCodePage;
  };
  const Host kHosts[] = {{HostCharacterSet::IsoGreek, "v_greek", u'\u03A9', std::nullopt},
                         {HostCharacterSet::IsoCyrillic, "v_cyrillic", u'\u0416', std::nullopt},
                         {HostCharacterSet::IsoHebrew, "v_hebrew", u'\u05D0', 1255},
                         {HostCharacterSet::ThaiTiso, "V_thai", u'\u0E01', std::nullopt}};
  for (const Host& host : kHosts) {
    // Only the host's set is changed; the face name and the byte code page must follow by
    // themselves.
    SetSetting(SettingId::HostCharacterSet, host.set);
    EXPECT_EQ(GetSettingString(SettingId::FontName), host.face);
    EXPECT_TRUE(TerminalFontShows(host.letter)) << host.face;
    EXPECT_EQ(TerminalFontByteCodePage(), host.byteCodePage) << host.face;
  }
  // Back to Latin 1, the national face must give way to v_ansi again, with no byte code page left
  // behind.
  SetSetting(SettingId::HostCharacterSet, HostCharacterSet::IsoLatin1);
  EXPECT_EQ(GetSettingString(SettingId::FontName), "v_ansi");
  EXPECT_EQ(TerminalFontByteCodePage(), std::nullopt);
}

}  // namespace
}  // namespace terminal
