// The techniques: the numbered algorithms that elements name, in twelve groups. The table lists each
// one with its parameter rules; a technique's copy procedure checks and keeps the parameters that the
// client sent, and its prep procedure checks them against the element's data when the photoflo is
// prepared. QueryTechniques lists the table to clients.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/byte_reader.h"
#include "xserver/xie/protocol/photoflo.h"

namespace xserver::xie {

enum class TechniqueGroup : uint8_t {
  ColorAlloc = 2,
  Constrain = 4,
  ConvertFromRGB = 6,
  ConvertToRGB = 8,
  Convolve = 10,
  Decode = 12,
  Dither = 14,
  Encode = 16,
  Gamut = 18,
  Geometry = 20,
  Histogram = 22,
  WhiteAdjust = 24,
};

// The technique numbers that code refers to by name.
enum class DecodeTechnique : uint16_t {
  UncompressedSingle = 2,
  UncompressedTriple = 3,
  G31D = 4,
  G32D = 6,
  G42D = 8,
  JpegBaseline = 10,
  JpegLossless = 12,
  Tiff2 = 14,
  TiffPackBits = 16,
};
using EncodeTechnique = DecodeTechnique;

// The client's parameters of one technique: lenParams words in the client's byte order.
struct TechniqueParams {
  std::span<const uint8_t> bytes;
  base::ByteOrder order = base::ByteOrder::Little;
  uint16_t lenParams = 0;  // in 4-byte words
  bool isDefault = false;  // the element asked for technique 0
  uint16_t ownerType = 0;  // the element type that owns the technique group, for FloAlloc
};

// What a prep procedure may need to know of the element beyond its band formats.
struct PrepContext {
  uint8_t photoClass = 1;      // the element's data class: 1 single band, 2 triple band
  bool hasColorList = false;   // ConvertToIndex
  uint8_t visualClass = 0;     // of the colormap of ConvertToIndex
  uint32_t inputDepthSum = 0;  // of all input bands
};

struct TechniqueRecord;
using CopyParamsProc = bool (*)(FloDef& flo, PEDef& element, const TechniqueRecord& technique,
                                const TechniqueParams& params);
using PrepParamsProc = bool (*)(FloDef& flo, PEDef& element, const PrepContext& context);

struct TechniqueRecord {
  uint8_t speed = 128;
  uint8_t nameLength = 0;   // set at start-up
  uint16_t replyWords = 0;  // set at start-up
  std::string_view name;
  bool paramsOptional = false;
  bool exactLength = true;
  uint16_t paramLength = 0;
  uint16_t number = 0;
  CopyParamsProc copyParams = nullptr;
  PrepParamsProc prepParams = nullptr;
  TechniqueGroup group{};
};

struct TechniqueGroupIndex {
  TechniqueGroup group{};
  uint16_t count = 0;
  uint16_t defaultNumber = 0;  // 0: the group has no default
  uint16_t defaultIndex = 0;   // set at start-up
  uint32_t groupWords = 0;     // set at start-up
  const TechniqueRecord* first = nullptr;
};

struct TechniqueTotals {
  uint16_t groupCount = 0;
  uint16_t defaultCount = 0;
  uint16_t techniqueCount = 0;
  uint32_t allWords = 0;
  uint32_t defaultWords = 0;
};

bool InitTechniques();

// Number 0 asks for the group's default. Null when the group or the number is unknown.
const TechniqueRecord* FindTechnique(uint8_t group, uint16_t number);

// Applies the parameter length rule.
bool ParamLengthFits(const TechniqueRecord& technique, uint16_t lenParams, bool isDefault);

// Finds the technique and runs its copy procedure; records FloTechnique (with group, number and
// lenParams) when either fails, and stores the record and its block in the element. The
// parameters must lie within the element, which the caller has checked.
bool CopyTechnique(FloDef& flo, PEDef& element, uint8_t group, uint16_t number, const TechniqueParams& params);

// Runs the element's technique's prep procedure; records FloTechnique when it refuses.
bool PrepTechnique(FloDef& flo, PEDef& element, const PrepContext& context);

// Technique blocks that the element implementations read.
struct StoredParams : TechniqueBlock {
  std::vector<uint8_t> bytes;  // in the server's byte order
};
struct AllocAllParams : TechniqueBlock {
  uint32_t fill = 0;
  bool isDefault = false;
};
struct ClipScaleParams : TechniqueBlock {
  double inputLow[3]{}, inputHigh[3]{};
  uint32_t outputLow[3]{}, outputHigh[3]{};
};
struct WhiteAdjustPart {
  double whitePoint[3]{};
  const TechniqueRecord* technique = nullptr;
  uint16_t number = 0;
  uint16_t length = 0;
};
struct GamutPart {
  const TechniqueRecord* technique = nullptr;
  uint16_t number = 0;
  uint16_t length = 0;
};
struct CieParams : TechniqueBlock {
  double matrix[9]{};
  WhiteAdjustPart white;
  GamutPart gamut;
};
struct YCbCrParams : TechniqueBlock {
  uint32_t levels[3]{};
  double luma[3]{};
  double bias[3]{};
  GamutPart gamut;
};
struct YCCParams : TechniqueBlock {
  uint32_t levels[3]{};
  double luma[3]{};
  double scale = 0;
  GamutPart gamut;
};
struct ConvolveConstantParams : TechniqueBlock {
  float constant[3]{};
};
struct OrderedDitherParams : TechniqueBlock {
  uint8_t thresholdOrder = 4;
};
struct JpegEncodeParams : StoredParams {
  // Offsets into `bytes`, and lengths in bytes; a length of 0 means the table is not given.
  uint32_t qOffset = 0, acOffset = 0, dcOffset = 0;
  uint16_t qLength = 0, acLength = 0, dcLength = 0;
};
struct GaussianGeometryParams : TechniqueBlock {
  double sigma = 0, normalize = 0;
  uint32_t radius = 0, simple = 0;
};
struct NearestNeighborParams : TechniqueBlock {
  uint32_t modify = 2;
};
struct GaussianHistogramParams : TechniqueBlock {
  double mean = 0, sigma = 0;
};
struct HyperbolicHistogramParams : TechniqueBlock {
  double constant = 0;
  uint32_t shapeFactor = 0;
};

// QueryTechniques.
XStatus ProcQueryTechniques(CoreClient& client, std::span<uint8_t> request);

}  // namespace xserver::xie
