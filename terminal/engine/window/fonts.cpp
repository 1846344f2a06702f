#include "terminal/engine/window/fonts.h"

#include <imm.h>

#include <algorithm>
#include <array>
#include <map>

#include "base/byte_reader.h"
#include "base/text.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/settings/store/settings.h"

namespace terminal {
namespace {

constexpr int kSmallestPoints = 5;
constexpr int kLargestPoints = 28;
// How far a font may be squeezed and stretched, in percent of its own width.
constexpr int kNarrowest = 55;
constexpr int kWidest = 120;

struct ProgramFace {
  std::string_view name;
  std::optional<WinCharset> charset;
};

constexpr ProgramFace kProgramFaces[] = {
    {"v_ansi", WinCharset::Ansi},          {"v_symbol", std::nullopt},           {"v_control", std::nullopt},
    {"V_thai", WinCharset::Thai},          {"v_greek", WinCharset::Greek},       {"v_turkish", WinCharset::Turkish},
    {"v_eeurope", WinCharset::EastEurope}, {"v_cyrillic", WinCharset::Cyrillic}, {"v_hebrew", WinCharset::Hebrew}};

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

bool IsInstalled(const char* face) {
  LOGFONTA description = Describe(face, 0, DEFAULT_CHARSET);
  description.lfPitchAndFamily = 0;
  return EnumFontFamiliesExA(win::WindowDc{}, &description, NoteFound, 0, 0) == 0;
}

LOGFONTA DescribeSettingsFont(int height) {
  const std::string face = GetSettingString(SettingId::FontName);
  const BYTE charset = IsProgramFace(face) ? DEFAULT_CHARSET : static_cast<BYTE>(GetSetting(SettingId::FontCharSet));
  LOGFONTA font = Describe(InstalledFaceFor(face), height, charset);
  font.lfWeight = GetSetting(SettingId::FontWeight);
  font.lfItalic = IsSettingOn(SettingId::FontItalic);
  return font;
}

struct CurrentFonts {
  SIZE cell{8, 16};
  LOGFONTA plain{};
  std::map<FontVariant, win::Font> variants;
};

CurrentFonts& Current() {
  static CurrentFonts fonts;
  return fonts;
}

SIZE AtLeastMinimum(int width, int height) {
  return {std::max<LONG>(width, kMinimumCellSize.cx), std::max<LONG>(height, kMinimumCellSize.cy)};
}

}  // namespace

bool IsProgramFace(std::string_view face) {
  return face.empty() || std::ranges::any_of(kProgramFaces, [=](const ProgramFace& own) {
           return base::EqualsIgnoringCase(own.name, face);
         });
}

std::string_view GetProgramFaceForCharset(WinCharset charset) {
  const auto face = std::ranges::find(kProgramFaces, charset, &ProgramFace::charset);
  return face == std::end(kProgramFaces) ? "" : face->name;
}

// With none of the stand-ins installed, the system picks any fixed-pitch font for an empty name.
std::string InstalledFaceFor(std::string_view face) {
  static const auto standIn = std::ranges::find_if(kStandIns, IsInstalled);
  if (!IsProgramFace(face)) return std::string{face};
  return standIn == std::end(kStandIns) ? "" : *standIn;
}

std::optional<FoundFont> GetFarEastFont(WinCharset charset) {
  if (const std::string_view face = GetProgramFaceForCharset(charset); !face.empty()) {
    return FoundFont{std::string{face}, charset == WinCharset::Hebrew ? WinCharset::Oem : charset, FW_NORMAL, false};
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

std::string GetFontVersion(std::string_view face) {
  constexpr DWORD kHeadTable = 0x64616568;  // "head"
  constexpr DWORD kRevisionOffset = 4;
  const std::string installed = InstalledFaceFor(face);
  const RealisedFont font{Describe(installed, 0, DEFAULT_CHARSET)};
  std::array<uint8_t, 4> revision{};
  if (!base::EqualsIgnoringCase(font.face, installed) ||
      GetFontData(font.dc, kHeadTable, kRevisionOffset, revision.data(), revision.size()) != revision.size()) {
    return {};
  }
  base::ByteReader in{revision, base::ByteOrder::Big};
  const unsigned major = in.U16();
  return base::Format("%u.%u", major, unsigned{in.U16()});
}

SIZE CellSizeForPoints(int points) {
  const int height = usek::HeightFromPoints(win::WindowDc{}, std::clamp(points, kSmallestPoints, kLargestPoints));
  const RealisedFont font{DescribeSettingsFont(height)};
  return AtLeastMinimum(font.CellWidth(), font.metrics.tmHeight + font.metrics.tmExternalLeading);
}

int GetAverageCharWidth(int cellHeight) {
  return std::max(RealisedFont{DescribeSettingsFont(cellHeight)}.CellWidth(), 1);
}

SIZE ComputeCellSize(SIZE room) {
  room = AtLeastMinimum(room.cx, room.cy);
  const int ownWidth = GetAverageCharWidth(room.cy);
  const int percent = room.cx * 100 / ownWidth;
  if (percent > kWidest) return AtLeastMinimum(ownWidth * kWidest / 100, room.cy);
  return AtLeastMinimum(room.cx, percent < kNarrowest ? room.cy * percent / kNarrowest : room.cy);
}

void CreateTerminalFonts(SIZE cell) {
  CurrentFonts& fonts = Current();
  fonts.cell = cell;
  fonts.plain = DescribeSettingsFont(cell.cy);
  fonts.variants.clear();
}

SIZE GetCellSize() { return Current().cell; }

HFONT GetTerminalFont(FontVariant variant) {
  CurrentFonts& fonts = Current();
  win::Font& font = fonts.variants[variant];
  if (font) return font;

  LOGFONTA description = fonts.plain;
  description.lfHeight = fonts.cell.cy * variant.heightScale;
  const int width = fonts.cell.cx * variant.widthScale;
  if (variant.small) description.lfHeight = description.lfHeight * 3 / 5;
  if (variant.bold) description.lfWeight = std::min<LONG>(description.lfWeight + FW_BOLD - FW_NORMAL, FW_HEAVY);

  // A font looks best at its own width, so it is only scaled when it has to be.
  const RealisedFont own{description};
  const int wanted = variant.small ? width * 3 / 5 : width;
  if (own.CellWidth() != wanted)
    description.lfWidth = MulDiv(wanted, own.metrics.tmAveCharWidth, std::max(own.CellWidth(), 1));
  font.Reset(CreateFontIndirectA(&description));
  return font;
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
