// The one print job of the program: where its characters go, and how far its page has got.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "terminal/engine/memory/cell.h"

namespace terminal {

struct PrintCellSlot {
  uint8_t character = 0;
  CellAttributes attributes = 0;
};

// How far a byte has got on its way from a display cell to the printer.
enum class TranslateState : int { Idle = 0, Ready = 1, LeadHeld = 3, PairReady = 4 };

struct PrintTranslateState {
  uint8_t converted = 0;
  uint8_t leadByte = 0;
  TranslateState state = TranslateState::Idle;
};

// The line-size mode of the line being printed: what the display line's size flags ask of the page.
enum class PrintLineSize : int { Normal = 0, Hidden = 1, DoubleHeight = 2, DoubleWidth = 3 };

// Which font draws a cell of the print line; it stands in the class bits of the slot's attribute word.
enum class PrintFontClass : CellAttributes {
  Page = 0x00,         // the page font
  Symbol = 0x20,       // line graphics, drawn to fill the cell
  Control = 0x40,      // the picture of a control character
  ProgramAnsi = 0x60,  // a character of Windows Latin 1 or a technical character, by its Unicode form
  Downloaded = 0x80,   // a glyph of the host's soft font
};

inline constexpr int kPrintLineSlots = 1000;

struct PageLayout {
  HDC printerDC = nullptr;
  HFONT pageFont = nullptr;
  HGDIOBJ oldFont = nullptr;
  std::unique_ptr<LOGFONTA> pageLogFont;
  int topMarginPx = 0, leftMarginPx = 0, rightMarginPx = 0, bottomMarginPx = 0;
  int topEdge = 0, leftEdge = 0, rightEdge = 0, bottomEdge = 0;
  int lineHeight = 0;
  int cellWidth = 0;
  int y = 0;
  int currentLine = 0;
  int lastPrinted = 0;
  int lastLine = 0;
  int skipLines = 0;
  int column = 0;
  int columns = 0;
  int exceededAction = 0;
  bool ffPending = false;
  int technology = 0;
  // The advance of every cell of the line being drawn, filled once a line and handed to each ExtTextOut of it.
  std::vector<INT> widths;
  bool lineHasSpecial = false, lineHasColour = false, lineHasAttrs = false;
  // The colour indexes of the run being drawn on a coloured line.
  int colourFg = 0, colourBg = 0;
  // The printer font is one of the program's own bitmap faces, which keep the cell grid run by run.
  bool bitmapFontMode = false;
  // What the symbol, control and ANSI classes draw, slot by slot.
  std::array<char16_t, kPrintLineSlots> glyphs{};
};
inline constexpr int kRawBufferBytes = kPrintLineSlots - 1;

struct PrintState {
  bool printerValid = false;
  // Set at start-up: the first settings that ask for a printer check it.
  bool checkPending = false;
  HANDLE rawPrinter = nullptr;
  bool docStarted = false;
  bool pageStarted = false;
  bool cancelRequested = false;
  bool errorReported = false;
  bool idleTimerRunning = false;
  int idleSeconds = 0;
  int rawBytesWritten = 0;
  HWND statusWindow = nullptr;
  HWND statusOwner = nullptr;
  bool statusActive = false;
  bool lastCopy = true;
  bool savingDisplay = false;
  int fileChoice = 0;  // 0 not asked, 1 replace, 2 append
  std::array<PrintCellSlot, kPrintLineSlots> lineBuffer{};
  int lineCount = 0;
  PrintLineSize lineSizeMode = PrintLineSize::Normal;
  PrintTranslateState printXlat, logXlat;
  bool selectionPrint = false;
  int selectionFirstColumn = 0;
  HGLOBAL devMode = nullptr;
  // The DEVMODE that is merged into the next fresh read of the printer's: the last read, or the page setup's.
  HGLOBAL prevDevMode = nullptr;
  // The configured printer's DEVNAMES, which the print and page setup dialogs share.
  HGLOBAL devNames = nullptr;
  PageLayout page;
};

PrintState& Printing();

}  // namespace terminal
