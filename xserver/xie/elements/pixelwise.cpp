#include "xserver/xie/elements/pixelwise.h"

#include <algorithm>
#include <new>

#include "xserver/xie/flo/bit_runs.h"
#include "xserver/xie/flo/process_domain.h"

namespace xserver::xie {
namespace {

constexpr uint8_t kAllBands = 0x7;
constexpr size_t kArithmeticBytes = 32;
constexpr size_t kMathBytes = 20;

}  // namespace

PEDef* MakeArithmeticLayout(FloDef& flo, uint16_t tag, const RawElement& raw, ElementType type, bool math) {
  const auto typeNumber = static_cast<uint16_t>(type);
  if (raw.bytes.size() != (math ? kMathBytes : kArithmeticBytes)) {
    FloErrorAt(flo, tag, typeNumber, FloErrorCode::Length);
    return nullptr;
  }
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source1 = in.U16();
  auto* params = new (std::nothrow) ArithmeticParams{};
  if (!params) {
    FloErrorAt(flo, tag, typeNumber, FloErrorCode::Alloc);
    return nullptr;
  }
  std::unique_ptr<ElementPrivate> owned{params};
  params->math = math;
  params->source2Tag = in.U16();
  if (math) params->source2Tag = 0;  // padding
  params->domainOffsetX = in.I32();
  params->domainOffsetY = in.I32();
  params->domainTag = in.U16();
  params->op = in.U8();
  params->bandMask = in.U8();
  if (!math)
    for (long double& constant : params->constant) constant = DecodeXieFloat(in.U32());
  if (params->source2Tag) params->constant = {};
  if (source1 == 0) {
    FloErrorAt(flo, tag, typeNumber, FloErrorCode::Source);
    return nullptr;
  }
  const int inputs = 1 + (params->source2Tag != 0) + (params->domainTag != 0);
  PEDef* element = MakePEDef(flo, tag, raw, inputs);
  if (!element) return nullptr;
  const uint16_t source2 = params->source2Tag, domain = params->domainTag;
  element->privateBlock = std::move(owned);
  element->flags |= kProcessElement;
  element->inputs[0].sourceTag = source1;
  if (source2) element->inputs[1].sourceTag = source2;
  if (domain) element->inputs.back().sourceTag = domain;
  return element;
}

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

PixelwiseLayout ArithmeticLayout(const PEDef& element, const ArithmeticParams& params) {
  PixelwiseLayout layout;
  layout.bandMask = params.bandMask;
  layout.domainOffsetX = params.domainOffsetX;
  layout.domainOffsetY = params.domainOffsetY;
  if (params.source2Tag) layout.source2Input = 1;
  if (params.domainTag) layout.domainInput = static_cast<int>(element.inputs.size()) - 1;
  return layout;
}

bool InitPixelwise(FloDef& flo, PEDef& element, const PixelwiseLayout& layout) {
  PETex& context = ContextOf(element);
  const uint8_t bands = static_cast<uint8_t>((1u << element.bandCount) - 1);
  const uint8_t mask = layout.bandMask & bands;
  if (!InitProcessDomain(flo, element, layout.domainInput >= 0, layout.domainOffsetX, layout.domainOffsetY, mask))
    return false;
  if (layout.source2Input >= 0 && !InitReceptor(flo, element, context.receptors[layout.source2Input], 0, 1, mask, 0))
    return false;
  if (layout.alphaInput >= 0) {
    ReceptorRec& alpha = context.receptors[layout.alphaInput];
    alpha.band[0].replicate = mask & 0x6;  // every band reads the plane's band 0
    if (mask && !InitReceptor(flo, element, alpha, 0, 1, 1, 0)) return false;
  }
  // Source 1 may be overwritten where it lies, unless the output is cleared before the kernels read it.
  const bool overSource1 = layout.overSource1 && !layout.clearOutput;
  return InitReceptor(flo, element, context.receptors[0], 0, 1, mask, bands & ~mask & kAllBands) &&
         InitEmitter(flo, element, 0, overSource1 ? 0 : -1);
}

namespace {

// Whether a second input has delivered all of its lines.
bool Ended(const BandRec* band) {
  return band && (band->current >= band->format->height || (band->final && band->current >= band->endOfData));
}

// Writes one output line: the kernel on the runs inside the domain and left of `limit`, source 1
// (copied unless the output is source 1's own line, or zeros when it was cleared) everywhere else.
void PixelwiseLine(FloDef& flo, PETex& context, BandRec& output, const PixelwiseBand& band, uint8_t* out,
                   const SourceLines& in, uint32_t limit, bool cleared) {
  const CopyRunProc copy = cleared || out == in.source1 ? nullptr : CopyRunFor(output.format->dataClass);
  uint32_t x = 0;
  while (const int32_t run = DomainNextRun(flo, context, output)) {
    const uint32_t length = static_cast<uint32_t>(run < 0 ? -int64_t{run} : run);
    const uint32_t end = x + length;
    const uint32_t processed = run > 0 && x < limit ? std::min(end, limit) : x;
    if (processed > x) band.kernel(band.record, out, in, x, processed);
    if (copy && end > processed) copy(out, in.source1, end - processed, processed);
    x = end;
  }
  // The line's padding follows source 1 too.
  const uint32_t capacity = static_cast<uint32_t>(uint64_t{output.pitch} * 8 / output.format->stride);
  if (copy && capacity > x) copy(out, in.source1, capacity - x, x);
}

}  // namespace

bool ActivatePixelwise(FloDef& flo, PEDef& element, const PixelwiseLayout& layout,
                       const std::array<PixelwiseBand, 3>& bands) {
  PETex& context = ContextOf(element);
  bool sourcesEnded = true;
  bool blocked = false;  // an output line was refused until a consumer has run: run on at once
  for (int b = 0; b < element.bandCount; ++b) {
    BandRec& output = context.emitter[b];
    if (!(layout.bandMask & output.Bit())) continue;
    BandRec& source1 = context.receptors[0].band[b];
    BandRec* source2 = layout.source2Input >= 0 ? &context.receptors[layout.source2Input].band[b] : nullptr;
    BandRec* alpha = layout.alphaInput >= 0 ? &context.receptors[layout.alphaInput].band[b] : nullptr;
    BandRec* domainPlane = DomainPlaneBand(context, output);
    if (!(context.emitterMask & output.Bit())) continue;
    const uint32_t width = output.format->width;
    bool bypassed = false;
    while (!flo.Failed()) {
      const uint8_t* in1 = GetSourceLine(flo, context, source1, 1, true);
      if (!in1) break;
      // Below the end of source 2 or the alpha plane the rest of source 1 passes straight on,
      // unless the output is cleared rather than source 1.
      if (!layout.clearOutput && (Ended(source2) || Ended(alpha))) {
        BypassSource(flo, context, source1);
        for (BandRec* band : {source2, alpha, domainPlane})
          if (band && (band->receptor->live & band->Bit())) DisableSource(flo, context, *band, true);
        bypassed = true;
        break;
      }
      SourceLines in{in1};
      uint32_t limit = width;
      bool waiting = false;
      // A second input that has ended leaves the rest of the output as source 1 (or zeros).
      const auto other = [&](BandRec* band, const uint8_t*& line) {
        if (!band) return;
        if (Ended(band)) {
          limit = 0;
          return;
        }
        line = GetSourceLine(flo, context, *band, 1, true);
        waiting = waiting || !line;
        limit = std::min(limit, band->format->width);
      };
      other(source2, in.source2);
      other(alpha, in.alpha);
      if (waiting || !DomainLineStart(flo, context, output, true)) break;
      uint8_t* out = GetOutputLine(flo, context, output, true);
      if (!out) {
        blocked = !flo.Failed();
        break;
      }
      if (layout.clearOutput) std::memset(out, 0, output.pitch);
      if (!in.source2 && source2) limit = 0;
      if (!in.alpha && alpha) limit = 0;
      PixelwiseLine(flo, context, output, bands[b], out, in, limit, layout.clearOutput);
      ++source1.current;
      if (in.source2) ++source2->current;
      if (in.alpha) ++alpha->current;
      ++output.current;
    }
    if (bypassed) continue;
    // Two sources compared that have both delivered their last line leave the rest of the output
    // cleared, however short of its height they ended.
    if (layout.clearOutput && source2 && !flo.Failed() && Ended(&source1) && Ended(source2)) {
      while (output.current < output.format->height) {
        uint8_t* out = GetOutputLine(flo, context, output, true);
        if (!out) {
          blocked = blocked || !flo.Failed();
          break;
        }
        std::memset(out, 0, output.pitch);
        ++output.current;
      }
    }
    ReleaseSourceLines(flo, context, source1);
    if (source2) ReleaseSourceLines(flo, context, *source2);
    if (alpha) ReleaseSourceLines(flo, context, *alpha);
    if (domainPlane) ReleaseSourceLines(flo, context, *domainPlane);
    if (output.current == output.format->height) FlushOutput(flo, context, output);
    if (source1.final && source1.strips.empty()) {
      for (BandRec* band : {source2, alpha, domainPlane})
        if (band && (band->receptor->live & band->Bit())) DisableSource(flo, context, *band, true);
    } else {
      sourcesEnded = false;
    }
  }
  if (sourcesEnded) ReleaseProcessDomain(flo, context);
  return blocked;
}

}  // namespace xserver::xie
