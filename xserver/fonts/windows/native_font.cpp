/*
 * Makes the GDI font for a LOGFONTA, selects it into a memory device context and fills a FontRec
 * from what GDI reports. TakeInfo must run before TakeGlyphs, which takes the character range,
 * ascent and descent from the info. Name and properties come last and describe the font GDI chose,
 * which may differ from the one asked for. The font keeps the GDI handle through its
 * WinFontResources.
 */
#include "xserver/fonts/windows/native_font.h"

#include <algorithm>
#include <utility>

#include "base/win/guards.h"
#include "xserver/fonts/names/xlfd.h"
#include "xserver/fonts/record/bitmap_font.h"
#include "xserver/fonts/windows/face_names.h"
#include "xserver/fonts/windows/win_font_resources.h"

namespace xserver {
namespace {

// JIS X 0208 has 94 rows of 94 characters.
constexpr uint16_t kFirstJisCode = 33;
// The same limits serve for rows and columns, so codes run from 0x2121 to 0x7E7E.
constexpr uint16_t kLastJisCode = 126;
constexpr int kFaceNameBufferSize = 80;

bool IsShiftJis(const TEXTMETRICA& metrics) { return metrics.tmCharSet == SHIFTJIS_CHARSET; }

void TakeInfo(FontInfo& info, const TEXTMETRICA& metrics) {
  const bool jis = IsShiftJis(metrics);
  // TMPF_FIXED_PITCH is set for fonts of variable pitch, hence the negation.
  const bool fixedPitch = !(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH);
  info.noOverlap = info.inkInside = true;
  // A Shift-JIS font is given the whole 94 by 94 grid, in which not every code has a character.
  info.allExist = !jis;
  info.constantMetrics = info.terminalFont = info.constantWidth = fixedPitch;
  info.firstCol = jis ? kFirstJisCode : metrics.tmFirstChar;
  info.lastCol = jis ? kLastJisCode : metrics.tmLastChar;
  info.firstRow = jis ? kFirstJisCode : 0;
  info.lastRow = jis ? kLastJisCode : 0;
  info.defaultChar = metrics.tmDefaultChar;
  info.fontAscent = static_cast<int16_t>(metrics.tmAscent);
  info.fontDescent = static_cast<int16_t>(metrics.tmDescent);
}

void TakeGlyphs(FontRec& font, HDC dc, const TEXTMETRICA& metrics) {
  FontInfo& info = font.info;
  // Cells of a Shift-JIS font keep the maximum width. For other fonts GetCharWidthA writes one
  // width for each code from firstCol to lastCol, so the vector must cover that range.
  std::vector<INT> widths(info.CellCount(), metrics.tmMaxCharWidth);
  if (!IsShiftJis(metrics)) GetCharWidthA(dc, info.firstCol, info.lastCol, widths.data());
  const auto cell = [&info](int width) {
    return CharMetrics{0, static_cast<int16_t>(width), static_cast<int16_t>(width), info.fontAscent, info.fontDescent};
  };

  for (const int width : widths) font.bitmap.glyphs.push_back({cell(width)});
  // A loop of its own, so that no glyph's address is taken while glyphs are still being added.
  for (const GlyphRec& glyph : font.bitmap.glyphs) font.bitmap.encoding.push_back(&glyph);
  // Characters of no width are left out of the bounds, so the minimum is the narrowest character
  // that advances. If none does, the bounds stay untouched.
  std::erase(widths, 0);
  if (widths.empty()) return;
  info.minBounds = cell(std::ranges::min(widths));
  info.maxBounds = cell(std::ranges::max(widths));
  ComputeBitmapFontInkBounds(font);
}

std::vector<FontProperty> PropertiesOf(std::string_view name, int weight) {
  auto fields = SplitAtDashes(name);
  // WinFontToXLFD may have returned an empty name. Padding the fields lets the lookups below index
  // all 14, with empty values.
  fields.resize(std::max<size_t>(fields.size(), xlfd::kFieldCount));
  const auto text = [&](const char* property, xlfd::Field field) {
    return FontProperty::String(property, fields[field]);
  };
  const auto number = [&](const char* property, xlfd::Field field) {
    return FontProperty::Integer(property, LeadingNumber(fields[field]));
  };
  return {
      FontProperty::String("FONT", name),           text("FOUNDRY", xlfd::kFoundry),
      text("FAMILY_NAME", xlfd::kFamily),           text("WEIGHT_NAME", xlfd::kWeight),
      FontProperty::Integer("WEIGHT", weight),      text("SLANT", xlfd::kSlant),
      text("SETWIDTH_NAME", xlfd::kSetwidth),       text("ADD_STYLE_NAME", xlfd::kAddStyle),
      number("PIXEL_SIZE", xlfd::kPixelSize),       number("POINT_SIZE", xlfd::kPointSize),
      number("RESOLUTION_X", xlfd::kResolutionX),   number("RESOLUTION", xlfd::kResolutionX),
      number("RESOLUTION_Y", xlfd::kResolutionY),   text("SPACING", xlfd::kSpacing),
      number("AVERAGE_WIDTH", xlfd::kAverageWidth), text("CHARSET_REGISTRY", xlfd::kRegistry),
      text("CHARSET_ENCODING", xlfd::kEncoding),
  };
}

}  // namespace

FontStatus WinFontReadFont(FontRec& font, const LOGFONTA& face) {
  // X metrics are 16-bit, so a size that cannot fit is refused before any GDI object is made.
  if (!std::in_range<int16_t>(face.lfHeight) || !std::in_range<int16_t>(face.lfWidth)) return FontStatus::BadFontName;
  font.winResources = std::make_shared<WinFontResources>();
  font.winFont = font.winResources->CreateSingleFont(face);
  const win::Dc dc(CreateCompatibleDC(nullptr));
  if (!font.winFont || !dc) return FontStatus::BadFontName;

  // Declared after the device context, and therefore destroyed before it.
  const win::Selected inUse(dc, font.winFont);
  TEXTMETRICA metrics;
  char faceName[kFaceNameBufferSize] = "";
  if (!GetTextMetricsA(dc, &metrics) || !GetTextFaceA(dc, kFaceNameBufferSize, faceName))
    return FontStatus::BadFontName;
  TakeInfo(font.info, metrics);
  // The range is checked before TakeGlyphs sizes its widths by it, and the size before widths are
  // narrowed to 16 bits.
  if (!font.info.HasValidRange() || std::max(metrics.tmHeight, metrics.tmMaxCharWidth) > INT16_MAX) {
    return FontStatus::BadFontName;
  }
  TakeGlyphs(font, dc, metrics);
  // Built from the metrics and face name read back, since GDI substitutes a near face when it
  // lacks the one requested.
  font.fileName = WinFontToXLFD(metrics, faceName);
  font.info.properties = PropertiesOf(font.fileName, metrics.tmWeight);
  font.nativeWinFont = true;
  font.drawnFromBitmaps = false;
  font.singleRow = !IsShiftJis(metrics);
  return FontStatus::Successful;
}

}  // namespace xserver
