#include "terminal/engine/window/fonts.h"

#include <imm.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "base/byte_reader.h"
#include "base/text.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "terminal/common/charsets/charset_tables.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/companions/usek6x/font_descriptions.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/font_files.h"

namespace terminal {
namespace {

constexpr int kSmallestPoints = 5;
constexpr int kLargestPoints = 28;

// The national faces of the program, by the character set that each shows, searched in this order.
struct NationalFace {
  ProgramFace face;
  WinCharset charset;
};

constexpr NationalFace kNationalFaces[] = {
    {ProgramFace::Greek, WinCharset::Greek},           {ProgramFace::Turkish, WinCharset::Turkish},
    {ProgramFace::Cyrillic, WinCharset::Cyrillic},     {ProgramFace::Hebrew, WinCharset::Hebrew},
    {ProgramFace::EastEurope, WinCharset::EastEurope}, {ProgramFace::Thai, WinCharset::Thai}};

// The special graphics set keeps its own codes in the symbol face, and the technical set its codes with the high bit
// set; the control face has the picture of control character n at 0x40 + n.
constexpr uint8_t kFirstSymbolCode = 0x5F;
constexpr uint8_t kLastSymbolCode = 0x7E;
constexpr uint8_t kFirstTechnicalCode = 0x21;
constexpr uint8_t kLastTechnicalCode = 0x7E;
constexpr uint8_t kTechnicalCodeShift = 0x80;
constexpr char16_t kFirstControlPicture = u'\u2400';
constexpr char16_t kLastControlPicture = u'\u2424';
constexpr uint8_t kFirstControlCode = 0x40;

constexpr UINT kHebrewCodePage = 1255;
constexpr SIZE kAnsiNarrowedCell{10, 19};

// The input method's request that sets the font of its conversion window.
constexpr UINT kImeSetConversionFont = 25;

// The request record of the input method's own message, as the system reads it from a shareable block.
struct ImeRequest {
  UINT function;
  WPARAM wParam;
  UINT count;
  LPARAM source;
  LPARAM destination;
  LPARAM lParam1;
  LPARAM lParam2;
  LPARAM lParam3;
};

// False where the system has no such message.
bool SendImeMessage(HWND window, UINT function, const LOGFONTA& font) {
  using SendImeMessageEx = LRESULT WINAPI(HWND, LPARAM);
  const auto send = reinterpret_cast<SendImeMessageEx*>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SendIMEMessageExA")));
  if (!send) return false;
  const win::GlobalMemory fontBlock{GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof font)};
  const win::GlobalMemory requestBlock{GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(ImeRequest))};
  if (!fontBlock || !requestBlock) return false;
  if (auto* copy = static_cast<LOGFONTA*>(GlobalLock(fontBlock))) {
    *copy = font;
    GlobalUnlock(fontBlock);
  }
  if (auto* request = static_cast<ImeRequest*>(GlobalLock(requestBlock))) {
    *request = {.function = function, .lParam1 = reinterpret_cast<LPARAM>(fontBlock.Get())};
    GlobalUnlock(requestBlock);
  }
  return send(window, reinterpret_cast<LPARAM>(requestBlock.Get())) != 0;
}

constexpr const char* kStandIns[] = {"Consolas", "Lucida Console", "DejaVu Sans Mono", "Liberation Mono",
                                     "Courier New"};

// The usual face of a double-byte character set, by its native and by its Latin name.
struct FarEastFace {
  WinCharset charset;
  const char* names[2];
};

constexpr FarEastFace kFarEastFaces[] = {{WinCharset::ShiftJis, {"\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", "MS Mincho"}},
                                         {WinCharset::Hangul, {"\xB5\xB8\xBF\xF2\xC3\xBC", "Gulim"}},
                                         {WinCharset::Big5, {"\xB2\xD3\xA9\xFA\xC5\xE9", "MingLiU"}}};

LOGFONTA Describe(std::string_view face, int height, BYTE charset) {
  LOGFONTA font{
      .lfHeight = height, .lfWeight = FW_NORMAL, .lfCharSet = charset, .lfPitchAndFamily = FIXED_PITCH | FF_MODERN};
  base::CopyText(font.lfFaceName, face);
  return font;
}

// What the system makes of a description.
struct RealisedFont {
  explicit RealisedFont(const LOGFONTA& description) : font{CreateFontIndirectA(&description)} {
    GetTextMetricsA(dc, &metrics);
    std::array<char, LF_FACESIZE> name{};
    GetTextFaceA(dc, LF_FACESIZE, name.data());
    face = name.data();
  }

  // The average of the metrics is too small for a proportional font, and too large for a double-byte one.
  int CellWidth() const {
    SIZE size{};
    GetTextExtentPoint32A(dc, "M", 1, &size);
    return size.cx;
  }

  win::Font font;
  win::WindowDc dc;
  win::Selected selected{dc, font};
  TEXTMETRICA metrics{};
  std::string face;
};

int CALLBACK NoteFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM) { return 0; }

bool IsInstalled(std::string_view face) {
  LOGFONTA description = Describe(face, 0, DEFAULT_CHARSET);
  description.lfPitchAndFamily = 0;
  return EnumFontFamiliesExA(win::WindowDc{}, &description, NoteFound, 0, 0) == 0;
}

// A program face counts as installed when the system has it by its name.
bool IsProgramFaceInstalled(ProgramFace face) {
  return IsBitmapFaceLoaded(face) || HasTrueTypeCopy(face) || IsInstalled(ProgramFaceName(face));
}

// The system finds an own face among its fonts only when the program has loaded it; another stands in otherwise.
bool UsesOwnFace(std::string_view face) {
  const auto own = ProgramFaceNamed(face);
  return own && IsProgramFaceInstalled(*own);
}

// The face and the character set of the settings, as they stand: the system finds the face, or one like it.
std::string SettingsFace() { return GetSettingString(SettingId::FontName); }

BYTE SettingsCharset() { return static_cast<BYTE>(GetSetting(SettingId::FontCharSet)); }

bool HasCopy(std::string_view face) {
  const auto own = ProgramFaceNamed(face);
  return own && HasTrueTypeCopy(*own);
}

// The terminal face of the settings at a size; a bitmap face is asked for at its own sizes, where a TrueType copy
// under the same name would otherwise be preferred.
LOGFONTA DescribeSettingsFont(int height, int width = 0) {
  LOGFONTA font = Describe(SettingsFace(), height, SettingsCharset());
  font.lfWidth = width;
  font.lfWeight = GetSetting(SettingId::FontWeight);
  font.lfItalic = IsSettingOn(SettingId::FontItalic);
  font.lfOutPrecision = OUT_RASTER_PRECIS;
  return font;
}

struct ShownCharacters {
  bool all = true;  // a TrueType font has every character that the terminal asks for
  UINT codePage = CP_ACP;
  bool asBytes = false;  // the font takes the bytes of the code page as they are, and no characters
  // The code page's answers so far, character by character: asking it costs more than painting a cell, and the
  // answer holds as long as the font does.
  std::bitset<0x10000> asked;
  std::bitset<0x10000> has;
};

// A font for a variant of the cell, and how many times the text drawn with it must be stretched across.
struct VariantFont {
  win::Font font;
  int stretch = 1;
};

struct CurrentFonts {
  TerminalFontRecord record;                  // the current one
  SIZE cell{8, 16};                           // read by GetCellSize
  std::array<HFONT, kFontSlotCount> slots{};  // slot 17 names slot 0's font and owns nothing
  // The terminal description, with its own extension, and what is kept of the ANSI and symbol descriptions.
  std::unique_ptr<usek::FontDescription> terminal;
  std::optional<usek::FontDescription> ansiCopy;
  std::optional<usek::FontDescription> symbolCopy;
  bool changed = true;
  LOGFONTA plain{};  // slot 0's
  std::optional<ShownCharacters> shown;
  std::map<FontVariant, VariantFont> variants;  // beside the slots, for double-size lines and control pictures
  std::map<std::pair<ProgramFace, FontVariant>, VariantFont> ownFaces;
  std::map<FontVariant, VariantFont> fallbacks;
};

CurrentFonts& Current() {
  static CurrentFonts fonts;
  return fonts;
}

bool HaveDescriptions() {
  const CurrentFonts& fonts = Current();
  return fonts.terminal && fonts.symbolCopy && fonts.symbolCopy->extension;
}

void DeleteSlots(int first, int end) {
  CurrentFonts& fonts = Current();
  for (int slot = first; slot < end; ++slot) {
    if (fonts.slots[slot]) DeleteObject(fonts.slots[slot]);
    fonts.slots[slot] = nullptr;
  }
}

// A copy of what a description says before its extension data.
usek::FontDescription HeadOf(const usek::FontDescription& description) {
  usek::FontDescription copy{};
  std::memcpy(&copy, &description, usek::kFontDescriptionHead);
  return copy;
}

std::unique_ptr<usek::FontDescription> OwnCopyOf(const usek::FontDescription& description) {
  auto copy = std::make_unique<usek::FontDescription>(description);
  usek::ReaimExtension(*copy);
  return copy;
}

SIZE AtLeastMinimum(int width, int height) {
  return {std::max<LONG>(width, kMinimumCellSize.cx), std::max<LONG>(height, kMinimumCellSize.cy)};
}

constexpr int kSpareWidth = 1;
constexpr int kSpareHeight = 2;

bool Fills(SIZE font, SIZE cell) { return font.cx + kSpareWidth >= cell.cx && font.cy + kSpareHeight >= cell.cy; }

// A variant beside the slots: a bitmap font that is too narrow at a size it has, as on a double-width line, is drawn
// narrow and stretched.
VariantFont CreateVariant(LOGFONTA description, SIZE cell, const FontVariant& variant) {
  description.lfHeight = cell.cy * variant.heightScale;
  const int width = cell.cx * variant.widthScale;
  if (variant.small) description.lfHeight = description.lfHeight * 3 / 5;
  if (variant.bold) description.lfWeight = std::min<LONG>(description.lfWeight + FW_BOLD - FW_NORMAL, FW_HEAVY);
  const SIZE wanted{variant.small ? width * 3 / 5 : width, description.lfHeight};
  description.lfWidth = wanted.cx;
  usek::FontDescription made{};
  if (HasCopy(description.lfFaceName)) made.flags = usek::kTrueTypeCopyInstalled;
  VariantFont font{win::Font{usek::CreateDescribedFont(description, &made)}};
  if (made.nativeHeight) {
    const SIZE size{made.nativeWidth, made.nativeHeight};
    const SIZE narrow{wanted.cx / variant.widthScale, wanted.cy};
    font.stretch = Fills(size, wanted) || !Fills(size, narrow) ? 1 : variant.widthScale;
  }
  return font;
}

ShownCharacters ShownBy(const LOGFONTA& description) {
  const RealisedFont font{description};
  if (font.metrics.tmPitchAndFamily & TMPF_TRUETYPE) return {};
  if (const auto bytes = SelectedFontByteCodePage(font.dc)) return {.all = false, .codePage = *bytes, .asBytes = true};
  CHARSETINFO info{};
  const auto charset = static_cast<DWORD_PTR>(font.metrics.tmCharSet);
  if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(charset), &info, TCI_SRCCHARSET)) return {};
  return {.all = false, .codePage = info.ciACP};
}

}  // namespace

std::string_view StandInFace() {
  static const auto standIn = std::ranges::find_if(kStandIns, [](const char* name) { return IsInstalled(name); });
  return standIn == std::end(kStandIns) ? "" : *standIn;
}

bool IsProgramFace(std::string_view face) { return face.empty() || ProgramFaceNamed(face).has_value(); }

std::string_view GetProgramFaceForCharset(WinCharset charset) {
  if (charset == WinCharset::Ansi) return ProgramFaceName(ProgramFace::Ansi);
  const auto national = std::ranges::find(kNationalFaces, charset, &NationalFace::charset);
  if (national == std::end(kNationalFaces)) return "";
  const bool available = national->face == ProgramFace::Thai ? IsTrueTypeFontInstalled(national->face)
                                                             : IsProgramFaceInstalled(national->face);
  return available ? ProgramFaceName(national->face) : "";
}

// With none of the stand-ins installed, the system picks any fixed-pitch font for an empty name.
std::string InstalledFaceFor(std::string_view face) {
  if (!IsProgramFace(face)) return std::string{face};
  if (UsesOwnFace(face)) return std::string{ProgramFaceName(*ProgramFaceNamed(face))};
  return std::string{StandInFace()};
}

std::optional<FoundFont> GetFarEastFont(WinCharset charset) {
  // A program face must really have the set it is asked for: its Hebrew face is one of the OEM set, and the Thai one
  // is asked for without a pitch.
  if (const std::string_view face = GetProgramFaceForCharset(charset); !face.empty()) {
    const WinCharset asked = charset == WinCharset::Hebrew ? WinCharset::Oem : charset;
    LOGFONTA description = Describe(face, 0, static_cast<BYTE>(asked));
    if (charset == WinCharset::Thai) description.lfPitchAndFamily = DEFAULT_PITCH;
    const RealisedFont font{description};
    if (font.metrics.tmCharSet != description.lfCharSet) return std::nullopt;
    return FoundFont{std::string{face}, asked, static_cast<int>(font.metrics.tmWeight), font.metrics.tmItalic != 0};
  }
  // Without a program face: a far-east set tries its usual face by its native name, and by its Latin name when the
  // system does not know that; other sets leave the face to the system. A font that lacks the set is asked for once
  // more at default precision.
  LOGFONTA description = Describe("", 0, static_cast<BYTE>(charset));
  description.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  if (const auto usual = std::ranges::find(kFarEastFaces, charset, &FarEastFace::charset);
      usual != std::end(kFarEastFaces)) {
    base::CopyText(description.lfFaceName, usual->names[0]);
    if (RealisedFont{description}.metrics.tmCharSet != description.lfCharSet)
      base::CopyText(description.lfFaceName, usual->names[1]);
  }
  std::optional<RealisedFont> font;
  font.emplace(description);
  if (font->metrics.tmCharSet != description.lfCharSet) {
    font.reset();
    description.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.emplace(description);
  }
  if (font->metrics.tmCharSet != description.lfCharSet) return std::nullopt;
  return FoundFont{font->face, charset, static_cast<int>(font->metrics.tmWeight), font->metrics.tmItalic != 0};
}

bool FontDescriptionsReady() {
  const usek::FontDescription* ansi = usek::GetFontDescription(usek::DescribedFace::Terminal);
  return ansi && ansi->usable && usek::GetFontDescription(usek::DescribedFace::Symbol);
}

bool TakeFontDescriptions() {
  CurrentFonts& fonts = Current();
  usek::FontDescription* ansi = usek::GetFontDescription(usek::DescribedFace::Terminal);
  usek::FontDescription* symbol = usek::GetFontDescription(usek::DescribedFace::Symbol);
  if (!FontDescriptionsReady()) return false;
  for (const auto& [description, face] : {std::pair{ansi, ProgramFace::Ansi}, std::pair{symbol, ProgramFace::Symbol}}) {
    if (HasTrueTypeCopy(face)) description->flags |= usek::kTrueTypeCopyInstalled;
  }
  fonts.ansiCopy = HeadOf(*ansi);
  fonts.symbolCopy = HeadOf(*symbol);
  fonts.terminal = OwnCopyOf(*ansi);
  fonts.changed = true;
  return fonts.terminal != nullptr;
}

void FreeTerminalFonts() {
  CurrentFonts& fonts = Current();
  SelectSystemFontIntoTerminalDcs();
  DeleteSlots(kTerminalSlots, kMirrorSlot);
  fonts.slots[kMirrorSlot] = nullptr;
  fonts.variants.clear();
  fonts.ownFaces.clear();
  fonts.fallbacks.clear();
  fonts.shown.reset();
  usek::FreeFontDescriptions();
  fonts.ansiCopy.reset();
  fonts.symbolCopy.reset();
  fonts.terminal.reset();
  fonts.record = {};
}

SIZE GetMinimumCellSize(TerminalFontRecord& record) {
  const CurrentFonts& fonts = Current();
  if (!HaveDescriptions()) {
    record.cellWidth = record.symbolWidth = kMinimumCellSize.cx;
    record.cellHeight = record.symbolHeight = kMinimumCellSize.cy;
  } else {
    record.cellWidth = std::max<int>(kMinimumCellSize.cx, fonts.terminal->smallestWidth);
    record.cellHeight = std::max<int>(kMinimumCellSize.cy, fonts.terminal->smallestHeight);
    record.symbolWidth = std::max<int>(kMinimumCellSize.cx, fonts.symbolCopy->smallestWidth);
    record.symbolHeight = std::max<int>(kMinimumCellSize.cy, fonts.symbolCopy->smallestHeight);
  }
  record.fontWidth = record.cellWidth;
  record.fontHeight = record.cellHeight;
  return record.Cell();
}

SIZE GetMinimumCellSize() {
  TerminalFontRecord record;
  return GetMinimumCellSize(record);
}

void ComputeCellSize(int width, int height, TerminalFontRecord& record) {
  constexpr int kPasses = 4;
  constexpr int kLargestPointHeight = -kSmallestPoints;
  constexpr int kSmallestPointHeight = -kLargestPoints;
  CurrentFonts& fonts = Current();
  if (!HaveDescriptions()) {
    record.cellWidth = width;
    record.cellHeight = height;
    return;
  }
  int w = width;
  int h = height;
  int passes = kPasses;
  bool again = false;
  int symbolWidth = 0;
  int symbolHeight = 0;
  do {
    again = false;
    if (h < 0) {
      // A point size: the terminal face at that size decides the cell.
      h = std::clamp(h, kSmallestPointHeight, kLargestPointHeight);
      record.fontWidth = 0;
      if (const win::WindowDc screen; screen) h = usek::HeightFromPoints(screen, -h);
      record.fontHeight = h;
      TEXTMETRICA metrics{};
      MeasureFontDescription(*fonts.terminal, metrics, h, 0);
      h = std::max<int>(metrics.tmHeight + metrics.tmExternalLeading, kMinimumCellSize.cy);
      w = std::max<int>(metrics.tmAveCharWidth, kMinimumCellSize.cx);
      // A point size is measured once: the symbol fit below has the last word, and no pass follows.
      passes = 0;
    } else {
      w = std::max<int>(w, kMinimumCellSize.cx);
      h = std::max<int>(h, kMinimumCellSize.cy);
      const int fitted = usek::FitFontToCell(w, h, *fonts.terminal, false, true);
      const int fittedHeight = usek::FittedHeight(fitted);
      const int fittedWidth = usek::FittedWidth(fitted);
      if (fittedHeight > h) h = fittedHeight;
      if (h > fittedHeight + kSpareHeight) h = fittedHeight + kSpareHeight;
      if (fittedWidth > w) w = fittedWidth;
      if (w > fittedWidth + kSpareWidth) w = fittedWidth + kSpareWidth;
      record.fontWidth = fittedWidth;
      record.fontHeight = fittedHeight;
      --passes;
    }
    // The symbol face has the last word: a cell is cut to its size, or grown to within the spare pixels of it.
    const int symbol = usek::FitFontToCell(w, h, *fonts.symbolCopy, true, true);
    symbolHeight = usek::FittedHeight(symbol);
    symbolWidth = usek::FittedWidth(symbol);
    if (symbolHeight < h || symbolHeight > h + kSpareHeight) {
      h = symbolHeight < h ? symbolHeight : symbolHeight - kSpareHeight;
      again = true;
    }
    if (symbolWidth < w || symbolWidth > w + kSpareWidth) {
      w = symbolWidth < w ? symbolWidth : symbolWidth - kSpareWidth;
      again = true;
    }
  } while (again && passes > 0);
  record.cellWidth = w;
  record.cellHeight = h;
  record.symbolWidth = symbolWidth;
  record.symbolHeight = symbolHeight;
}

SIZE ComputeCellSize(SIZE room) {
  TerminalFontRecord record;
  ComputeCellSize(room.cx, room.cy, record);
  return AtLeastMinimum(record.cellWidth, record.cellHeight);
}

TerminalFontRecord CellSizeForPoints(int points) {
  TerminalFontRecord record;
  ComputeCellSize(0, -points, record);
  return record;
}

void MeasureFontDescription(const usek::FontDescription& description, TEXTMETRICA& metrics, int height, int width) {
  LOGFONTA wanted = Describe(description.face, height, static_cast<BYTE>(description.charset));
  wanted.lfWidth = width;
  const win::Font font{CreateFontIndirectA(&wanted)};
  // A borrowed screen DC when the description names none.
  std::optional<win::WindowDc> screen;
  const HDC dc = description.dc ? description.dc : static_cast<HDC>(screen.emplace());
  const win::Selected inUse{dc, font};
  GetTextMetricsA(dc, &metrics);
  // The bit says variable pitch when it is set.
  if (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) return usek::CorrectVariablePitchMetrics(metrics, dc, font);
  SIZE narrow{};
  SIZE wide{};
  GetTextExtentPoint32A(dc, "i", 1, &narrow);
  GetTextExtentPoint32A(dc, "M", 1, &wide);
  if (narrow.cx == wide.cx) metrics.tmAveCharWidth = wide.cx;
}

// Without the program's terminal face there is nothing to measure, and a character is half as wide as high.
int GetAverageCharWidth(int cellHeight) {
  const CurrentFonts& fonts = Current();
  if (!fonts.terminal) return std::max(cellHeight / 2, 1);
  TEXTMETRICA metrics{};
  MeasureFontDescription(*fonts.terminal, metrics, cellHeight, 0);
  return std::max<int>(metrics.tmAveCharWidth, 1);
}

void CreateTerminalFonts(TerminalFontRecord& record) {
  CurrentFonts& fonts = Current();
  if (!HaveDescriptions()) return;
  if (!fonts.slots[kStatusSlot]) CreateStatusFaceFont();
  SelectSystemFontIntoTerminalDcs();
  DeleteSlots(kTerminalSlots, kSymbolSlots);
  TerminalFontRecord& current = fonts.record;
  current.fontHeight = record.fontHeight;
  current.fontWidth = record.fontWidth;
  fonts.plain = DescribeSettingsFont(current.fontHeight, current.fontWidth);
  fonts.slots[kTerminalSlots] = usek::CreateDescribedFont(fonts.plain, fonts.terminal.get());
  current.metricA = fonts.terminal->metricA;
  current.metricC = fonts.terminal->metricC;
  current.metricB = fonts.terminal->metricB;
  current.current = 1;
  fonts.shown.reset();
  fonts.variants.clear();
  fonts.ownFaces.clear();
  fonts.fallbacks.clear();
  if (IsSettingOn(SettingId::DoubleByteInUse)) SendFontToWindow(Display().MainWindow(), {});
  if (record.symbolWidth != current.symbolWidth || record.symbolHeight != current.symbolHeight ||
      record.cellWidth != current.cellWidth || record.cellHeight != current.cellHeight) {
    current.symbolWidth = record.symbolWidth;
    current.symbolHeight = record.symbolHeight;
    current.cellWidth = record.cellWidth;
    current.cellHeight = record.cellHeight;
    DeleteSlots(kSymbolSlots, kStatusSlot);
    LOGFONTA symbol = Describe(ProgramFaceName(ProgramFace::Symbol), current.symbolHeight, SYMBOL_CHARSET);
    symbol.lfWidth = current.symbolWidth;
    symbol.lfOutPrecision = OUT_RASTER_PRECIS;
    fonts.slots[kSymbolSlots] = usek::CreateDescribedFont(symbol, &*fonts.symbolCopy);
    current.symbolRebuilt = 1;
    current.cellHeight = std::min<int>(current.cellHeight, fonts.symbolCopy->largestHeight);
    current.cellWidth = std::min<int>(current.cellWidth, fonts.symbolCopy->largestWidth);
  }
  fonts.slots[kMirrorSlot] = fonts.slots[kTerminalSlots];
  fonts.cell = current.Cell();
  current.metricA = std::min(current.metricA, current.cellHeight - kSpareHeight);
  record = current;
}

void CreateAttributeFont(int slot) {
  CurrentFonts& fonts = Current();
  if (slot < 0 || slot >= kStatusSlot || fonts.slots[slot] || !HaveDescriptions()) return;
  const TerminalFontRecord& current = fonts.record;
  const bool bold = slot & kSlotBold;
  LOGFONTA font{.lfWeight = bold ? FW_BOLD : FW_NORMAL,
                .lfUnderline = static_cast<BYTE>(slot & kSlotUnderline),
                .lfCharSet = SYMBOL_CHARSET,
                .lfOutPrecision = OUT_RASTER_PRECIS,
                .lfQuality = DRAFT_QUALITY,
                .lfPitchAndFamily = FIXED_PITCH | FF_MODERN};
  const bool terminalFace = slot < kSymbolSlots;
  font.lfWidth = terminalFace ? current.fontWidth : current.symbolWidth;
  font.lfHeight = terminalFace ? current.fontHeight : current.symbolHeight;
  usek::FontDescription* description = nullptr;
  if (slot >= kAnsiSlots) {
    base::CopyText(font.lfFaceName, ProgramFaceName(ProgramFace::Ansi));
    font.lfCharSet = ANSI_CHARSET;
    if (fonts.ansiCopy->extension) {
      // Its size of 19 pixels is the one for a cell of 10 by 20.
      if (font.lfWidth == kAnsiNarrowedCell.cx && font.lfHeight == kAnsiNarrowedCell.cy + 1)
        font.lfHeight = kAnsiNarrowedCell.cy;
      const int fitted = usek::FitFontToCell(font.lfWidth, font.lfHeight, *fonts.ansiCopy, false, true);
      font.lfWidth = usek::FittedWidth(fitted);
      font.lfHeight = usek::FittedHeight(fitted);
    }
    description = &*fonts.ansiCopy;
  } else if (slot >= kControlSlots) {
    base::CopyText(font.lfFaceName, ProgramFaceName(ProgramFace::Control));
  } else if (slot >= kSymbolSlots) {
    base::CopyText(font.lfFaceName, ProgramFaceName(ProgramFace::Symbol));
    font.lfWidth = fonts.symbolCopy->nativeWidth;
    font.lfHeight = fonts.symbolCopy->nativeHeight;
    description = &*fonts.symbolCopy;
  } else {
    const LOGFONTA settings = DescribeSettingsFont(font.lfHeight, font.lfWidth);
    font.lfCharSet = settings.lfCharSet;
    font.lfWeight = std::min<LONG>(settings.lfWeight + font.lfWeight - FW_NORMAL, FW_HEAVY);
    font.lfItalic = settings.lfItalic;
    std::memcpy(font.lfFaceName, settings.lfFaceName, sizeof font.lfFaceName);
    description = fonts.terminal.get();
  }
  fonts.slots[slot] = usek::CreateDescribedFont(font, description);
}

SIZE GetCellSize() { return Current().cell; }

const TerminalFontRecord& GetTerminalFontRecord() { return Current().record; }

bool TakeFontChangedFlag() { return std::exchange(Current().changed, false); }

int ApplyTerminalFontSettings(int oldCharset) {
  CurrentFonts& fonts = Current();
  if (!fonts.terminal) return oldCharset;
  usek::FontDescription& description = *fonts.terminal;
  const std::string face = SettingsFace();
  const int charset = SettingsCharset();
  const int weight = GetSetting(SettingId::FontWeight);
  const int italic = IsSettingOn(SettingId::FontItalic);
  if (!base::EqualsIgnoringCase(description.face, face) || description.charset != charset ||
      description.weight != weight || description.italic != italic) {
    if (!base::EqualsIgnoringCase(face, ProgramFaceName(ProgramFace::Ansi))) {
      base::CopyText(description.face, face);
      description.charset = charset;
      description.weight = weight;
      description.italic = italic;
      // The flag speaks of the face that the description names now.
      description.flags = HasCopy(face) ? description.flags | usek::kTrueTypeCopyInstalled
                                        : description.flags & ~usek::kTrueTypeCopyInstalled;
      fonts.changed = true;
      usek::RefreshFontDescription(description);
      constexpr int kMeasuringHeight = 20;
      TEXTMETRICA metrics{};
      MeasureFontDescription(description, metrics, kMeasuringHeight, 0);
    } else {
      fonts.terminal = OwnCopyOf(*usek::GetFontDescription(usek::DescribedFace::Terminal));
      fonts.changed = true;
    }
  }
  if (oldCharset != ANSI_CHARSET || GetSetting(SettingId::FontCharSet) != ANSI_CHARSET) CreateStatusFaceFont();
  InvalidateTerminal();
  return oldCharset;
}

void CreateStatusFaceFont() {
  CurrentFonts& fonts = Current();
  constexpr int kStatusMargin = 6;
  const int height = std::max<int>(Display().StatusLineHeight() - kStatusMargin, kMinimumCellSize.cy);
  const HFONT earlier = std::exchange(
      fonts.slots[kStatusSlot], usek::CreateFaceFont(height / 2, height, SettingsCharset(), SettingsFace().c_str()));
  Display().UseStatusFaceFont(fonts.slots[kStatusSlot]);
  if (earlier) DeleteObject(earlier);
  Display().LayOutStatusLine();
}

// A slot that cannot be made is drawn with slot 0's font.
HFONT GetTerminalFont(int slot) {
  CurrentFonts& fonts = Current();
  if (slot < 0 || slot >= kFontSlotCount) return fonts.slots[kTerminalSlots];
  // The control face's TrueType copy is registered when it is first wanted.
  static bool controlCopyTried = false;
  if (slot >= kControlSlots && slot < kAnsiSlots && !std::exchange(controlCopyTried, true))
    IsTrueTypeFontInstalled(ProgramFace::Control);
  if (slot < kStatusSlot) CreateAttributeFont(slot);
  return fonts.slots[slot] ? fonts.slots[slot] : fonts.slots[kTerminalSlots];
}

namespace {

bool IsPlain(const FontVariant& variant) {
  return variant.widthScale == 1 && variant.heightScale == 1 && !variant.small;
}

int BoldBit(const FontVariant& variant) { return variant.bold ? kSlotBold : 0; }

}  // namespace

// A variant that cannot be made is drawn with the plain font.
CellFont GetTerminalFont(FontVariant variant) {
  CurrentFonts& fonts = Current();
  if (IsPlain(variant)) return {GetTerminalFont(kTerminalSlots + BoldBit(variant))};
  VariantFont& font = fonts.variants[variant];
  if (!font.font) font = CreateVariant(fonts.plain, fonts.cell, variant);
  if (!font.font) return GetTerminalFont();
  return {font.font, font.stretch};
}

namespace {

ShownCharacters& ShownByTerminalFont() {
  CurrentFonts& fonts = Current();
  if (!fonts.shown) fonts.shown = ShownBy(fonts.plain);
  return *fonts.shown;
}

}  // namespace

bool TerminalFontShows(char16_t character) {
  ShownCharacters& shown = ShownByTerminalFont();
  if (shown.all) return true;
  if (!shown.asked[character]) {
    char bytes[2];
    BOOL defaulted = FALSE;
    const wchar_t wide = character;
    const int length =
        WideCharToMultiByte(shown.codePage, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, sizeof bytes, nullptr, &defaulted);
    shown.asked[character] = true;
    shown.has[character] = length > 0 && !defaulted;
  }
  return shown.has[character];
}

std::optional<UINT> TerminalFontByteCodePage() {
  const ShownCharacters& shown = ShownByTerminalFont();
  return shown.asBytes ? std::optional{shown.codePage} : std::nullopt;
}

std::string TerminalFontBytes(std::wstring_view text) {
  const auto codePage = TerminalFontByteCodePage();
  return codePage ? CodePageBytes(*codePage, text) : std::string{};
}

// The Hebrew face is one of the OEM set, whose bytes the system hands to the font unchanged, with its letters at the
// places of the Windows Hebrew code page.
std::optional<UINT> SelectedFontByteCodePage(HDC dc) {
  TEXTMETRICA metrics{};
  std::array<char, LF_FACESIZE> face{};
  if (!GetTextMetricsA(dc, &metrics) || !GetTextFaceA(dc, LF_FACESIZE, face.data())) return std::nullopt;
  if (metrics.tmCharSet != OEM_CHARSET || ProgramFaceNamed(face.data()) != ProgramFace::Hebrew) return std::nullopt;
  return kHebrewCodePage;
}

std::string CodePageBytes(UINT codePage, std::wstring_view text) {
  if (text.empty()) return {};
  // A character takes at most two bytes in a code page of the system.
  std::string bytes(text.size() * 2, ' ');
  const int length = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.resize(std::max(length, 0));
  return bytes;
}

CellFont GetProgramFaceFont(ProgramFace face, FontVariant variant) {
  if (!IsBitmapFaceLoaded(face)) return {};
  const int group = face == ProgramFace::Ansi      ? kAnsiSlots
                    : face == ProgramFace::Control ? kControlSlots
                                                   : kSymbolSlots;
  if (IsPlain(variant)) {
    const HFONT font = GetTerminalFont(group + BoldBit(variant));
    return {font == Current().slots[kTerminalSlots] && group != kTerminalSlots ? nullptr : font};
  }
  CurrentFonts& fonts = Current();
  VariantFont& font = fonts.ownFaces[{face, variant}];
  if (!font.font) {
    const BYTE charset = face == ProgramFace::Ansi ? ANSI_CHARSET : SYMBOL_CHARSET;
    LOGFONTA description = Describe(ProgramFaceName(face), 0, charset);
    description.lfOutPrecision = OUT_RASTER_PRECIS;
    // The ANSI face is fitted to a cell of 10 by 19 where the cell is 10 by 20: its size of that height is drawn for
    // a taller cell.
    SIZE cell = fonts.cell;
    if (face == ProgramFace::Ansi && cell.cx == kAnsiNarrowedCell.cx && cell.cy == kAnsiNarrowedCell.cy + 1)
      cell.cy = kAnsiNarrowedCell.cy;
    font = CreateVariant(description, cell, variant);
  }
  return {font.font, font.stretch};
}

CellFont GetFallbackFont(FontVariant variant) {
  if (StandInFace().empty()) return {};
  CurrentFonts& fonts = Current();
  VariantFont& font = fonts.fallbacks[variant];
  if (!font.font) {
    LOGFONTA description = Describe(StandInFace(), 0, DEFAULT_CHARSET);
    description.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    font = CreateVariant(description, fonts.cell, variant);
  }
  return {font.font, font.stretch};
}

std::optional<uint8_t> SymbolFaceCode(char16_t character) {
  const UnicodeTable& special = UnicodeTableOf(CharsetCode::SpecialGraphics);
  for (int code = kFirstSymbolCode; code <= kLastSymbolCode; ++code) {
    if (special[code] == character) return static_cast<uint8_t>(code);
  }
  const UnicodeTable& technical = UnicodeTableOf(CharsetCode::Technical);
  for (int code = kFirstTechnicalCode; code <= kLastTechnicalCode; ++code) {
    if (technical[code] == character) return static_cast<uint8_t>(code + kTechnicalCodeShift);
  }
  return std::nullopt;
}

std::optional<uint8_t> AnsiFaceCode(char16_t character) {
  constexpr UINT kWindowsLatin1 = 1252;
  char byte = 0;
  BOOL defaulted = FALSE;
  const wchar_t wide = character;
  if (WideCharToMultiByte(kWindowsLatin1, WC_NO_BEST_FIT_CHARS, &wide, 1, &byte, 1, nullptr, &defaulted) != 1 ||
      defaulted)
    return std::nullopt;
  return static_cast<uint8_t>(byte);
}

std::optional<uint8_t> ControlFaceCode(char16_t character) {
  if (character < kFirstControlPicture || character > kLastControlPicture) return std::nullopt;
  return static_cast<uint8_t>(kFirstControlCode + (character - kFirstControlPicture));
}

// The input method of old takes its conversion font through its own message, in a shareable block; where the system
// has no such message, the font goes to the input context.
void SendFontToWindow(HWND window, POINT cursor) {
  CurrentFonts& fonts = Current();
  if (!fonts.slots[kTerminalSlots] || !IsSettingOn(SettingId::DoubleByteInUse)) return;
  LOGFONTA font{};
  GetObjectA(fonts.slots[kTerminalSlots], sizeof font, &font);
  if (SendImeMessage(window, kImeSetConversionFont, font)) return;
  const HIMC context = ImmGetContext(window);
  if (!context) return;
  COMPOSITIONFORM form{.dwStyle = CFS_POINT, .ptCurrentPos = cursor};
  ImmSetCompositionFontA(context, &font);
  ImmSetCompositionWindow(context, &form);
  ImmReleaseContext(window, context);
}

}  // namespace terminal
