#include "terminal/input/printing/page_printer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "terminal/common/charsets/charset_code.h"
#include "terminal/common/charsets/double_byte.h"
#include "terminal/common/settings/setting_values.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/usek6x/font_descriptions.h"
#include "terminal/engine/ascii.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/state/rendition.h"
#include "terminal/engine/window/drawn_glyphs.h"
#include "terminal/engine/window/fonts.h"
#include "terminal/engine/window/palette.h"
#include "terminal/input/printing/layout/grid_cells.h"
#include "terminal/input/printing/layout/page_margins.h"
#include "terminal/input/printing/print_dialogs.h"
#include "terminal/input/printing/print_output.h"
#include "terminal/input/printing/printer_selection.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/printing_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using S = SettingId;

constexpr BYTE kFixedModern = FIXED_PITCH | FF_MODERN;
constexpr int kRasterPrinter = DT_RASPRINTER;
constexpr size_t kDocumentNameBytes = 32;

PageLayout& Page() { return Printing().page; }

int MarginPixelsOf(HDC dc, int axis, SettingId margin) {
  return MarginPixels(GetDeviceCaps(dc, axis), GetSetting(margin));
}

void ComputePageOffsets(HDC dc) {
  PageLayout& page = Page();
  const PageEdges edges =
      ComputePageEdges({page.topMarginPx, page.leftMarginPx, page.rightMarginPx, page.bottomMarginPx},
                       {GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT),
                        GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY)});
  page.topEdge = edges.top;
  page.leftEdge = edges.left;
  page.rightEdge = edges.right;
  page.bottomEdge = edges.bottom;
}

void ComputeMargins(HDC dc) {
  PageLayout& page = Page();
  page.topMarginPx = MarginPixelsOf(dc, LOGPIXELSY, S::PrinterMarginTop);
  page.y = std::max(0, page.topMarginPx - GetDeviceCaps(dc, PHYSICALOFFSETY));
  page.leftMarginPx = MarginPixelsOf(dc, LOGPIXELSX, S::PrinterMarginLeft);
  page.rightMarginPx = MarginPixelsOf(dc, LOGPIXELSX, S::PrinterMarginRight);
  page.bottomMarginPx = MarginPixelsOf(dc, LOGPIXELSY, S::PrinterMarginBottom);
}

LOGFONTA MakeLogFont(int height, int width) {
  LOGFONTA font{};
  font.lfHeight = height;
  font.lfWidth = width;
  font.lfWeight = GetSetting(S::FontWeight);
  font.lfCharSet = static_cast<BYTE>(GetSetting(S::PrinterFontCharSet));
  font.lfPitchAndFamily = IsSettingOn(S::HaveProportionalFont) ? 0 : kFixedModern;
  // The program's own faces print in the installed font that shows them on the screen.
  const std::string face = GetSettingString(S::PrinterFontName);
  lstrcpynA(font.lfFaceName, (face.empty() ? face : InstalledFaceFor(face)).c_str(), LF_FACESIZE);
  return font;
}

// The metrics of the selected font. The pitch bit says variable pitch when it is set: such a font's average width is
// too small for a cell, and the user-interface library measures it again, the device's default font standing in the
// DC meanwhile.
TEXTMETRICA GetPrinterTextMetrics(HDC dc) {
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  if (!(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH)) return metrics;
  const auto font = static_cast<HFONT>(SelectObject(dc, GetStockObject(DEVICE_DEFAULT_FONT)));
  usek::CorrectVariablePitchMetrics(metrics, dc, font);
  SelectObject(dc, font);
  return metrics;
}

bool IsFace(const std::string& face, std::string_view name) { return base::EqualsIgnoringCase(face, name); }

// A bitmap face prints sharp only at a whole multiple of one of its own cells: the screen's cell for a room of half
// the height by the height, narrowed step by step until the multiple leaves less than a seventh of the height spare.
void SnapToScreenCell(int h, LOGFONTA& font) {
  constexpr int kSpareShare = 7;
  TerminalFontRecord cell;
  int scale = 1;
  for (int w = h / 2, d = h; w > 0 && d > 0; --w, d -= 2) {
    cell = {};
    ComputeCellSize(w, d, cell);
    if (cell.cellWidth <= 0 || cell.cellHeight <= 0) return;
    scale = std::max(1, h / cell.cellHeight);
    if (w - scale * cell.cellWidth <= h / kSpareShare) break;
  }
  if (cell.cellWidth <= 0 || cell.cellHeight <= 0) return;
  font.lfHeight = scale * cell.cellHeight;
  font.lfWidth = scale * cell.cellWidth;
}

// Selects a font of height `h` in place of the one selected, which it deletes unless it is the page's own.
void SelectFontHeight(HDC dc, int h) {
  LOGFONTA logFont = MakeLogFont(h, 0);
  if (IsFace(GetSettingString(S::PrinterFontName), "v_hebrew")) {
    Page().bitmapFontMode = true;
    if (IsFace(GetSettingString(S::FontName), "v_hebrew")) SnapToScreenCell(h, logFont);
  }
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
    const TEXTMETRICA m = GetPrinterTextMetrics(dc);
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
    const TEXTMETRICA m = GetPrinterTextMetrics(dc);
    if (m.tmAveCharWidth <= cellWidth || m.tmAveCharWidth <= 0) break;
    if (m.tmAveCharWidth == previous) {
      if (WantsOtherGrid(IDS_PRINTER_COLUMNS_DO_NOT_FIT)) return -1;
      break;
    }
    previous = m.tmAveCharWidth;
    h = MulDiv(cellWidth, m.tmHeight, m.tmAveCharWidth);
    SelectFontHeight(dc, h);
  }
  return GetPrinterTextMetrics(dc).tmHeight;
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

// The program's Hebrew and Thai faces, which no printer lists, print as the screen shows them.
bool IsOwnPrinterFace(const std::string& face) { return IsFace(face, "v_hebrew") || IsFace(face, "V_thai"); }

PrinterFontKind KindOf(DWORD fontType) {
  if (fontType & TRUETYPE_FONTTYPE) return PrinterFontKind::TrueType;
  if (fontType & DEVICE_FONTTYPE) return PrinterFontKind::Device;
  return PrinterFontKind::Other;
}

// A face comes once for each of its character sets; it is listed once, with the first.
int CALLBACK CollectFontFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD fontType, LPARAM list) {
  auto& fonts = *reinterpret_cast<std::vector<PrinterFont>*>(list);
  auto known =
      std::find_if(fonts.begin(), fonts.end(), [&](const PrinterFont& f) { return f.face == font->lfFaceName; });
  if (known == fonts.end()) {
    fonts.push_back({font->lfFaceName, font->lfCharSet, KindOf(fontType)});
    known = fonts.end() - 1;
  }
  if (font->lfCharSet == THAI_CHARSET) known->thai = true;
  return 1;
}

}  // namespace

std::vector<PrinterFont> EnumPrinterFonts(HDC jobDC) {
  std::vector<PrinterFont> fonts;
  HDC dc = jobDC ? jobDC : CreatePrinterDC(true);
  if (!dc) return fonts;
  LOGFONTA all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExA(dc, &all, CollectFontFamily, reinterpret_cast<LPARAM>(&fonts), 0);
  if (GetDeviceCaps(dc, TECHNOLOGY) != kRasterPrinter) SetSettingInternal(S::PrintUseProgramFont, false);
  if (dc != jobDC) DeleteDC(dc);
  return fonts;
}

int GetPrinterFontCharset() {
  const std::string named = GetSettingString(S::PrinterFontName);
  for (const PrinterFont& font : EnumPrinterFonts())
    if (lstrcmpiA(font.face.c_str(), named.c_str()) == 0) return font.charSet;
  return DEFAULT_CHARSET;
}

bool SetupPrinterFonts(HDC jobDC) {
  const std::vector<PrinterFont> fonts = EnumPrinterFonts(jobDC);
  const auto has = [&](const std::string& face) {
    return std::any_of(fonts.begin(), fonts.end(),
                       [&](const PrinterFont& f) { return lstrcmpiA(f.face.c_str(), face.c_str()) == 0; });
  };
  if (fonts.empty()) {
    SetSettingTextIn(S::PrinterFontName, "", CurrentSettings());
    SetSettingInternal(S::PrinterFontCharSet, GetSetting(S::FontCharSet));
    return false;
  }
  const std::string named = GetSettingString(S::PrinterFontName);
  if (!named.empty() && has(named)) return true;
  if (IsOwnPrinterFace(named)) {
    SetSettingInternal(S::PrinterFontCharSet, GetSetting(S::FontCharSet));
    Page().bitmapFontMode = true;
    return true;
  }
  const std::string display = GetSettingString(S::FontName);
  std::string chosen = fonts.front().face;
  if (has(display)) {
    chosen = display;
  } else if (IsOwnPrinterFace(display)) {
    chosen = display;
    Page().bitmapFontMode = true;
  } else if (GetSetting(S::FontCharSet) == ANSI_CHARSET && has("v_ansi")) {
    chosen = "v_ansi";
  }
  SetSettingTextIn(S::PrinterFontName, chosen, CurrentSettings());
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

// A line or a page may keep the driver busy for long, as when it sends a font with a page's first line; host data
// that printer output brings is then taken no further before the receive path has looked at its clock.
void HandBackToHostData() { Engine().YieldFeed(); }

// Only a started page is ended: form feeds before any text start none.
void EndCurrentPage() {
  PrintState& p = Printing();
  PageLayout& page = p.page;
  if (p.pageStarted) {
    CheckPrintResult(EndPage(page.printerDC), 1);
    HandBackToHostData();
  }
  p.pageStarted = false;
  page.currentLine = 0;
  page.y = page.topEdge;
  page.lastPrinted = 0;
}

int LineHeightOf(HDC dc) {
  const TEXTMETRICA m = GetPrinterTextMetrics(dc);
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

// Host bytes of a two-byte character, as printer output brings them, are printed as the local code page's pair: the
// lead byte waits in its slot until the trail byte converts both. False for a byte that is taken by itself.
bool DecodeHostDoubleByte(uint8_t ch, uint8_t& stored) {
  PrintState& p = Printing();
  PrintTranslateState& decoder = p.printXlat;
  const auto host = static_cast<CharsetCode>(GetSetting(S::PreferredSupplementalSet));
  if (decoder.state == TranslateState::LeadHeld) {
    decoder.state = TranslateState::Idle;
    const auto pair = HostPairToLocal(host, {decoder.leadByte, ch});
    // A line may have ended between the two bytes; then the trail has no lead before it in the buffer.
    if (!pair || p.lineCount == 0) return false;
    decoder.state = TranslateState::PairReady;
    decoder.leadByte = pair->lead;
    decoder.converted = pair->trail;
    p.lineBuffer[p.lineCount - 1].character = pair->lead;
    stored = pair->trail;
    return true;
  }
  if (!IsLeadByte(host, ch)) return false;
  decoder.state = TranslateState::LeadHeld;
  decoder.leadByte = ch;
  stored = ch;
  return true;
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
  page.bitmapFontMode = false;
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
  if (GetSettingString(S::PrinterFontName).empty() && !SetupPrinterFonts(dc))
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
      case 0: {
        // Only a failure of the wrap itself drops the character; one that another device reported earlier does not.
        const bool failedBefore = IsSettingOn(S::DeviceFailed);
        PrintChar(ascii::kCr, 0);
        PrintChar(ascii::kLf, 0);
        if (!failedBefore && IsSettingOn(S::DeviceFailed)) return;
        break;
      }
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

namespace {

constexpr char16_t kLastLatin1 = 0xFF;

// The page font has the display's characters of Windows Latin 1 unless a printer font of another set was chosen.
bool IsLatin1Display() {
  return GetSettingAs<CharsetCode>(S::FontCharsetCode) == CharsetCode::WindowsLatin1 &&
         GetSetting(S::PrinterFontCharSet) == ANSI_CHARSET;
}

}  // namespace

void StorePrintCell(uint8_t ch, CellAttributes attr) {
  PrintState& p = Printing();
  PageLayout& page = p.page;
  if (p.lineCount > GetSetting(S::PrinterColumns) || p.lineCount >= kPrintLineSlots) {
    ++page.column;
    return;
  }
  const Cell cell{ch, attr};
  uint8_t c = ch;
  char16_t glyph = 0;
  PrintFontClass fontClass = PrintFontClass::Page;
  switch (cell.Class()) {
    case CellClass::Host:
      if (IsSettingOn(S::PrinterPassEscape) && ch < 0x20) break;
      if (IsSettingOn(S::DoubleByteInUse) && (ch >= 0x80 || p.printXlat.state == TranslateState::LeadHeld) &&
          DecodeHostDoubleByte(ch, c))
        break;
      // Line graphics of a PC host set have no glyph in the page font; they are drawn as the screen draws them.
      if (ch >= 0x80 && IsDrawnGlyph(Engine().translation.CellToUnicode(cell))) {
        fontClass = PrintFontClass::Symbol;
        glyph = Engine().translation.CellToUnicode(cell);
        break;
      }
      c = TranslatePrintChar(ch, attr, false, false, nullptr);
      break;
    case CellClass::Latin1:
      fontClass = PrintFontClass::ProgramAnsi;
      glyph = Engine().translation.CellToUnicode(cell);
      break;
    case CellClass::Graphics:
      if (cell.IsSoftGlyph()) {
        fontClass = PrintFontClass::Downloaded;
        break;
      }
      glyph = Engine().translation.CellToUnicode(cell);
      if (IsDrawnGlyph(glyph)) {
        fontClass = PrintFontClass::Symbol;
      } else if (IsLatin1Display() && glyph != 0 && glyph <= kLastLatin1) {
        // A display font of Windows Latin 1 has the character itself, and so has the page font.
        c = static_cast<uint8_t>(glyph);
        glyph = 0;
      } else {
        fontClass = PrintFontClass::ProgramAnsi;
      }
      break;
    case CellClass::Control:
      fontClass = PrintFontClass::Control;
      glyph = Engine().translation.CellToUnicode(cell);
      break;
    case CellClass::TrailHalf:
      // The pair is printed as it stands in the local code page, with the attributes of its second half.
      if (p.lineCount > 0) p.lineBuffer[p.lineCount - 1].attributes = attr & ~attribute::kClass;
      break;
    default:
      break;
  }
  if (fontClass != PrintFontClass::Page && fontClass != PrintFontClass::Downloaded && glyph == 0) {
    fontClass = PrintFontClass::Page;
    c = ' ';
  }
  page.glyphs[p.lineCount] = glyph;
  p.lineBuffer[p.lineCount++] = {
      c, static_cast<CellAttributes>((attr & ~attribute::kClass) | static_cast<CellAttributes>(fontClass))};
  ++page.column;
  if (fontClass != PrintFontClass::Page) page.lineHasSpecial = true;
  if (p.lineCount == 1 &&
      (GetSetting(S::TerminalType) == static_cast<int>(TerminalType::ScoAnsi) || IsSettingOn(S::UseAnsiColor)))
    page.lineHasColour = true;
  if (attr & (attribute::kReverse | attribute::kUnderline)) page.lineHasAttrs = true;
  if (p.printXlat.state != TranslateState::LeadHeld) p.printXlat.state = TranslateState::Idle;
}

RunFont CellFontClass(CellAttributes attr) {
  constexpr std::uint8_t kHighestClassByte = 159;
  const auto byte = static_cast<std::uint8_t>(attr);
  if (byte > kHighestClassByte) return RunFont::Page;
  switch (static_cast<PrintFontClass>(byte & attribute::kClass)) {
    case PrintFontClass::Symbol:
      return RunFont::Symbol;
    case PrintFontClass::Control:
      return RunFont::Control;
    case PrintFontClass::ProgramAnsi:
      return RunFont::ProgramAnsi;
    case PrintFontClass::Downloaded:
      return RunFont::Downloaded;
    default:
      return RunFont::Page;
  }
}

int CellForegroundIndex(CellAttributes attr) { return attr >> attribute::kForegroundShift & 0xF; }
int CellBackgroundIndex(CellAttributes attr) { return attr >> attribute::kBackgroundShift & 0xF; }

COLORREF PaletteColorBytes(int index) {
  constexpr COLORREF kRgbBits = 0x00FFFFFF;  // a palette-relative entry prints as its plain colour
  return index >= 0 && index < kPaletteSize ? Colors().ansiPalette[index] & kRgbBits : RGB(0, 0, 0);
}

namespace {

constexpr int kNarrowScreenColumns = 80;
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr CellAttributes kRunVideo = attribute::kReverse | attribute::kUnderline;

// Where a new run starts: at a change of font, of reverse and underline, and, on a coloured line, of colours.
CellAttributes RunKey(CellAttributes attr, bool colour) {
  return attr & (attribute::kClass | kRunVideo | (colour ? attribute::kColors : 0));
}

struct PrintBand {
  int left;  // of the line's first cell
  int top;
  int bottom;
  int cellWidth;
};

// A control character's picture is its two-letter name in a slant, in a font of half the line's height, as the
// screen shows it.
void PrintControlPictures(HDC dc, const PrintBand& band, int first, int end, const RECT& area,
                          std::optional<COLORREF> background) {
  const PageLayout& page = Page();
  if (background) FillSolid(dc, area, *background);
  SetBkMode(dc, TRANSPARENT);
  LOGFONTA small = page.pageLogFont ? *page.pageLogFont : LOGFONTA{};
  small.lfHeight = std::max(1, (band.bottom - band.top) / 2);
  small.lfWidth = 0;
  const win::Font font{CreateFontIndirectA(&small)};
  const win::Selected inUse{dc, font.Get()};
  const int step = band.cellWidth * 2 / 5;
  const int drop = (band.bottom - band.top) * 2 / 5;
  for (int i = first; i < end; ++i) {
    const std::wstring_view name = ControlPictureName(page.glyphs[i]);
    if (name.empty()) continue;
    const int left = band.left + i * band.cellWidth;
    const RECT cell{left, band.top, left + band.cellWidth, band.bottom};
    ExtTextOutW(dc, left, band.top, ETO_CLIPPED, &cell, &name[0], 1, nullptr);
    ExtTextOutW(dc, left + step, band.top + drop, ETO_CLIPPED, &cell, &name[1], 1, nullptr);
  }
}

// Draws cells [first, end) of the line, all of one font class and one look.
void PrintAttributedRun(HDC dc, const PrintBand& band, int first, int end) {
  PrintState& p = Printing();
  PageLayout& page = p.page;
  const CellAttributes attr = p.lineBuffer[first].attributes;
  const RunFont fontClass = CellFontClass(attr);
  COLORREF text = kInk;
  COLORREF back = kPaper;
  bool opaque = false;
  if (page.lineHasColour && !HasDefaultColors(attr)) {
    page.colourFg = CellForegroundIndex(attr);
    page.colourBg = CellBackgroundIndex(attr);
    text = PaletteColorBytes(page.colourFg);
    back = PaletteColorBytes(page.colourBg);
    opaque = IsSettingOn(S::PrintAnsiColorBackground);
  }
  if ((attr & attribute::kReverse) && IsSettingOn(S::PrinterInverseFont)) {
    text = kPaper;
    back = kInk;
    opaque = true;
  }
  win::Font underline;  // outlives the saved state, which selects the earlier font again
  const win::SavedDc saved{dc};
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
  if ((attr & attribute::kUnderline) && page.pageLogFont) {
    LOGFONTA with = *page.pageLogFont;
    with.lfUnderline = TRUE;
    underline.Reset(CreateFontIndirectA(&with));
    if (underline) SelectObject(dc, underline.Get());
  }
  const int count = end - first;
  const int x = band.left + first * band.cellWidth;
  const RECT area{x, band.top, x + count * band.cellWidth, band.bottom};
  const UINT options = ETO_CLIPPED | (opaque ? ETO_OPAQUE : 0);
  INT* widths = page.widths.data();
  switch (fontClass) {
    case RunFont::Page: {
      std::string chars(count, ' ');
      for (int i = 0; i < count; ++i) chars[i] = static_cast<char>(p.lineBuffer[first + i].character);
      ExtTextOutA(dc, x, band.top, options, &area, chars.data(), count, widths);
      return;
    }
    case RunFont::Control:
      return PrintControlPictures(dc, band, first, end, area, opaque ? std::optional{back} : std::nullopt);
    case RunFont::ProgramAnsi: {
      const std::u16string glyphs(page.glyphs.begin() + first, page.glyphs.begin() + end);
      ExtTextOutW(dc, x, band.top, options, &area, reinterpret_cast<const wchar_t*>(glyphs.data()), count, widths);
      return;
    }
    default:
      break;
  }
  if (opaque) FillSolid(dc, area, back);
  // The host loads the soft font in one rendition for screens of 80 columns and one for wider screens.
  const bool wideScreen = GetSetting(S::DisplayColumns) > kNarrowScreenColumns;
  for (int i = first; i < end; ++i) {
    const int cellLeft = band.left + i * band.cellWidth;
    const RECT cell{cellLeft, band.top, cellLeft + band.cellWidth, band.bottom};
    if (fontClass == RunFont::Symbol) {
      DrawGlyph(dc, cell, page.glyphs[i], text, back);
    } else if (const SoftGlyph* soft =
                   Engine().softFont.Find(p.lineBuffer[i].character - kFirstSoftGlyph, wideScreen)) {
      DrawSoftGlyph(dc, cell, *soft, text);
    }
  }
}

// A Thai line is drawn in pieces at the font's own advances, since its vowel and tone marks stand above and below
// their letters and take no cell. Each piece starts at its column and ends with the grid cells that follow it, so
// that frames and columns of figures still line up.
void PrintThaiLine(HDC dc, const PrintBand& band) {
  const PrintState& p = Printing();
  std::string line(p.lineCount, ' ');
  for (int i = 0; i < p.lineCount; ++i) line[i] = static_cast<char>(p.lineBuffer[i].character);
  const std::vector<bool> grid = GridCells(line, GetSetting(S::CompensateFrameSpaces));
  const auto draw = [&](int first, int end) {
    if (end <= first) return;
    const int x = band.left + first * band.cellWidth;
    const RECT clip{x, band.top, band.left + end * band.cellWidth, band.bottom};
    ExtTextOutA(dc, x, band.top, ETO_CLIPPED, &clip, line.data() + first, end - first, nullptr);
  };
  int piece = 0;
  for (int i = 0; i < p.lineCount; ++i) {
    if (!grid[i]) continue;
    int end = i;
    while (end < p.lineCount && grid[end]) ++end;
    draw(piece, end);
    piece = end;
    i = end - 1;
  }
  draw(piece, p.lineCount);
}

// The cells of the line: in one call when none needs a font or look of its own, else run by run.
void PrintLineCells(HDC dc, const PrintBand& band) {
  PrintState& p = Printing();
  PageLayout& page = p.page;
  // Keeps its storage from line to line: a line costs no allocation once the first has been drawn.
  page.widths.assign(std::max(kPrintLineSlots, p.lineCount), band.cellWidth);
  if (!page.lineHasAttrs && !page.lineHasSpecial && !page.lineHasColour && !page.bitmapFontMode) {
    std::string text(p.lineCount, ' ');
    for (int i = 0; i < p.lineCount; ++i) text[i] = static_cast<char>(p.lineBuffer[i].character);
    const RECT area{band.left, band.top, band.left + p.lineCount * band.cellWidth, band.bottom};
    ExtTextOutA(dc, band.left, band.top, ETO_CLIPPED, &area, text.data(), p.lineCount, page.widths.data());
    return;
  }
  for (int first = 0; first < p.lineCount;) {
    const CellAttributes key = RunKey(p.lineBuffer[first].attributes, page.lineHasColour);
    int end = first + 1;
    while (end < p.lineCount && RunKey(p.lineBuffer[end].attributes, page.lineHasColour) == key) ++end;
    PrintAttributedRun(dc, band, first, end);
    first = end;
  }
}

// A double-width line: drawn in the page font into a picture of its normal width, which is stretched to twice that
// width on the page.
void PrintStretchedLine(HDC dc, const PrintBand& band, int normalWidth) {
  const PrintState& p = Printing();
  const int width = std::max(1, p.lineCount * normalWidth);
  const int height = std::max(1, band.bottom - band.top);
  const win::Dc memory{CreateCompatibleDC(nullptr)};
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB};
  void* bits = nullptr;
  const win::Bitmap picture{CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0)};
  if (!memory || !picture) return PrintLineCells(dc, band);
  const win::Selected into{memory, picture};
  FillSolid(memory, RECT{0, 0, width, height}, kPaper);
  const HGDIOBJ pageFont = p.page.pageFont ? static_cast<HGDIOBJ>(p.page.pageFont) : GetStockObject(SYSTEM_FIXED_FONT);
  const HGDIOBJ before = SelectObject(memory, pageFont);
  SetBkMode(memory, TRANSPARENT);
  PrintLineCells(memory, PrintBand{0, 0, height, normalWidth});
  SelectObject(memory, before);
  StretchBlt(dc, band.left, band.top, 2 * width, height, memory, 0, 0, width, height, SRCCOPY);
}

}  // namespace

void FlushPrintLine() {
  PrintState& p = Printing();
  PageLayout& page = p.page;
  HDC dc = page.printerDC;
  const auto reset = [&] {
    p.lineCount = 0;
    page.column = 0;
    p.lineSizeMode = PrintLineSize::Normal;
    page.lineHasAttrs = false;
    page.lineHasSpecial = false;
    page.lineHasColour = false;
  };
  if (!dc || p.lineCount == 0) return reset();
  if (page.ffPending) {
    EndCurrentPage();
    page.ffPending = false;
    StartNextPage();
  }
  int cellWidth = GetPrinterTextMetrics(dc).tmAveCharWidth;
  win::Font temporary;
  if (p.lineSizeMode == PrintLineSize::Hidden) {
    cellWidth = 0;
  } else if (p.lineSizeMode != PrintLineSize::Normal && page.pageLogFont) {
    LOGFONTA wide = *page.pageLogFont;
    const TEXTMETRICA m = GetPrinterTextMetrics(dc);
    wide.lfHeight = p.lineSizeMode == PrintLineSize::DoubleHeight ? 2 * m.tmHeight : m.tmHeight;
    wide.lfWidth = 2 * m.tmAveCharWidth;
    temporary.Reset(CreateFontIndirectA(&wide));
    if (temporary) SelectObject(dc, temporary.Get());
    cellWidth *= 2;
  }
  int top = page.currentLine > page.lastPrinted + 1
                ? page.y + (page.currentLine - page.lastPrinted - 1) * page.lineHeight
                : page.y;
  const int bottom = top + page.lineHeight;
  if (p.lineSizeMode == PrintLineSize::DoubleHeight) top -= page.lineHeight;
  const int x = page.leftEdge + (p.selectionPrint ? p.selectionFirstColumn * cellWidth : 0);
  const PrintBand band{x, top, bottom, cellWidth};
  if (cellWidth > 0 && GetSetting(S::PrinterFontCharSet) == THAI_CHARSET) {
    PrintThaiLine(dc, band);
  } else if (p.lineSizeMode == PrintLineSize::DoubleWidth) {
    // Printer drivers report a widened font and still draw its glyphs at their own width.
    PrintStretchedLine(dc, band, cellWidth / 2);
  } else if (cellWidth > 0) {
    PrintLineCells(dc, band);
  }
  if (temporary)
    SelectObject(dc, page.pageFont ? static_cast<HGDIOBJ>(page.pageFont) : GetStockObject(DEVICE_DEFAULT_FONT));
  reset();
  HandBackToHostData();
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
  page.widths = {};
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
