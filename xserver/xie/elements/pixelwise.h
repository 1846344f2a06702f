// What the pixel-by-pixel process elements share: the domain input, the real-to-level rounding,
// the float line, and one run loop that applies a band's line kernel to the pixels inside the
// domain and inside both sources, and copies source 1 everywhere else.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "xserver/xie/elements/roi.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/pixels/uncompressed.h"
#include "xserver/xie/protocol/photoflo_definition.h"

namespace xserver::xie {

// Unconstrained lines: 32-bit floats.
struct FloatLine {
  static float Get(const uint8_t* line, uint32_t i) {
    float value;
    std::memcpy(&value, line + size_t{i} * 4, 4);
    return value;
  }
  static void Set(uint8_t* line, uint32_t i, float value) { std::memcpy(line + size_t{i} * 4, &value, 4); }
};

// A real stored into constrained data of `levels` levels: rounded to nearest, below 0 or not a
// number giving 0, above the top level giving the top level.
inline uint32_t RoundIntoLevels(long double value, uint32_t levels) {
  const long double rounded = value + 0.5L;
  if (!(rounded > 0)) return 0;
  const float top = static_cast<float>(levels) - 0.5f;
  const auto whole = static_cast<uint64_t>(rounded > top ? top : rounded);
  return static_cast<uint32_t>(whole < levels ? whole : levels - 1);
}

// An element constant as a level: 0 for values not above 0 or not a number, at most the top level.
inline uint32_t ConstantLevel(long double constant, uint32_t levels) {
  if (!(constant > 0)) return 0;
  const long double rounded = constant + 0.5L;
  return rounded >= levels ? levels - 1 : static_cast<uint32_t>(rounded);
}

// The parameters of Arithmetic, Logical and Math, which share one layout.
struct ArithmeticParams : ElementPrivate {
  std::array<long double, 3> constant{};  // only without a second source
  int32_t domainOffsetX = 0;
  int32_t domainOffsetY = 0;
  uint16_t source2Tag = 0;
  uint16_t domainTag = 0;
  uint8_t op = 0;
  uint8_t bandMask = 0;
  bool math = false;
};

// Reads that layout (Math's without the second source and the constants) into a definition
// with its inputs: source 1, source 2 when given, the domain when given.
PEDef* MakeArithmeticLayout(FloDef& flo, uint16_t tag, const RawElement& raw, ElementType type, bool math);

// Checks a domain input (one band of ROI data or a bit plane) and takes its format.
bool PrepDomain(FloDef& flo, PEDef& element, uint16_t domainTag);

// The lines that a kernel reads; source2 and alpha are null without those inputs.
struct SourceLines {
  const uint8_t* source1 = nullptr;
  const uint8_t* source2 = nullptr;
  const uint8_t* alpha = nullptr;
};

// Applies the band's kernel to pixels [from, to) of a line.
using LineKernel = void (*)(const void* band, uint8_t* output, const SourceLines& in, uint32_t from, uint32_t to);

struct PixelwiseBand {
  LineKernel kernel = nullptr;
  const void* record = nullptr;  // what the kernel reads
};

struct PixelwiseLayout {
  int source2Input = -1;  // -1: no second source
  int alphaInput = -1;    // one band, read for every band of the mask
  int domainInput = -1;
  int32_t domainOffsetX = 0;
  int32_t domainOffsetY = 0;
  uint8_t bandMask = 0;
  // The output starts as zeros rather than as source 1, where its class is its own.
  bool clearOutput = false;
  // The output may take over source 1's strips and be written where they lie (never when it is
  // cleared first).
  bool overSource1 = true;
};

// The inputs of Arithmetic, Logical and Math as their parameters name them: source 1, source 2
// when given, the domain when given.
PixelwiseLayout ArithmeticLayout(const PEDef& element, const ArithmeticParams& params);

// The receptors and emitter: bands outside the mask bypass to the output.
bool InitPixelwise(FloDef& flo, PEDef& element, const PixelwiseLayout& layout);
// Runs every selected band as far as its sources go. Below the end of source 2 or the alpha plane,
// and right of their widths, the output is source 1 (or zeros).
bool ActivatePixelwise(FloDef& flo, PEDef& element, const PixelwiseLayout& layout,
                       const std::array<PixelwiseBand, 3>& bands);

}  // namespace xserver::xie
