/*
 * Translates between the fonts Windows describes and 14-field X names. EnumWinFontFamilies gathers
 * the installed faces and then the styles of each through CollectStyle, and has WinFontToXLFD join
 * a name from each style's metrics. XlfdToWinFont splits such a name and fills a LOGFONTA from the
 * fields by their position. Both directions read the same tables of weights, styles, character
 * sets and Japanese faces, so a changed row changes the names given out and the names understood
 * alike.
 */
#include "xserver/fonts/windows/face_names.h"

#include <algorithm>
#include <span>

#include "base/text.h"
#include "base/win/guards.h"
#include "xserver/core/report/report.h"
#include "xserver/fonts/names/xlfd.h"

namespace xserver {
namespace {

// With 72 points to the inch, a height of 16 pixels at 96 dots per inch is 16 * 720 / 96 = 120
// tenths of a point.
constexpr int kTenthsOfPointsPerInch = 720;
constexpr int kTenthsPerPixel = 10;
// The low four bits of tmPitchAndFamily are pitch flags. They must be masked off before the rest
// can equal one of the FF_ values.
constexpr BYTE kFamilyBits = 0xF0;
constexpr BYTE kScalablePitch = 0x6;
constexpr char kVerticalFaceMark = '@';
constexpr size_t kNameLimit = 256;  // a name of this length or more is refused

struct NamedValue {
  std::string_view name;
  int value;
};

// In rising order. A weight is named by the first entry that is not below it.
constexpr NamedValue kWeights[] = {{"thin", 100},     {"extralight", 200}, {"ultralight", 200}, {"light", 300},
                                   {"normal", 400},   {"regular", 400},    {"medium", 500},     {"semibold", 600},
                                   {"demibold", 600}, {"bold", 700},       {"extrabold", 800},  {"ultrabold", 800},
                                   {"heavy", 900},    {"black", 900}};

// FF_DONTCARE has no row: it gives an empty field in a name, and an empty or unknown field gives
// 0, which is FF_DONTCARE again.
constexpr NamedValue kAddStyles[] = {{"decorative", FF_DECORATIVE},
                                     {"modern", FF_MODERN},
                                     {"roman", FF_ROMAN},
                                     {"script", FF_SCRIPT},
                                     {"swiss", FF_SWISS}};

// These names hold a dash because they fill the last two fields of an X name, registry and
// encoding, in one string.
constexpr NamedValue kCharacterSets[] = {
    {"mswindows-symbol", SYMBOL_CHARSET}, {"jisx0208.1983-0", SHIFTJIS_CHARSET}, {"mswindows-oem", OEM_CHARSET}};

struct JapaneseFace {
  std::string_view face;  // Shift-JIS
  std::string_view foundry;
  std::string_view family;
};

constexpr std::string_view kUsualFoundry = "microsoft";
constexpr std::string_view kStandardFoundry = "hyojun";
constexpr JapaneseFace kJapaneseFaces[] = {
    {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", kUsualFoundry, "gothic"},
    {"\x95\x57\x8F\x80\x83\x53\x83\x56\x83\x62\x83\x4E", kStandardFoundry, "gothic"},
    {"\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", kUsualFoundry, "mincho"},
    {"\x95\x57\x8F\x80\x96\xBE\x92\xA9", kStandardFoundry, "mincho"},
};

// The match is exact, case included. The 0 for an unknown name suits each caller, being
// FW_DONTCARE, FF_DONTCARE and ANSI_CHARSET.
int ValueNamed(std::span<const NamedValue> table, std::string_view name) {
  const auto found = std::ranges::find(table, name, &NamedValue::name);
  return found == table.end() ? 0 : found->value;
}

std::string NameOfValue(std::span<const NamedValue> table, int value, std::string_view otherwise) {
  const auto found = std::ranges::find(table, value, &NamedValue::value);
  return std::string(found == table.end() ? otherwise : found->name);
}

// A weight of 650 becomes "bold", the first entry not below it, and 600 becomes "semibold", the
// first of two equals. Weights above 900 are capped so that the search cannot run off the end of
// the table. The "*" for 0 reads back as 0.
std::string WeightName(int weight) {
  if (weight == 0) return "*";
  return std::string(std::ranges::lower_bound(kWeights, std::min(weight, FW_HEAVY), {}, &NamedValue::value)->name);
}

int DesktopResolution(int axis) { return GetDeviceCaps(win::WindowDc(), axis); }

// Any foundry but the standard one counts as the usual one, so a wildcard foundry with "Gothic"
// still finds a Japanese face. The result points into the table or into the caller's family, and
// must be copied before that name goes away.
std::string_view FaceName(std::string_view foundry, std::string_view family) {
  if (family.starts_with(kVerticalFaceMark)) family.remove_prefix(1);
  if (foundry != kStandardFoundry) foundry = kUsualFoundry;
  for (const JapaneseFace& japanese : kJapaneseFaces) {
    if (japanese.foundry == foundry && base::EqualsIgnoringCase(japanese.family, family)) return japanese.face;
  }
  return family;
}

struct InstalledStyle {
  std::string face;
  TEXTMETRICA metrics;
};

// The LPARAM must point to a vector of InstalledStyle, since it is cast back unchecked. Returning
// TRUE keeps the enumeration going.
int CALLBACK CollectStyle(const LOGFONTA* face, const TEXTMETRICA* metrics, DWORD type, LPARAM styles) {
  InstalledStyle style{face->lfFaceName, *metrics};
  // A font that is not a raster font can take any size, so it is listed with zeros: pixel size,
  // point size and average width all become 0 in its name.
  if (!(type & RASTER_FONTTYPE)) style.metrics.tmHeight = style.metrics.tmAveCharWidth = 0;
  reinterpret_cast<std::vector<InstalledStyle>*>(styles)->push_back(std::move(style));
  return TRUE;
}

}  // namespace

FontNameList EnumWinFontFamilies() {
  const win::WindowDc desktop;
  std::vector<InstalledStyle> typefaces;
  // Without a face name Windows reports one style of each typeface. The loop below asks again by
  // name to get all the styles.
  EnumFontsA(desktop, nullptr, CollectStyle, reinterpret_cast<LPARAM>(&typefaces));

  FontNameList names;
  for (const InstalledStyle& typeface : typefaces) {
    // An underscore is taken as the mark of the server's converted fonts, whose faces are named
    // after the file, an underscore and the row.
    if (typeface.face.find('_') != std::string::npos || typeface.face.starts_with(kVerticalFaceMark)) continue;
    std::vector<InstalledStyle> styles;
    EnumFontFamiliesA(desktop, typeface.face.c_str(), CollectStyle, reinterpret_cast<LPARAM>(&styles));
    // A typeface that yields no styles by name is still listed, with the one found in the first
    // pass.
    if (styles.empty()) styles.push_back(typeface);
    for (const InstalledStyle& style : styles) {
      std::string name = WinFontToXLFD(style.metrics, style.face);
      if (!name.empty()) names.push_back(std::move(name));
    }
  }
  // A style is enumerated once for each of its character sets, most of which share one X name.
  std::ranges::sort(names);
  // Only neighbouring equals are removed, which is why the names are sorted first.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// The fields stand in the order in which XlfdToWinFont indexes them. The empty first string makes
// the leading dash, and the thirteen after it make 14 fields because the character set fills two.
std::string WinFontToXLFD(const TEXTMETRICA& metrics, std::string_view faceName) {
  if (faceName.starts_with(kVerticalFaceMark)) return {};
  const auto japanese = std::ranges::find(kJapaneseFaces, faceName, &JapaneseFace::face);
  // A listed Japanese face appears under its romanised foundry and family, so its own bytes need
  // not pass as a field value.
  const bool renamed = japanese != std::end(kJapaneseFaces);
  // A face that only Unicode can spell comes through the code page with question marks, and could not be found again.
  if (!renamed && !IsXlfdFieldValue(faceName)) return {};
  const int yResolution = DesktopResolution(LOGPIXELSY);
  const bool proportional = metrics.tmPitchAndFamily & TMPF_FIXED_PITCH;  // the bit means the opposite of its name
  const std::string fields[] = {
      "",
      std::string(renamed ? japanese->foundry : kUsualFoundry),
      std::string(renamed ? japanese->family : faceName),
      WeightName(metrics.tmWeight),
      metrics.tmItalic ? "i" : "r",
      "normal",
      NameOfValue(kAddStyles, metrics.tmPitchAndFamily & kFamilyBits, ""),
      std::to_string(metrics.tmHeight),
      std::to_string(metrics.tmHeight * kTenthsOfPointsPerInch / yResolution),
      std::to_string(DesktopResolution(LOGPIXELSX)),
      std::to_string(yResolution),
      proportional ? "p" : "c",
      std::to_string(metrics.tmAveCharWidth * kTenthsPerPixel),
      NameOfValue(kCharacterSets, metrics.tmCharSet, "iso8859-1"),
  };
  std::string name = base::Join(fields, "-");
  // A name of 255 characters passes. One of 256 is reported and comes back empty, and
  // EnumWinFontFamilies then leaves it out.
  if (name.size() < kNameLimit) return name;
  ReportErrorMessage(nullptr, Message::WindowsFontNameTooLong, name);
  return {};
}

std::optional<LOGFONTA> XlfdToWinFont(std::string_view name, bool scalable) {
  const auto fields = SplitAtDashes(name);
  // The fields are indexed by fixed positions below, so a name with any other number of them is
  // turned away first.
  if (fields.size() != xlfd::kFieldCount) return std::nullopt;
  const auto number = [&fields](xlfd::Field field) { return LeadingNumber(fields[field]); };

  LOGFONTA face{};
  base::CopyText(face.lfFaceName, FaceName(fields[xlfd::kFoundry], fields[xlfd::kFamily]));
  face.lfWeight = ValueNamed(kWeights, fields[xlfd::kWeight]);
  face.lfItalic = fields[xlfd::kSlant].starts_with('i');
  // A width of 0 lets GDI choose the width that goes with the height.
  face.lfWidth = number(xlfd::kAverageWidth) / kTenthsPerPixel;
  face.lfHeight = number(xlfd::kPixelSize);
  // The pixel size wins, and the point size serves only when it is 0. A point size of 120 at 75
  // dots per inch gives 120 * 75 / 720 = 12.5, cut to 12. The product is formed in double so that
  // large fields cannot overflow an int. A positive height asks GDI for a cell height, the same
  // measure as tmHeight in WinFontToXLFD.
  if (face.lfHeight == 0) {
    const int resolution = number(xlfd::kResolutionY) > 0 ? number(xlfd::kResolutionY) : DesktopResolution(LOGPIXELSY);
    face.lfHeight = TruncateToInt(double{1} * number(xlfd::kPointSize) * resolution / kTenthsOfPointsPerInch);
  }

  const std::string_view spacing = fields[xlfd::kSpacing];
  face.lfPitchAndFamily = static_cast<BYTE>(ValueNamed(kAddStyles, fields[xlfd::kAddStyle]));
  // Any other spacing, such as "*", sets neither bit and leaves DEFAULT_PITCH.
  if (spacing == "c" || spacing == "m") face.lfPitchAndFamily |= FIXED_PITCH;
  if (spacing == "p") face.lfPitchAndFamily |= VARIABLE_PITCH;
  if (scalable) face.lfPitchAndFamily |= kScalablePitch;

  // Takes the registry and everything after it, dash included, to compare with the two-field names
  // in the table. This works because the fields are views into the name itself.
  const std::string_view characterSet = name.substr(static_cast<size_t>(fields[xlfd::kRegistry].data() - name.data()));
  // Every registry that starts with "jis" is read as Shift-JIS. Any other set without a row,
  // iso8859-1 among them, becomes 0, which is ANSI_CHARSET.
  face.lfCharSet =
      static_cast<BYTE>(characterSet.starts_with("jis") ? SHIFTJIS_CHARSET : ValueNamed(kCharacterSets, characterSet));
  return face;
}

}  // namespace xserver
