#include "xserver/xie/protocol/techniques.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

namespace xserver::xie {
namespace {

using base::ByteReader;

constexpr double kSmallestYccScale = 0.001;
constexpr int kMaxPad = 16;
constexpr uint8_t kBitsPerPadUnit = 8;
constexpr uint32_t kUnconstrainedBits = 32;

ByteReader ParamReader(const TechniqueParams& params) { return ByteReader{params.bytes, params.order}; }

double ReadReal(ByteReader& in) { return static_cast<double>(DecodeXieFloat(in.U32())); }

// Allocates the element's technique block, or records FloAlloc and gives null.
template <class Block>
Block* NewBlock(FloDef& flo, PEDef& element, const TechniqueParams& params) {
  Block* block = new (std::nothrow) Block{};
  if (!block) {
    FloErrorAt(flo, element.phototag, params.ownerType, FloErrorCode::Alloc);
    return nullptr;
  }
  element.techniqueBlock.reset(block);
  return block;
}

bool CopyNothing(FloDef&, PEDef&, const TechniqueRecord& technique, const TechniqueParams& params) {
  return ParamLengthFits(technique, params.lenParams, params.isDefault) && params.lenParams == 0;
}

bool CopyAllocAll(FloDef& flo, PEDef& element, const TechniqueRecord& technique, const TechniqueParams& params) {
  if (!ParamLengthFits(technique, params.lenParams, params.isDefault)) return false;
  auto* block = NewBlock<AllocAllParams>(flo, element, params);
  if (!block) return true;
  ByteReader in = ParamReader(params);
  block->isDefault = params.isDefault;
  block->fill = params.isDefault ? 0 : in.U32();
  return true;
}

bool CopyClipScale(FloDef& flo, PEDef& element, const TechniqueRecord& technique, const TechniqueParams& params) {
  // The list is optional, but nothing says what an empty one would mean.
  if (!ParamLengthFits(technique, params.lenParams, params.isDefault) || params.lenParams == 0) return false;
  auto* block = NewBlock<ClipScaleParams>(flo, element, params);
  if (!block) return true;
  ByteReader in = ParamReader(params);
  for (double& value : block->inputLow) value = ReadReal(in);
  for (double& value : block->inputHigh) value = ReadReal(in);
  for (uint32_t& value : block->outputLow) value = in.U32();
  for (uint32_t& value : block->outputHigh) value = in.U32();
  return true;
}

// The white-adjust technique named inside a colour conversion, with its parameters behind the
// conversion's own words. Records FloTechnique for group 24 when it is refused.
void CopyWhiteAdjust(FloDef& flo, PEDef& element, WhiteAdjustPart& white, uint16_t number, uint16_t length,
                     ByteReader& in) {
  const TechniqueRecord* technique = FindTechnique(static_cast<uint8_t>(TechniqueGroup::WhiteAdjust), number);
  const bool fits = in.Remaining() >= uint64_t{length} * 4;
  if (!technique || !fits || !ParamLengthFits(*technique, length, number == 0) ||
      (technique->paramLength == 0 && length != 0)) {
    FloTechniqueError(flo, element, static_cast<uint16_t>(TechniqueGroup::WhiteAdjust), number, length);
    return;
  }
  white.technique = technique;
  white.number = number;
  white.length = length;
  if (length != 0)
    for (double& value : white.whitePoint) value = ReadReal(in);
}

void CopyGamut(FloDef& flo, PEDef& element, GamutPart& gamut, uint16_t number, uint16_t length) {
  const TechniqueRecord* technique = FindTechnique(static_cast<uint8_t>(TechniqueGroup::Gamut), number);
  if (!technique || length != 0) {
    FloTechniqueError(flo, element, static_cast<uint16_t>(TechniqueGroup::Gamut), number, length);
    return;
  }
  gamut = {technique, number, length};
}

template <bool kToRgb>
bool CopyCie(FloDef& flo, PEDef& element, const TechniqueRecord& technique, const TechniqueParams& params) {
  if (!ParamLengthFits(technique, params.lenParams, params.isDefault)) return false;
  auto* block = NewBlock<CieParams>(flo, element, params);
  if (!block) return true;
  ByteReader in = ParamReader(params);
  for (double& value : block->matrix) value = ReadReal(in);
  const uint16_t whiteNumber = in.U16();
  const uint16_t whiteLength = in.U16();
  uint16_t gamutNumber = 0, gamutLength = 0;
  if constexpr (kToRgb) {
    gamutNumber = in.U16();
    gamutLength = in.U16();
  }
  CopyWhiteAdjust(flo, element, block->white, whiteNumber, whiteLength, in);
  if (kToRgb && !flo.Failed()) CopyGamut(flo, element, block->gamut, gamutNumber, gamutLength);
  return true;
}

template <bool kToRgb>
bool CopyYCbCr(FloDef& flo, PEDef& element, const TechniqueRecord& technique, const TechniqueParams& params) {
  if (!ParamLengthFits(technique, params.lenParams, params.isDefault)) return false;
  auto* block = NewBlock<YCbCrParams>(flo, element, params);
  if (!block) return true;
  ByteReader in = ParamReader(params);
  for (uint32_t& value : block->levels) value = in.U32();
  for (double& value : block->luma) value = ReadReal(in);
  for (double& value : block->bias) value = ReadReal(in);
  if constexpr (kToRgb) {
    const uint16_t number = in.U16();
    CopyGamut(flo, element, block->gamut, number, in.U16());
  }
  return true;
}

template <bool kToRgb>
bool CopyYCC(FloDef& flo, PEDef& element, const TechniqueRecord& technique, const TechniqueParams& params) {
  if (!ParamLengthFits(technique, params.lenParams, params.isDefault)) return false;
  auto* block = NewBlock<YCCParams>(flo, element, params);
  if (!block) return true;
  ByteReader in = ParamReader(params);
  for (uint32_t& value : block->levels) value = in.U32();
  for (double& value : block->luma) value = ReadReal(in);
  block->scale = ReadReal(in);
  if constexpr (kToRgb) {
    const uint16_t number = in.U16();
    CopyGamut(flo, element, block->gamut, number, in.U16());
  }
  return true;
}

bool CopyConvolveConstant(FloDef& flo, PEDef& element, const TechniqueRecord& technique,
                          const TechniqueParams& params) {
  if (!ParamLengthFits(technique, params.lenParams, params.isDefault)) return false;
  auto* block = NewBlock<ConvolveConstantParams>(flo, element, params);
  if (!block || params.lenParams == 0) return true;
  ByteReader in = ParamReader(params);
  for (float& value : block->constant) value = static_cast<float>(DecodeXieFloat(in.U32()));
  return true;
}

// Keeps the parameter bytes, with the multi-byte fields at these offsets turned into the server's order.
template <class Block = StoredParams>
Block* StoreParams(FloDef& flo, PEDef& element, const TechniqueParams& params,
                   std::initializer_list<std::pair<uint8_t, uint8_t>> fields) {
  auto* block = NewBlock<Block>(flo, element, params);
  if (!block) return nullptr;
  block->bytes.assign(params.bytes.begin(), params.bytes.end());
  if (params.order != kServerOrder) {
    for (const auto& [offset, width] : fields) {
      if (offset + width > block->bytes.size()) continue;
      std::reverse(block->bytes.begin() + offset, block->bytes.begin() + offset + width);
    }
  }
  return block;
}

bool CopyStored(FloDef& flo, PEDef& element, const TechniqueRecord& technique, const TechniqueParams& params) {
  if (!ParamLengthFits(technique, params.lenParams, params.isDefault)) return false;
  StoreParams(flo, element, params, {});
  return true;
}

bool CopyG32DEncode(FloDef& flo, PEDef& element, const TechniqueRecord& technique, const TechniqueParams& params) {
  if (!ParamLengthFits(technique, params.lenParams, params.isDefault)) return false;
  StoreParams(flo, element, params, {{4, 4}});
  return true;
}

bool CopyJpegEncode(FloDef& flo, PEDef& element, const TechniqueRecord& technique, const TechniqueParams& params) {
  constexpr uint32_t kTablesStart = 16;
  if (!ParamLengthFits(technique, params.lenParams, params.isDefault)) return false;
  auto* block = StoreParams<JpegEncodeParams>(flo, element, params, {{8, 2}, {10, 2}, {12, 2}});
  if (!block) return true;
  ByteReader in{block->bytes, kServerOrder};
  in.Skip(8);
  block->qLength = in.U16();
  block->acLength = in.U16();
  block->dcLength = in.U16();
  if (block->qLength % 4 || block->acLength % 4 || block->dcLength % 4) return false;
  // The tables must lie within the parameters.
  const uint64_t end = uint64_t{kTablesStart} + block->qLength + block->acLength + block->dcLength;
  if (end > block->bytes.size()) return false;
  block->qOffset = kTablesStart;
  block->acOffset = block->qOffset + block->qLength;
  block->dcOffset = block->acOffset + block->acLength;
  return true;
}

bool CopyErrorDiffusion(FloDef&, PEDef&, const TechniqueRecord& technique, const TechniqueParams& params) {
  return ParamLengthFits(technique, params.lenParams, params.isDefault) && params.lenParams == 0;
}

bool CopyOrdered(FloDef& flo, PEDef& element, const TechniqueRecord& technique, const TechniqueParams& params) {
  if (!ParamLengthFits(technique, params.lenParams, params.isDefault)) return false;
  auto* block = NewBlock<OrderedDitherParams>(flo, element, params);
  if (block && params.lenParams != 0) block->thresholdOrder = params.bytes[0];
  return true;
}

bool CopyGaussianGeometry(FloDef& flo, PEDef& element, const TechniqueRecord& technique,
                          const TechniqueParams& params) {
  if (!ParamLengthFits(technique, params.lenParams, params.isDefault) || params.lenParams == 0) return false;
  ByteReader in = ParamReader(params);
  const uint8_t radius = in.U8();
  const uint8_t simple = in.U8();
  in.Skip(2);
  const double sigma = ReadReal(in);
  const double normalize = ReadReal(in);
  if (radius == 0 || sigma == 0 || !(normalize > 0)) return false;
  auto* block = NewBlock<GaussianGeometryParams>(flo, element, params);
  if (!block) return true;
  block->sigma = sigma;
  block->normalize = normalize;
  block->radius = radius;
  block->simple = simple;
  return true;
}

bool CopyNearestNeighbor(FloDef& flo, PEDef& element, const TechniqueRecord& technique, const TechniqueParams& params) {
  if (!ParamLengthFits(technique, params.lenParams, params.isDefault)) return false;
  auto* block = NewBlock<NearestNeighborParams>(flo, element, params);
  if (block && params.lenParams != 0) block->modify = params.bytes[0];
  return true;
}

bool CopyGaussianHistogram(FloDef& flo, PEDef& element, const TechniqueRecord& technique,
                           const TechniqueParams& params) {
  if (!ParamLengthFits(technique, params.lenParams, params.isDefault)) return false;
  auto* block = NewBlock<GaussianHistogramParams>(flo, element, params);
  if (!block) return true;
  ByteReader in = ParamReader(params);
  block->mean = ReadReal(in);
  block->sigma = ReadReal(in);
  return true;
}

bool CopyHyperbolic(FloDef& flo, PEDef& element, const TechniqueRecord& technique, const TechniqueParams& params) {
  if (!ParamLengthFits(technique, params.lenParams, params.isDefault)) return false;
  auto* block = NewBlock<HyperbolicHistogramParams>(flo, element, params);
  if (!block) return true;
  ByteReader in = ParamReader(params);
  block->shapeFactor = in.U8();
  in.Skip(3);
  block->constant = ReadReal(in);
  return true;
}

// CIELAB-SHIFT is only reached through CopyWhiteAdjust, which keeps its white point.
bool CopyWhitePoint(FloDef&, PEDef&, const TechniqueRecord& technique, const TechniqueParams& params) {
  return ParamLengthFits(technique, params.lenParams, params.isDefault);
}

// Prep procedures.

template <class Block>
const Block* BlockOf(const PEDef& element) {
  return dynamic_cast<const Block*>(element.techniqueBlock.get());
}

bool ValidOrder(uint8_t order) { return order == 1 || order == 2; }
bool ValidInterleave(uint8_t interleave) { return interleave == 1 || interleave == 2; }
bool ValidPad(uint8_t pad) { return pad == 0 || (pad <= kMaxPad && (pad & (pad - 1)) == 0); }

// Bits rounded up to the scanline pad (in bytes; 0 means no rounding), or nothing when too large.
bool PaddedPitch(uint64_t bits, uint8_t pad, uint32_t& pitch) {
  if (pad != 0) {
    const uint64_t unit = uint64_t{pad} * kBitsPerPadUnit;
    bits = (bits + unit - 1) / unit * unit;
  }
  if (bits > UINT32_MAX) return false;
  pitch = static_cast<uint32_t>(bits);
  return true;
}

// The colour list and the dynamic visual are asked of ALLOC-ALL when the client names it; the
// default technique runs on every visual, TrueColor included.
bool AllocAllPrep(FloDef&, PEDef& element, const PrepContext& context) {
  const auto* block = BlockOf<AllocAllParams>(element);
  const bool oddClass = context.visualClass % 2 == 1;
  const bool fits = element.inputs.empty() || element.inputs[0].bandCount == 1 ? context.inputDepthSum <= 16
                                                                               : context.inputDepthSum < 32;
  return ((block && block->isDefault) || (context.hasColorList && oddClass)) && fits;
}

bool ClipScalePrep(FloDef&, PEDef& element, const PrepContext&) {
  const auto* block = BlockOf<ClipScaleParams>(element);
  if (!block) return false;
  const int bands = element.bandCount >= 2 ? 3 : 1;
  for (int b = 0; b < bands; ++b) {
    const uint32_t top = element.format[b].levels - 1;
    if (block->inputLow[b] == block->inputHigh[b] || block->outputLow[b] > top || block->outputHigh[b] > top)
      return false;
  }
  return true;
}

bool WhiteAdjustPrep(FloDef& flo, PEDef& element, const PrepContext& context) {
  const auto* block = BlockOf<CieParams>(element);
  return !block || !block->white.technique || !block->white.technique->prepParams ||
         block->white.technique->prepParams(flo, element, context);
}

bool CieFromRgbPrep(FloDef& flo, PEDef& element, const PrepContext& context) {
  for (int b = 0; b < element.bandCount; ++b) {
    BandFormat& format = element.format[b];
    format.dataClass = DataClass::Unconstrained;
    format.depth = kUnconstrainedBits;
    format.levels = 0;
    format.stride = kUnconstrainedBits;
    format.pitch = format.width * kUnconstrainedBits;
  }
  return WhiteAdjustPrep(flo, element, context);
}

bool CieToRgbPrep(FloDef& flo, PEDef& element, const PrepContext& context) {
  if (element.inputs.empty()) return false;
  const InputRec& input = element.inputs[0];
  for (int b = 0; b < input.bandCount; ++b)
    if (static_cast<uint8_t>(input.format[b].dataClass) < static_cast<uint8_t>(DataClass::Unconstrained)) return false;
  for (int b = 0; b < element.bandCount; ++b) element.format[b] = input.format[b];
  return WhiteAdjustPrep(flo, element, context);
}

bool LevelsPrep(PEDef& element, const uint32_t (&levels)[3]) {
  if (element.inputs.empty()) return false;
  for (int b = 0; b < element.bandCount; ++b) {
    element.format[b] = element.inputs[0].format[b];
    element.format[b].band = static_cast<uint8_t>(b);
  }
  if (element.format[0].dataClass == DataClass::Unconstrained) return true;
  for (int b = 0; b < element.bandCount; ++b) element.format[b].levels = levels[b];
  return CompleteBandFormats(element.format.data(), element.bandCount);
}

bool YCbCrPrep(FloDef&, PEDef& element, const PrepContext&) {
  const auto* block = BlockOf<YCbCrParams>(element);
  return block && LevelsPrep(element, block->levels);
}

bool YCCPrep(FloDef&, PEDef& element, const PrepContext&) {
  const auto* block = BlockOf<YCCParams>(element);
  return block && LevelsPrep(element, block->levels) && block->scale >= kSmallestYccScale;
}

bool GaussianHistogramPrep(FloDef&, PEDef& element, const PrepContext&) {
  const auto* block = BlockOf<GaussianHistogramParams>(element);
  return block && block->sigma > 0;
}

bool HyperbolicPrep(FloDef&, PEDef& element, const PrepContext&) {
  const auto* block = BlockOf<HyperbolicHistogramParams>(element);
  return block && (block->constant < -1 || block->constant > 0);
}

const std::vector<uint8_t>* StoredBytes(const PEDef& element) {
  const auto* block = dynamic_cast<const StoredParams*>(element.techniqueBlock.get());
  return block ? &block->bytes : nullptr;
}

// The output formats after a decode: the input's, not interleaved, and complete.
bool FinishDecode(PEDef& element, int outputBands) {
  InputRec& input = element.inputs[0];
  element.bandCount = static_cast<uint8_t>(outputBands);
  for (int b = 0; b < outputBands; ++b) {
    const uint8_t band = static_cast<uint8_t>(b);
    element.format[b] = input.format[b];
    element.format[b].interleaved = 0;
    element.format[b].band = band;
  }
  return CompleteBandFormats(element.format.data(), outputBands);
}

void MakeStream(BandFormat& format, bool interleaved) {
  format.dataClass = DataClass::Stream;
  format.interleaved = interleaved;
}

bool DecodeUncompressedSingle(FloDef&, PEDef& element, const PrepContext& context) {
  const auto* bytes = StoredBytes(element);
  if (!bytes || bytes->size() < 8 || element.inputs.empty() || context.photoClass != 1) return false;
  const uint8_t fillOrder = (*bytes)[0], pixelOrder = (*bytes)[1], pixelStride = (*bytes)[2];
  const uint8_t leftPad = (*bytes)[3], scanlinePad = (*bytes)[4];
  InputRec& input = element.inputs[0];
  BandFormat& format = input.format[0];
  if (!ValidOrder(fillOrder) || !ValidOrder(pixelOrder) || pixelStride < format.depth || !ValidPad(scanlinePad))
    return false;
  const uint32_t width = format.width;
  MakeStream(format, false);
  format.stride = pixelStride;
  if (!PaddedPitch(uint64_t{width} * pixelStride + leftPad, scanlinePad, format.pitch)) return false;
  return FinishDecode(element, input.bandCount);
}

bool DecodeUncompressedTriple(FloDef&, PEDef& element, const PrepContext& context) {
  const auto* bytes = StoredBytes(element);
  if (!bytes || bytes->size() < 16 || element.inputs.empty() || context.photoClass != 2) return false;
  const uint8_t* leftPad = &(*bytes)[0];
  const uint8_t fillOrder = (*bytes)[3];
  const uint8_t* pixelStride = &(*bytes)[4];
  const uint8_t pixelOrder = (*bytes)[7];
  const uint8_t* scanlinePad = &(*bytes)[8];
  const uint8_t bandOrder = (*bytes)[11], interleave = (*bytes)[12];
  if (!ValidOrder(fillOrder) || !ValidOrder(pixelOrder) || !ValidOrder(bandOrder)) return false;
  InputRec& input = element.inputs[0];
  auto& formats = input.format;
  if (interleave == 1) {
    uint32_t depthSum = 0;
    for (int b = 0; b < 3; ++b) {
      if (formats[b].width != formats[0].width || formats[b].height != formats[0].height || formats[b].depth > 16)
        return false;
      depthSum += formats[b].depth;
    }
    if (pixelStride[0] < depthSum || !ValidPad(scanlinePad[0])) return false;
    if (!FinishDecode(element, 3)) return false;
    const uint32_t width = formats[0].width;
    MakeStream(formats[0], true);
    formats[0].stride = pixelStride[0];
    if (!PaddedPitch(uint64_t{width} * pixelStride[0] + leftPad[0], scanlinePad[0], formats[0].pitch)) return false;
    input.bandCount = 1;
    return true;
  }
  if (interleave != 2) return false;
  // Stream k carries band k, or band 2 - k with band order MSFirst, and takes that band's sizes.
  const auto bands = formats;
  const auto bandOf = [&](int k) { return bandOrder == 1 ? k : 2 - k; };
  for (int k = 0; k < 3; ++k) {
    const BandFormat& band = bands[bandOf(k)];
    if (pixelStride[k] < band.depth || band.depth > 16 || !ValidPad(scanlinePad[k])) return false;
  }
  if (!FinishDecode(element, 3)) return false;
  for (int k = 0; k < 3; ++k) {
    const BandFormat& band = bands[bandOf(k)];
    formats[k] = band;
    formats[k].band = static_cast<uint8_t>(k);
    MakeStream(formats[k], false);
    formats[k].stride = pixelStride[k];
    if (!PaddedPitch(uint64_t{band.width} * pixelStride[k] + leftPad[k], scanlinePad[k], formats[k].pitch))
      return false;
  }
  return true;
}

// CCITT and TIFF-2 streams: one bit band; PackBits: one band of any depth, its lines' bits coded as
// they are. The encodedOrder must be valid.
bool DecodeRuns(FloDef&, PEDef& element, const PrepContext&) {
  const auto* bytes = StoredBytes(element);
  if (!bytes || bytes->empty() || element.inputs.empty() || !ValidOrder((*bytes)[0])) return false;
  InputRec& input = element.inputs[0];
  const bool packBits =
      element.technique && element.technique->number == static_cast<uint16_t>(DecodeTechnique::TiffPackBits);
  if (input.bandCount != 1 || (!packBits && input.format[0].depth != 1)) return false;
  if (!FinishDecode(element, 1)) return false;
  MakeStream(input.format[0], false);
  return true;
}

bool DecodeJpeg(FloDef&, PEDef& element, const PrepContext& context) {
  const auto* bytes = StoredBytes(element);
  if (!bytes || bytes->size() < 2 || element.inputs.empty()) return false;
  const uint8_t interleave = (*bytes)[0], bandOrder = (*bytes)[1];
  InputRec& input = element.inputs[0];
  const int bands = input.bandCount;
  for (int b = 0; b < bands; ++b)
    if (input.format[b].dataClass != DataClass::Byte) return false;  // the baseline codes bytes only
  if (context.photoClass == 2 && (!ValidOrder(bandOrder) || !ValidInterleave(interleave))) return false;
  if (!FinishDecode(element, bands)) return false;
  if (context.photoClass == 2) {
    for (int b = 0; b < 3; ++b) input.format[b].interleaved = interleave == 1;
    MakeStream(input.format[1], input.format[1].interleaved);
    MakeStream(input.format[2], input.format[2].interleaved);
    if (interleave == 1) input.bandCount = 1;
  } else {
    input.format[0].interleaved = 0;
  }
  MakeStream(input.format[0], input.format[0].interleaved);
  return true;
}

// Encoders: the element's output formats were copied from its input and now describe the stream.
bool EncodeUncompressedSingle(FloDef&, PEDef& element, const PrepContext&) {
  const auto* bytes = StoredBytes(element);
  if (!bytes || bytes->size() < 4) return false;
  const uint8_t fillOrder = (*bytes)[0], pixelOrder = (*bytes)[1], pixelStride = (*bytes)[2], pad = (*bytes)[3];
  BandFormat& format = element.format[0];
  if (!ValidOrder(fillOrder) || !ValidOrder(pixelOrder) || pixelStride < format.depth || !ValidPad(pad)) return false;
  MakeStream(format, false);
  format.stride = pixelStride;
  return PaddedPitch(uint64_t{format.width} * pixelStride, pad, format.pitch);
}

bool EncodeUncompressedTriple(FloDef&, PEDef& element, const PrepContext&) {
  const auto* bytes = StoredBytes(element);
  if (!bytes || bytes->size() < 12 || element.bandCount != 3) return false;
  const uint8_t* pixelStride = &(*bytes)[0];
  const uint8_t pixelOrder = (*bytes)[3];
  const uint8_t* scanlinePad = &(*bytes)[4];
  const uint8_t fillOrder = (*bytes)[7], bandOrder = (*bytes)[8], interleave = (*bytes)[9];
  if (!ValidOrder(fillOrder) || !ValidOrder(pixelOrder) || !ValidOrder(bandOrder)) return false;
  auto& formats = element.format;
  if (interleave == 1) {
    uint32_t depthSum = 0;
    for (int b = 0; b < 3; ++b) {
      if (formats[b].width != formats[0].width || formats[b].height != formats[0].height || formats[b].depth > 16)
        return false;
      depthSum += formats[b].depth;
    }
    if (pixelStride[0] < depthSum || !ValidPad(scanlinePad[0])) return false;
    MakeStream(formats[0], true);
    formats[0].stride = pixelStride[0];
    element.bandCount = 1;
    return PaddedPitch(uint64_t{formats[0].width} * pixelStride[0], scanlinePad[0], formats[0].pitch);
  }
  if (interleave != 2) return false;
  // Stream k takes band k, or band 2 - k with band order MSFirst.
  const auto bands = formats;
  const auto bandOf = [&](int k) { return bandOrder == 1 ? k : 2 - k; };
  for (int k = 0; k < 3; ++k) {
    const BandFormat& band = bands[bandOf(k)];
    if (pixelStride[k] < band.depth || band.depth > 16 || !ValidPad(scanlinePad[k])) return false;
    formats[k] = band;
    formats[k].band = static_cast<uint8_t>(k);
    MakeStream(formats[k], false);
    formats[k].stride = pixelStride[k];
    if (!PaddedPitch(uint64_t{band.width} * pixelStride[k], scanlinePad[k], formats[k].pitch)) return false;
  }
  return true;
}

bool EncodeRuns(FloDef&, PEDef& element, const PrepContext&) {
  const auto* bytes = StoredBytes(element);
  if (!bytes || bytes->empty() || !ValidOrder((*bytes)[0])) return false;
  if (element.bandCount != 1 || element.format[0].dataClass != DataClass::Bit) return false;
  MakeStream(element.format[0], false);
  return true;
}

bool EncodeG32D(FloDef& flo, PEDef& element, const PrepContext& context) {
  const auto* bytes = StoredBytes(element);
  if (!bytes || bytes->size() < 8) return false;
  const uint32_t kFactor = ByteReader{std::span(*bytes).subspan(4), kServerOrder}.U32();
  return kFactor != 0 && EncodeRuns(flo, element, context);
}

bool EncodePackBits(FloDef&, PEDef& element, const PrepContext&) {
  const auto* bytes = StoredBytes(element);
  if (!bytes || bytes->empty() || !ValidOrder((*bytes)[0]) || element.bandCount != 1) return false;
  MakeStream(element.format[0], false);
  return true;
}

bool EncodeJpeg(FloDef&, PEDef& element, const PrepContext&) {
  const auto* bytes = StoredBytes(element);
  if (!bytes || bytes->size() < 2) return false;
  const uint8_t interleave = (*bytes)[0], bandOrder = (*bytes)[1];
  auto& formats = element.format;
  for (int b = 0; b < element.bandCount; ++b)
    if (formats[b].dataClass != DataClass::Byte) return false;
  if (element.bandCount == 3) {
    if (!ValidOrder(bandOrder) || !ValidInterleave(interleave)) return false;
    if (interleave == 1 && (formats[1].width != formats[0].width || formats[2].width != formats[0].width ||
                            formats[1].height != formats[0].height || formats[2].height != formats[0].height))
      return false;
    for (auto& format : formats) format.interleaved = interleave == 1;
    if (interleave == 1) {
      element.bandCount = 1;
    } else {
      MakeStream(formats[1], false);
      MakeStream(formats[2], false);
    }
  } else {
    formats[0].interleaved = 0;
  }
  MakeStream(formats[0], formats[0].interleaved);
  return true;
}

using G = TechniqueGroup;

// One row per technique, by group and then as QueryTechniques lists them.
#define TECHNIQUE(group, number, name, optional, exact, length, copy, prep) \
  TechniqueRecord { 128, 0, 0, name, optional, exact, length, number, copy, prep, group }

std::array<TechniqueRecord, 41> techniqueTable{{
    TECHNIQUE(G::ColorAlloc, 2, "ALLOC-ALL", false, true, 1, CopyAllocAll, AllocAllPrep),
    TECHNIQUE(G::Constrain, 2, "CLIP-SCALE", true, true, 12, CopyClipScale, ClipScalePrep),
    TECHNIQUE(G::Constrain, 4, "HARD-CLIP", true, true, 0, CopyNothing, nullptr),
    TECHNIQUE(G::ConvertFromRGB, 2, "CIELAB", false, false, 10, CopyCie<false>, CieFromRgbPrep),
    TECHNIQUE(G::ConvertFromRGB, 4, "CIEXYZ", false, false, 10, CopyCie<false>, CieFromRgbPrep),
    TECHNIQUE(G::ConvertFromRGB, 6, "YCbCr", false, true, 9, CopyYCbCr<false>, YCbCrPrep),
    TECHNIQUE(G::ConvertFromRGB, 8, "YCC", false, true, 7, CopyYCC<false>, YCCPrep),
    TECHNIQUE(G::ConvertToRGB, 2, "CIELAB", false, false, 11, CopyCie<true>, CieToRgbPrep),
    TECHNIQUE(G::ConvertToRGB, 4, "CIEXYZ", false, false, 11, CopyCie<true>, CieToRgbPrep),
    TECHNIQUE(G::ConvertToRGB, 6, "YCbCr", false, true, 10, CopyYCbCr<true>, YCbCrPrep),
    TECHNIQUE(G::ConvertToRGB, 8, "YCC", false, true, 8, CopyYCC<true>, YCCPrep),
    TECHNIQUE(G::Convolve, 2, "CONSTANT", true, true, 3, CopyConvolveConstant, nullptr),
    TECHNIQUE(G::Decode, 2, "UNCOMPRESSED-SINGLE", false, true, 2, CopyStored, DecodeUncompressedSingle),
    TECHNIQUE(G::Decode, 3, "UNCOMPRESSED-TRIPLE", false, true, 4, CopyStored, DecodeUncompressedTriple),
    TECHNIQUE(G::Decode, 4, "CCITT-G31D", false, true, 1, CopyStored, DecodeRuns),
    TECHNIQUE(G::Decode, 6, "CCITT-G32D", false, true, 1, CopyStored, DecodeRuns),
    TECHNIQUE(G::Decode, 8, "CCITT-G42D", false, true, 1, CopyStored, DecodeRuns),
    TECHNIQUE(G::Decode, 10, "JPEG-BASELINE", false, false, 1, CopyStored, DecodeJpeg),
    TECHNIQUE(G::Decode, 14, "TIFF-2", false, true, 1, CopyStored, DecodeRuns),
    TECHNIQUE(G::Decode, 16, "TIFF-PACKBITS", false, true, 1, CopyStored, DecodeRuns),
    TECHNIQUE(G::Dither, 2, "ERROR-DIFFUSION", true, true, 1, CopyErrorDiffusion, nullptr),
    TECHNIQUE(G::Dither, 4, "ORDERED", true, true, 1, CopyOrdered, nullptr),
    TECHNIQUE(G::Encode, 2, "UNCOMPRESSED-SINGLE", false, true, 1, CopyStored, EncodeUncompressedSingle),
    TECHNIQUE(G::Encode, 3, "UNCOMPRESSED-TRIPLE", false, true, 3, CopyStored, EncodeUncompressedTriple),
    TECHNIQUE(G::Encode, 4, "CCITT-G31D", false, true, 1, CopyStored, EncodeRuns),
    TECHNIQUE(G::Encode, 6, "CCITT-G32D", false, true, 2, CopyG32DEncode, EncodeG32D),
    TECHNIQUE(G::Encode, 8, "CCITT-G42D", false, true, 1, CopyStored, EncodeRuns),
    TECHNIQUE(G::Encode, 10, "JPEG-BASELINE", false, false, 4, CopyJpegEncode, EncodeJpeg),
    TECHNIQUE(G::Encode, 14, "TIFF-2", false, true, 1, CopyStored, EncodeRuns),
    TECHNIQUE(G::Encode, 16, "TIFF-PACKBITS", false, true, 1, CopyStored, EncodePackBits),
    TECHNIQUE(G::Gamut, 1, "NONE", true, true, 0, CopyNothing, nullptr),
    TECHNIQUE(G::Gamut, 2, "CLIP-RGB", true, true, 0, CopyNothing, nullptr),
    TECHNIQUE(G::Geometry, 2, "ANTIALIAS", true, true, 0, CopyNothing, nullptr),
    TECHNIQUE(G::Geometry, 8, "BILINEAR-INTERPOLATION", true, true, 0, CopyNothing, nullptr),
    TECHNIQUE(G::Geometry, 10, "GAUSSIAN", false, true, 3, CopyGaussianGeometry, nullptr),
    TECHNIQUE(G::Geometry, 12, "NEAREST-NEIGHBOR", true, true, 1, CopyNearestNeighbor, nullptr),
    TECHNIQUE(G::Histogram, 2, "FLAT", true, true, 0, CopyNothing, nullptr),
    TECHNIQUE(G::Histogram, 4, "GAUSSIAN", false, true, 2, CopyGaussianHistogram, GaussianHistogramPrep),
    TECHNIQUE(G::Histogram, 6, "HYPERBOLIC", false, true, 2, CopyHyperbolic, HyperbolicPrep),
    TECHNIQUE(G::WhiteAdjust, 1, "NONE", true, true, 0, CopyNothing, nullptr),
    TECHNIQUE(G::WhiteAdjust, 2, "CIELAB-SHIFT", false, true, 3, CopyWhitePoint, nullptr),
}};
#undef TECHNIQUE

struct GroupRow {
  TechniqueGroup group;
  uint16_t defaultNumber;
};

constexpr GroupRow kGroups[] = {
    {G::ColorAlloc, 2}, {G::Constrain, 0}, {G::ConvertFromRGB, 0}, {G::ConvertToRGB, 0},
    {G::Convolve, 2},   {G::Decode, 0},    {G::Dither, 2},         {G::Encode, 0},
    {G::Gamut, 1},      {G::Geometry, 12}, {G::Histogram, 0},      {G::WhiteAdjust, 1},
};
constexpr int kGroupCount = std::size(kGroups);

std::array<TechniqueGroupIndex, kGroupCount> groupIndex;
TechniqueTotals totals;

constexpr uint8_t kSelectDefaults = 0;
constexpr uint8_t kSelectAll = 1;

const TechniqueGroupIndex* GroupOfSelector(uint8_t selector) {
  for (const TechniqueGroupIndex& group : groupIndex)
    if (static_cast<uint8_t>(group.group) == selector) return &group;
  return nullptr;
}

void WriteTechnique(CoreClient& client, const TechniqueRecord& record) {
  const auto header = [&](base::ByteWriter& out) {
    out.U8(record.paramsOptional ? 0 : 1)
        .U8(static_cast<uint8_t>(record.group))
        .U16(record.number)
        .U8(record.speed)
        .U8(record.nameLength)
        .Zeros(2);
  };
  SendToClient(client, TracedAs::ReplyData, header);
  SendToClient(client, TracedAs::ReplyDataPadded, [&](base::ByteWriter& out) {
    out.Text(record.name);
    PadTo4(out);
  });
}

void WriteGroup(CoreClient& client, const TechniqueGroupIndex& group) {
  for (uint16_t i = 0; i < group.count; ++i) WriteTechnique(client, group.first[i]);
}

// False when the selector names no group.
bool WriteTechniqueGroup(uint8_t selector, CoreClient& client) {
  if (selector == kSelectDefaults) {
    for (const TechniqueGroupIndex& group : groupIndex)
      if (group.defaultNumber != 0) WriteTechnique(client, group.first[group.defaultIndex]);
    return true;
  }
  if (selector == kSelectAll) {
    for (const TechniqueGroupIndex& group : groupIndex) WriteGroup(client, group);
    return true;
  }
  const TechniqueGroupIndex* group = GroupOfSelector(selector);
  if (group) WriteGroup(client, *group);
  return group != nullptr;
}

}  // namespace

bool InitTechniques() {
  totals = {};
  size_t next = 0;
  for (int g = 0; g < kGroupCount; ++g) {
    TechniqueGroupIndex& index = groupIndex[g];
    index = {kGroups[g].group, 0, kGroups[g].defaultNumber, 0, 0, &techniqueTable[next]};
    bool foundDefault = false;
    while (next < techniqueTable.size() && techniqueTable[next].group == index.group) {
      TechniqueRecord& record = techniqueTable[next];
      record.nameLength = static_cast<uint8_t>(record.name.size());
      record.replyWords = static_cast<uint16_t>((record.nameLength + 11) / 4);
      index.groupWords += record.replyWords;
      if (index.defaultNumber != 0 && index.defaultNumber == record.number) {
        index.defaultIndex = index.count;
        foundDefault = true;
        ++totals.defaultCount;
        totals.defaultWords += record.replyWords;
      }
      ++index.count;
      ++next;
    }
    if (index.defaultNumber != 0 && !foundDefault) return false;
    totals.techniqueCount = static_cast<uint16_t>(totals.techniqueCount + index.count);
    totals.allWords += index.groupWords;
  }
  totals.groupCount = kGroupCount;
  return true;
}

const TechniqueRecord* FindTechnique(uint8_t group, uint16_t number) {
  for (const TechniqueGroupIndex& index : groupIndex) {
    if (static_cast<uint8_t>(index.group) != group) continue;
    if (number == 0) return index.defaultNumber != 0 ? &index.first[index.defaultIndex] : nullptr;
    for (uint16_t i = 0; i < index.count; ++i)
      if (index.first[i].number == number) return &index.first[i];
    return nullptr;
  }
  return nullptr;
}

bool ParamLengthFits(const TechniqueRecord& technique, uint16_t lenParams, bool isDefault) {
  if (isDefault) return lenParams == 0;
  if (lenParams == 0 && technique.paramsOptional) return true;
  return technique.exactLength ? lenParams == technique.paramLength : lenParams >= technique.paramLength;
}

bool CopyTechnique(FloDef& flo, PEDef& element, uint8_t group, uint16_t number, const TechniqueParams& params) {
  const TechniqueRecord* technique = FindTechnique(group, number);
  if (!technique || !technique->copyParams(flo, element, *technique, params)) {
    element.techniqueBlock.reset();
    FloTechniqueError(flo, element, group, number, params.lenParams);
    return false;
  }
  element.technique = technique;
  element.techniqueLength = params.lenParams;
  return !flo.Failed();
}

bool PrepTechnique(FloDef& flo, PEDef& element, const PrepContext& context) {
  const TechniqueRecord* technique = element.technique;
  if (!technique || !technique->prepParams || technique->prepParams(flo, element, context)) return true;
  FloTechniqueError(flo, element, static_cast<uint16_t>(technique->group), technique->number, element.techniqueLength);
  return false;
}

XStatus ProcQueryTechniques(CoreClient& client, std::span<uint8_t> request) {
  const uint8_t selector = request[4];
  uint16_t count = 0;
  uint32_t words = 0;
  if (selector == kSelectDefaults) {
    count = totals.defaultCount;
    words = totals.defaultWords;
  } else if (selector == kSelectAll) {
    count = totals.techniqueCount;
    words = totals.allWords;
  } else if (const TechniqueGroupIndex* group = GroupOfSelector(selector)) {
    count = group->count;
    words = group->groupWords;
  } else {
    Core().SetErrorValue(client, selector);
    return XStatus::BadValue;
  }
  SendToClient(client, TracedAs::Reply, [&](base::ByteWriter& out) {
    out.U8(1).U8(0).U16(Core().Sequence(client)).U32(words).U16(count).Zeros(22);
  });
  WriteTechniqueGroup(selector, client);
  return XStatus::Success;
}

}  // namespace xserver::xie
