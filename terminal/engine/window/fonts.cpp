#include "terminal/engine/window/fonts.h"

#include <imm.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <map>
#include <utility>

#include "base/byte_reader.h"
#include "base/text.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "terminal/common/charsets/charset_tables.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/engine/window/font_files.h"

namespace terminal {
namespace {

constexpr int kSmallestPoints = 5;
constexpr int kLargestPoints = 28;
// How far a font may be squeezed and stretched, in percent of its own width.
constexpr int kNarrowest = 55;
constexpr int kWidest = 120;
// How much larger than a bitmap font its cell may be.
constexpr int kRasterSpareWidth = 1;
constexpr int kRasterSpareHeight = 2;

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

int CALLBACK NoteRasterSize(const LOGFONTA*, const TEXTMETRICA* metrics, DWORD type, LPARAM sizes) {
  if (type & RASTER_FONTTYPE)
    reinterpret_cast<std::vector<SIZE>*>(sizes)->push_back({metrics->tmAveCharWidth, metrics->tmHeight});
  return 1;
}

using FaceSizes = std::map<std::string, std::vector<SIZE>, base::LessIgnoringCase>;

// Asked again after each change of the fonts in use, since faces may have come or gone.
FaceSizes& KnownSizes() {
  static FaceSizes known;
  return known;
}

// The cells of a bitmap face, by height; none for a face that scales, nor for the empty name, which would list the
// first font of every face.
const std::vector<SIZE>& RasterSizes(std::string_view face) {
  const auto [entry, added] = KnownSizes().try_emplace(std::string{face});
  if (added && !face.empty()) {
    LOGFONTA description = Describe(face, 0, DEFAULT_CHARSET);
    description.lfPitchAndFamily = 0;
    EnumFontFamiliesExA(win::WindowDc{}, &description, NoteRasterSize, reinterpret_cast<LPARAM>(&entry->second), 0);
    std::ranges::sort(entry->second, {}, [](SIZE size) { return std::pair{size.cy, size.cx}; });
  }
  return entry->second;
}

// The largest cell of a bitmap face that fits, else its smallest; none for a face that scales.
std::optional<SIZE> FitRasterFace(std::string_view face, SIZE room) {
  const std::vector<SIZE>& sizes = RasterSizes(face);
  if (sizes.empty()) return std::nullopt;
  std::optional<SIZE> best;
  for (const SIZE size : sizes) {
    if (size.cx <= room.cx && size.cy <= room.cy) best = size;
  }
  return best ? best : sizes.front();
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

LOGFONTA DescribeSettingsFont(int height) {
  const std::string face = GetSettingString(SettingId::FontName);
  const bool standIn = IsProgramFace(face) && !UsesOwnFace(face);
  const BYTE charset = standIn ? DEFAULT_CHARSET : static_cast<BYTE>(GetSetting(SettingId::FontCharSet));
  LOGFONTA font = Describe(InstalledFaceFor(face), height, charset);
  font.lfWeight = GetSetting(SettingId::FontWeight);
  font.lfItalic = IsSettingOn(SettingId::FontItalic);
  // A bitmap face has a TrueType copy under the same name, and is preferred to it at its own sizes.
  if (!RasterSizes(font.lfFaceName).empty()) font.lfOutPrecision = OUT_RASTER_PRECIS;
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
  SIZE cell{8, 16};
  LOGFONTA plain{};
  std::optional<ShownCharacters> shown;
  std::map<FontVariant, VariantFont> variants;
  std::map<std::pair<ProgramFace, FontVariant>, VariantFont> ownFaces;
  std::map<FontVariant, VariantFont> fallbacks;
};

CurrentFonts& Current() {
  static CurrentFonts fonts;
  return fonts;
}

SIZE AtLeastMinimum(int width, int height) {
  return {std::max<LONG>(width, kMinimumCellSize.cx), std::max<LONG>(height, kMinimumCellSize.cy)};
}

// The cell of a scalable face: the largest well-proportioned one that is no larger than the room.
SIZE FitScalableFace(SIZE room) {
  const int ownWidth = GetAverageCharWidth(room.cy);
  const int percent = room.cx * 100 / ownWidth;
  if (percent > kWidest) return AtLeastMinimum(ownWidth * kWidest / 100, room.cy);
  return AtLeastMinimum(room.cx, percent < kNarrowest ? room.cy * percent / kNarrowest : room.cy);
}

// A cell may be up to two pixels higher and one wider than a bitmap font, and never smaller.
SIZE AroundRasterSize(SIZE cell, SIZE font) {
  return {std::clamp<LONG>(cell.cx, font.cx, font.cx + kRasterSpareWidth),
          std::clamp<LONG>(cell.cy, font.cy, font.cy + kRasterSpareHeight)};
}

// The symbol face has the last word: a cell is cut to its size, or grown to within the spare pixels of it.
bool FitsSymbolFace(SIZE& cell) {
  const auto symbol = FitRasterFace(ProgramFaceName(ProgramFace::Symbol), cell);
  if (!symbol || !IsBitmapFaceLoaded(ProgramFace::Symbol)) return true;
  bool fits = true;
  if (symbol->cy < cell.cy || symbol->cy > cell.cy + kRasterSpareHeight) {
    cell.cy = symbol->cy < cell.cy ? symbol->cy : symbol->cy - kRasterSpareHeight;
    fits = false;
  }
  if (symbol->cx < cell.cx || symbol->cx > cell.cx + kRasterSpareWidth) {
    cell.cx = symbol->cx < cell.cx ? symbol->cx : symbol->cx - kRasterSpareWidth;
    fits = false;
  }
  return fits;
}

bool Fills(SIZE font, SIZE cell) {
  return font.cx + kRasterSpareWidth >= cell.cx && font.cy + kRasterSpareHeight >= cell.cy;
}

VariantFont CreateVariant(LOGFONTA description, SIZE cell, const FontVariant& variant) {
  description.lfHeight = cell.cy * variant.heightScale;
  const int width = cell.cx * variant.widthScale;
  if (variant.small) description.lfHeight = description.lfHeight * 3 / 5;
  if (variant.bold) description.lfWeight = std::min<LONG>(description.lfWeight + FW_BOLD - FW_NORMAL, FW_HEAVY);
  const SIZE wanted{variant.small ? width * 3 / 5 : width, description.lfHeight};

  // A bitmap font is taken at the largest of its sizes that fits. One that is too narrow at a size it has, as on a
  // double-width line, is drawn narrow and stretched; a size beyond its own comes from its TrueType copy.
  if (const auto size = FitRasterFace(description.lfFaceName, wanted)) {
    const SIZE narrow{wanted.cx / variant.widthScale, wanted.cy};
    const auto own = ProgramFaceNamed(description.lfFaceName);
    const bool scalable = own && HasTrueTypeCopy(*own) && !Fills(*size, {size->cx, wanted.cy});
    if (!scalable) {
      const int stretch = Fills(*size, wanted) || !Fills(*size, narrow) ? 1 : variant.widthScale;
      description.lfHeight = size->cy;
      description.lfWidth = 0;
      return {win::Font{CreateFontIndirectA(&description)}, stretch};
    }
    description.lfOutPrecision = OUT_TT_PRECIS;
  }
  // A font looks best at its own width, so it is only scaled when it has to be.
  const RealisedFont own{description};
  if (own.CellWidth() != wanted.cx)
    description.lfWidth = MulDiv(wanted.cx, own.metrics.tmAveCharWidth, std::max(own.CellWidth(), 1));
  return {win::Font{CreateFontIndirectA(&description)}};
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
    LOGFONTA description = Describe(InstalledFaceFor(face), 0, static_cast<BYTE>(asked));
    if (charset == WinCharset::Thai) description.lfPitchAndFamily = DEFAULT_PITCH;
    const RealisedFont font{description};
    if (font.metrics.tmCharSet != description.lfCharSet) return std::nullopt;
    return FoundFont{std::string{face}, asked, static_cast<int>(font.metrics.tmWeight), font.metrics.tmItalic != 0};
  }
  std::vector<const char*> candidates{""};
  const auto usual = std::ranges::find(kFarEastFaces, charset, &FarEastFace::charset);
  if (usual != std::end(kFarEastFaces))
    candidates.insert(candidates.begin(), std::begin(usual->names), std::end(usual->names));

  for (const BYTE precision : {OUT_TT_ONLY_PRECIS, OUT_DEFAULT_PRECIS}) {
    for (const char* face : candidates) {
      LOGFONTA description = Describe(face, 0, static_cast<BYTE>(charset));
      description.lfOutPrecision = precision;
      const RealisedFont font{description};
      if (font.metrics.tmCharSet != description.lfCharSet) continue;
      return FoundFont{font.face, charset, static_cast<int>(font.metrics.tmWeight), font.metrics.tmItalic != 0};
    }
  }
  return std::nullopt;
}

SIZE GetMinimumCellSize() {
  SIZE smallest = kMinimumCellSize;
  for (const std::string& face :
       {std::string{DescribeSettingsFont(0).lfFaceName}, std::string{ProgramFaceName(ProgramFace::Symbol)}}) {
    const std::vector<SIZE>& sizes = RasterSizes(face);
    if (sizes.empty()) continue;
    const auto narrowest = std::ranges::min(sizes, {}, &SIZE::cx);
    smallest = {std::max(smallest.cx, narrowest.cx), std::max(smallest.cy, sizes.front().cy)};
  }
  return smallest;
}

SIZE CellSizeForPoints(int points) {
  const int height = usek::HeightFromPoints(win::WindowDc{}, std::clamp(points, kSmallestPoints, kLargestPoints));
  const RealisedFont font{DescribeSettingsFont(height)};
  return AtLeastMinimum(font.CellWidth(), font.metrics.tmHeight + font.metrics.tmExternalLeading);
}

// Without the program's terminal face there is nothing to measure, and a character is half as wide as high.
int GetAverageCharWidth(int cellHeight) {
  if (!IsBitmapFaceLoaded(ProgramFace::Ansi)) return std::max(cellHeight / 2, 1);
  return std::max(RealisedFont{DescribeSettingsFont(cellHeight)}.CellWidth(), 1);
}

SIZE ComputeCellSize(SIZE room) {
  constexpr int kPasses = 4;
  SIZE cell = AtLeastMinimum(room.cx, room.cy);
  const std::string face = DescribeSettingsFont(cell.cy).lfFaceName;
  for (int pass = 0; pass < kPasses; ++pass) {
    const auto font = FitRasterFace(face, cell);
    cell = font ? AroundRasterSize(cell, *font) : FitScalableFace(cell);
    if (FitsSymbolFace(cell)) break;
  }
  return AtLeastMinimum(cell.cx, cell.cy);
}

void CreateTerminalFonts(SIZE cell) {
  CurrentFonts& fonts = Current();
  fonts.cell = cell;
  fonts.plain = DescribeSettingsFont(cell.cy);
  fonts.shown.reset();
  KnownSizes().clear();
  fonts.variants.clear();
  fonts.ownFaces.clear();
  fonts.fallbacks.clear();
}

SIZE GetCellSize() { return Current().cell; }

// A variant that cannot be made is drawn with the plain font.
CellFont GetTerminalFont(FontVariant variant) {
  CurrentFonts& fonts = Current();
  VariantFont& font = fonts.variants[variant];
  if (!font.font) font = CreateVariant(fonts.plain, fonts.cell, variant);
  if (!font.font && variant != FontVariant{}) return GetTerminalFont();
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
  // The control face's TrueType copy is registered when it is first wanted.
  static bool controlCopyTried = false;
  if (face == ProgramFace::Control && !std::exchange(controlCopyTried, true)) IsTrueTypeFontInstalled(face);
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

win::Font CreateStatusFaceFont(int height) {
  height = std::max<int>(height, kMinimumCellSize.cy);
  LOGFONTA description = DescribeSettingsFont(height);
  description.lfWeight = FW_NORMAL;
  description.lfItalic = FALSE;
  return std::move(CreateVariant(description, {height / 2, height}, {}).font);
}

void SendFontToWindow(HWND window, POINT cursor) {
  const HIMC context = ImmGetContext(window);
  if (!context) return;
  COMPOSITIONFORM form{.dwStyle = CFS_POINT, .ptCurrentPos = cursor};
  ImmSetCompositionFontA(context, &Current().plain);
  ImmSetCompositionWindow(context, &form);
  ImmReleaseContext(window, context);
}

}  // namespace terminal
