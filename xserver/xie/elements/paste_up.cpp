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
  bool active = true;  // until the tile's last line is pasted
  uint32_t srcX = 0;   // first source pixel used
  uint32_t dstX = 0;   // first output pixel written
  uint32_t dstY = 0;   // first output line written
  uint32_t width = 0;  // pixels pasted per line
  uint32_t height = 0;
  uint32_t input = 0;  // the tile's position in the list
};

using FillProc = void (*)(uint8_t* line, float floatConstant, uint32_t intConstant, uint32_t width);
using CopyProc = void (*)(const uint8_t* source, uint32_t srcX, uint8_t* line, uint32_t dstX, uint32_t count);

struct PasteUpBand {
  FillProc fill = nullptr;
  CopyProc copy = nullptr;
  uint32_t nextLine = 0;  // the next output line at which some tile needs attention
  uint32_t intConstant = 0;
  float floatConstant = 0;
  std::vector<TileRecord> tiles;  // in list order
};

struct PasteUpState : ElementState {
  std::array<PasteUpBand, 3> bands;
};

PasteUpState& StateOf(PEDef& element) { return static_cast<PasteUpState&>(*ContextOf(element).state); }

bool CreatePasteUp(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, true, false)) return false;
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

// Fill and copy by the output class.
void FillBits(uint8_t* line, float, uint32_t intConstant, uint32_t width) {
  const uint32_t word = intConstant ? ~0u : 0;
  for (size_t i = 0; i < (size_t{width} + 31) / 32; ++i) std::memcpy(line + i * 4, &word, 4);
}
template <class T>
void FillValues(uint8_t* line, float, uint32_t intConstant, uint32_t width) {
  const auto value = static_cast<T>(intConstant);
  for (uint32_t x = 0; x < width; ++x) std::memcpy(line + size_t{x} * sizeof(T), &value, sizeof(T));
}
void FillFloats(uint8_t* line, float floatConstant, uint32_t, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x) std::memcpy(line + size_t{x} * 4, &floatConstant, 4);
}
void CopyBits(const uint8_t* source, uint32_t srcX, uint8_t* line, uint32_t dstX, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k)
    CanonicalLine<DataClass::Bit>::Set(line, dstX + k, CanonicalLine<DataClass::Bit>::Get(source, srcX + k));
}
template <size_t kBytes>
void CopyValues(const uint8_t* source, uint32_t srcX, uint8_t* line, uint32_t dstX, uint32_t count) {
  std::memcpy(line + size_t{dstX} * kBytes, source + size_t{srcX} * kBytes, size_t{count} * kBytes);
}

struct PasteProcs {
  FillProc fill;
  CopyProc copy;
};

// Null for a class that cannot be pasted.
const PasteProcs* ProcsFor(DataClass dataClass) {
  static constexpr PasteProcs kBit{FillBits, CopyBits}, kByte{FillValues<uint8_t>, CopyValues<1>},
      kPair{FillValues<uint16_t>, CopyValues<2>}, kQuad{FillValues<uint32_t>, CopyValues<4>},
      kFloat{FillFloats, CopyValues<4>};
  switch (dataClass) {
    case DataClass::Bit:
      return &kBit;
    case DataClass::Byte:
      return &kByte;
    case DataClass::Pair:
      return &kPair;
    case DataClass::Quad:
      return &kQuad;
    case DataClass::Unconstrained:
      return &kFloat;
    default:
      return nullptr;
  }
}

bool Intersects(const TilePlace& place, const BandFormat& in, const BandFormat& out) {
  return int64_t{place.dstY} + in.height > 0 && int64_t{place.dstX} + in.width > 0 && place.dstX < int64_t{out.width} &&
         place.dstY < int64_t{out.height};
}

void Attend(BandRec& source) {
  ReceptorRec& receptor = *source.receptor;
  if (receptor.live & source.Bit()) receptor.attention |= source.Bit();
}

bool InitializePasteUp(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  PasteUpState& state = StateOf(element);
  const PasteUpParams& params = ParamsOf(element);
  if (!InitReceptors(flo, element, 0, 1) || !InitEmitter(flo, element, 0, -1)) return false;
  const auto inputs = static_cast<uint32_t>(element.inputs.size());
  for (int b = 0; b < element.bandCount; ++b) {
    const BandFormat& out = element.format[b];
    PasteUpBand& band = state.bands[b];
    band = {};
    const PasteProcs* procs = ProcsFor(out.dataClass);
    if (!procs) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
    band.fill = procs->fill;
    band.copy = procs->copy;
    band.nextLine = out.height - 1;
    band.floatConstant = params.constant[b];
    band.intConstant = out.dataClass == DataClass::Unconstrained ? 0 : IntegerConstant(params.constant[b], out.levels);
    uint32_t tileCount = 0;
    for (uint32_t j = 0; j < inputs; ++j) {
      const TilePlace& place = params.tiles[j];
      if (Intersects(place, element.inputs[j].format[b], out)) {
        ++tileCount;
        band.nextLine = std::min(band.nextLine, static_cast<uint32_t>(std::max(place.dstY, 0)));
      } else {
        // Never read: the element does not wait for its data.
        DisableSource(flo, context, context.receptors[j].band[b], true);
      }
    }
    try {
      band.tiles.reserve(tileCount);
    } catch (const std::bad_alloc&) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
  }
  for (uint32_t j = 0; j < inputs; ++j) {
    const TilePlace& place = params.tiles[j];
    for (int b = 0; b < element.bandCount; ++b) {
      BandRec& source = context.receptors[j].band[b];
      if (!(source.receptor->active & source.Bit())) continue;
      const BandFormat& in = element.inputs[j].format[b];
      const BandFormat& out = element.format[b];
      PasteUpBand& band = state.bands[b];
      TileRecord tile{.input = j};
      const int64_t dstX = place.dstX, dstY = place.dstY;
      tile.srcX = dstX < 0 ? static_cast<uint32_t>(-dstX) : 0;
      tile.dstX = dstX < 0 ? 0 : static_cast<uint32_t>(dstX);
      tile.width =
          static_cast<uint32_t>(std::min<int64_t>(dstX < 0 ? in.width + dstX : in.width, out.width - tile.dstX));
      tile.dstY = dstY < 0 ? 0 : static_cast<uint32_t>(dstY);
      tile.height =
          static_cast<uint32_t>(std::min<int64_t>(dstY < 0 ? in.height + dstY : in.height, out.height - tile.dstY));
      band.tiles.push_back(tile);
      // The scheduler does not run the element for a tile's data before the tile is due; a tile
      // that starts above the output is first due when its line at the output's top edge exists.
      if (dstY > band.nextLine) source.receptor->attention &= static_cast<uint8_t>(~source.Bit());
      if (dstY < 0) SetThreshold(source, static_cast<uint32_t>(1 - dstY));
    }
  }
  return true;
}

// The output's next line, filled with the constant; null when there is none yet.
uint8_t* NextOutputLine(FloDef& flo, PETex& context, BandRec& output, const PasteUpBand& band, bool purge) {
  ++output.current;
  uint8_t* line = GetOutputLine(flo, context, output, purge);
  if (line) band.fill(line, band.floatConstant, band.intConstant, output.format->width);
  return line;
}

// Hands on the completed output lines.
void HandOn(FloDef& flo, PETex& context, BandRec& output) {
  if (!output.strips.empty()) FlushOutput(flo, context, output);
}

bool Covers(const TileRecord& tile, uint32_t y) { return tile.active && y >= tile.dstY && y - tile.dstY < tile.height; }

// The tile's source line for its next output line: a tile that starts above the output skips the
// source lines above the output's top edge.
const uint8_t* TileLine(FloDef& flo, PETex& context, BandRec& source) {
  if (source.threshold > 1) source.current = source.threshold - 1;
  return GetSourceLine(flo, context, source, 1, true);
}

// Pastes the tiles' part of the current output line, once every tile that covers it has its line;
// false while one has not.
bool PasteLine(FloDef& flo, PETex& context, PasteUpBand& band, int b, uint8_t* line) {
  const uint32_t y = context.emitter[b].current;
  for (const TileRecord& tile : band.tiles) {
    BandRec& source = context.receptors[tile.input].band[b];
    if (!Covers(tile, y) || TileLine(flo, context, source)) continue;
    // A line still to come is pasted when it arrives; one that never will is a fault.
    if (source.final && !flo.Failed()) FloError(flo, *context.element, FloErrorCode::Implementation);
    return false;
  }
  band.nextLine = context.emitter[b].format->height;
  for (TileRecord& tile : band.tiles) {
    if (!tile.active) continue;
    BandRec& source = context.receptors[tile.input].band[b];
    if (!Covers(tile, y)) {
      if (tile.dstY == y + 1) {
        Attend(source);
        band.nextLine = y + 1;
      } else {
        band.nextLine = std::min(band.nextLine, tile.dstY);
      }
      continue;
    }
    const uint8_t* from = TileLine(flo, context, source);
    if (source.threshold > 1) SetThreshold(source, 1);
    band.copy(from, tile.srcX, line, tile.dstX, tile.width);
    ++source.current;
    ReleaseSourceLines(flo, context, source);
    if (y + 1 < tile.dstY + tile.height) {
      band.nextLine = std::min(band.nextLine, y + 1);
    } else {
      tile.active = false;
      // The rest of the tile's source lies below the output.
      DisableSource(flo, context, source, true);
    }
  }
  return true;
}

// Each activation pastes at most one tile-covered line a band; the lines between tiles are filled
// as the band reaches them.
bool ActivatePasteUp(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  PasteUpState& state = StateOf(element);
  for (int b = 0; b < element.bandCount && !flo.Failed(); ++b) {
    BandRec& output = context.emitter[b];
    if (!(context.emitterMask & output.Bit())) continue;
    PasteUpBand& band = state.bands[b];
    const uint32_t height = output.format->height;
    if (output.current >= height) continue;
    uint8_t* line = GetOutputLine(flo, context, output, false);
    if (!line) continue;
    band.fill(line, band.floatConstant, band.intConstant, output.format->width);
    while (line && output.current < band.nextLine) line = NextOutputLine(flo, context, output, band, false);
    if (!line) {
      HandOn(flo, context, output);
      continue;
    }
    if (!PasteLine(flo, context, band, b, line)) continue;
    if (band.nextLine < height) {
      ++output.current;
      GetOutputLine(flo, context, output, true);
      if (band.nextLine != output.current)
        for (const TileRecord& tile : band.tiles)
          if (tile.active && tile.dstY == band.nextLine) Attend(context.receptors[tile.input].band[b]);
      continue;
    }
    // No tile covers a later line: the rest is the constant.
    while (NextOutputLine(flo, context, output, band, true)) {
    }
    HandOn(flo, context, output);
  }
  return !flo.Failed();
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
