// ConvertToIndex and ConvertFromIndex, the elements that use the server's colormaps.
// ConvertToIndex gives every distinct colour of a grey or colour image a pixel of a colormap,
// allocated for the photoflo's client and remembered in a lookup table, and hands the pixels it
// allocated to a colour list at the end of the run, so that the client can free them. Under the
// default technique a colour that cannot be had takes the closest colour of the colormap. On
// TrueColor and DirectColor colormaps a colour image is read twice: the values in use are marked
// first, each band's values then take their own channel of the pixel.
// ConvertFromIndex looks each pixel of a one-band image up in a colormap, giving grey or colour.
#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/flo/bit_runs.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/pixels/uncompressed.h"
#include "xserver/xie/protocol/extension_state.h"
#include "xserver/xie/protocol/photoflo_definition.h"
#include "xserver/xie/protocol/resources.h"
#include "xserver/xie/protocol/techniques.h"

namespace xserver::xie {
namespace {

using base::ByteReader;
using VisualClass = CoreVisualClass;

constexpr size_t kFromIndexBytes = 12;
constexpr size_t kToIndexFixedBytes = 20;  // technique parameters follow
constexpr int kBands = 3;
constexpr uint8_t kSingleBand = 1;
constexpr uint8_t kTripleBand = 2;
constexpr uint8_t kMostPrecision = 16;
constexpr uint16_t kAllocAll = 2;
constexpr uint32_t kFullComponent = 65535;
constexpr uint32_t kColorListHeld = 2;  // the reference count of a list that a photoflo fills
// Reduced values of three bands with this many bits or more are looked up in a hash table.
constexpr uint32_t kHashedBits = 15;
// The reuse of held colours is bounded by half the slots of a table of this many slots per cell.
constexpr uint64_t kHashSlotsPerEntry = 59;
constexpr uint64_t kHashSlotBytes = 8;
constexpr uint64_t kReuseSlotBytes = 16;

bool Dynamic(VisualClass c) { return static_cast<uint8_t>(c) % 2 == 1; }
bool Decomposed(VisualClass c) { return c == VisualClass::TrueColor || c == VisualClass::DirectColor; }
bool Constrained(DataClass c) { return c >= DataClass::Bit && c <= DataClass::Quad; }

// Bits that values below `levels` need.
uint32_t BitsOfLevels(uint64_t levels) {
  uint32_t bits = 0;
  while (bits < 64 && (uint64_t{1} << bits) < levels) ++bits;
  return bits;
}

// Pixel values of the canonical classes.
using ValueReader = uint32_t (*)(const uint8_t* line, uint32_t x);
using ValueWriter = void (*)(uint8_t* line, uint32_t x, uint32_t value);

template <DataClass kClass>
uint32_t ReadValue(const uint8_t* line, uint32_t x) {
  return CanonicalLine<kClass>::Get(line, x);
}
template <DataClass kClass>
void WriteValue(uint8_t* line, uint32_t x, uint32_t value) {
  CanonicalLine<kClass>::Set(line, x, kClass == DataClass::Bit ? value != 0 : value);
}

ValueReader ReaderFor(DataClass c) {
  switch (c) {
    case DataClass::Bit:
      return ReadValue<DataClass::Bit>;
    case DataClass::Byte:
      return ReadValue<DataClass::Byte>;
    case DataClass::Pair:
      return ReadValue<DataClass::Pair>;
    case DataClass::Quad:
      return ReadValue<DataClass::Quad>;
    default:
      return nullptr;
  }
}

ValueWriter WriterFor(DataClass c) {
  switch (c) {
    case DataClass::Bit:
      return WriteValue<DataClass::Bit>;
    case DataClass::Byte:
      return WriteValue<DataClass::Byte>;
    case DataClass::Pair:
      return WriteValue<DataClass::Pair>;
    case DataClass::Quad:
      return WriteValue<DataClass::Quad>;
    default:
      return nullptr;
  }
}

// The colormap of an element, looked up again: null when it has gone or was replaced.
void* SameColormap(uint32_t id, const void* colormap) {
  void* now = Core().LookupColormap(id);
  return now == colormap ? now : nullptr;
}

// ConvertFromIndex.

struct FromIndexParams : ElementPrivate {
  uint32_t colormapId = 0;
  uint8_t photoClass = 0;
  uint8_t precision = 0;
  // Filled by prepare.
  void* colormap = nullptr;
  CoreVisual visual;
};

bool PrepConvertFromIndex(FloDef& flo, PEDef& element) {
  auto& params = static_cast<FromIndexParams&>(*element.privateBlock);
  InputRec& input = element.inputs[0];
  input.bandCount = input.source->bandCount;
  input.format = input.source->format;
  if (params.photoClass != kSingleBand && params.photoClass != kTripleBand) {
    FloValueError(flo, element, params.photoClass);
    return false;
  }
  if (params.precision < 1 || params.precision > kMostPrecision) {
    FloValueError(flo, element, params.precision);
    return false;
  }
  params.colormap = Core().LookupColormap(params.colormapId);
  if (!params.colormap) {
    FloErrorValue(flo, element, FloErrorCode::Colormap, params.colormapId);
    return false;
  }
  params.visual = Core().VisualOf(params.colormap);
  const CoreVisual& visual = params.visual;
  const uint64_t pixels = Decomposed(visual.visualClass)
                              ? uint64_t{visual.redMask | visual.greenMask | visual.blueMask} + 1
                              : visual.colormapEntries;
  const uint32_t bits = std::max<uint32_t>(BitsOfLevels(pixels), 1);
  const BandFormat& source = input.format[0];
  if (input.bandCount != 1 || !Constrained(source.dataClass) || bits >= 32 || source.levels != (uint32_t{1} << bits)) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  element.bandCount = params.photoClass == kSingleBand ? 1 : kBands;
  for (int b = 0; b < element.bandCount; ++b) {
    element.format[b] = source;
    element.format[b].band = static_cast<uint8_t>(b);
    element.format[b].levels = uint32_t{1} << params.precision;
  }
  if (!CompleteBandFormats(element.format.data(), element.bandCount)) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  return true;
}

constexpr DefinitionVector kFromIndexDefinition{PrepConvertFromIndex, nullptr};

PEDef* MakeConvertFromIndex(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::ConvertFromIndex);
  if (raw.bytes.size() < kFromIndexBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  if (source == 0) {
    FloErrorAt(flo, tag, type, FloErrorCode::Source);
    return nullptr;
  }
  FromIndexParams* params = nullptr;
  PEDef* element = MakeElementWith(flo, tag, raw, type, 1, kProcessElement, params);
  if (!element) return nullptr;
  params->photoClass = in.U8();
  params->precision = in.U8();
  params->colormapId = in.U32();
  element->definition = &kFromIndexDefinition;
  element->inputs[0].sourceTag = source;
  return element;
}

struct FromIndexState : ElementState {
  std::vector<CoreColor> colors;  // by table entry, shifted to the precision
  ValueReader read = nullptr;
  ValueWriter write = nullptr;
  // A bit source is expanded into a byte a pixel, and bit outputs are written as bytes and packed.
  std::vector<uint8_t> unpacked;
  std::array<std::vector<uint8_t>, 3> packed;
};

bool CreateConvertFromIndex(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) FromIndexState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

// The colormap is read once, here: later changes to its cells are not seen by this run.
bool ActivateFromIndexSingle(FloDef& flo, PEDef& element);
bool ActivateFromIndexTriple(FloDef& flo, PEDef& element);

bool InitializeConvertFromIndex(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const FromIndexParams&>(*element.privateBlock);
  auto& state = static_cast<FromIndexState&>(*ContextOf(element).state);
  const CoreVisual& visual = params.visual;
  const bool bitSource = element.inputs[0].format[0].dataClass == DataClass::Bit;
  const bool bitOutput = element.format[0].dataClass == DataClass::Bit;
  state.read = ReaderFor(bitSource ? DataClass::Byte : element.inputs[0].format[0].dataClass);
  state.write = WriterFor(bitOutput ? DataClass::Byte : element.format[0].dataClass);
  if (!state.read || !state.write) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  const size_t lineBytes = (size_t{element.format[0].width} + 7) / 4 * 4;
  try {
    state.unpacked.assign(bitSource ? lineBytes : 0, 0);
    for (int b = 0; b < 3; ++b) state.packed[b].assign(bitOutput && b < element.bandCount ? lineBytes : 0, 0);
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  void* colormap = SameColormap(params.colormapId, params.colormap);
  const uint32_t bits = visual.colormapEntries >= 3 ? BitsOfLevels(visual.colormapEntries) : 1;
  std::vector<uint32_t> pixels;
  try {
    pixels.resize(size_t{1} << bits);
    state.colors.assign(pixels.size(), CoreColor{});
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  for (uint32_t j = 0; j < pixels.size(); ++j) {
    pixels[j] = Decomposed(visual.visualClass)
                    ? ((j << visual.redOffset) & visual.redMask) | ((j << visual.greenOffset) & visual.greenMask) |
                          ((j << visual.blueOffset) & visual.blueMask)
                    : j;
  }
  // A table larger than an indexed colormap keeps 0 for the pixels past its entries.
  const size_t queried =
      Decomposed(visual.visualClass) ? pixels.size() : std::min<size_t>(pixels.size(), visual.colormapEntries);
  if (!colormap ||
      !Core().QueryColors(colormap, std::span(pixels).first(queried), std::span(state.colors).first(queried))) {
    FloErrorValue(flo, element, FloErrorCode::Colormap, params.colormapId);
    return false;
  }
  const int shift = kMostPrecision - params.precision;
  for (CoreColor& color : state.colors)
    color = {static_cast<uint16_t>(color.red >> shift), static_cast<uint16_t>(color.green >> shift),
             static_cast<uint16_t>(color.blue >> shift)};
  element.execution.activate = element.bandCount == 1 ? ActivateFromIndexSingle : ActivateFromIndexTriple;
  return InitReceptors(flo, element, 0, 1) && InitEmitter(flo, element, 0, -1);
}

// An entry past the table gives 0.
CoreColor EntryOf(const std::vector<CoreColor>& colors, uint64_t index) {
  return index < colors.size() ? colors[index] : CoreColor{};
}

std::array<uint32_t, 3> Lookup(const FromIndexParams& params, const std::vector<CoreColor>& colors, uint32_t p) {
  const CoreVisual& v = params.visual;
  if (Decomposed(v.visualClass))
    return {EntryOf(colors, (p & v.redMask) >> v.redOffset).red,
            EntryOf(colors, (p & v.greenMask) >> v.greenOffset).green,
            EntryOf(colors, (p & v.blueMask) >> v.blueOffset).blue};
  const CoreColor color = EntryOf(colors, p);
  if (v.visualClass == VisualClass::StaticGray || v.visualClass == VisualClass::GrayScale)
    return {color.red, color.red, color.red};
  return {color.red, color.green, color.blue};
}

// One output band (grey) or three (colour), a pixel looked up at a time.
bool FromIndexLines(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  const auto& params = static_cast<const FromIndexParams&>(*element.privateBlock);
  auto& state = static_cast<FromIndexState&>(*context.state);
  BandRec& source = context.receptors[0].band[0];
  const uint32_t width = element.format[0].width;
  bool blocked = false;  // a consumer must take output first: run on after it
  while (!flo.Failed()) {
    const uint8_t* in = GetSourceLine(flo, context, source, 1, true);
    if (!in) break;
    std::array<uint8_t*, 3> out{};
    bool missing = false;
    for (int b = 0; b < element.bandCount && !missing; ++b) {
      out[b] = GetOutputLine(flo, context, context.emitter[b], true);
      missing = !out[b];
      blocked = missing && !flo.Failed();
    }
    if (missing) break;
    const uint8_t* values = state.unpacked.empty() ? in : ExpandBits(in, state.unpacked.data(), width, 0, 1);
    std::array<uint8_t*, 3> written = out;
    for (int b = 0; b < element.bandCount; ++b)
      if (!state.packed[b].empty()) written[b] = state.packed[b].data();
    // A colormap of a class beyond the six has no colours to give: its lines are left as they are.
    if (params.visual.visualClass <= VisualClass::DirectColor) {
      for (uint32_t x = 0; x < width; ++x) {
        const std::array<uint32_t, 3> rgb = Lookup(params, state.colors, state.read(values, x));
        for (int b = 0; b < element.bandCount; ++b) state.write(written[b], x, rgb[b]);
      }
      for (int b = 0; b < element.bandCount; ++b)
        if (!state.packed[b].empty()) PackBytesToBits(written[b], out[b], width, 1);
    }
    ++source.current;
    for (int b = 0; b < element.bandCount; ++b) ++context.emitter[b].current;
  }
  ReleaseSourceLines(flo, context, source);
  for (int b = 0; b < element.bandCount; ++b)
    if (context.emitter[b].current == element.format[b].height) FlushOutput(flo, context, context.emitter[b]);
  return blocked;
}

bool ActivateFromIndexSingle(FloDef& flo, PEDef& element) { return FromIndexLines(flo, element); }
bool ActivateFromIndexTriple(FloDef& flo, PEDef& element) { return FromIndexLines(flo, element); }

void ResetConvertFromIndex(FloDef& flo, PEDef& element) {
  auto& state = static_cast<FromIndexState&>(*ContextOf(element).state);
  state.colors = {};
  state.unpacked = {};
  state.packed = {};
  ResetReceptorsAndEmitter(flo, element);
}

bool miAnalyzeConvertFromIndex(FloDef&, PEDef& element) {
  element.execution = {CreateConvertFromIndex,  InitializeConvertFromIndex,
                       ActivateFromIndexSingle, nullptr,
                       ResetConvertFromIndex,   nullptr};
  return true;
}

// ConvertToIndex.

struct ToIndexParams : ElementPrivate {
  uint32_t colormapId = 0;
  uint32_t colorListId = 0;
  uint16_t techniqueNumber = 0;  // as the client gave it
  bool notify = false;
  // Filled by prepare.
  ColorListRec* list = nullptr;  // held from prepare to debrief
  void* colormap = nullptr;
  CoreVisual visual;
  bool gray = false;
};

bool PrepConvertToIndex(FloDef& flo, PEDef& element) {
  auto& params = static_cast<ToIndexParams&>(*element.privateBlock);
  InputRec& input = element.inputs[0];
  input.bandCount = input.source->bandCount;
  input.format = input.source->format;
  bool fits = Constrained(input.format[0].dataClass) && (input.bandCount == 1 || input.bandCount == kBands);
  for (int b = 1; fits && b < input.bandCount; ++b)
    fits = Constrained(input.format[b].dataClass) && input.format[b].width == input.format[0].width &&
           input.format[b].height == input.format[0].height;
  if (!fits) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  element.bandCount = 1;
  element.format[0] = input.format[0];
  if (params.colorListId != 0) {
    ColorListRec* list = LookupColorList(params.colorListId);
    if (!list) {
      FloErrorValue(flo, element, FloErrorCode::ColorList, params.colorListId);
      return false;
    }
    if (list->refCount != 1) {
      FloError(flo, element, FloErrorCode::Access);
      return false;
    }
    list->refCount = kColorListHeld;
    params.list = list;
  }
  params.colormap = Core().LookupColormap(params.colormapId);
  if (!params.colormap) {
    FloErrorValue(flo, element, FloErrorCode::Colormap, params.colormapId);
    return false;
  }
  params.visual = Core().VisualOf(params.colormap);
  params.gray = input.bandCount == 1;
  const CoreVisual& visual = params.visual;
  const uint64_t r = visual.redMask >> visual.redOffset, g = visual.greenMask >> visual.greenOffset,
                 b = visual.blueMask >> visual.blueOffset;
  const bool channels =
      (visual.visualClass == VisualClass::StaticColor || Decomposed(visual.visualClass)) && (r & g & b);
  uint64_t levels = 0;
  if (channels) {
    if (params.gray && !Dynamic(visual.visualClass) && !(r == g && g == b)) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
    levels = (r + 1) * (g + 1) * (b + 1);
  } else {
    if (!params.gray &&
        (visual.visualClass == VisualClass::StaticGray || visual.visualClass == VisualClass::GrayScale)) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
    levels = uint64_t{1} << BitsOfLevels(visual.colormapEntries);
  }
  element.format[0].levels = static_cast<uint32_t>(std::min<uint64_t>(levels, std::numeric_limits<uint32_t>::max()));
  if (levels > std::numeric_limits<uint32_t>::max() || !CompleteBandFormats(element.format.data(), 1)) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  uint32_t depthSum = 0;
  for (int i = 0; i < input.bandCount; ++i) depthSum += input.format[i].depth;
  const PrepContext context{params.gray ? kSingleBand : kTripleBand, params.list != nullptr,
                            static_cast<uint8_t>(visual.visualClass), depthSum};
  if (!PrepTechnique(flo, element, context)) return false;
  if (params.list) {
    ResetColorList(*params.list, SameColormap(params.list->colormapId, params.list->colormap));
    params.list->colormapId = params.colormapId;
    params.list->colormap = params.colormap;
    params.list->client = flo.owner;
  }
  return true;
}

// The look-up context of one execution.
struct ToIndexState : ElementState {
  enum class Allocator : uint8_t { Plain, GrayClosest, ColorClosest, GrayListed, DirectClosest };
  enum class Structure : uint8_t { Single, Combined, Hashed, Direct };

  Allocator allocator = Allocator::Plain;
  Structure structure = Structure::Single;
  void* colormap = nullptr;
  uint32_t fill = 0;
  bool ok = true;  // no allocation has failed yet; none is tried after one has
  uint32_t cells = 0, matched = 0, reused = 0;
  std::vector<uint32_t> uses;  // per pixel, classes 0-3: how often this element obtained it
  std::vector<uint32_t> held;  // every pixel that the client now holds a reference to, in order
  bool handedOver = false;
  uint64_t reuseLimit = 0;  // of the hashed structure
  uint32_t lastYield = 0;
  bool yieldSeen = false;
  std::array<uint32_t, 3> shift{}, mask{}, bits{};
  std::array<double, 3> scale{};
  std::array<ValueReader, 3> read{};
  ValueWriter write = nullptr;
  std::vector<int64_t> table;  // single band and combined: the pixel of each reduced value, -1 unknown
  std::unordered_map<uint64_t, uint32_t> hashed;
  std::array<std::vector<int64_t>, 3> direct;  // per band: marks, then the pixel's field
  bool composing = false;
  std::array<bool, 3> marked{};  // the bands whose every line has been marked
  std::array<uint32_t, 3> channelMask{};
  // The per-line procedures: `kernel` looks each pixel up (marks the values in use, for a
  // decomposed colormap), and `compose` makes the pixels of a decomposed colormap from its channels.
  void (*kernel)(struct ToIndex& session, const std::array<const uint8_t*, 3>& lines, uint8_t* out,
                 uint32_t width) = nullptr;
  void (*compose)(struct ToIndex& session, const std::array<const uint8_t*, 3>& lines, uint8_t* out,
                  uint32_t width) = nullptr;
  uint32_t entries = 0;
};

struct ToIndex {
  FloDef& flo;
  PEDef& element;
  ToIndexParams& params;
  ToIndexState& state;

  CoreClient* Client() const { return flo.owner && !Core().Gone(*flo.owner) ? flo.owner : nullptr; }

  bool AllocColor(CoreColor& color, uint32_t& pixel) {
    CoreClient* client = Client();
    if (!client || !Core().AllocColor(state.colormap, *client, color, pixel)) return false;
    try {
      state.held.push_back(pixel);
    } catch (const std::bad_alloc&) {
      Core().FreeColors(state.colormap, *client, std::span(&pixel, 1));
      return false;
    }
    return true;
  }
  // Use counts of pixels outside the colormap's entries are not kept.
  bool InUse(uint32_t pixel) const { return pixel < state.uses.size() && state.uses[pixel] != 0; }
  void AddUse(uint32_t pixel) {
    if (pixel < state.uses.size()) ++state.uses[pixel];
  }
  // The closest colour for a colour that could not be had: its pixel and its counts.
  bool Closest(CoreColor color, uint32_t& pixel, bool counted, bool mayReuse) {
    const uint32_t p = Core().FakeAllocColor(state.colormap, color);
    if (counted && InUse(p)) {
      Core().FakeFreeColor(state.colormap, p);
      if (!mayReuse) return false;
      // A colour that this element already holds: counted as reused, not as a new cell.
      AddUse(p);
      ++state.reused;
      --state.cells;
      pixel = p;
      return true;
    }
    CoreColor actual;
    const bool queried = Core().QueryColors(state.colormap, std::span(&p, 1), std::span(&actual, 1));
    Core().FakeFreeColor(state.colormap, p);
    if (!queried || !AllocColor(actual, pixel)) return false;
    if (counted) AddUse(pixel);
    ++state.matched;
    return true;
  }
  // Gives the pixel of a colour; false once none can be had.
  bool Allocate(CoreColor color, uint32_t& pixel) {
    using A = ToIndexState::Allocator;
    switch (state.allocator) {
      case A::Plain:
        return AllocColor(color, pixel);
      case A::GrayClosest:
      case A::ColorClosest:
        if (AllocColor(color, pixel)) {
          AddUse(pixel);
          return true;
        }
        return Closest(color, pixel, true,
                       state.allocator == A::GrayClosest || state.structure != ToIndexState::Structure::Hashed ||
                           state.reused * kReuseSlotBytes < state.reuseLimit);
      case A::GrayListed:
        if (state.held.size() >= state.entries) return false;
        return AllocColor(color, pixel) || Closest(color, pixel, false, false);
      case A::DirectClosest:
        return AllocColor(color, pixel) || Closest(color, pixel, false, false);
    }
    return false;
  }
  // The pixel of a colour not seen before, or the fill.
  uint32_t NewColor(CoreColor color, int64_t& entry) {
    uint32_t pixel = 0;
    if (state.ok) state.ok = Allocate(color, pixel);
    if (!state.ok) return state.fill;
    ++state.cells;
    entry = pixel;
    return pixel;
  }

  uint32_t Reduced(int b, uint32_t v) const { return (v >> state.shift[b]) & state.mask[b]; }
  uint16_t Component(int b, uint32_t reduced) const {
    return static_cast<uint16_t>(SaturatingInteger(reduced * state.scale[b], 0, kFullComponent));
  }

  std::array<uint32_t, 3> ReducedAt(const std::array<const uint8_t*, 3>& lines, uint32_t x, int bands) const {
    std::array<uint32_t, 3> r{};
    for (int b = 0; b < bands; ++b) r[b] = Reduced(b, state.read[b](lines[b], x));
    return r;
  }
  uint32_t SinglePixel(const std::array<const uint8_t*, 3>& lines, uint32_t x) {
    const uint32_t r = ReducedAt(lines, x, 1)[0];
    int64_t& entry = state.table[r];
    if (entry >= 0) return static_cast<uint32_t>(entry);
    const uint16_t c = Component(0, r);
    return NewColor({c, c, c}, entry);
  }
  uint32_t CombinedPixel(const std::array<const uint8_t*, 3>& lines, uint32_t x) {
    const std::array<uint32_t, 3> r = ReducedAt(lines, x, kBands);
    int64_t& entry = state.table[r[0] | r[1] << state.bits[0] | r[2] << (state.bits[0] + state.bits[1])];
    if (entry >= 0) return static_cast<uint32_t>(entry);
    return NewColor({Component(0, r[0]), Component(1, r[1]), Component(2, r[2])}, entry);
  }
  uint32_t HashedPixel(const std::array<const uint8_t*, 3>& lines, uint32_t x) {
    const std::array<uint32_t, 3> r = ReducedAt(lines, x, kBands);
    const uint64_t key = r[0] | uint64_t{r[1]} << 16 | uint64_t{r[2]} << 32;
    const auto found = state.hashed.find(key);
    if (found != state.hashed.end()) return found->second;
    int64_t entry = -1;
    const uint32_t pixel = NewColor({Component(0, r[0]), Component(1, r[1]), Component(2, r[2])}, entry);
    if (entry >= 0) {
      try {
        state.hashed.emplace(key, pixel);
      } catch (const std::bad_alloc&) {
        // Only the cache is lost: the colour is asked for again next time.
      }
    }
    return pixel;
  }
  uint32_t DirectPixel(const std::array<const uint8_t*, 3>& lines, uint32_t x) const {
    const std::array<uint32_t, 3> r = ReducedAt(lines, x, kBands);
    return static_cast<uint32_t>(state.direct[0][r[0]] | state.direct[1][r[1]] | state.direct[2][r[2]]);
  }
  void MarkDirect(int b, const uint8_t* line, uint32_t x) { state.direct[b][Reduced(b, state.read[b](line, x))] = 1; }

  // The colormap may have gone while the photoflo waited for its client.
  bool ColormapStillThere() {
    if (state.yieldSeen && state.lastYield == flo.yieldCount) return true;
    state.yieldSeen = true;
    state.lastYield = flo.yieldCount;
    if (Client() && SameColormap(params.colormapId, state.colormap)) return true;
    FloErrorValue(flo, element, FloErrorCode::Colormap, params.colormapId);
    return false;
  }

  // Each band's marked values in turn take a colour; a band that has run out keeps its last one.
  bool AllocateDirectColors() {
    if (!ColormapStillThere()) return false;
    std::array<size_t, 3> i{};
    std::array<bool, 3> running{};
    std::array<uint16_t, 3> component{};
    const auto next = [&](int b, size_t from) {
      size_t k = from;
      while (k < state.direct[b].size() && state.direct[b][k] == 0) ++k;
      return k;
    };
    for (int b = 0; b < kBands; ++b) {
      i[b] = next(b, 0);
      running[b] = i[b] < state.direct[b].size();
    }
    while (running[0] || running[1] || running[2]) {
      for (int b = 0; b < kBands; ++b)
        if (running[b]) component[b] = Component(b, static_cast<uint32_t>(i[b]));
      uint32_t pixel = state.fill;
      if (state.ok) {
        state.ok = Allocate({component[0], component[1], component[2]}, pixel);
        if (state.ok) {
          ++state.cells;
          if (state.cells > state.entries) state.ok = false;
        } else {
          pixel = state.fill;
        }
      }
      for (int b = 0; b < kBands; ++b) {
        if (!running[b]) continue;
        state.direct[b][i[b]] = pixel & state.channelMask[b];
        i[b] = next(b, i[b] + 1);
        running[b] = i[b] < state.direct[b].size();
      }
    }
    return true;
  }
};

ToIndex Session(FloDef& flo, PEDef& element) {
  return {flo, element, static_cast<ToIndexParams&>(*element.privateBlock),
          static_cast<ToIndexState&>(*ContextOf(element).state)};
}

// The line kernels of the lookup structures.
template <uint32_t (ToIndex::*kPixel)(const std::array<const uint8_t*, 3>&, uint32_t)>
void LookUpLine(ToIndex& session, const std::array<const uint8_t*, 3>& lines, uint8_t* out, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x) session.state.write(out, x, (session.*kPixel)(lines, x));
}
void ComposeDirectLine(ToIndex& session, const std::array<const uint8_t*, 3>& lines, uint8_t* out, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x) session.state.write(out, x, session.DirectPixel(lines, x));
}
// Marks the values of the bands whose line is given.
void MarkDirectLine(ToIndex& session, const std::array<const uint8_t*, 3>& lines, uint8_t*, uint32_t width) {
  for (int b = 0; b < kBands; ++b)
    if (lines[b])
      for (uint32_t x = 0; x < width; ++x) session.MarkDirect(b, lines[b], x);
}

bool CreateConvertToIndex(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const ToIndexParams&>(*element.privateBlock);
  const bool bandSync = !(params.gray && params.visual.visualClass == VisualClass::DirectColor);
  if (!MakePETex(flo, element, false, bandSync)) return false;
  auto* state = new (std::nothrow) ToIndexState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

bool ActivateToIndexSingle(FloDef& flo, PEDef& element);
bool ActivateToIndexTriple(FloDef& flo, PEDef& element);
bool ActivateToIndexDirect(FloDef& flo, PEDef& element);

bool InitializeConvertToIndex(FloDef& flo, PEDef& element) {
  using A = ToIndexState::Allocator;
  using S = ToIndexState::Structure;
  const auto& params = static_cast<const ToIndexParams&>(*element.privateBlock);
  PETex& context = ContextOf(element);
  auto& state = static_cast<ToIndexState&>(*context.state);
  state = ToIndexState{};
  const CoreVisual& visual = params.visual;
  const InputRec& input = element.inputs[0];
  const auto* allocAll = static_cast<const AllocAllParams*>(element.techniqueBlock.get());
  const bool explicitAllocAll = allocAll && !allocAll->isDefault;
  state.colormap = params.colormap;
  state.fill = allocAll ? allocAll->fill : 0;
  state.entries = visual.colormapEntries;
  const auto fail = [&](FloErrorCode code) {
    FloError(flo, element, code);
    return false;
  };
  try {
    state.uses.assign(size_t{visual.colormapEntries} + 1, 0);
  } catch (const std::bad_alloc&) {
    return fail(FloErrorCode::Alloc);
  }
  DataClass maxClass = DataClass::Byte;
  for (int b = 0; b < input.bandCount; ++b) {
    const BandFormat& format = input.format[b];
    maxClass = std::max(maxClass, format.dataClass);
    state.read[b] = ReaderFor(format.dataClass);
    const uint32_t depth = format.depth;
    state.shift[b] = depth > visual.bitsPerRgb ? depth - visual.bitsPerRgb : 0;
    state.bits[b] = depth - state.shift[b];
    state.mask[b] = static_cast<uint32_t>((uint64_t{1} << state.bits[b]) - 1);
    const uint32_t reducedLevels = format.levels >> state.shift[b];
    state.scale[b] = reducedLevels > 1 ? double{kFullComponent} / (reducedLevels - 1) : 0;
  }
  const DataClass output = element.format[0].dataClass;
  state.write = WriterFor(output);
  const bool sourceFits = maxClass == DataClass::Byte || maxClass == DataClass::Pair;
  const bool outputFits = output == DataClass::Byte || output == DataClass::Pair || output == DataClass::Quad;
  const bool decomposed = Decomposed(visual.visualClass);
  if (!sourceFits || !outputFits || (!params.gray && !decomposed && output == DataClass::Quad))
    return fail(FloErrorCode::Implementation);
  try {
    if (params.gray) {
      state.structure = S::Single;
      state.table.assign(size_t{state.mask[0]} + 1, -1);
      state.allocator = explicitAllocAll ? A::Plain : decomposed ? A::GrayListed : A::GrayClosest;
    } else if (decomposed) {
      state.structure = S::Direct;
      for (int b = 0; b < kBands; ++b) state.direct[b].assign(size_t{state.mask[b]} + 1, 0);
      state.channelMask = {visual.redMask, visual.greenMask, visual.blueMask};
      state.allocator = explicitAllocAll ? A::Plain : A::DirectClosest;
    } else {
      const uint32_t n = state.bits[0] + state.bits[1] + state.bits[2];
      state.structure = n < kHashedBits ? S::Combined : S::Hashed;
      if (state.structure == S::Combined) state.table.assign(size_t{1} << n, -1);
      state.reuseLimit = (uint64_t{visual.colormapEntries} + 1) * kHashSlotsPerEntry * kHashSlotBytes;
      state.allocator = explicitAllocAll ? A::Plain : A::ColorClosest;
    }
  } catch (const std::bad_alloc&) {
    return fail(FloErrorCode::Alloc);
  }
  state.compose = nullptr;
  switch (state.structure) {
    case S::Single:
      state.kernel = LookUpLine<&ToIndex::SinglePixel>;
      break;
    case S::Combined:
      state.kernel = LookUpLine<&ToIndex::CombinedPixel>;
      break;
    case S::Hashed:
      state.kernel = LookUpLine<&ToIndex::HashedPixel>;
      break;
    case S::Direct:
      state.kernel = MarkDirectLine;
      state.compose = ComposeDirectLine;
      break;
  }
  element.execution.activate = state.structure == S::Single   ? ActivateToIndexSingle
                               : state.structure == S::Direct ? ActivateToIndexDirect
                                                              : ActivateToIndexTriple;
  return InitReceptors(flo, element, 0, 1) && InitEmitter(flo, element, 0, -1);
}

// The common loop: every band's current line and the output line, one pixel at a time; true when
// a consumer must take output first, so that the element runs on after it.
bool IndexLines(ToIndex& session, PETex& context) {
  FloDef& flo = session.flo;
  PEDef& element = session.element;
  ReceptorRec& receptor = context.receptors[0];
  const int bands = element.inputs[0].bandCount;
  BandRec& output = context.emitter[0];
  const uint32_t width = element.format[0].width;
  bool blocked = false;
  while (!flo.Failed()) {
    std::array<const uint8_t*, 3> lines{};
    bool missing = false;
    for (int b = 0; b < bands && !missing; ++b) {
      lines[b] = GetSourceLine(flo, context, receptor.band[b], 1, true);
      missing = !lines[b];
    }
    if (missing) break;
    uint8_t* out = GetOutputLine(flo, context, output, true);
    if (!out) {
      blocked = !flo.Failed();
      break;
    }
    (session.state.composing ? session.state.compose : session.state.kernel)(session, lines, out, width);
    for (int b = 0; b < bands; ++b) ++receptor.band[b].current;
    ++output.current;
  }
  for (int b = 0; b < bands; ++b) ReleaseSourceLines(flo, context, receptor.band[b]);
  if (output.current == output.format->height) FlushOutput(flo, context, output);
  return blocked && !flo.Failed();
}

// A grey image: one table of the reduced grey values.
bool ActivateToIndexSingle(FloDef& flo, PEDef& element) {
  ToIndex session = Session(flo, element);
  if (!session.ColormapStillThere()) return false;
  return IndexLines(session, ContextOf(element));
}

// A colour image into an indexed colormap: the combined or hashed table of colours.
bool ActivateToIndexTriple(FloDef& flo, PEDef& element) {
  ToIndex session = Session(flo, element);
  if (!session.ColormapStillThere()) return false;
  return IndexLines(session, ContextOf(element));
}

// A colour image into a decomposed colormap: each band's values are allocated as one channel.
bool ActivateToIndexDirect(FloDef& flo, PEDef& element) {
  ToIndex session = Session(flo, element);
  PETex& context = ContextOf(element);
  ToIndexState& state = session.state;
  if (!session.ColormapStillThere()) return false;
  if (state.composing) return IndexLines(session, context);
  // The first pass marks each band's values as its lines arrive, and keeps the lines for the second.
  // A band that holds its last line goes back to line 0; one that waits runs again once it has a line
  // more.
  ReceptorRec& receptor = context.receptors[0];
  const uint32_t width = element.format[0].width;
  bool allMarked = true;
  for (int b = 0; b < kBands; ++b) {
    BandRec& band = receptor.band[b];
    if (state.marked[b]) continue;
    while (band.current < band.endOfData) {
      std::array<const uint8_t*, 3> lines{};
      lines[b] = GetSourceLine(flo, context, band, 1, false);
      if (!lines[b]) break;
      state.kernel(session, lines, nullptr, width);
      ++band.current;
    }
    if (flo.Failed()) return false;
    if (band.final && band.current >= band.endOfData) {
      band.current = 0;
      state.marked[b] = true;
    } else {
      SetThreshold(band, band.available + 1);
      allMarked = false;
    }
  }
  if (!allMarked) return false;
  for (BandRec& band : receptor.band) SetThreshold(band, 1);
  if (!session.AllocateDirectColors()) return false;
  state.composing = true;
  return IndexLines(session, context);
}

// The colour list receives the pixels that this run allocated, and the client hears what it got.
void HandOver(ToIndex& session) {
  ToIndexState& state = session.state;
  if (std::exchange(state.handedOver, true)) return;
  FloDef& flo = session.flo;
  ToIndexParams& params = session.params;
  // Without a list the cells stay with the client until it frees them or goes. The pixels of an
  // indexed colormap are listed in ascending order, the others in the order of allocation.
  // A grey image under ALLOC-ALL on a decomposed colormap lists its pixels in the order of its table.
  if (!Decomposed(params.visual.visualClass)) {
    std::sort(state.held.begin(), state.held.end());
  } else if (state.structure == ToIndexState::Structure::Single && state.allocator == ToIndexState::Allocator::Plain) {
    state.held.clear();
    for (const int64_t entry : state.table)
      if (entry >= 0) state.held.push_back(static_cast<uint32_t>(entry));
  }
  if (params.list) params.list->cells = std::move(state.held);
  state.held.clear();
  const bool told = !state.ok || state.matched != 0 || state.reused != 0;
  if (params.notify && !flo.Failed() && !flo.Is(kFloAborted) && told) {
    const uint32_t data = state.cells - state.matched + (state.ok ? (state.matched + state.reused) << 16 : 0);
    flo.event = {XieEvent::ColorAlloc,
                 0,
                 {{session.element.phototag, 2},
                  {session.element.type, 2},
                  {params.colorListId, 4},
                  {params.techniqueNumber, 2},
                  {0, 2},
                  {data, 4}}};
    XieSendEvent(flo);
  }
}

void ResetConvertToIndex(FloDef& flo, PEDef& element) {
  ToIndex session = Session(flo, element);
  HandOver(session);
  ToIndexState& state = session.state;
  state.table = {};
  state.hashed = {};
  state.uses = {};
  for (auto& table : state.direct) table = {};
  ResetReceptorsAndEmitter(flo, element);
}

bool DebriefConvertToIndex(FloDef& flo, PEDef& element, bool ok) {
  auto& params = static_cast<ToIndexParams&>(*element.privateBlock);
  if (element.context && element.context->state) {
    ToIndex session = Session(flo, element);
    HandOver(session);
  }
  ColorListRec* list = std::exchange(params.list, nullptr);
  if (!list) return true;
  if (list->refCount >= kColorListHeld) {
    if (!ok || list->cells.empty()) ResetColorList(*list, SameColormap(list->colormapId, list->colormap));
    --list->refCount;
  } else {
    // The client destroyed the list during the run; the last reference frees it.
    ReleaseReference(ResourceKind::ColorList, list->id, list->refCount, list);
  }
  return true;
}

constexpr DefinitionVector kToIndexDefinition{PrepConvertToIndex, DebriefConvertToIndex};

PEDef* MakeConvertToIndex(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::ConvertToIndex);
  if (raw.bytes.size() < kToIndexFixedBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  if (source == 0) {
    FloErrorAt(flo, tag, type, FloErrorCode::Source);
    return nullptr;
  }
  const uint8_t notify = in.U8();
  in.Skip(1);
  const uint32_t colormap = in.U32();
  const uint32_t colorList = in.U32();
  const uint16_t technique = in.U16();
  const uint16_t lenParams = in.U16();
  if (kToIndexFixedBytes + uint64_t{lenParams} * 4 > raw.bytes.size()) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  ToIndexParams* params = nullptr;
  PEDef* element = MakeElementWith(flo, tag, raw, type, 1, kProcessElement, params);
  if (!element) return nullptr;
  params->notify = notify != 0;
  params->colormapId = colormap;
  params->colorListId = colorList;
  params->techniqueNumber = technique;
  element->definition = &kToIndexDefinition;
  element->inputs[0].sourceTag = source;
  const TechniqueParams techniqueParams{raw.bytes.subspan(kToIndexFixedBytes, size_t{lenParams} * 4), raw.order,
                                        lenParams, technique == 0, type};
  CopyTechnique(flo, *element, static_cast<uint8_t>(TechniqueGroup::ColorAlloc), technique, techniqueParams);
  return element;
}

bool miAnalyzeConvertToIndex(FloDef& flo, PEDef& element) {
  if (!element.technique || element.technique->number != kAllocAll) {
    const auto& params = static_cast<const ToIndexParams&>(*element.privateBlock);
    FloTechniqueError(flo, element, static_cast<uint16_t>(TechniqueGroup::ColorAlloc), params.techniqueNumber,
                      element.techniqueLength);
    return false;
  }
  element.execution = {
      CreateConvertToIndex, InitializeConvertToIndex, ActivateToIndexTriple, nullptr, ResetConvertToIndex, nullptr};
  return true;
}

}  // namespace

void AddIndexElements() {
  elementTable[static_cast<uint16_t>(ElementType::ConvertFromIndex)] = {MakeConvertFromIndex,
                                                                        miAnalyzeConvertFromIndex};
  elementTable[static_cast<uint16_t>(ElementType::ConvertToIndex)] = {MakeConvertToIndex, miAnalyzeConvertToIndex};
}

}  // namespace xserver::xie
