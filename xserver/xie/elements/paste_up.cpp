// PasteUp: one output image composed of tiles, each source image placed at its position and
// clipped to the output, later tiles over earlier ones; what no tile covers holds the band's
// constant. The output is written line by line as the tiles' lines arrive.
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

namespace xserver::xie {
namespace {

constexpr size_t kPasteUpBytes = 28;  // fixed fields; the tiles follow
constexpr size_t kTileBytes = 12;
constexpr uint32_t kPitchAlignment = 32;

struct TilePlace {
  int32_t dstX = 0, dstY = 0;
};

struct PasteUpParams : ElementPrivate {
  std::vector<TilePlace> tiles;  // by input
  std::array<float, 3> constant{};
  uint32_t width = 0, height = 0;
};

const PasteUpParams& ParamsOf(const PEDef& element) { return static_cast<const PasteUpParams&>(*element.privateBlock); }

bool PrepPasteUp(FloDef& flo, PEDef& element) {
  const PasteUpParams& params = ParamsOf(element);
  for (InputRec& input : element.inputs) {
    input.bandCount = input.source->bandCount;
    input.format = input.source->format;
  }
  const InputRec& first = element.inputs.front();
  element.bandCount = first.bandCount;
  for (int b = 0; b < element.bandCount; ++b) {
    if (!first.format[b].Canonic()) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
    BandFormat& format = element.format[b];
    format = first.format[b];
    format.width = params.width;
    format.height = params.height;
    const uint64_t pitch = (uint64_t{format.stride} * params.width + kPitchAlignment - 1) / kPitchAlignment;
    if (pitch * kPitchAlignment > UINT32_MAX) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
    format.pitch = static_cast<uint32_t>(pitch * kPitchAlignment);
  }
  for (const InputRec& input : element.inputs) {
    bool fits = input.bandCount == element.bandCount;
    for (int b = 0; fits && b < element.bandCount; ++b) {
      const BandFormat& in = input.format[b];
      const BandFormat& out = element.format[b];
      fits =
          in.dataClass == out.dataClass && in.depth == out.depth && in.levels == out.levels && in.stride == out.stride;
    }
    if (!fits) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
  }
  return true;
}

constexpr DefinitionVector kPasteUpDefinition{PrepPasteUp, nullptr};

PEDef* MakePasteUp(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::PasteUp);
  if (raw.bytes.size() < kPasteUpBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t tileCount = in.U16();
  in.Skip(2);
  const uint32_t width = in.U32();
  const uint32_t height = in.U32();
  std::array<float, 3> constant{};
  for (float& value : constant) value = static_cast<float>(DecodeXieFloat(in.U32()));
  // The tiles must lie within the element.
  if (kPasteUpBytes + size_t{tileCount} * kTileBytes > raw.bytes.size()) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  if (tileCount == 0) {
    FloErrorAt(flo, tag, type, FloErrorCode::Source);
    return nullptr;
  }
  std::vector<uint16_t> sources(tileCount);
  std::vector<TilePlace> places(tileCount);
  for (uint16_t j = 0; j < tileCount; ++j) {
    sources[j] = in.U16();
    in.Skip(2);
    places[j].dstX = in.I32();
    places[j].dstY = in.I32();
    if (sources[j] == 0) {
      FloErrorAt(flo, tag, type, FloErrorCode::Source);
      return nullptr;
    }
  }
  PasteUpParams* params = nullptr;
  PEDef* element = MakeElementWith(flo, tag, raw, type, tileCount, kProcessElement, params);
  if (!element) return nullptr;
  element->definition = &kPasteUpDefinition;
  params->tiles = std::move(places);
  params->constant = constant;
  params->width = width;
  params->height = height;
  for (uint16_t j = 0; j < tileCount; ++j) element->inputs[j].sourceTag = sources[j];
  // An output without lines would never be finished, and is refused; one of lines without pixels is pasted.
  if (height == 0) FloValueError(flo, *element, 0);
  return element;
}

// The part of one tile that lands in the output, for one band.
struct TileRecord {
  uint32_t input = 0;
  uint32_t srcX = 0, srcY = 0;  // first source pixel and line used
  uint32_t dstX = 0, dstY = 0;  // where they go
  uint32_t width = 0, height = 0;
};

struct PasteUpBand {
  std::vector<TileRecord> tiles;  // in list order
  float floatConstant = 0;
  uint32_t intConstant = 0;
};

struct PasteUpState : ElementState {
  std::array<PasteUpBand, 3> bands;
};

PasteUpState& StateOf(PEDef& element) { return static_cast<PasteUpState&>(*ContextOf(element).state); }

bool CreatePasteUp(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) PasteUpState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

// A constrained band's constant: rounded, 0 for values not above 0, at most the top level.
uint32_t IntegerConstant(float constant, uint32_t levels) {
  if (!(constant > 0)) return 0;
  const auto rounded =
      static_cast<uint64_t>(SaturatingInteger(static_cast<long double>(constant) + 0.5L, 0, INT64_MAX));
  return static_cast<uint32_t>(std::min<uint64_t>(rounded, levels - 1));
}

bool ClassSupported(DataClass dataClass) {
  switch (dataClass) {
    case DataClass::Bit:
    case DataClass::Byte:
    case DataClass::Pair:
    case DataClass::Quad:
    case DataClass::Unconstrained:
      return true;
    default:
      return false;
  }
}

bool InitializePasteUp(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  PasteUpState& state = StateOf(element);
  const PasteUpParams& params = ParamsOf(element);
  if (!InitReceptors(flo, element, 0, 1) || !InitEmitter(flo, element, 0, -1)) return false;
  for (int b = 0; b < element.bandCount; ++b) {
    const BandFormat& out = element.format[b];
    PasteUpBand& band = state.bands[b];
    if (!ClassSupported(out.dataClass)) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
    band.tiles.clear();
    band.floatConstant = params.constant[b];
    band.intConstant = out.dataClass == DataClass::Unconstrained ? 0 : IntegerConstant(params.constant[b], out.levels);
    for (uint32_t j = 0; j < element.inputs.size(); ++j) {
      const BandFormat& in = element.inputs[j].format[b];
      const int64_t dstX = params.tiles[j].dstX, dstY = params.tiles[j].dstY;
      const int64_t left = std::max<int64_t>(dstX, 0), top = std::max<int64_t>(dstY, 0);
      const int64_t right = std::min<int64_t>(dstX + in.width, out.width);
      const int64_t bottom = std::min<int64_t>(dstY + in.height, out.height);
      BandRec& source = context.receptors[j].band[b];
      if (left >= right || top >= bottom) {
        // Never read: the element does not wait for its data.
        DisableSource(flo, context, source, true);
        continue;
      }
      band.tiles.push_back(TileRecord{j, static_cast<uint32_t>(left - dstX), static_cast<uint32_t>(top - dstY),
                                      static_cast<uint32_t>(left), static_cast<uint32_t>(top),
                                      static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top)});
    }
  }
  return true;
}

void FillLine(const BandFormat& format, const PasteUpBand& band, uint8_t* out) {
  switch (format.dataClass) {
    case DataClass::Bit:
      std::memset(out, band.intConstant ? 0xFF : 0, format.pitch / 8);
      return;
    case DataClass::Unconstrained:
      for (uint32_t x = 0; x < format.width; ++x) std::memcpy(out + size_t{x} * 4, &band.floatConstant, 4);
      return;
    case DataClass::Byte:
      for (uint32_t x = 0; x < format.width; ++x) CanonicalLine<DataClass::Byte>::Set(out, x, band.intConstant);
      return;
    case DataClass::Pair:
      for (uint32_t x = 0; x < format.width; ++x) CanonicalLine<DataClass::Pair>::Set(out, x, band.intConstant);
      return;
    default:
      for (uint32_t x = 0; x < format.width; ++x) CanonicalLine<DataClass::Quad>::Set(out, x, band.intConstant);
  }
}

void CopyTile(const BandFormat& format, const TileRecord& tile, const uint8_t* in, uint8_t* out) {
  if (format.dataClass == DataClass::Bit) {
    for (uint32_t k = 0; k < tile.width; ++k)
      CanonicalLine<DataClass::Bit>::Set(out, tile.dstX + k, CanonicalLine<DataClass::Bit>::Get(in, tile.srcX + k));
    return;
  }
  const size_t bytes = format.stride / 8;  // whole bytes per pixel in the other classes
  std::memcpy(out + tile.dstX * bytes, in + tile.srcX * bytes, tile.width * bytes);
}

// Writes the band's lines while every tile on them has its line; true when the output had to be
// handed on first, false when the element waits or failed.
bool PasteBandLines(FloDef& flo, PETex& context, const PasteUpBand& band, int b) {
  BandRec& output = context.emitter[b];
  const BandFormat& format = *output.format;
  while (output.current < format.height) {
    const uint32_t y = output.current;
    uint8_t* out = GetOutputLine(flo, context, output, true);
    if (!out) return !flo.Failed();
    FillLine(format, band, out);
    for (const TileRecord& tile : band.tiles) {
      if (y < tile.dstY || y - tile.dstY >= tile.height) continue;
      BandRec& source = context.receptors[tile.input].band[b];
      source.current = tile.srcY + (y - tile.dstY);
      const uint8_t* in = GetSourceLine(flo, context, source, 1, true);
      if (!in) {
        // The line is written again when the tile's data arrives.
        if (source.final) FloError(flo, *context.element, FloErrorCode::Implementation);
        return false;
      }
      CopyTile(format, tile, in, out);
    }
    // Tiles whose last line this was let go of the rest of their data.
    for (const TileRecord& tile : band.tiles)
      if (tile.dstY + tile.height == y + 1) DisableSource(flo, context, context.receptors[tile.input].band[b], true);
    ++output.current;
  }
  FlushOutput(flo, context, output);
  return false;
}

bool ActivatePasteUp(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  PasteUpState& state = StateOf(element);
  bool again = false;
  for (int b = 0; b < element.bandCount && !flo.Failed(); ++b) {
    if (!(context.emitterMask & context.emitter[b].Bit())) continue;
    again = PasteBandLines(flo, context, state.bands[b], b) || again;
  }
  return again && !flo.Failed();
}

void ResetPasteUp(FloDef& flo, PEDef& element) {
  if (ContextOf(element).state) StateOf(element).bands = {};
  ResetReceptorsAndEmitter(flo, element);
}

bool miAnalyzePasteUp(FloDef&, PEDef& element) {
  element.execution = {CreatePasteUp, InitializePasteUp, ActivatePasteUp, nullptr, ResetPasteUp, nullptr};
  return true;
}

}  // namespace

void AddPasteUpElement() {
  elementTable[static_cast<uint16_t>(ElementType::PasteUp)] = {MakePasteUp, miAnalyzePasteUp};
}

}  // namespace xserver::xie
