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
#include "terminal/companions/usek6x/font_descriptions.h"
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

// The geometry of the current fonts, which the painter reads; callers pass their own to be filled.
struct TerminalFontRecord {
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t metricA = 0;     // the ascent of the terminal font, at most the cell height - 2 once current
  int32_t metricC = 0;     // its internal leading
  int32_t metricB = 0;     // its descent
  int32_t fontWidth = 0;   // of the terminal font; 0 for its own width
  int32_t fontHeight = 0;  // negative for a character height, as a point size gives it
  int32_t current = 0;     // set whenever the record is made current
  int32_t symbolWidth = 0;
  int32_t symbolHeight = 0;
  int32_t symbolRebuilt = 0;  // set when the symbol font was made again
  SIZE Cell() const { return {cellWidth, cellHeight}; }
};

// The font slots: the terminal face, the symbol, control and ANSI faces, four of each with these bits; then the
// terminal face at the status line's height, and a second name for slot 0.
enum FontSlot : int {
  kTerminalSlots = 0,
  kSymbolSlots = 4,
  kControlSlots = 8,
  kAnsiSlots = 12,
  kStatusSlot = 16,
  kMirrorSlot = 17,
  kFontSlotCount = 18,
  kSlotUnderline = 1,
  kSlotBold = 2,
};

// Whether the user-interface library has both descriptions, the terminal's usable.
bool FontDescriptionsReady();
// Takes the library's descriptions of the terminal and the symbol faces, once their files are loaded; false when
// there are none.
bool TakeFontDescriptions();
// Deletes the fonts and lets the descriptions go.
void FreeTerminalFonts();

// The smallest cell: at least kMinimumCellSize, and no smaller than the smallest sizes of the terminal face and of the
// symbol face. Fills the record.
SIZE GetMinimumCellSize(TerminalFontRecord& record);
SIZE GetMinimumCellSize();
// Fits a requested cell, or a negative point size given as its height, to the terminal and symbol faces: a bitmap
// face fits it to one of its sizes, with up to two pixels more in height and one in width, a scalable one to the
// largest well-proportioned cell; the symbol face then cuts it to its own size. Up to four passes.
void ComputeCellSize(int width, int height, TerminalFontRecord& record);
SIZE ComputeCellSize(SIZE room);
// The cell of the font of the settings at a size in points, which is kept between 5 and 28.
TerminalFontRecord CellSizeForPoints(int points);
// Fills `metrics` for the description's face at a height and width.
void MeasureFontDescription(const usek::FontDescription& description, TEXTMETRICA& metrics, int height, int width);
int GetAverageCharWidth(int cellHeight);

// Makes a record current: the terminal font (slot 0) and, when the symbol size or the cell changed, the symbol font;
// the record is filled back.
void CreateTerminalFonts(TerminalFontRecord& record);
void CreateAttributeFont(int slot);
SIZE GetCellSize();
const TerminalFontRecord& GetTerminalFontRecord();
// Raised at start and whenever the terminal's face changes; cleared by reading it.
bool TakeFontChangedFlag();
// After a change of the font settings; `oldCharset` is the character set before it, and is returned.
int ApplyTerminalFontSettings(int oldCharset);
// Makes the status line's font (slot 16) for the status line's present height, and has the status line take it.
void CreateStatusFaceFont();
// A slot's font, made on first use; slot 0's where that cannot be made.
HFONT GetTerminalFont(int slot);

// A font of the terminal face for the cells of a line: the plain variants are slots 0 and 2, the others are made
// beside them.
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

// Hands slot 0's font to the window's input method for its conversion window, and tells it where the cursor is.
void SendFontToWindow(HWND window, POINT cursor);

}  // namespace terminal
