// The page engine: a grid of PrinterColumns by PrinterRows inside the margins, drawn through the printer driver one
// line at a time.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "terminal/engine/memory/cell.h"

namespace terminal {

// Why a job stopped, as CheckPrintResult counts it.
inline constexpr int kPrintApplicationAbort = -2;
inline constexpr int kPrintUserAbort = -3;

// How the printer makes a font: the font lists mark TrueType and device fonts, and faces that carry Thai.
enum class PrinterFontKind { Other, TrueType, Device };

struct PrinterFont {
  std::string face;
  int charSet = 0;
  PrinterFontKind kind = PrinterFontKind::Other;
  bool thai = false;
};
// The font families of the configured printer, each once. A job that opens gives its own device context, so that the
// driver is not started twice for it.
std::vector<PrinterFont> EnumPrinterFonts(HDC jobDC = nullptr);
// Names a font of the printer in PrinterFontName when none of its fonts is named; false when it has none.
bool SetupPrinterFonts(HDC jobDC = nullptr);
// The character set of the printer font; the default set when the printer does not list it.
int GetPrinterFontCharset();

void ResetPageCounters();
bool PrintStartJob();
void PagePrintChar(uint8_t ch, CellAttributes attr);
void StorePrintCell(uint8_t ch, CellAttributes attr);
void FlushPrintLine();
// The kind of run that a buffered cell is drawn in, by the low byte of its attribute word; a byte above 159 is the
// page font's.
enum class RunFont { Downloaded = -1, Page = 0, Symbol = 1, Control = 2, ProgramAnsi = 3 };
RunFont CellFontClass(CellAttributes attr);
// The colour numbers of a cell in the ANSI colour model, and the colour of a number; black out of range.
int CellForegroundIndex(CellAttributes attr);
int CellBackgroundIndex(CellAttributes attr);
COLORREF PaletteColorBytes(int index);
void EndPrintJob();
// After the page's rows or columns have changed while a job is open.
void SelectPrinterFont();

}  // namespace terminal
