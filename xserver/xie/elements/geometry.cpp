// Geometry: each selected band resampled through an affine mapping of output to source
// locations, by nearest neighbour, bilinear interpolation, box averaging or a gaussian window.
// While the output's lines run down the source (d >= 0), each is written as soon as the source
// rows that it reads have arrived, and the rows above them are released; a mapping that runs up
// the source waits until it has arrived whole.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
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

// Pixel values of any data class as doubles.
double GetPixel(DataClass dataClass, const uint8_t* line, uint32_t i) {
  switch (dataClass) {
    case DataClass::Bit:
      return CanonicalLine<DataClass::Bit>::Get(line, i);
    case DataClass::Byte:
      return CanonicalLine<DataClass::Byte>::Get(line, i);
    case DataClass::Pair:
      return CanonicalLine<DataClass::Pair>::Get(line, i);
    case DataClass::Quad:
      return CanonicalLine<DataClass::Quad>::Get(line, i);
    default: {
      float value;
      std::memcpy(&value, line + size_t{i} * 4, 4);
      return value;
    }
  }
}

// Stores a value already rounded or truncated as the kernel requires.
void SetPixel(DataClass dataClass, uint8_t* line, uint32_t i, double value) {
  switch (dataClass) {
    case DataClass::Bit:
      CanonicalLine<DataClass::Bit>::Set(line, i, value != 0);
      return;
    case DataClass::Byte:
      CanonicalLine<DataClass::Byte>::Set(line, i, static_cast<uint32_t>(value));
      return;
    case DataClass::Pair:
      CanonicalLine<DataClass::Pair>::Set(line, i, static_cast<uint32_t>(value));
      return;
    case DataClass::Quad:
      CanonicalLine<DataClass::Quad>::Set(line, i, static_cast<uint32_t>(value));
      return;
    default: {
      const auto stored = static_cast<float>(value);
      std::memcpy(line + size_t{i} * 4, &stored, 4);
    }
  }
}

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

// One selected band at work: the whole source is mapped before the output is written.
struct BandWork {
  DataClass dataClass = DataClass::None;
  uint32_t inputWidth = 0, inputHeight = 0, levels = 0;
  double constant = 0;
  const std::vector<uint8_t*>* rows = nullptr;

  double At(int64_t row, int64_t column) const {
    return GetPixel(dataClass, (*rows)[static_cast<size_t>(row)], static_cast<uint32_t>(column));
  }
  bool Inside(int64_t row, int64_t column) const {
    return row >= 0 && row < inputHeight && column >= 0 && column < inputWidth;
  }
  // Integer classes round an interpolated value; the float class keeps it.
  double Rounded(double value) const {
    if (dataClass == DataClass::Unconstrained) return value;
    if (dataClass == DataClass::Bit) return value > 0.5 ? 1 : 0;
    return static_cast<double>(Trunc(value + 0.5));
  }
};

struct GeometryState : ElementState {
  Sampling sampling = Sampling::NearestNeighbor;
  // Without rotation or shear (b = c = 0) every output line reads the same source columns: they are
  // worked out once, for the execution.
  std::vector<double> columns;
};

double Nearest(const BandWork& band, double x, double y) {
  const int64_t r = Trunc(y);
  const int64_t k = Trunc(x);
  return band.Inside(r, k) ? band.At(r, k) : band.constant;
}

// With no rotation or shear the last source row is paired with itself; otherwise a location on
// the last row or column has no neighbour to interpolate with and gets the constant.
double Bilinear(const BandWork& band, double x, double y, bool scalingOnly) {
  const int64_t r = Trunc(y);
  const int64_t k = Trunc(x);
  const int64_t lastRow = int64_t{band.inputHeight} - 1;
  if (k < 0 || k >= int64_t{band.inputWidth} - 1 || r < 0 || r > lastRow) return band.constant;
  // Bit lines take the constant on the last row in either case.
  if ((!scalingOnly || band.dataClass == DataClass::Bit) && r >= lastRow) return band.constant;
  const int64_t r2 = r < lastRow ? r + 1 : r;
  const double fy = y - static_cast<double>(r);
  const double fx = x - static_cast<double>(k);
  const double value = (1 - fy) * (1 - fx) * band.At(r, k) + (1 - fy) * fx * band.At(r, k + 1) +
                       fy * (1 - fx) * band.At(r2, k) + fy * fx * band.At(r2, k + 1);
  return band.Rounded(value);
}

// The footprint's far edge is exclusive unless the box would be empty; the image's last row or
// column is then clamped to, so that it too is averaged.
int64_t BoxEnd(int64_t edge, int64_t lo, int64_t last) { return std::min(edge > lo ? edge - 1 : edge, last); }

// The average of the source pixels under the output pixel's footprint.
double Box(const BandWork& band, const GeometryParams& p, double x, double y) {
  const int64_t lastRow = int64_t{band.inputHeight} - 1;
  const int64_t rLo = std::max<int64_t>(Trunc(y + std::min(0.0, p.c) + std::min(0.0, p.d)), 0);
  const int64_t rHi = BoxEnd(Trunc(y + std::max(0.0, p.c) + std::max(0.0, p.d)), rLo, lastRow);
  const int64_t cLo = std::max<int64_t>(0, Trunc(x + std::min(0.0, p.a) + std::min(0.0, p.b)));
  const int64_t cHi = BoxEnd(Trunc(x + std::max(0.0, p.a) + std::max(0.0, p.b)), cLo, int64_t{band.inputWidth} - 1);
  double sum = 0;
  uint64_t count = 0;
  for (int64_t r = rLo; r <= rHi; ++r)
    for (int64_t k = cLo; k <= cHi; ++k) {
      sum += band.At(r, k);
      ++count;
    }
  if (count == 0) return band.constant;
  if (band.dataClass == DataClass::Bit) return Trunc(8 * sum / 7) >= static_cast<int64_t>(count) ? 1 : 0;
  if (band.dataClass == DataClass::Unconstrained) return sum / static_cast<double>(count);
  return std::floor(sum / static_cast<double>(count));
}

double Gaussian(const BandWork& band, const GaussianGeometryParams& g, double x, double y) {
  const int64_t radius = g.radius;  // at least 1: the copy procedure refuses 0
  const int64_t r0 = Trunc(y - static_cast<double>(radius - 1));
  const int64_t k0 = Trunc(x - static_cast<double>(radius - 1));
  const int64_t lastRow = int64_t{band.inputHeight} - 1;
  const int64_t lastColumn = int64_t{band.inputWidth} - 1;
  const double sigma2 = g.sigma * g.sigma;
  double sum = 0;
  bool any = false;
  for (int64_t j = std::max<int64_t>(r0, 0); j <= std::min(r0 + 2 * radius - 1, lastRow); ++j)
    for (int64_t k = std::max<int64_t>(k0, 0); k <= std::min(k0 + 2 * radius - 1, lastColumn); ++k) {
      const double dx = static_cast<double>(k) - x;
      const double dy = static_cast<double>(j) - y;
      const double distance = dx * dx + dy * dy;
      const double weight = g.simple ? std::exp2(-distance / sigma2) : std::exp(-distance / (2 * sigma2));
      sum += weight * band.At(j, k);
      any = true;
    }
  if (!any) return band.constant;
  double value = g.normalize * sum;
  if (band.dataClass == DataClass::Unconstrained) return value;
  if (value >= band.levels - 1.0) value = band.levels - 1.0;
  return value <= 0 ? 0 : static_cast<double>(Trunc(value));
}

void ResampleLine(const GeometryState& state, const GeometryParams& p, const PEDef& element, const BandWork& band,
                  uint8_t* out, uint32_t width, uint32_t y) {
  const bool scalingOnly = p.b == 0 && p.c == 0;
  const bool fromTable = state.columns.size() >= width;
  double accumulated = p.b * y + p.tx;
  double yy = p.d * y + p.ty;
  for (uint32_t j = 0; j < width; ++j, accumulated += p.a, yy += p.c) {
    const double x = fromTable ? state.columns[j] : accumulated;
    double value = band.constant;
    switch (state.sampling) {
      case Sampling::NearestNeighbor:
        value = Nearest(band, x, yy);
        break;
      case Sampling::Bilinear:
        value = Bilinear(band, x, yy, scalingOnly);
        break;
      case Sampling::Antialias:
        value = Box(band, p, x, yy);
        break;
      case Sampling::Gaussian:
        // Bit data is averaged in boxes; a gaussian sum is meaningless on two levels.
        value = band.dataClass == DataClass::Bit
                    ? Box(band, p, x, yy)
                    : Gaussian(band, static_cast<const GaussianGeometryParams&>(*element.techniqueBlock), x, yy);
        break;
    }
    SetPixel(band.dataClass, out, j, value);
  }
}

// The source rows that output line y may read, with a row more above for the rounding of the
// positions that the kernels step through: they read no row outside them. Below, the kernels
// truncate, and no row beyond the ceiling is read.
std::pair<int64_t, int64_t> RowsRead(const GeometryState& state, const GeometryParams& p, const PEDef& element,
                                     uint32_t width, uint32_t y) {
  const double first = p.d * y + p.ty;
  const double last = first + p.c * (width - 1.0);
  double lo = std::min(first, last), hi = std::max(first, last);
  const auto box = [&] {
    lo += std::min(0.0, p.c) + std::min(0.0, p.d);
    hi += std::max(0.0, p.c) + std::max(0.0, p.d);
  };
  switch (state.sampling) {
    case Sampling::NearestNeighbor:
      break;
    case Sampling::Bilinear:
      hi += 1;
      break;
    case Sampling::Antialias:
      box();
      break;
    case Sampling::Gaussian: {
      // Bit bands are averaged in boxes: both windows are allowed for.
      const double radius = static_cast<const GaussianGeometryParams&>(*element.techniqueBlock).radius;
      const double windowLo = lo - (radius - 1), windowHi = hi + radius;
      box();
      lo = std::min(lo, windowLo);
      hi = std::max(hi, windowHi);
      break;
    }
  }
  constexpr int64_t kMargin = 1;
  return {SaturatingInteger(std::floor(lo), INT32_MIN, INT32_MAX) - kMargin,
          SaturatingInteger(std::ceil(hi), INT32_MIN, INT32_MAX)};
}

bool CreateGeometry(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) GeometryState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  state->sampling = static_cast<Sampling>(element.technique->number);
  ContextOf(element).state.reset(state);
  return true;
}

uint8_t SelectedMask(const PEDef& element) {
  const auto& params = static_cast<const GeometryParams&>(*element.privateBlock);
  uint8_t mask = 0;
  for (int b = 0; b < element.bandCount; ++b)
    if (params.selected[b]) mask |= static_cast<uint8_t>(1u << b);
  return mask;
}

bool InitializeGeometry(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<GeometryState&>(*context.state);
  const auto& params = static_cast<const GeometryParams&>(*element.privateBlock);
  state.columns.clear();
  if (params.b == 0 && params.c == 0) {
    try {
      state.columns.resize(element.format[0].width);
    } catch (const std::bad_alloc&) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
    // Stepped as a line steps through them, so that the table gives the same positions.
    double x = params.tx;
    for (double& column : state.columns) {
      column = x;
      x += params.a;
    }
  }
  ReceptorRec& receptor = context.receptors[kSourceInput];
  const uint8_t bands = static_cast<uint8_t>((1u << element.bandCount) - 1);
  const uint8_t mask = SelectedMask(element);
  for (int b = 0; b < element.bandCount; ++b) {
    if (!(mask & (1u << b))) continue;
    // Every source row can be mapped. A streaming band runs once the rows of its first line are
    // in; the others wait for all rows.
    const uint32_t height = element.inputs[kSourceInput].format[b].height;
    uint32_t threshold = std::max<uint32_t>(height, 1);
    if (params.d >= 0) {
      const auto [lo, hi] = RowsRead(state, params, element, element.format[b].width, 0);
      threshold = static_cast<uint32_t>(std::clamp<int64_t>(hi + 1, 1, threshold));
    }
    if (!InitReceptor(flo, element, receptor, height, threshold, static_cast<uint8_t>(1u << b),
                      bands & ~mask & kAllBands))
      return false;
  }
  // With no band selected every band passes straight through.
  if (!mask && !InitReceptor(flo, element, receptor, 0, 1, 0, bands)) return false;
  return InitEmitter(flo, element, 0, -1);
}

// Writes the output lines whose source rows have arrived, mapping only those rows and releasing
// the rows above them; false after an error. `blocked` is set when a consumer must run first.
bool StreamBand(FloDef& flo, PEDef& element, int b, bool& blocked) {
  PETex& context = ContextOf(element);
  const auto& state = static_cast<const GeometryState&>(*context.state);
  const auto& params = static_cast<const GeometryParams&>(*element.privateBlock);
  BandRec& source = context.receptors[kSourceInput].band[b];
  BandRec& output = context.emitter[b];
  const BandFormat& in = *source.format;
  const uint32_t width = output.format->width;
  const uint32_t height = output.format->height;
  // Rows that never came count as outside the source once it has ended.
  const uint32_t rows = source.final ? std::min(in.height, source.endOfData) : in.height;
  BandWork work{in.dataClass, in.width, rows, in.levels, FillConstant(params.constant[b], in), &source.lineMap};
  const auto clamped = [&](uint32_t y) {
    const auto [lo, hi] = RowsRead(state, params, element, width, y);
    return std::pair<int64_t, int64_t>{std::max<int64_t>(lo, 0), std::min<int64_t>(hi, int64_t{rows} - 1)};
  };
  while (output.current < height) {
    const auto [lo, hi] = clamped(output.current);
    if (lo <= hi) {
      if (hi >= source.endOfData) break;  // wait for the rows
      const auto first = static_cast<uint32_t>(lo);
      if (!MapLines(flo, context, source, first, first, static_cast<uint32_t>(hi - lo + 1), false)) {
        if (!flo.Failed()) FloError(flo, element, FloErrorCode::Implementation);
        return false;
      }
    }
    uint8_t* out = GetOutputLine(flo, context, output, true);
    if (!out) {
      blocked = !flo.Failed();
      if (flo.Failed()) return false;
      break;
    }
    ResampleLine(state, params, element, work, out, width, output.current);
    ++output.current;
  }
  if (output.current == height) {
    FlushOutput(flo, context, output);
    DisableSource(flo, context, source, true);
    return !flo.Failed();
  }
  // Rows above those of the next line go; the band is ready again when that line's last row is in.
  const auto [lo, hi] = clamped(output.current);
  source.current = static_cast<uint32_t>(std::clamp<int64_t>(lo, source.firstHeld, source.endOfData));
  const int64_t wanted = hi + 1 - int64_t{source.current};
  const int64_t room = int64_t{in.height} - source.current;
  source.threshold = static_cast<uint32_t>(std::max<int64_t>(1, std::min(wanted, room)));
  ReleaseSourceLines(flo, context, source);
  return !flo.Failed();
}

bool ActivateGeometry(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  const auto& state = static_cast<const GeometryState&>(*context.state);
  const auto& params = static_cast<const GeometryParams&>(*element.privateBlock);
  bool blocked = false;
  for (int b = 0; b < element.bandCount; ++b) {
    BandRec& source = context.receptors[kSourceInput].band[b];
    BandRec& output = context.emitter[b];
    if (!params.selected[b] || !(context.emitterMask & output.Bit())) continue;
    if (params.d >= 0) {
      if (!StreamBand(flo, element, b, blocked)) return false;
      continue;
    }
    const BandFormat& in = *source.format;
    // Any output line may need any source row, so the band waits for all of them.
    if (source.endOfData < in.height && !source.final) continue;
    BandWork work{in.dataClass,
                  in.width,
                  std::min(in.height, source.endOfData),
                  in.levels,
                  FillConstant(params.constant[b], in),
                  &source.lineMap};
    if (work.inputHeight && !MapLines(flo, context, source, 0, 0, work.inputHeight, false)) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
    const uint32_t width = output.format->width;
    while (output.current < output.format->height) {
      uint8_t* out = GetOutputLine(flo, context, output, true);
      if (!out) return false;
      ResampleLine(state, params, element, work, out, width, output.current);
      ++output.current;
    }
    output.final = true;
    FlushOutput(flo, context, output);
    DisableSource(flo, context, source, true);
  }
  return blocked;
}

bool miAnalyzeGeometry(FloDef& flo, PEDef& element) {
  switch (static_cast<Sampling>(element.technique ? element.technique->number : 0)) {
    case Sampling::Antialias:
    case Sampling::Bilinear:
    case Sampling::Gaussian:
    case Sampling::NearestNeighbor:
      break;
    default:
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
  }
  element.execution = {CreateGeometry, InitializeGeometry,       ActivateGeometry,
                       nullptr,        ResetReceptorsAndEmitter, nullptr};
  return true;
}

}  // namespace

void AddGeometryElement() {
  elementTable[static_cast<uint16_t>(ElementType::Geometry)] = {MakeGeometry, miAnalyzeGeometry};
}

}  // namespace xserver::xie
