// The terminal's fonts and the size of its cells. The program's own faces ("v_ansi" and its kin) are
// shown with an installed fixed-pitch font; the painter draws line graphics itself.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "terminal/engine/charsets/charset_code.h"

namespace terminal {

inline constexpr SIZE kMinimumCellSize{5, 6};

bool IsProgramFace(std::string_view face);
// The program's face for a character set; empty when it has none.
std::string_view GetProgramFaceForCharset(WinCharset charset);
// The installed face that shows a face of the settings.
std::string InstalledFaceFor(std::string_view face);

struct FoundFont {
  std::string face;  // as the FontName setting takes it
  WinCharset charset;
  int weight;
  bool italic;
};
// A fixed-pitch font that really has the character set.
std::optional<FoundFont> GetFarEastFont(WinCharset charset);
// "major.minor" of a TrueType face; empty for any other.
std::string GetFontVersion(std::string_view face);

// The cell of the font of the settings at a size in points, which is kept between 5 and 28.
SIZE CellSizeForPoints(int points);
int GetAverageCharWidth(int cellHeight);
// The largest well-proportioned cell that is no larger than this.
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
// Valid until the next CreateTerminalFonts.
HFONT GetTerminalFont(FontVariant variant = {});

// Tells the input method where the cursor is, and in which font to compose.
void SendFontToWindow(HWND window, POINT cursor);

}  // namespace terminal
