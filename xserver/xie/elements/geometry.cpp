// Geometry: each selected band resampled through an affine mapping of output to source
// locations, by nearest neighbour, bilinear interpolation, box averaging or a gaussian window.
// While the output's lines run down the source (d >= 0), each is written as soon as the source
// rows that it reads have arrived, and the rows above them are released; a mapping that runs up
// the source waits until it has arrived whole.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/pixelwise.h"
#include "xserver/xie/flo/bit_runs.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/pixels/uncompressed.h"
#include "xserver/xie/protocol/photoflo_definition.h"
#include "xserver/xie/protocol/techniques.h"

namespace xserver::xie {
namespace {

using base::ByteReader;

constexpr size_t kGeometryBytes = 56;  // fixed fields; technique parameters follow
constexpr int kSourceInput = 0;
constexpr uint8_t kAllBands = 0x7;

enum class Sampling : uint16_t { Antialias = 2, Bilinear = 8, Gaussian = 10, NearestNeighbor = 12 };

struct GeometryParams : ElementPrivate {
  double a = 0, b = 0, c = 0, d = 0, tx = 0, ty = 0;
  std::array<double, 3> constant{};
  std::array<bool, 3> selected{};
  uint32_t width = 0, height = 0;
  uint8_t bandMask = 0;
};

int64_t Trunc(double value) { return SaturatingInteger(value, INT32_MIN, INT32_MAX); }

double FillConstant(double constant, const BandFormat& format) {
  if (format.dataClass == DataClass::Unconstrained) return static_cast<float>(constant);
  double value = 0;
  if (constant <= 0)
    value = 0;
  else if (constant >= format.levels)
    value = format.levels - 1.0;
  else
    value = static_cast<double>(Trunc(constant + 0.5));
  if (format.dataClass == DataClass::Bit) return value != 0 ? 1 : 0;
  return value;
}

bool PrepGeometry(FloDef& flo, PEDef& element) {
  auto& params = static_cast<GeometryParams&>(*element.privateBlock);
  InputRec& source = element.inputs[kSourceInput];
  source.bandCount = source.source->bandCount;
  source.format = source.source->format;
  element.bandCount = source.bandCount;
  for (int b = 0; b < element.bandCount; ++b) {
    if (static_cast<uint8_t>(source.format[b].dataClass) >= static_cast<uint8_t>(DataClass::LUTData)) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
    element.format[b] = source.format[b];
    params.selected[b] = source.bandCount == 1 || (params.bandMask & (1u << b));
    if (!params.selected[b]) continue;
    element.format[b].width = params.width;
    element.format[b].height = params.height;
  }
  // The bands keep their classes and levels, floats included; only the pitch follows the width.
  for (int b = 0; b < element.bandCount; ++b) {
    BandFormat& format = element.format[b];
    const uint64_t pitch = (uint64_t{format.width} * format.stride + 31) / 32 * 32;
    if (pitch > UINT32_MAX) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
    format.pitch = static_cast<uint32_t>(pitch);
  }
  return PrepTechnique(flo, element, PrepContext{});
}

constexpr DefinitionVector kGeometryDefinition{PrepGeometry, nullptr};

PEDef* MakeGeometry(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::Geometry);
  if (raw.bytes.size() < kGeometryBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  auto* params = new (std::nothrow) GeometryParams{};
  if (!params) {
    FloErrorAt(flo, tag, type, FloErrorCode::Alloc);
    return nullptr;
  }
  std::unique_ptr<ElementPrivate> owned{params};
  params->bandMask = in.U8();
  in.Skip(1);
  params->width = in.U32();
  params->height = in.U32();
  for (double* value : {&params->a, &params->b, &params->c, &params->d, &params->tx, &params->ty})
    *value = static_cast<double>(DecodeXieFloat(in.U32()));
  for (double& value : params->constant) value = static_cast<double>(DecodeXieFloat(in.U32()));
  const uint16_t technique = in.U16();
  const uint16_t lenParams = in.U16();
  if (kGeometryBytes + size_t{lenParams} * 4 > raw.bytes.size()) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  if (source == 0) {
    FloErrorAt(flo, tag, type, FloErrorCode::Source);
    return nullptr;
  }
  PEDef* element = MakePEDef(flo, tag, raw, 1);
  if (!element) return nullptr;
  const bool empty = params->height == 0;
  element->privateBlock = std::move(owned);
  element->flags |= kProcessElement;
  element->definition = &kGeometryDefinition;
  // An output without lines would never be finished, and is refused; one of lines without pixels is sampled.
  if (empty) {
    FloValueError(flo, *element, 0);
    return element;
  }
  if (CopyTechnique(
          flo, *element, static_cast<uint8_t>(TechniqueGroup::Geometry), technique,
          {raw.bytes.subspan(kGeometryBytes, size_t{lenParams} * 4), raw.order, lenParams, technique == 0, type}))
    element->inputs[kSourceInput].sourceTag = source;
  return element;
}

// Pixels of a class, read as doubles, and values stored as the class holds them: integer classes
// the value given (already rounded or truncated), bits whether it is not 0, floats unrounded.
template <DataClass kClass>
double Pixel(const uint8_t* line, int64_t k) {
  if constexpr (kClass == DataClass::Unconstrained)
    return FloatLine::Get(line, static_cast<uint32_t>(k));
  else
    return CanonicalLine<kClass>::Get(line, static_cast<uint32_t>(k));
}
template <DataClass kClass>
void Store(uint8_t* line, uint32_t j, double value) {
  if constexpr (kClass == DataClass::Unconstrained)
    FloatLine::Set(line, j, static_cast<float>(value));
  else if constexpr (kClass == DataClass::Bit)
    CanonicalLine<kClass>::Set(line, j, value != 0);
  else
    CanonicalLine<kClass>::Set(line, j, static_cast<uint32_t>(value));
}
// An interpolated value: integer classes round it, bits are 1 above one half, floats keep it.
template <DataClass kClass>
double Interpolated(double value) {
  if constexpr (kClass == DataClass::Unconstrained) return value;
  if constexpr (kClass == DataClass::Bit) return value > 0.5 ? 1 : 0;
  return static_cast<double>(Trunc(value + 0.5));
}

// What the two implementations' band records share: the source's size, the rows present for this
// call, the fill constant and the rows that the current output row needs.
struct GeomBandCommon {
  double rowMin = 0, rowMax = 0;
  int32_t rowLo = 0, rowHi = 0;
  uint32_t constant = 0;
  float constantFloat = 0;
  uint32_t outputRow = 0, outputWidth = 0;
  uint32_t inputWidth = 0, inputHeight = 0;
  int32_t firstRow = 0, lastRow = -1;
  double Constant(DataClass dataClass) const {
    return dataClass == DataClass::Unconstrained ? constantFloat : static_cast<double>(constant);
  }
};

struct GeomSampleBand;
struct GeomAreaBand;

// The fill kernel: every pixel of the line the constant.
using FillKernel = void (*)(uint8_t* out, uint32_t width, double constant);
template <DataClass kClass>
void FillLine(uint8_t* out, uint32_t width, double constant) {
  if constexpr (kClass == DataClass::Bit) {
    (constant != 0 ? SetBitRun : ClearBitRun)(out, width, 0);
  } else {
    for (uint32_t j = 0; j < width; ++j) Store<kClass>(out, j, constant);
  }
}

// Line kernels: the line map is indexed by source row; `row` is the scaling-only kernels' row.
using SampleKernel = void (*)(uint8_t* out, const std::vector<uint8_t*>& map, int32_t row, const GeometryParams& p,
                              const GeomSampleBand& band);
using AreaKernel = void (*)(uint8_t* out, const std::vector<uint8_t*>& map, const GeometryParams& p, GeomAreaBand& band,
                            const PEDef& element);

// The sampling implementation's record of a band (NEAREST-NEIGHBOR, BILINEAR-INTERPOLATION).
struct GeomSampleBand : GeomBandCommon {
  std::vector<double> fractions;  // bilinear, b = c = 0: x' - trunc(x') of each output column
  std::vector<int32_t> columns;   // b = c = 0: trunc(x') of each output column, -1 outside the source
  int32_t firstColumn = 0, lastColumn = -1;
  SampleKernel kernel = nullptr;
  FillKernel fillKernel = nullptr;
};

// The area records' flags.
constexpr uint32_t kANonZero = 1, kBNonZero = 2, kCNonZero = 4, kDNonZero = 8, kDNegative = 16, kNotSelected = 32;

// The area implementation's record of a band (ANTIALIAS, GAUSSIAN).
struct GeomAreaBand : GeomBandCommon {
  uint32_t flags = 0;
  double colMin = 0, colMax = 0;        // the x' footprint of the row's first pixel
  double pixRowMin = 0, pixRowMax = 0;  // its y' footprint
  std::vector<int32_t> colLo, colHi;    // b = c = 0: each output column's box
  uint32_t levels = 0;
  AreaKernel kernel = nullptr;
  FillKernel fillKernel = nullptr;
};

// Sampling kernels; positions start at x' = b y + tx, y' = d y + ty and advance by a and c a pixel.
template <DataClass kClass>
void GeomNearestScaled(uint8_t* out, const std::vector<uint8_t*>& map, int32_t row, const GeometryParams&,
                       const GeomSampleBand& band) {
  const double constant = band.Constant(kClass);
  const bool rowInside = row >= band.firstRow && row <= band.lastRow && map[static_cast<size_t>(row)];
  for (uint32_t j = 0; j < band.outputWidth; ++j) {
    const int32_t k = band.columns[j];
    Store<kClass>(out, j, rowInside && k >= 0 ? Pixel<kClass>(map[static_cast<size_t>(row)], k) : constant);
  }
}

template <DataClass kClass>
void GeomNearestGeneral(uint8_t* out, const std::vector<uint8_t*>& map, int32_t, const GeometryParams& p,
                        const GeomSampleBand& band) {
  const double constant = band.Constant(kClass);
  double x = p.b * band.outputRow + p.tx, y = p.d * band.outputRow + p.ty;
  for (uint32_t j = 0; j < band.outputWidth; ++j, x += p.a, y += p.c) {
    const int64_t r = Trunc(y), k = Trunc(x);
    const bool inside =
        r >= band.firstRow && r <= band.lastRow && k >= 0 && k < band.inputWidth && map[static_cast<size_t>(r)];
    Store<kClass>(out, j, inside ? Pixel<kClass>(map[static_cast<size_t>(r)], k) : constant);
  }
}

template <DataClass kClass>
double BilinearValue(const uint8_t* line1, const uint8_t* line2, int64_t k, double fx, double fy) {
  return Interpolated<kClass>((1 - fy) * (1 - fx) * Pixel<kClass>(line1, k) +
                              (1 - fy) * fx * Pixel<kClass>(line1, k + 1) + fy * (1 - fx) * Pixel<kClass>(line2, k) +
                              fy * fx * Pixel<kClass>(line2, k + 1));
}

// The last source row is paired with itself; bit lines take the constant there.
template <DataClass kClass>
void GeomBilinearScaled(uint8_t* out, const std::vector<uint8_t*>& map, int32_t row, const GeometryParams& p,
                        const GeomSampleBand& band) {
  const double constant = band.Constant(kClass);
  const double y = p.d * band.outputRow + p.ty;
  const double fy = y - static_cast<double>(Trunc(y));
  const bool rowInside = row >= band.firstRow && row <= band.lastRow && map[static_cast<size_t>(row)] &&
                         !(kClass == DataClass::Bit && row >= band.lastRow);
  const int32_t row2 = row < band.lastRow ? row + 1 : row;
  for (uint32_t j = 0; j < band.outputWidth; ++j) {
    const int32_t k = band.columns[j];
    const bool inside = rowInside && k >= 0 && k < static_cast<int64_t>(band.inputWidth) - 1;
    Store<kClass>(out, j,
                  inside ? BilinearValue<kClass>(map[static_cast<size_t>(row)], map[static_cast<size_t>(row2)], k,
                                                 band.fractions[j], fy)
                         : constant);
  }
}

// A location on the last row or column has no neighbour to interpolate with, and gets the constant.
template <DataClass kClass>
void GeomBilinearGeneral(uint8_t* out, const std::vector<uint8_t*>& map, int32_t, const GeometryParams& p,
                         const GeomSampleBand& band) {
  const double constant = band.Constant(kClass);
  double x = p.b * band.outputRow + p.tx, y = p.d * band.outputRow + p.ty;
  for (uint32_t j = 0; j < band.outputWidth; ++j, x += p.a, y += p.c) {
    const int64_t r = Trunc(y), k = Trunc(x);
    const bool inside = r >= band.firstRow && r < band.lastRow && k >= 0 && k < int64_t{band.inputWidth} - 1 &&
                        map[static_cast<size_t>(r)] && map[static_cast<size_t>(r + 1)];
    Store<kClass>(out, j,
                  inside ? BilinearValue<kClass>(map[static_cast<size_t>(r)], map[static_cast<size_t>(r + 1)], k,
                                                 x - static_cast<double>(k), y - static_cast<double>(r))
                         : constant);
  }
}

// The footprint's far edge is exclusive unless the box would be empty; the image's last row or
// column is then clamped to, so that it too is averaged.
int64_t BoxEnd(int64_t edge, int64_t lo, int64_t last) { return std::min(edge > lo ? edge - 1 : edge, last); }

// The average of a box of source pixels; an empty box gives the constant.
template <DataClass kClass>
double BoxValue(const std::vector<uint8_t*>& map, const GeomAreaBand& band, int64_t rLo, int64_t rHi, int64_t cLo,
                int64_t cHi) {
  double sum = 0;
  uint64_t count = 0;
  for (int64_t r = rLo; r <= rHi; ++r) {
    const uint8_t* line = map[static_cast<size_t>(r)];
    if (!line) continue;
    for (int64_t k = cLo; k <= cHi; ++k) {
      sum += Pixel<kClass>(line, k);
      ++count;
    }
  }
  if (count == 0) return band.Constant(kClass);
  if constexpr (kClass == DataClass::Bit) return Trunc(8 * sum / 7) >= static_cast<int64_t>(count) ? 1 : 0;
  if constexpr (kClass == DataClass::Unconstrained) return sum / static_cast<double>(count);
  // Summed in double: a 32-bit sum would wrap for large boxes of deep data.
  return std::floor(sum / static_cast<double>(count));
}

std::pair<int64_t, int64_t> BoxRows(const GeomAreaBand& band, double lo, double hi) {
  const int64_t rLo = std::max<int64_t>(Trunc(lo), band.firstRow);
  return {rLo, BoxEnd(Trunc(hi), rLo, band.lastRow)};
}

template <DataClass kClass>
void GeomBoxScaled(uint8_t* out, const std::vector<uint8_t*>& map, const GeometryParams&, GeomAreaBand& band,
                   const PEDef&) {
  const auto [rLo, rHi] = BoxRows(band, band.pixRowMin, band.pixRowMax);
  for (uint32_t j = 0; j < band.outputWidth; ++j)
    Store<kClass>(out, j, BoxValue<kClass>(map, band, rLo, rHi, band.colLo[j], band.colHi[j]));
}

template <DataClass kClass>
void GeomBoxGeneral(uint8_t* out, const std::vector<uint8_t*>& map, const GeometryParams& p, GeomAreaBand& band,
                    const PEDef&) {
  const int64_t lastColumn = int64_t{band.inputWidth} - 1;
  for (uint32_t j = 0; j < band.outputWidth; ++j) {
    const auto [rLo, rHi] = BoxRows(band, band.pixRowMin + j * p.c, band.pixRowMax + j * p.c);
    const int64_t cLo = std::max<int64_t>(0, Trunc(band.colMin + j * p.a));
    const int64_t cHi = BoxEnd(Trunc(band.colMax + j * p.a), cLo, lastColumn);
    Store<kClass>(out, j, BoxValue<kClass>(map, band, rLo, rHi, cLo, cHi));
  }
}

template <DataClass kClass>
void GeomGaussian(uint8_t* out, const std::vector<uint8_t*>& map, const GeometryParams& p, GeomAreaBand& band,
                  const PEDef& element) {
  const auto& g = static_cast<const GaussianGeometryParams&>(*element.techniqueBlock);
  const int64_t radius = g.radius;
  const int64_t lastColumn = int64_t{band.inputWidth} - 1;
  const double sigma2 = g.sigma * g.sigma;
  double x = p.b * band.outputRow + p.tx, y = p.d * band.outputRow + p.ty;
  for (uint32_t j = 0; j < band.outputWidth; ++j, x += p.a, y += p.c) {
    const int64_t r0 = Trunc(y - static_cast<double>(radius - 1));
    const int64_t k0 = Trunc(x - static_cast<double>(radius - 1));
    double sum = 0;
    bool any = false;
    for (int64_t r = std::max<int64_t>(r0, band.firstRow); r <= std::min<int64_t>(r0 + 2 * radius - 1, band.lastRow);
         ++r) {
      const uint8_t* line = map[static_cast<size_t>(r)];
      if (!line) continue;
      for (int64_t k = std::max<int64_t>(k0, 0); k <= std::min(k0 + 2 * radius - 1, lastColumn); ++k) {
        const double dx = static_cast<double>(k) - x, dy = static_cast<double>(r) - y;
        const double distance = dx * dx + dy * dy;
        const double weight = g.simple ? std::exp2(-distance / sigma2) : std::exp(-distance / (2 * sigma2));
        sum += weight * Pixel<kClass>(line, k);
        any = true;
      }
    }
    double value = band.Constant(kClass);
    if (any) {
      value = g.normalize * sum;
      if constexpr (kClass != DataClass::Unconstrained) {
        if (value >= band.levels - 1.0) value = band.levels - 1.0;
        value = value <= 0 ? 0 : static_cast<double>(Trunc(value));
      }
    }
    Store<kClass>(out, j, value);
  }
}

// The kernel tables, by data class: unconstrained, bit, byte, pair, quad.
template <template <DataClass> class Row>
auto KernelOfClass(DataClass dataClass) -> decltype(Row<DataClass::Byte>::kKernel) {
  switch (dataClass) {
    case DataClass::Unconstrained:
      return Row<DataClass::Unconstrained>::kKernel;
    case DataClass::Bit:
      return Row<DataClass::Bit>::kKernel;
    case DataClass::Byte:
      return Row<DataClass::Byte>::kKernel;
    case DataClass::Pair:
      return Row<DataClass::Pair>::kKernel;
    case DataClass::Quad:
      return Row<DataClass::Quad>::kKernel;
    default:
      return nullptr;
  }
}
template <DataClass k>
struct FillRow {
  static constexpr FillKernel kKernel = FillLine<k>;
};
template <DataClass k>
struct NearestScaledRow {
  static constexpr SampleKernel kKernel = GeomNearestScaled<k>;
};
template <DataClass k>
struct NearestGeneralRow {
  static constexpr SampleKernel kKernel = GeomNearestGeneral<k>;
};
template <DataClass k>
struct BilinearScaledRow {
  static constexpr SampleKernel kKernel = GeomBilinearScaled<k>;
};
template <DataClass k>
struct BilinearGeneralRow {
  static constexpr SampleKernel kKernel = GeomBilinearGeneral<k>;
};
template <DataClass k>
struct BoxScaledRow {
  static constexpr AreaKernel kKernel = GeomBoxScaled<k>;
};
template <DataClass k>
struct BoxGeneralRow {
  static constexpr AreaKernel kKernel = GeomBoxGeneral<k>;
};
// Bit data is averaged in boxes: a gaussian sum means nothing on two levels.
template <DataClass k>
struct GaussianRow {
  static constexpr AreaKernel kKernel = GeomGaussian<k>;
};
template <>
struct GaussianRow<DataClass::Bit> {
  static constexpr AreaKernel kKernel = GeomBoxGeneral<DataClass::Bit>;
};
template <DataClass k>
struct GaussianScaledRow : GaussianRow<k> {};
template <>
struct GaussianScaledRow<DataClass::Bit> {
  static constexpr AreaKernel kKernel = GeomBoxScaled<DataClass::Bit>;
};

void SetConstant(GeomBandCommon& band, double constant, const BandFormat& format) {
  const double fill = FillConstant(constant, format);
  band.constantFloat = static_cast<float>(fill);
  band.constant = format.dataClass == DataClass::Unconstrained ? 0 : static_cast<uint32_t>(fill);
}

// The rows of output row y: its footprint from `low` to `high` in y'.
void RowsOf(GeomBandCommon& band, double low, double high) {
  band.rowMin = low;
  band.rowMax = high;
  band.rowLo = static_cast<int32_t>(Trunc(low));
  band.rowHi = static_cast<int32_t>(Trunc(high));
}

// A range of source rows, both included.
struct RowRange {
  int64_t lo, hi;
};

struct GeometryState : ElementState {
  Sampling sampling = Sampling::NearestNeighbor;
  bool flipped = false;  // d < 0: the whole source is read
  std::array<std::unique_ptr<GeomSampleBand>, 3> sample;
  std::array<GeomAreaBand, 3> area;
  bool areaImplementation = false;
};

GeometryState& StateOf(PEDef& element) { return static_cast<GeometryState&>(*ContextOf(element).state); }

bool CreateGeometry(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) GeometryState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  state->sampling = static_cast<Sampling>(element.technique->number);
  state->areaImplementation = state->sampling == Sampling::Antialias || state->sampling == Sampling::Gaussian;
  ContextOf(element).state.reset(state);
  return true;
}
bool CreateGeometrySampled(FloDef& flo, PEDef& element) { return CreateGeometry(flo, element); }
bool CreateGeometryArea(FloDef& flo, PEDef& element) { return CreateGeometry(flo, element); }

uint8_t SelectedMask(const PEDef& element) {
  const auto& params = static_cast<const GeometryParams&>(*element.privateBlock);
  uint8_t mask = 0;
  for (int b = 0; b < element.bandCount; ++b)
    if (params.selected[b]) mask |= static_cast<uint8_t>(1u << b);
  return mask;
}

// The least and greatest y' that the band's output row y reads: the sampling bands the y' of its
// pixels, the area bands their boxes or gaussian windows.
std::pair<double, double> RowSpanOf(const GeometryState& state, const GeometryParams& p, const PEDef& element, int b,
                                    uint32_t y) {
  const double width = element.format[b].width;
  const double top = p.d * y + p.ty;
  if (!state.areaImplementation) {
    // A line without pixels reads the rows of its first position alone.
    const double last = top + p.c * std::max(width - 1, 0.0);
    return {std::min(top, last), std::max(top, last)};
  }
  const double across = width * p.c;
  if (state.sampling == Sampling::Gaussian) {
    const double radius = static_cast<const GaussianGeometryParams&>(*element.techniqueBlock).radius;
    return {top - radius - 1.00001 + std::min(0.0, across), top + radius + 1.99999 + std::max(0.0, across)};
  }
  return {top + std::min(0.0, across) + std::min(0.0, p.d), top + std::max(0.0, across) + std::max(0.0, p.d)};
}

// The rows that the band's current output row needs, by its footprint (bilinear one row more below,
// which the activation adds). Streaming down from above the source, a row stays above it (-1) while
// its y' is negative, although a y' in (-1, 0) would truncate to row 0: once the rows have begun
// above the source, they enter it only at y' 0.
void SetRows(GeometryState& state, const GeometryParams& p, const PEDef& element, int b, uint32_t y) {
  const auto [low, high] = RowSpanOf(state, p, element, b, y);
  GeomBandCommon& common = state.areaImplementation ? static_cast<GeomBandCommon&>(state.area[b]) : *state.sample[b];
  RowsOf(common, low, high);
  if (!state.flipped && y > 0) {
    const auto [firstLow, firstHigh] = RowSpanOf(state, p, element, b, 0);
    if (Trunc(firstLow) < 0 && low < 0) common.rowLo = -1;
    if (Trunc(firstHigh) < 0 && high < 0) common.rowHi = -1;
  }
  if (!state.areaImplementation) return;
  GeomAreaBand& band = state.area[b];
  const double top = p.d * y + p.ty;
  // A bit band under GAUSSIAN averages the box of the gaussian window.
  if (state.sampling == Sampling::Gaussian) {
    const double radius = static_cast<const GaussianGeometryParams&>(*element.techniqueBlock).radius;
    band.pixRowMin = top - radius - 1.00001;
    band.pixRowMax = top + radius + 1.99999;
    band.colMin = p.b * y + p.tx - radius - 1.00001;
    band.colMax = p.b * y + p.tx + radius + 1.99999;
    return;
  }
  band.colMin = p.b * y + p.tx + std::min(0.0, p.a) + std::min(0.0, p.b);
  band.colMax = p.b * y + p.tx + std::max(0.0, p.a) + std::max(0.0, p.b);
  band.pixRowMin = top + std::min(0.0, p.c) + std::min(0.0, p.d);
  band.pixRowMax = top + std::max(0.0, p.c) + std::max(0.0, p.d);
}

GeomBandCommon& CommonOf(GeometryState& state, int b) {
  return state.areaImplementation ? static_cast<GeomBandCommon&>(state.area[b]) : *state.sample[b];
}

// The rows to map for the band's current output row: from its lowest row (one more above, already
// in hand, for the rounding of stepped positions) to its highest (one more for bilinear), within the
// source. A position that rounds below the highest row reads as outside.
RowRange RowsNeeded(const GeometryState& state, const GeomBandCommon& band, int64_t rows) {
  const int64_t extra = state.sampling == Sampling::Bilinear ? 1 : 0;
  return {std::max<int64_t>(int64_t{band.rowLo} - 1, 0), std::min<int64_t>(int64_t{band.rowHi} + extra, rows - 1)};
}

// Both implementations: the band records, the column tables of b = c = 0, the threshold of each
// selected band, and the bypass of the others.
bool InitializeGeometryBands(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  GeometryState& state = StateOf(element);
  const auto& p = static_cast<const GeometryParams&>(*element.privateBlock);
  state.flipped = p.d < 0;
  ReceptorRec& receptor = context.receptors[kSourceInput];
  const uint8_t bands = static_cast<uint8_t>((1u << element.bandCount) - 1);
  const uint8_t mask = SelectedMask(element);
  const bool scalingOnly = p.b == 0 && p.c == 0;
  for (int b = 0; b < element.bandCount; ++b) {
    const BandFormat& in = element.inputs[kSourceInput].format[b];
    const uint32_t width = element.format[b].width;
    state.sample[b].reset();
    state.area[b] = {};
    if (!(mask & (1u << b))) {
      state.area[b].flags = kNotSelected;
      continue;
    }
    GeomBandCommon* common = nullptr;
    if (state.areaImplementation) {
      GeomAreaBand& band = state.area[b];
      band.flags = (p.a != 0 ? kANonZero : 0) | (p.b != 0 ? kBNonZero : 0) | (p.c != 0 ? kCNonZero : 0) |
                   (p.d != 0 ? kDNonZero : 0) | (p.d < 0 ? kDNegative : 0);
      band.levels = in.levels;
      band.fillKernel = KernelOfClass<FillRow>(in.dataClass);
      const bool gaussian = state.sampling == Sampling::Gaussian;
      band.kernel = gaussian ? KernelOfClass<GaussianRow>(in.dataClass) : KernelOfClass<BoxGeneralRow>(in.dataClass);
      common = &band;
    } else {
      state.sample[b] = std::make_unique<GeomSampleBand>();
      GeomSampleBand& band = *state.sample[b];
      band.fillKernel = KernelOfClass<FillRow>(in.dataClass);
      const bool bilinear = state.sampling == Sampling::Bilinear;
      band.kernel =
          bilinear ? KernelOfClass<BilinearGeneralRow>(in.dataClass) : KernelOfClass<NearestGeneralRow>(in.dataClass);
      common = &band;
    }
    SetConstant(*common, p.constant[b], in);
    common->outputWidth = width;
    common->inputWidth = in.width;
    common->inputHeight = in.height;
    SetRows(state, p, element, b, 0);
    if (scalingOnly && state.areaImplementation) {
      // Each output column's box, once for the execution.
      GeomAreaBand& band = state.area[b];
      const bool gaussian = state.sampling == Sampling::Gaussian;
      band.kernel =
          gaussian ? KernelOfClass<GaussianScaledRow>(in.dataClass) : KernelOfClass<BoxScaledRow>(in.dataClass);
      band.colLo.resize(width);
      band.colHi.resize(width);
      for (uint32_t j = 0; j < width; ++j) {
        band.colLo[j] = static_cast<int32_t>(std::max<int64_t>(0, Trunc(band.colMin + j * p.a)));
        band.colHi[j] =
            static_cast<int32_t>(BoxEnd(Trunc(band.colMax + j * p.a), band.colLo[j], int64_t{in.width} - 1));
      }
    } else if (scalingOnly) {
      // Each output column's source column (and fraction), stepped as a line steps through them.
      GeomSampleBand& band = *state.sample[b];
      const bool bilinear = state.sampling == Sampling::Bilinear;
      band.kernel =
          bilinear ? KernelOfClass<BilinearScaledRow>(in.dataClass) : KernelOfClass<NearestScaledRow>(in.dataClass);
      band.columns.assign(width, -1);
      if (bilinear) band.fractions.assign(width, 0);
      band.firstColumn = static_cast<int32_t>(width);
      band.lastColumn = -1;
      double x = p.tx;
      for (uint32_t j = 0; j < width; ++j, x += p.a) {
        const int64_t column = Trunc(x);
        if (column < 0 || column >= in.width) continue;
        band.columns[j] = static_cast<int32_t>(column);
        if (bilinear) band.fractions[j] = x - static_cast<double>(column);
        band.lastColumn = static_cast<int32_t>(j);
        band.firstColumn = std::min(band.firstColumn, static_cast<int32_t>(j));
      }
    }
    // Every source row can be mapped. A streaming band runs once the rows of its first line are
    // in; a flipped one waits for all rows.
    const int64_t extra = state.sampling == Sampling::Bilinear ? 1 : 0;
    uint32_t threshold = std::max<uint32_t>(in.height, 1);
    if (!state.flipped)
      threshold = static_cast<uint32_t>(std::clamp<int64_t>(int64_t{common->rowHi} + 1 + extra, 1, threshold));
    if (!InitReceptor(flo, element, receptor, in.height, threshold, static_cast<uint8_t>(1u << b),
                      bands & ~mask & kAllBands))
      return false;
  }
  // With no band selected every band passes straight through.
  if (!mask) return InitReceptor(flo, element, receptor, 0, 1, 0, bands);
  return InitEmitter(flo, element, 0, -1);
}

bool InitializeGeometrySampled(FloDef& flo, PEDef& element) { return InitializeGeometryBands(flo, element); }

bool InitializeGeometryArea(FloDef& flo, PEDef& element) {
  // A gaussian radius below 1 is taken as 2.
  if (StateOf(element).sampling == Sampling::Gaussian) {
    auto& g = static_cast<GaussianGeometryParams&>(*element.techniqueBlock);
    if (g.radius < 1) g.radius = 2;
  }
  return InitializeGeometryBands(flo, element);
}

// One output line of the band: the fill kernel outside the source, else its kernel.
void GeometryLine(GeometryState& state, const GeometryParams& p, const PEDef& element, int b, uint8_t* out,
                  const std::vector<uint8_t*>& map, bool inside) {
  if (state.areaImplementation) {
    GeomAreaBand& band = state.area[b];
    if (inside)
      band.kernel(out, map, p, band, element);
    else
      band.fillKernel(out, band.outputWidth, band.Constant(element.format[b].dataClass));
    return;
  }
  GeomSampleBand& band = *state.sample[b];
  const int32_t row = state.sampling == Sampling::Bilinear ? band.rowLo : band.rowHi;
  if (inside)
    band.kernel(out, map, row, p, band);
  else
    band.fillKernel(out, band.outputWidth, band.Constant(element.format[b].dataClass));
}

// Streaming (d >= 0): each output line as soon as the rows it reads have arrived, only those rows
// mapped, and the rows above them released. Flipped: once the whole source has arrived.
bool GeometryBand(FloDef& flo, PEDef& element, int b, bool& blocked) {
  PETex& context = ContextOf(element);
  GeometryState& state = StateOf(element);
  const auto& p = static_cast<const GeometryParams&>(*element.privateBlock);
  BandRec& source = context.receptors[kSourceInput].band[b];
  BandRec& output = context.emitter[b];
  GeomBandCommon& band = CommonOf(state, b);
  const uint32_t height = output.format->height;
  // Rows that never came count as outside the source once it has ended.
  const int64_t rows = source.final ? std::min<int64_t>(band.inputHeight, source.endOfData) : band.inputHeight;
  if (state.flipped) {
    if (source.endOfData < band.inputHeight && !source.final) return true;
    if (rows && !MapLines(flo, context, source, 0, 0, static_cast<uint32_t>(rows), false)) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
    band.firstRow = 0;
    band.lastRow = static_cast<int32_t>(rows - 1);
  }
  while (output.current < height) {
    SetRows(state, p, element, b, output.current);
    band.outputRow = output.current;
    const RowRange need = RowsNeeded(state, band, rows);
    // Outside the source when the rows the line reads lie wholly above or below it.
    const int64_t extra = state.sampling == Sampling::Bilinear ? 1 : 0;
    const int64_t readLo = std::max<int64_t>(band.rowLo, 0);
    const int64_t readHi = std::min<int64_t>(int64_t{band.rowHi} + extra, rows - 1);
    const bool inside =
        state.flipped ? !(band.rowHi < 0 || band.rowLo > band.lastRow) : !(readHi < 0 || readLo > readHi);
    if (inside && !state.flipped) {
      if (need.hi >= source.endOfData) break;  // wait for the rows
      const auto first = static_cast<uint32_t>(need.lo);
      if (!MapLines(flo, context, source, first, first, static_cast<uint32_t>(need.hi - need.lo + 1), false)) {
        if (!flo.Failed()) FloError(flo, element, FloErrorCode::Implementation);
        return false;
      }
      band.firstRow = static_cast<int32_t>(need.lo);
      band.lastRow = static_cast<int32_t>(need.hi);
    }
    uint8_t* out = GetOutputLine(flo, context, output, true);
    if (!out) {
      blocked = !flo.Failed();
      return !flo.Failed();
    }
    GeometryLine(state, p, element, b, out, source.lineMap, inside);
    ++output.current;
  }
  if (output.current == height) {
    output.final = true;
    FlushOutput(flo, context, output);
    DisableSource(flo, context, source, true);
    return !flo.Failed();
  }
  if (state.flipped) return true;
  // Rows above those of the next line go; the band is ready again when that line's last row is in.
  SetRows(state, p, element, b, output.current);
  const RowRange need = RowsNeeded(state, band, band.inputHeight);
  source.current = static_cast<uint32_t>(std::clamp<int64_t>(need.lo, source.firstHeld, source.endOfData));
  const int64_t extra = state.sampling == Sampling::Bilinear ? 1 : 0;
  const int64_t last = std::min<int64_t>(int64_t{band.rowHi} + extra, int64_t{band.inputHeight} - 1);
  SetThreshold(source, static_cast<uint32_t>(std::clamp<int64_t>(last - int64_t{source.current} + 1, 1,
                                                                 std::max<int64_t>(band.inputHeight, 1))));
  ReleaseSourceLines(flo, context, source);
  return !flo.Failed();
}

bool ActivateGeometryBands(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  const auto& params = static_cast<const GeometryParams&>(*element.privateBlock);
  bool blocked = false;
  for (int b = 0; b < element.bandCount; ++b) {
    if (!params.selected[b] || !(context.emitterMask & context.emitter[b].Bit())) continue;
    if (!GeometryBand(flo, element, b, blocked)) return false;
  }
  return blocked;
}
bool ActivateGeometrySampled(FloDef& flo, PEDef& element) { return ActivateGeometryBands(flo, element); }
bool ActivateGeometryArea(FloDef& flo, PEDef& element) { return ActivateGeometryBands(flo, element); }

// The band records and their tables go at the end of every execution.
void ResetGeometry(FloDef& flo, PEDef& element) {
  if (ContextOf(element).state) {
    GeometryState& state = StateOf(element);
    for (auto& band : state.sample) band.reset();
    state.area = {};
  }
  ResetReceptorsAndEmitter(flo, element);
}
void ResetGeometrySampled(FloDef& flo, PEDef& element) { ResetGeometry(flo, element); }
void ResetGeometryArea(FloDef& flo, PEDef& element) { ResetGeometry(flo, element); }

// The acceptors, offered the element in this order: area, bilinear, nearest.
bool AcceptArea(PEDef& element, uint16_t technique) {
  if (technique != static_cast<uint16_t>(Sampling::Antialias) && technique != static_cast<uint16_t>(Sampling::Gaussian))
    return false;
  element.execution = {
      CreateGeometryArea, InitializeGeometryArea, ActivateGeometryArea, nullptr, ResetGeometryArea, nullptr};
  return true;
}
bool AcceptSampled(PEDef& element, uint16_t technique, Sampling sampling) {
  if (technique != static_cast<uint16_t>(sampling)) return false;
  element.execution = {CreateGeometrySampled,   InitializeGeometrySampled,
                       ActivateGeometrySampled, nullptr,
                       ResetGeometrySampled,    nullptr};
  return true;
}

bool miAnalyzeGeometry(FloDef& flo, PEDef& element) {
  const uint16_t technique = element.technique ? element.technique->number : 0;
  if (AcceptArea(element, technique) || AcceptSampled(element, technique, Sampling::Bilinear) ||
      AcceptSampled(element, technique, Sampling::NearestNeighbor))
    return true;
  FloError(flo, element, FloErrorCode::Implementation);
  return false;
}

}  // namespace

void AddGeometryElement() {
  elementTable[static_cast<uint16_t>(ElementType::Geometry)] = {MakeGeometry, miAnalyzeGeometry};
}

}  // namespace xserver::xie
