#include "terminal/companions/usek6x/font_descriptions.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/win/guards.h"
#include "base/win/handles.h"

namespace terminal::usek {
namespace {

// How far a scalable face may be squeezed and stretched, in percent of its own width.
constexpr int kNarrowest = 55;
constexpr int kWidest = 120;
// How much larger than a bitmap size a cell may be and still be filled by it.
constexpr int kSpareWidth = 1;
constexpr int kSpareHeight = 2;
constexpr int kLargestSize = 255;

struct DescribedFaceRow {
  const char* face;
  BYTE charset;
};
constexpr DescribedFaceRow kDescribedFaces[] = {{"v_ansi", ANSI_CHARSET}, {"v_symbol", SYMBOL_CHARSET}};

int CALLBACK NoteRasterSize(const LOGFONTA*, const TEXTMETRICA* metrics, DWORD type, LPARAM sizes) {
  if (type & RASTER_FONTTYPE)
    reinterpret_cast<std::vector<SIZE>*>(sizes)->push_back({metrics->tmAveCharWidth, metrics->tmHeight});
  return 1;
}

int CALLBACK NoteFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM) { return 0; }

using FaceSizes = std::map<std::string, std::vector<SIZE>, base::LessIgnoringCase>;

// Asked again after each change of the descriptions, since faces may have come or gone.
FaceSizes& KnownSizes() {
  static FaceSizes known;
  return known;
}

// The bitmap sizes of a face, by height; none for a face that scales, nor for the empty name, which would list the
// first font of every face.
const std::vector<SIZE>& RasterSizes(std::string_view face) {
  const auto [entry, added] = KnownSizes().try_emplace(std::string{face});
  if (added && !face.empty()) {
    LOGFONTA description{.lfCharSet = DEFAULT_CHARSET};
    base::CopyText(description.lfFaceName, face);
    EnumFontFamiliesExA(win::WindowDc{}, &description, NoteRasterSize, reinterpret_cast<LPARAM>(&entry->second), 0);
    std::ranges::sort(entry->second, {}, [](SIZE size) { return std::pair{size.cy, size.cx}; });
  }
  return entry->second;
}

std::optional<SIZE> FitRaster(std::string_view face, SIZE room) {
  const std::vector<SIZE>& sizes = RasterSizes(face);
  if (sizes.empty()) return std::nullopt;
  std::optional<SIZE> best;
  for (const SIZE size : sizes) {
    if (size.cx <= room.cx && size.cy <= room.cy) best = size;
  }
  return best ? best : sizes.front();
}

bool Fills(SIZE font, SIZE cell) { return font.cx + kSpareWidth >= cell.cx && font.cy + kSpareHeight >= cell.cy; }

// A device context for the description's calls.
struct MeasuringDc {
  explicit MeasuringDc(const FontDescription* description) {
    if (description && description->dc) {
      dc = description->dc;
    } else {
      dc = screen.emplace();
    }
  }
  std::optional<win::WindowDc> screen;
  HDC dc = nullptr;
};

int CellWidthAt(const char* face, int height, int charset, HDC dc) {
  LOGFONTA description{.lfHeight = height,
                       .lfWeight = FW_NORMAL,
                       .lfCharSet = static_cast<BYTE>(charset),
                       .lfPitchAndFamily = FIXED_PITCH | FF_MODERN};
  base::CopyText(description.lfFaceName, face);
  const win::Font font{CreateFontIndirectA(&description)};
  const win::Selected inUse{dc, font};
  return MeasureCellWidth(dc);
}

// The cell of a scalable face: the largest well-proportioned one that is no larger than the room.
SIZE FitScalable(const FontDescription& description, SIZE room) {
  const MeasuringDc dc{&description};
  const int own = std::max(CellWidthAt(description.face, room.cy, description.charset, dc.dc), 1);
  const int percent = room.cx * 100 / own;
  if (percent > kWidest) return {own * kWidest / 100, room.cy};
  return {room.cx, percent < kNarrowest ? room.cy * percent / kNarrowest : room.cy};
}

void DescribeSizes(FontDescription& description) {
  auto& sizes = *reinterpret_cast<FontSizes*>(description.extensionData);
  sizes = {};
  const std::vector<SIZE>& raster = RasterSizes(description.face);
  sizes.count = static_cast<uint8_t>(std::min<size_t>(raster.size(), FontSizes::kMost));
  for (size_t i = 0; i < sizes.count; ++i) {
    sizes.heights[i] = static_cast<uint8_t>(std::min<LONG>(raster[i].cy, kLargestSize));
    sizes.widths[i] = static_cast<uint8_t>(std::min<LONG>(raster[i].cx, kLargestSize));
  }
  sizes.scalable = raster.empty();
  description.smallestHeight = sizes.count ? sizes.heights[0] : 0;
  description.smallestWidth = sizes.count ? sizes.widths[0] : 0;
  description.largestHeight = sizes.count ? sizes.heights[sizes.count - 1] : kLargestSize;
  description.largestWidth = sizes.count ? sizes.widths[sizes.count - 1] : kLargestSize;
  LOGFONTA probe{.lfCharSet = DEFAULT_CHARSET};
  base::CopyText(probe.lfFaceName, description.face);
  description.usable = !raster.empty() || EnumFontFamiliesExA(win::WindowDc{}, &probe, NoteFound, 0, 0) == 0;
}

struct Descriptions {
  std::array<std::unique_ptr<FontDescription>, std::size(kDescribedFaces)> faces;
};

Descriptions& Described() {
  static Descriptions descriptions;
  return descriptions;
}

}  // namespace

FontDescription* GetFontDescription(DescribedFace which) {
  auto& description = Described().faces[static_cast<size_t>(which)];
  if (!description) {
    const DescribedFaceRow& row = kDescribedFaces[static_cast<size_t>(which)];
    description = std::make_unique<FontDescription>();
    base::CopyText(description->face, row.face);
    description->charset = row.charset;
    description->weight = FW_NORMAL;
    ReaimExtension(*description);
    DescribeSizes(*description);
  }
  return description.get();
}

void RefreshFontDescription(FontDescription& description) {
  KnownSizes().clear();
  DescribeSizes(description);
  if (description.extension != reinterpret_cast<const FontSizes*>(description.extensionData))
    ReaimExtension(description);
}

void FreeFontDescriptions() {
  Described() = {};
  KnownSizes().clear();
}

void ReaimExtension(FontDescription& copy) { copy.extension = reinterpret_cast<const FontSizes*>(copy.extensionData); }

int FitFontToCell(int width, int height, FontDescription& description, bool ownSizesOnly, bool largestThatFits) {
  SIZE fitted{width, height};
  const FontSizes* sizes = description.extension;
  if (sizes && sizes->count) {
    int chosen = largestThatFits ? -1 : 0;
    for (int i = 0; i < sizes->count; ++i) {
      const bool fits = sizes->widths[i] <= width && sizes->heights[i] <= height;
      if (fits && (largestThatFits || std::abs(sizes->heights[i] - height) < std::abs(sizes->heights[chosen] - height)))
        chosen = i;
    }
    chosen = std::max(chosen, 0);
    fitted = {sizes->widths[chosen], sizes->heights[chosen]};
  } else if (!ownSizesOnly) {
    fitted = FitScalable(description, {width, height});
  }
  fitted = {std::clamp<LONG>(fitted.cx, 1, kLargestSize), std::clamp<LONG>(fitted.cy, 1, kLargestSize)};
  description.nativeHeight = static_cast<uint8_t>(fitted.cy);
  description.nativeWidth = static_cast<uint8_t>(fitted.cx);
  return static_cast<int>(fitted.cy) | static_cast<int>(fitted.cx) << 8;
}

HFONT CreateDescribedFont(const LOGFONTA& font, FontDescription* description) {
  LOGFONTA made = font;
  const SIZE wanted{font.lfWidth, font.lfHeight};
  bool scaled = wanted.cy > 0;
  // A bitmap face is taken at the largest of its sizes that fits; a size beyond its own comes from its TrueType copy.
  if (const auto size = wanted.cy > 0
                            ? FitRaster(font.lfFaceName, {wanted.cx ? wanted.cx : LONG{kLargestSize}, wanted.cy})
                            : std::nullopt) {
    const bool copy =
        description && (description->flags & kTrueTypeCopyInstalled) && !Fills(*size, {size->cx, wanted.cy});
    if (!copy) {
      made.lfHeight = size->cy;
      made.lfWidth = 0;
      scaled = false;
      if (description) {
        description->nativeHeight = static_cast<uint8_t>(std::min<LONG>(size->cy, kLargestSize));
        description->nativeWidth = static_cast<uint8_t>(std::min<LONG>(size->cx, kLargestSize));
      }
    } else {
      made.lfOutPrecision = OUT_TT_PRECIS;
    }
  }
  const MeasuringDc dc{description};
  if (scaled && wanted.cx > 0) {
    // A font looks best at its own width, so it is only scaled when it has to be.
    LOGFONTA natural = made;
    natural.lfWidth = 0;
    const win::Font own{CreateFontIndirectA(&natural)};
    const win::Selected inUse{dc.dc, own};
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc.dc, &metrics);
    const int cellWidth = MeasureCellWidth(dc.dc);
    made.lfWidth = cellWidth == wanted.cx ? 0 : MulDiv(wanted.cx, metrics.tmAveCharWidth, std::max(cellWidth, 1));
  }
  const HFONT result = CreateFontIndirectA(&made);
  if (result && description) {
    const win::Selected inUse{dc.dc, result};
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc.dc, &metrics);
    description->metricA = metrics.tmAscent;
    description->metricB = metrics.tmDescent;
    description->metricC = metrics.tmInternalLeading;
  }
  return result;
}

HFONT CreateFaceFont(int width, int height, int charset, const char* face) {
  LOGFONTA font{.lfHeight = height,
                .lfWidth = width,
                .lfWeight = FW_NORMAL,
                .lfCharSet = static_cast<BYTE>(charset),
                .lfPitchAndFamily = FIXED_PITCH | FF_MODERN};
  base::CopyText(font.lfFaceName, face);
  return CreateDescribedFont(font, nullptr);
}

void CorrectVariablePitchMetrics(TEXTMETRICA& metrics, HDC dc, HFONT font) {
  const win::Selected inUse{dc, font};
  metrics.tmAveCharWidth = MeasureCellWidth(dc);
}

int MeasureCellWidth(HDC dc) {
  SIZE size{};
  GetTextExtentPoint32A(dc, "M", 1, &size);
  return size.cx;
}

}  // namespace terminal::usek
