// The terminal's fonts and the size of its cells. The program's own faces ("v_ansi" and its kin) are used when their
// files are loaded, and an installed fixed-pitch font stands in for them otherwise; the painter draws line graphics
// itself, and takes the symbol and control faces for what the terminal face lacks.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/win/handles.h"
#include "terminal/common/charsets/charset_code.h"
#include "terminal/engine/window/font_files.h"

namespace terminal {

inline constexpr SIZE kMinimumCellSize{5, 6};

bool IsProgramFace(std::string_view face);
// The program's face for a character set; empty when it has none.
std::string_view GetProgramFaceForCharset(WinCharset charset);
// The installed face that shows a face of the settings.
std::string InstalledFaceFor(std::string_view face);
// The first installed of the fixed-pitch fonts that stand in for the program's faces; empty when there is none.
std::string_view StandInFace();

struct FoundFont {
  std::string face;  // as the FontName setting takes it
  WinCharset charset;
  int weight;
  bool italic;
};
// A fixed-pitch font that really has the character set.
std::optional<FoundFont> GetFarEastFont(WinCharset charset);

// The smallest cell: at least kMinimumCellSize, and no smaller than the smallest sizes of the terminal face and of the
// symbol face where these are bitmap faces.
SIZE GetMinimumCellSize();
// The cell of the font of the settings at a size in points, which is kept between 5 and 28.
SIZE CellSizeForPoints(int points);
int GetAverageCharWidth(int cellHeight);
// The cell for the room that the window offers. A bitmap face fits it to one of its sizes, with up to two pixels more
// in height and one in width; a scalable one to the largest well-proportioned cell. The symbol face then cuts it to
// its own size.
SIZE ComputeCellSize(SIZE room);

// Makes a cell size current, and follows the font settings.
void CreateTerminalFonts(SIZE cell);
SIZE GetCellSize();

struct FontVariant {
  bool bold = false;
  int widthScale = 1;
  int heightScale = 1;
  bool small = false;  // for the two letters of a control picture
  auto operator<=>(const FontVariant&) const = default;
};
// A font for cells, and how many times across text drawn with it must be stretched to fill them: a bitmap font is
// not made wider than its own cells. Valid until the next CreateTerminalFonts.
struct CellFont {
  HFONT font = nullptr;
  int stretch = 1;
};
CellFont GetTerminalFont(FontVariant variant = {});
// Whether the terminal font has a glyph for the character.
bool TerminalFontShows(char16_t character);
// The code page whose bytes the terminal font takes as they are, as the program's Hebrew face of the OEM set does;
// none for a font that takes characters.
std::optional<UINT> TerminalFontByteCodePage();
// Text in that code page, a byte a character; empty for a font that takes characters.
std::string TerminalFontBytes(std::wstring_view text);
// As TerminalFontByteCodePage, for the font selected into a device context.
std::optional<UINT> SelectedFontByteCodePage(HDC dc);
// Text in a code page; a character that it lacks becomes its default character.
std::string CodePageBytes(UINT codePage, std::wstring_view text);
// The symbol or control face in the cell size; no font while its file is not loaded.
CellFont GetProgramFaceFont(ProgramFace face, FontVariant variant = {});
// A scalable installed font in the cell size, for characters that neither the terminal font nor the program's faces
// have; none when no such font is installed.
CellFont GetFallbackFont(FontVariant variant = {});
// Where the symbol face keeps a character of the special graphics or the technical set, the ANSI face one of the
// Windows Latin-1 set, and the control face a control picture.
std::optional<uint8_t> SymbolFaceCode(char16_t character);
std::optional<uint8_t> AnsiFaceCode(char16_t character);
std::optional<uint8_t> ControlFaceCode(char16_t character);

// The terminal face with text of this height, half as wide, for the status line.
win::Font CreateStatusFaceFont(int height);

// Tells the input method where the cursor is, and in which font to compose.
void SendFontToWindow(HWND window, POINT cursor);

}  // namespace terminal
