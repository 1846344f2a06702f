#include "xserver/xie/elements/pixelwise.h"

#include <algorithm>

namespace xserver::xie {
namespace {

constexpr uint8_t kAllBands = 0x7;

// The domain's ROI data, once it has all arrived; false while it has not.
bool ReadDomain(FloDef& flo, PETex& context, const PixelwiseLayout& layout, std::vector<uint32_t>& roi) {
  BandRec& domain = context.receptors[layout.domainInput].band[0];
  if (!domain.final) return false;
  domain.current = 0;
  const uint8_t* data = domain.endOfData ? GetSourceLine(flo, context, domain, domain.endOfData, false) : nullptr;
  if (domain.endOfData && !data) return false;
  roi.resize(domain.endOfData / 4);
  if (!roi.empty()) std::memcpy(roi.data(), data, roi.size() * 4);
  return true;
}

}  // namespace

bool PrepDomain(FloDef& flo, PEDef& element, uint16_t domainTag) {
  if (!domainTag) return true;
  InputRec& domain = element.inputs.back();
  const PEDef* from = domain.source;
  if (!from || from->bandCount != 1 ||
      (from->format[0].dataClass != DataClass::Bit && from->format[0].dataClass != DataClass::ROIData)) {
    FloDomainError(flo, element, domainTag);
    return false;
  }
  domain.bandCount = 1;
  domain.format = from->format;
  return true;
}

bool DomainIsRoi(const PEDef& element, uint16_t domainTag) {
  return domainTag == 0 || element.inputs.back().format[0].dataClass == DataClass::ROIData;
}

bool InitPixelwise(FloDef& flo, PEDef& element, const PixelwiseLayout& layout) {
  PETex& context = ContextOf(element);
  const uint8_t bands = static_cast<uint8_t>((1u << element.bandCount) - 1);
  const uint8_t mask = layout.bandMask & bands;
  if (layout.domainInput >= 0 &&
      !InitReceptor(flo, element, context.receptors[layout.domainInput], 0, 1, mask ? 1 : 0, 0))
    return false;
  if (layout.source2Input >= 0 && !InitReceptor(flo, element, context.receptors[layout.source2Input], 0, 1, mask, 0))
    return false;
  return InitReceptor(flo, element, context.receptors[0], 0, 1, mask, bands & ~mask & kAllBands) &&
         InitEmitter(flo, element, 0, -1);
}

bool ActivatePixelwise(FloDef& flo, PEDef& element, const PixelwiseLayout& layout,
                       const std::array<PixelwiseBand, 3>& bands) {
  PETex& context = ContextOf(element);
  std::vector<uint32_t> roi;
  if (layout.domainInput >= 0 && !ReadDomain(flo, context, layout, roi)) return false;
  bool sourcesEnded = true;
  for (int b = 0; b < element.bandCount; ++b) {
    BandRec& output = context.emitter[b];
    if (!(layout.bandMask & output.Bit())) continue;
    BandRec& source1 = context.receptors[0].band[b];
    BandRec* source2 = layout.source2Input >= 0 ? &context.receptors[layout.source2Input].band[b] : nullptr;
    if (!(context.emitterMask & output.Bit())) continue;
    const uint32_t width = output.format->width;
    while (!flo.Failed()) {
      const uint8_t* in1 = GetSourceLine(flo, context, source1, 1, true);
      if (!in1) break;
      const uint8_t* in2 = nullptr;
      uint32_t limit = width;
      if (source2) {
        limit = 0;
        if (source2->current < source2->format->height) {
          in2 = GetSourceLine(flo, context, *source2, 1, true);
          if (!in2) break;  // not here yet
          limit = std::min(width, source2->format->width);
        }
      }
      uint8_t* out = GetOutputLine(flo, context, output, true);
      if (!out) break;
      if (out != in1) std::memcpy(out, in1, output.pitch);
      const PixelwiseBand& band = bands[b];
      if (layout.domainInput < 0) {
        if (limit) band.kernel(band.record, out, in1, in2, 0, limit);
      } else {
        uint32_t x = 0;
        for (const int32_t run : DomainRuns(roi, source1.current, layout.domainOffsetX, layout.domainOffsetY, width)) {
          const uint32_t length = static_cast<uint32_t>(run < 0 ? -int64_t{run} : run);
          if (run > 0 && x < limit) band.kernel(band.record, out, in1, in2, x, std::min(x + length, limit));
          x += length;
        }
      }
      ++source1.current;
      if (in2) ++source2->current;
      ++output.current;
    }
    ReleaseSourceLines(flo, context, source1);
    if (source2) ReleaseSourceLines(flo, context, *source2);
    if (output.current == output.format->height) FlushOutput(flo, context, output);
    if (source1.final && source1.strips.empty()) {
      if (source2 && (source2->receptor->live & source2->Bit())) DisableSource(flo, context, *source2, true);
    } else {
      sourcesEnded = false;
    }
  }
  if (layout.domainInput >= 0 && sourcesEnded) {
    BandRec& domain = context.receptors[layout.domainInput].band[0];
    domain.current = domain.endOfData;
    ReleaseSourceLines(flo, context, domain);
  }
  return false;
}

}  // namespace xserver::xie
