// ExportClientHistogram: counts the pixels of one band, inside a region of interest, where a control
// plane is set, or everywhere, and gives the client a (value, count) pair for every value that occurs.
#include <cstring>
#include <memory>
#include <vector>

#include "base/byte_writer.h"
#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/pixelwise.h"
#include "xserver/xie/elements/roi.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/pixels/uncompressed.h"
#include "xserver/xie/protocol/photoflo_definition.h"

namespace xserver::xie {
namespace {

// Decodes a client's histogram request, checks it, and runs it as an exporting element of a
// photoflo. AddHistogramElement registers the decoder and the analysis step, and the element built
// from the request carries its parameters through prepare and execution. Initialize makes a zeroed
// table of bins and picks a counting routine. Activate adds lines to that table as they arrive,
// over as many calls as it takes. Output is written once, after the last line of the image has
// been counted, and reset then frees the table.
constexpr size_t kElementBytes = 20;
constexpr int kSourceInput = 0;
constexpr int kDomainInput = 1;
constexpr uint8_t kEntryBytes = 8;  // two 32-bit numbers

struct HistogramParams : ElementPrivate {
  uint8_t notify = 0;
  int32_t domainOffsetX = 0;
  int32_t domainOffsetY = 0;
  uint16_t domainTag = 0;
};

// The cast is unchecked: it relies on MakeExportClientHistogram having stored a HistogramParams in
// the private block.
const HistogramParams& ParamsOf(const PEDef& element) {
  return static_cast<const HistogramParams&>(*element.privateBlock);
}

bool PrepExportClientHistogram(FloDef& flo, PEDef& element) {
  const HistogramParams& params = ParamsOf(element);
  if (!ValidNotify(params.notify)) {
    FloValueError(flo, element, params.notify);
    return false;
  }
  // A tag of 0 means no domain. The second input then does not exist, so it must not be touched
  // outside this branch.
  if (params.domainTag) {
    InputRec& domain = element.inputs[kDomainInput];
    // The domain must be a single band, either a bit image serving as control plane or a list of
    // rectangles. Any other source is reported with the domain's tag.
    const PEDef* from = domain.source;
    if (!from || from->bandCount != 1 ||
        (from->format[0].dataClass != DataClass::Bit && from->format[0].dataClass != DataClass::ROIData)) {
      FloDomainError(flo, element, params.domainTag);
      return false;
    }
    domain.bandCount = 1;
    domain.format = from->format;
  }
  InputRec& input = element.inputs[kSourceInput];
  const PEDef& source = *input.source;
  // The comparison relies on the order of the DataClass enumerators: Unconstrained and everything
  // numbered after it is refused.
  if (source.bandCount != 1 ||
      static_cast<uint8_t>(source.format[0].dataClass) >= static_cast<uint8_t>(DataClass::Unconstrained)) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  input.bandCount = element.bandCount = 1;
  input.format = source.format;
  // The output starts as a copy of the source's format. Only its class changes, to Stream, because
  // what leaves is a run of 8-byte pairs and not pixels.
  element.format = source.format;
  element.format[0].dataClass = DataClass::Stream;
  element.clientUnits = {kEntryBytes, 1, 1};
  return true;
}

constexpr DefinitionVector kDefinition{PrepExportClientHistogram, nullptr};

PEDef* MakeExportClientHistogram(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::ExportClientHistogram);
  // The length must match exactly. The fields read below take 18 of the 20 bytes: 4 skipped, 2 for
  // the source, 1 for notify, 1 skipped, 8 for the offsets and 2 for the domain tag. The last 2
  // are not looked at.
  if (raw.bytes.size() != kElementBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  if (source == 0) {
    FloErrorAt(flo, tag, type, FloErrorCode::Source);
    return nullptr;
  }
  auto* params = new (std::nothrow) HistogramParams{};
  if (!params) {
    FloErrorAt(flo, tag, type, FloErrorCode::Alloc);
    return nullptr;
  }
  // Ownership is taken before anything else can fail, so the early return after MakePEDef frees
  // the parameters. They pass to the element at the end.
  std::unique_ptr<ElementPrivate> owned{params};
  params->notify = in.U8();
  in.Skip(1);
  params->domainOffsetX = in.I32();
  params->domainOffsetY = in.I32();
  params->domainTag = in.U16();
  // The number of inputs follows the domain tag, which is why the parameters are read before the
  // element is made.
  PEDef* element = MakePEDef(flo, tag, raw, params->domainTag ? 2 : 1);
  if (!element) return nullptr;
  element->flags |= kExportElement | kClientExport;
  element->definition = &kDefinition;
  element->inputs[kSourceInput].sourceTag = source;
  if (params->domainTag) element->inputs[kDomainInput].sourceTag = params->domainTag;
  element->privateBlock = std::move(owned);
  return element;
}

// The counts are a block of their own, so that the live-block count shows them: with a 24-bit band they
// take 64 MB, and a stored photoflo keeps its contexts from one execution to the next.
struct HistogramCounts : Counted {
  std::vector<uint32_t> bins;  // one bin per value that the band's depth can hold
};

// Counts pixels x .. x + n - 1 of a canonical line: each adds 1 to the bin of its value AND (bins - 1); a bit line's
// 0 pixels go to bin 0 and its 1 pixels to bin 1.
using CountProc = void (*)(const uint8_t* line, std::vector<uint32_t>& bins, uint32_t x, uint32_t n);

// The class is a template argument, so the pixel accessor is fixed at compile time and the inner
// loop does not choose by class.
template <DataClass kClass>
void CountHistogram(const uint8_t* line, std::vector<uint32_t>& bins, uint32_t x, uint32_t n) {
  // Works as a mask only because the number of bins is a power of two. With 8 bins the mask is 7,
  // so a stray value of 9 is counted in bin 1 and does not index past the table.
  const auto mask = static_cast<uint32_t>(bins.size() - 1);
  for (uint32_t i = x; i < x + n; ++i) ++bins[CanonicalLine<kClass>::Get(line, i) & mask];
}

// The counting routines by the class of the band.
constexpr struct {
  DataClass dataClass;
  CountProc count;
} kCountingRoutines[] = {
    {DataClass::Bit, CountHistogram<DataClass::Bit>},    // CountHistogramBits
    {DataClass::Byte, CountHistogram<DataClass::Byte>},  // CountHistogramBytes
    {DataClass::Pair, CountHistogram<DataClass::Pair>},  // CountHistogramPairs
    {DataClass::Quad, CountHistogram<DataClass::Quad>},  // CountHistogramQuads
};

// The counting routine of a class, or none.
CountProc CountingRoutineOf(DataClass dataClass) {
  for (const auto& row : kCountingRoutines)
    if (row.dataClass == dataClass) return row.count;
  return nullptr;
}

struct HistogramState : ElementState {
  std::unique_ptr<HistogramCounts> counts;  // from initialize to reset
  CountProc count = nullptr;
};

// Valid only after CreateHistogram has succeeded, since the state pointer is dereferenced without
// a test.
HistogramState& StateOf(PEDef& element) { return static_cast<HistogramState&>(*ContextOf(element).state); }

// The element runs when the image and its domain both have data.
bool CreateHistogram(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, true, false)) return false;
  auto* state = new (std::nothrow) HistogramState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

bool InitializeExportClientHistogram(FloDef& flo, PEDef& element) {
  HistogramState& state = StateOf(element);
  PETex& context = ContextOf(element);
  const BandFormat& input = element.inputs[kSourceInput].format[0];
  state.count = CountingRoutineOf(input.dataClass);
  if (!state.count) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  const uint32_t depth = input.depth;
  // Counts left from an earlier run are freed before the new table is allocated, so two large
  // tables are not held at once.
  state.counts.reset();
  try {
    state.counts = std::make_unique<HistogramCounts>();
    // One bin for each value of the depth, all starting at 0: depth 1 gives 2 bins, depth 8 gives
    // 256.
    state.counts->bins.assign(size_t{1} << depth, 0);
  } catch (const std::bad_alloc&) {
    // The block itself may exist although its bins could not be allocated. Dropping it leaves a
    // null pointer, which activate tests for.
    state.counts.reset();
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  const HistogramParams& params = ParamsOf(element);
  if (!InitProcessDomain(flo, element, params.domainTag, params.domainOffsetX, params.domainOffsetY, 1)) return false;
  return InitReceptor(flo, element, context.receptors[kSourceInput], 0, 1, 1, 0) && InitEmitter(flo, element, 0, -1);
}

// Writes the pairs of the values below the band's levels that occur.
bool EmitHistogram(FloDef& flo, PEDef& element, HistogramState& state) {
  PETex& context = ContextOf(element);
  BandRec& output = context.emitter[0];
  const uint32_t levels = element.inputs[kSourceInput].format[0].levels;
  base::ByteWriter pairs{kServerOrder};
  uint32_t m = 0;
  const std::vector<uint32_t>& bins = state.counts->bins;
  // Levels need not be a power of two. With 5 levels at depth 3 there are 8 bins, and whatever was
  // counted in bins 5 to 7 is not reported.
  for (uint32_t value = 0; value < levels && value < bins.size(); ++value) {
    if (!bins[value]) continue;
    // Pairs come out in ascending order of value. Pixels 0, 0 and 3 give (0, 2) and (3, 1), so m
    // is 2 and the output is 16 bytes.
    pairs.U32(value).U32(bins[value]);
    ++m;
  }
  // Taken before the flush, so that the test below can tell readiness bits set by this output from
  // those already set.
  const uint8_t readyBefore = element.exportReady;
  // With no pixel counted, for instance when the domain misses the image, the output is disabled
  // instead of sending an empty block.
  if (m == 0) {
    DisableOutput(flo, context, output);
  } else {
    output.current = 0;
    uint8_t* out = GetOutputSpace(flo, context, output, m * kEntryBytes, false);
    if (!out) return false;
    std::memcpy(out, pairs.View().data(), size_t{m} * kEntryBytes);
    output.current = m * kEntryBytes;
    output.final = true;
    FlushOutput(flo, context, output);
  }
  const auto notify = static_cast<ExportNotify>(ParamsOf(element).notify);
  // An empty histogram sets no new readiness bit by being flushed, so it is let through separately
  // and the client is told of 0 pairs.
  if (notify != ExportNotify::Disable && (m == 0 || (element.exportReady & ~readyBefore))) {
    flo.event = {XieEvent::ExportAvailable, 0, {{element.phototag, 2}, {element.type, 2}, {m, 4}}};
    XieSendEvent(flo);
  }
  return true;
}

bool ActivateExportClientHistogram(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  HistogramState& state = StateOf(element);
  if (!(context.emitterMask & 1) || !state.counts) return false;
  BandRec& source = context.receptors[kSourceInput].band[0];
  const BandFormat& format = *source.format;
  std::vector<uint32_t>& bins = state.counts->bins;
  // Bins and the current line both outlast a call. When a line of the image or its domain is not
  // available, the loop stops before advancing, and the next activation takes up the same line
  // without counting it twice.
  while (source.current < format.height) {
    if (!DomainLineStart(flo, context, source, true)) break;
    const uint8_t* line = GetSourceLine(flo, context, source, 1, true);
    if (!line) break;
    uint32_t x = 0;
    // A run of 0 ends the line, a positive run lies inside the domain and a negative one outside.
    // Runs of -3, 4 and 0 skip pixels 0 to 2 and count pixels 3 to 6.
    while (const int32_t run = DomainNextRun(flo, context, source)) {
      // Widened before negation, because the most negative 32-bit number has no positive
      // counterpart in 32 bits.
      const auto length = static_cast<uint32_t>(run < 0 ? -int64_t{run} : run);
      if (run > 0) state.count(line, bins, x, length);
      x += length;
    }
    ++source.current;
  }
  ReleaseSourceLines(flo, context, source);
  if (BandRec* plane = DomainPlaneBand(context, source)) {
    ReleaseSourceLines(flo, context, *plane);
    // A control plane may still be delivering lines when the image has ended. They can no longer
    // matter, so that input is turned off.
    if (source.current == format.height && (plane->receptor->live & plane->Bit()))
      DisableSource(flo, context, *plane, true);
  }
  // Reached only once every line has been counted; an interrupted pass leaves the bins for the
  // next call.
  if (source.current == format.height) {
    ReleaseProcessDomain(flo, context);
    EmitHistogram(flo, element, state);
  }
  return false;
}

// The counts go with the execution.
void ResetHistogram(FloDef& flo, PEDef& element) {
  // The state is missing if creation failed part way, hence the test before StateOf.
  if (ContextOf(element).state) StateOf(element).counts.reset();
  ResetReceptorsAndEmitter(flo, element);
}

bool miAnalyzeExportClientHistogram(FloDef&, PEDef& element) {
  element.execution = {
      CreateHistogram, InitializeExportClientHistogram, ActivateExportClientHistogram, nullptr, ResetHistogram,
      nullptr};
  return true;
}

}  // namespace

void AddHistogramElement() {
  elementTable[static_cast<uint16_t>(ElementType::ExportClientHistogram)] = {MakeExportClientHistogram,
                                                                             miAnalyzeExportClientHistogram};
}

}  // namespace xserver::xie
