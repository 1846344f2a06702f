#include "terminal/input/printing/page_printer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "terminal/engine/ascii.h"
#include "terminal/engine/emulator.h"
#include "terminal/input/printing/print_dialogs.h"
#include "terminal/input/printing/print_output.h"
#include "terminal/input/printing/printer_selection.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/printing_ids.h"
#include "terminal/settings/store/settings.h"
#include "terminal/shell/services/app_windows.h"
#include "terminal/shell/services/messages.h"

namespace terminal {
namespace {

using S = SettingId;

constexpr int kTwipsPerInch = 1440;
constexpr BYTE kFixedModern = FIXED_PITCH | FF_MODERN;
constexpr int kRasterPrinter = DT_RASPRINTER;
constexpr size_t kDocumentNameBytes = 32;

PageLayout& Page() { return Printing().page; }

int MarginPixels(HDC dc, int axis, SettingId margin) {
  return MulDiv(GetDeviceCaps(dc, axis), GetSetting(margin), kTwipsPerInch);
}

// A margin inside the printer's unprintable border counts as none.
void ComputePageOffsets(HDC dc) {
  PageLayout& page = Page();
  const int offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
  const int offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  page.topEdge = std::max(0, page.topMarginPx - offsetY);
  page.leftEdge = std::max(0, page.leftMarginPx - offsetX);
  page.rightEdge = std::max(0, GetDeviceCaps(dc, PHYSICALWIDTH) - offsetX - page.rightMarginPx);
  page.bottomEdge = std::max(0, GetDeviceCaps(dc, PHYSICALHEIGHT) - offsetY - page.bottomMarginPx);
}

void ComputeMargins(HDC dc) {
  PageLayout& page = Page();
  page.topMarginPx = MarginPixels(dc, LOGPIXELSY, S::PrinterMarginTop);
  page.y = std::max(0, page.topMarginPx - GetDeviceCaps(dc, PHYSICALOFFSETY));
  page.leftMarginPx = MarginPixels(dc, LOGPIXELSX, S::PrinterMarginLeft);
  page.rightMarginPx = MarginPixels(dc, LOGPIXELSX, S::PrinterMarginRight);
  page.bottomMarginPx = MarginPixels(dc, LOGPIXELSY, S::PrinterMarginBottom);
}

LOGFONTA MakeLogFont(int height, int width) {
  LOGFONTA font{};
  font.lfHeight = height;
  font.lfWidth = width;
  font.lfWeight = GetSetting(S::FontWeight);
  font.lfCharSet = static_cast<BYTE>(GetSetting(S::PrinterFontCharSet));
  font.lfPitchAndFamily = IsSettingOn(S::HaveProportionalFont) ? 0 : kFixedModern;
  const std::string face = GetSettingString(S::PrinterFontName);
  lstrcpynA(font.lfFaceName, face.c_str(), LF_FACESIZE);
  return font;
}

TEXTMETRICA Metrics(HDC dc) {
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  return metrics;
}

// Selects a font of height `h` in place of the one selected, which it deletes unless it is the page's own.
void SelectFontHeight(HDC dc, int h) {
  const LOGFONTA logFont = MakeLogFont(h, 0);
  HFONT font = CreateFontIndirectA(&logFont);
  HGDIOBJ old = SelectObject(dc, font);
  if (old && old != Page().oldFont && old != Page().pageFont) DeleteObject(old);
}

// Whether the user wants to change the grid, since no font of the printer fits it.
bool WantsOtherGrid(UINT question) { return ShowMessage(question, Question(Buttons::YesNo)) == Answer::Yes; }

// The height of the font that fits a cell; -1 when the user wants to change the grid instead.
int FindPrinterFontHeight(HDC dc, int cellHeight, int cellWidth) {
  int h = cellHeight;
  int previous = -1;
  for (;;) {
    SelectFontHeight(dc, h);
    const TEXTMETRICA m = Metrics(dc);
    const int lineHeight = m.tmExternalLeading + m.tmHeight;
    if (lineHeight <= cellHeight || m.tmHeight <= 0) break;
    if (lineHeight == previous) {
      if (WantsOtherGrid(IDS_PRINTER_ROWS_DO_NOT_FIT)) return -1;
      break;
    }
    previous = lineHeight;
    h = MulDiv(cellHeight, m.tmHeight, lineHeight);
  }
  previous = -1;
  for (;;) {
    const TEXTMETRICA m = Metrics(dc);
    if (m.tmAveCharWidth <= cellWidth || m.tmAveCharWidth <= 0) break;
    if (m.tmAveCharWidth == previous) {
      if (WantsOtherGrid(IDS_PRINTER_COLUMNS_DO_NOT_FIT)) return -1;
      break;
    }
    previous = m.tmAveCharWidth;
    h = MulDiv(cellWidth, m.tmHeight, m.tmAveCharWidth);
    SelectFontHeight(dc, h);
  }
  return Metrics(dc).tmHeight;
}

// Builds the page font's LOGFONT for the grid; false when the user gave up on fitting one.
bool FitPrinterFont(HDC dc) {
  ComputePageOffsets(dc);
  PageLayout& page = Page();
  int height = 0;
  int width = 0;
  for (;;) {
    const int cellWidth = std::max(1, (page.rightEdge - page.leftEdge) / std::max(1, GetSetting(S::PrinterColumns)));
    const int cellHeight = std::max(1, (page.bottomEdge - page.topEdge) / std::max(1, GetSetting(S::PrinterRows)));
    if (IsSettingOn(S::PrinterFitFontToPage)) {
      height = cellHeight;
      width = cellWidth;
      break;
    }
    HGDIOBJ kept = GetCurrentObject(dc, OBJ_FONT);
    height = FindPrinterFontHeight(dc, cellHeight, cellWidth);
    HGDIOBJ tried = SelectObject(dc, kept);
    if (tried != kept) DeleteObject(tried);
    if (height != -1) break;
    if (!ShowPrinterFontDialog(MainWindow()) || IsSettingOn(S::UseDefaultPrinterFont)) return false;
  }
  page.pageLogFont = std::make_unique<LOGFONTA>(MakeLogFont(height, width));
  return true;
}

int CALLBACK CollectFontFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM list) {
  auto& fonts = *reinterpret_cast<std::vector<PrinterFont>*>(list);
  const bool known =
      std::any_of(fonts.begin(), fonts.end(), [&](const PrinterFont& f) { return f.face == font->lfFaceName; });
  if (!known) fonts.push_back({font->lfFaceName, font->lfCharSet});
  return 1;
}

}  // namespace

std::vector<PrinterFont> EnumPrinterFonts() {
  std::vector<PrinterFont> fonts;
  HDC dc = CreatePrinterDC(true);
  if (!dc) return fonts;
  LOGFONTA all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExA(dc, &all, CollectFontFamily, reinterpret_cast<LPARAM>(&fonts), 0);
  if (GetDeviceCaps(dc, TECHNOLOGY) != kRasterPrinter) SetSettingInternal(S::PrintUseProgramFont, false);
  DeleteDC(dc);
  return fonts;
}

int GetPrinterFontCharset() {
  const std::string named = GetSettingString(S::PrinterFontName);
  for (const PrinterFont& font : EnumPrinterFonts())
    if (lstrcmpiA(font.face.c_str(), named.c_str()) == 0) return font.charSet;
  return DEFAULT_CHARSET;
}

bool SetupPrinterFonts() {
  const std::vector<PrinterFont> fonts = EnumPrinterFonts();
  const auto has = [&](const std::string& face) {
    return std::any_of(fonts.begin(), fonts.end(),
                       [&](const PrinterFont& f) { return lstrcmpiA(f.face.c_str(), face.c_str()) == 0; });
  };
  if (fonts.empty()) {
    PutSettingText(S::PrinterFontName, "", CurrentSettings(), StoreFlag::Internal);
    SetSettingInternal(S::PrinterFontCharSet, GetSetting(S::FontCharSet));
    return false;
  }
  const std::string named = GetSettingString(S::PrinterFontName);
  if (!named.empty() && has(named)) return true;
  const std::string display = GetSettingString(S::FontName);
  std::string chosen = fonts.front().face;
  if (has(display)) {
    chosen = display;
  } else if (GetSetting(S::FontCharSet) == ANSI_CHARSET && has("v_ansi")) {
    chosen = "v_ansi";
  }
  PutSettingText(S::PrinterFontName, chosen, CurrentSettings(), StoreFlag::Internal);
  SetSettingInternal(S::PrinterFontCharSet, GetSetting(S::FontCharSet));
  return true;
}

namespace {

void StartNextPage() {
  PrintState& p = Printing();
  PageLayout& page = p.page;
  HDC dc = page.printerDC;
  SelectObject(dc, page.pageFont ? static_cast<HGDIOBJ>(page.pageFont) : GetStockObject(DEVICE_DEFAULT_FONT));
  if (StartPage(dc) > 0) p.pageStarted = true;
  SetBkMode(dc, IsSettingOn(S::PrintAnsiColorBackground) ? OPAQUE : TRANSPARENT);
  SelectObject(dc, page.pageFont ? static_cast<HGDIOBJ>(page.pageFont) : GetStockObject(DEVICE_DEFAULT_FONT));
}

// Only a started page is ended: form feeds before any text start none.
void EndCurrentPage() {
  PrintState& p = Printing();
  PageLayout& page = p.page;
  if (p.pageStarted) CheckPrintResult(EndPage(page.printerDC), 1);
  p.pageStarted = false;
  page.currentLine = 0;
  page.y = page.topEdge;
  page.lastPrinted = 0;
}

int LineHeightOf(HDC dc) {
  const TEXTMETRICA m = Metrics(dc);
  return m.tmExternalLeading + m.tmHeight;
}

void FailStart() {
  PageLayout& page = Page();
  if (page.printerDC) DeleteDC(page.printerDC);
  page.printerDC = nullptr;
  if (page.pageFont) DeleteObject(page.pageFont);
  page.pageFont = nullptr;
  ClosePrintStatus();
  PrintFailed(IDS_PRINT_NOT_OPENED, true);
}

}  // namespace

void ResetPageCounters() {
  PageLayout& page = Page();
  page.skipLines = GetSetting(S::PrinterSkipLines);
  page.currentLine = 0;
  page.lastPrinted = 0;
  page.column = 0;
  page.columns = GetSetting(S::PrinterColumns);
  page.lastLine = GetSetting(S::PrinterRows) - 1;
}

bool PrintStartJob() {
  PrintState& p = Printing();
  PageLayout& page = p.page;
  p.lineCount = 0;
  page.ffPending = false;
  page.exceededAction = GetSetting(S::PrinterColumnsExceeded);
  if (GetActiveWindow() != MainWindow() && GetPrinterPortName() == "FILE:") SetActiveWindow(MainWindow());
  SetPrinterOrientation(GetSetting(S::PrinterOrientation));
  page.printerDC = CreatePrinterDC(true);
  if (!page.printerDC) {
    FailStart();
    return false;
  }
  HDC dc = page.printerDC;
  ComputeMargins(dc);
  if (GetSettingString(S::PrinterFontName).empty() && !SetupPrinterFonts())
    SetSettingInternal(S::UseDefaultPrinterFont, true);
  HGDIOBJ font = GetStockObject(DEVICE_DEFAULT_FONT);
  if (IsSettingOn(S::UseDefaultPrinterFont)) {
    ComputePageOffsets(dc);
  } else if (FitPrinterFont(dc)) {
    page.pageFont = CreateFontIndirectA(page.pageLogFont.get());
    if (page.pageFont) font = page.pageFont;
  }
  page.oldFont = SelectObject(dc, font);
  ShowPrintStatus();
  page.technology = GetDeviceCaps(dc, TECHNOLOGY);
  if (page.technology != kRasterPrinter) SetSettingInternal(S::PrintUseProgramFont, false);
  if (CheckPrintResult(SetAbortProc(dc, PrintAbortProc), 1)) {
    FailStart();
    return false;
  }
  page.lineHeight = LineHeightOf(dc);
  const int fit = page.lineHeight > 0 ? (page.bottomEdge - page.topEdge) / page.lineHeight : GetSetting(S::PrinterRows);
  if (page.lastLine <= 0 || page.lastLine > fit - 1) page.lastLine = fit - 1;
  std::string name = LoadLangString(IDS_PROGRAM_NAME).substr(0, kDocumentNameBytes);
  DOCINFOA info{sizeof(DOCINFOA), name.c_str(), nullptr, nullptr, 0};
  if (StartDocA(dc, &info) > 0) {
    p.docStarted = true;
    return true;
  }
  FailStart();
  return false;
}

void PagePrintChar(uint8_t ch, CellAttributes attr) {
  PrintState& p = Printing();
  PageLayout& page = p.page;
  if (IsSettingOn(S::PrintJobFailed) || !page.printerDC) return;
  if (attr == 0 && ch == ascii::kLf) {
    FlushPrintLine();
    page.y += page.lineHeight;
    page.lastPrinted = page.currentLine++;
    if (page.currentLine > page.lastLine + page.skipLines) PrintChar(ascii::kFf, 0);
    return;
  }
  if (attr == 0 && ch == ascii::kCr) return FlushPrintLine();
  if (attr == 0 && ch == ascii::kFf) {
    if (page.ffPending) {
      EndCurrentPage();
      page.ffPending = false;
      StartNextPage();
    }
    FlushPrintLine();
    page.ffPending = true;
    return;
  }
  if (page.currentLine > page.lastLine && !page.ffPending) EndCurrentPage();
  if (page.column >= page.columns) {
    switch (page.exceededAction) {
      case 0:
        PrintChar(ascii::kCr, 0);
        PrintChar(ascii::kLf, 0);
        if (IsSettingOn(S::DeviceFailed)) return;
        break;
      case 2:
        break;
      default:
        ++page.column;
        return;
    }
  }
  if (!p.pageStarted) StartNextPage();
  StorePrintCell(ch, attr);
}

void StorePrintCell(uint8_t ch, CellAttributes attr) {
  PrintState& p = Printing();
  PageLayout& page = p.page;
  if (p.lineCount > GetSetting(S::PrinterColumns) || p.lineCount >= kPrintLineSlots) {
    ++page.column;
    return;
  }
  const Cell cell{ch, attr};
  uint8_t c = ch;
  switch (cell.Class()) {
    case CellClass::Host:
      if (!(IsSettingOn(S::PrinterPassEscape) && ch < 0x20)) c = TranslatePrintChar(ch, attr, false, false, nullptr);
      break;
    case CellClass::Latin1:
    case CellClass::Graphics:
    case CellClass::Control:
      c = TranslatePrintChar(ch, attr, false, false, nullptr);
      break;
    case CellClass::TrailHalf:
      if (p.lineCount > 0) p.lineBuffer[p.lineCount - 1].attributes = attr;
      break;
    default:
      break;
  }
  p.lineBuffer[p.lineCount++] = {c, static_cast<CellAttributes>(attr & ~attribute::kClass)};
  ++page.column;
  if (attr & (attribute::kReverse | attribute::kUnderline)) page.lineHasAttrs = true;
}

void FlushPrintLine() {
  PrintState& p = Printing();
  PageLayout& page = p.page;
  HDC dc = page.printerDC;
  if (!dc || p.lineCount == 0) {
    p.lineCount = 0;
    page.column = 0;
    p.lineSizeMode = PrintLineSize::Normal;
    return;
  }
  if (page.ffPending) {
    EndCurrentPage();
    page.ffPending = false;
    StartNextPage();
  }
  int cellWidth = Metrics(dc).tmAveCharWidth;
  HFONT temporary = nullptr;
  if (p.lineSizeMode == PrintLineSize::Hidden) {
    cellWidth = 0;
  } else if (p.lineSizeMode != PrintLineSize::Normal && page.pageLogFont) {
    LOGFONTA wide = *page.pageLogFont;
    const TEXTMETRICA m = Metrics(dc);
    wide.lfHeight = p.lineSizeMode == PrintLineSize::DoubleHeight ? 2 * m.tmHeight : m.tmHeight;
    wide.lfWidth = 2 * m.tmAveCharWidth;
    temporary = CreateFontIndirectA(&wide);
    if (temporary) SelectObject(dc, temporary);
    cellWidth *= 2;
  }
  int top = page.currentLine > page.lastPrinted + 1
                ? page.y + (page.currentLine - page.lastPrinted - 1) * page.lineHeight
                : page.y;
  int bottom = top + page.lineHeight;
  if (p.lineSizeMode == PrintLineSize::DoubleHeight) top -= page.lineHeight;
  const int x = page.leftEdge + (p.selectionPrint ? p.selectionFirstColumn * cellWidth : 0);
  std::string text(p.lineCount, ' ');
  std::vector<INT> widths(p.lineCount, cellWidth);
  for (int i = 0; i < p.lineCount; ++i) text[i] = static_cast<char>(p.lineBuffer[i].character);
  if (cellWidth > 0 && !page.lineHasAttrs) {
    const RECT band{x, top, x + p.lineCount * cellWidth, bottom};
    ExtTextOutA(dc, x, top, ETO_CLIPPED, &band, text.data(), p.lineCount, widths.data());
  } else if (cellWidth > 0) {
    // Runs of the same reverse and underline bits.
    for (int first = 0; first < p.lineCount;) {
      const CellAttributes bits = p.lineBuffer[first].attributes & (attribute::kReverse | attribute::kUnderline);
      int end = first + 1;
      while (end < p.lineCount &&
             (p.lineBuffer[end].attributes & (attribute::kReverse | attribute::kUnderline)) == bits)
        ++end;
      const int runX = x + first * cellWidth;
      const RECT band{runX, top, runX + (end - first) * cellWidth, bottom};
      HFONT underline = nullptr;
      HGDIOBJ previous = nullptr;
      if ((bits & attribute::kUnderline) && page.pageLogFont) {
        LOGFONTA with = *page.pageLogFont;
        with.lfUnderline = TRUE;
        underline = CreateFontIndirectA(&with);
        previous = SelectObject(dc, underline);
      }
      const bool inverse = (bits & attribute::kReverse) && IsSettingOn(S::PrinterInverseFont);
      const COLORREF oldText = inverse ? SetTextColor(dc, RGB(255, 255, 255)) : 0;
      const COLORREF oldBack = inverse ? SetBkColor(dc, RGB(0, 0, 0)) : 0;
      const int oldMode = inverse ? SetBkMode(dc, OPAQUE) : 0;
      ExtTextOutA(dc, runX, top, ETO_CLIPPED | (inverse ? ETO_OPAQUE : 0), &band, text.data() + first, end - first,
                  widths.data() + first);
      if (inverse) {
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBack);
        SetBkMode(dc, oldMode);
      }
      if (underline) {
        SelectObject(dc, previous);
        DeleteObject(underline);
      }
      first = end;
    }
  }
  if (temporary) {
    SelectObject(dc, page.pageFont ? static_cast<HGDIOBJ>(page.pageFont) : GetStockObject(DEVICE_DEFAULT_FONT));
    DeleteObject(temporary);
  }
  p.lineCount = 0;
  page.column = 0;
  p.lineSizeMode = PrintLineSize::Normal;
  page.lineHasAttrs = false;
  page.lineHasSpecial = false;
}

void EndPrintJob() {
  PrintState& p = Printing();
  PageLayout& page = p.page;
  HDC dc = page.printerDC;
  if (dc) {
    if (!IsSettingOn(S::PrintUseProgramFont) && page.lastPrinted != page.currentLine && p.pageStarted)
      TextOutA(dc, 0, page.y, " ", 1);
    if (!IsSettingOn(S::PrintJobFailed)) {
      // A job that failed is abandoned, so that nothing of it is printed as if it were complete.
      const bool ended = !p.pageStarted || CheckPrintResult(EndPage(dc), 1) == 0;
      if (ended) {
        EndDoc(dc);
      } else {
        AbortDoc(dc);
      }
    } else if (p.docStarted) {
      AbortDoc(dc);
    }
    if (page.oldFont) SelectObject(dc, page.oldFont);
    DeleteDC(dc);
  }
  if (page.pageFont) DeleteObject(page.pageFont);
  page.pageFont = nullptr;
  page.oldFont = nullptr;
  page.pageLogFont.reset();
  page.printerDC = nullptr;
  p.docStarted = false;
  p.pageStarted = false;
  SetSettingInternal(S::PrintStatusAllowed, true);
  ClosePrintStatus();
}

void SelectPrinterFont() {
  PageLayout& page = Page();
  HDC dc = page.printerDC;
  if (!dc) return;
  if (page.currentLine > page.lastPrinted + 1) {
    page.y += (page.currentLine - page.lastPrinted - 1) * page.lineHeight;
    page.lastPrinted = page.currentLine;
  }
  if (!FitPrinterFont(dc)) return;
  HFONT font = CreateFontIndirectA(page.pageLogFont.get());
  if (!font) return;
  SelectObject(dc, font);
  if (page.pageFont) DeleteObject(page.pageFont);
  page.pageFont = font;
  page.columns = GetSetting(S::PrinterColumns);
  page.lineHeight = LineHeightOf(dc);
  if (page.lineHeight > 0) page.lastLine = (page.bottomEdge - page.y) / page.lineHeight + page.lastPrinted;
}

}  // namespace terminal
