// ImportClientROI: the client's rectangles become ROI data, for process domains and ROI exports.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/roi.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/protocol/photoflo_definition.h"
#include "xserver/xie/protocol/resources.h"

namespace xserver::xie {
namespace {

// The element is four bytes that the constructor skips, then the 32-bit rectangle count.
constexpr size_t kImportRoiBytes = 8;
// One rectangle on the wire: x, y, width and height, at four bytes each.
constexpr uint32_t kRectangleBytes = 16;

struct RoiImport : ElementPrivate {
  uint32_t count = 0;
};

// The input is a raw byte stream and the output ROI data. Neither class is canonical, so InitBand
// gives both bands a pitch of 1 and their positions, thresholds and available counts are in bytes.
bool PrepImportClientROI(FloDef&, PEDef& element) {
  element.inputs[0].bandCount = element.bandCount = 1;
  element.inputs[0].format[0] = {.dataClass = DataClass::Stream};
  element.format[0] = {.dataClass = DataClass::ROIData};
  element.clientUnits = {kRectangleBytes, 1, 1};
  return true;
}

// There is no debrief, as preparing this element takes no reference to a resource.
constexpr DefinitionVector kImportDefinition{PrepImportClientROI, nullptr};

// Builds the element from its request bytes. A size other than eight is reported before anything
// is read, and a null result means that the error has already been recorded.
PEDef* MakeImportClientROI(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::ImportClientROI);
  if (raw.bytes.size() != kImportRoiBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  // Set by MakeElementWith to the element's private block; the later callbacks get at the same
  // block with a static_cast to RoiImport.
  RoiImport* params = nullptr;
  PEDef* element = MakeElementWith(flo, tag, raw, type, 1, kImportElement | kClientImport, params);
  if (!element) return nullptr;
  element->definition = &kImportDefinition;
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  params->count = in.U32();
  return element;
}

// What must survive from one activation to the next, since the rectangles may arrive in several
// pieces: the region so far and how many rectangles it has taken.
struct RoiImportState : ElementState {
  std::unique_ptr<RoiRegion> region;
  uint32_t received = 0;
};

// The context comes first, because ContextOf dereferences what MakePETex creates and the state
// hangs from it.
bool CreateImportClientROI(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  ContextOf(element).state.reset(new (std::nothrow) RoiImportState{});
  if (ContextOf(element).state) return true;
  FloError(flo, element, FloErrorCode::Alloc);
  return false;
}

// The region starts with room for the rectangles that the element announces, up to a bound: a count is only a
// promise, and the store grows as the rectangles arrive.
bool InitializeImportClientROI(FloDef& flo, PEDef& element) {
  // A count of 10 starts with room for 10 boxes, a count of 1,000,000 with room for 4096.
  constexpr uint32_t kMostFirstRoom = 4096;
  auto& state = static_cast<RoiImportState&>(*ContextOf(element).state);
  const uint32_t count = static_cast<const RoiImport&>(*element.privateBlock).count;
  state.received = 0;
  state.region = RoiRegionCreate(nullptr, std::min(count, kMostFirstRoom));
  // Several rectangles need a box store to be appended to; a region that came without one counts
  // as a failed allocation. For a count of 0 or 1 the extents are enough.
  if (!state.region || (count > 1 && state.region->store != RoiStore::Boxes)) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  // A threshold of 1 makes the band ready from its first byte, and -1 means that no input is
  // written over in place.
  return InitReceptors(flo, element, 0, 1) && InitEmitter(flo, element, 0, -1);
}

void ResetImportClientROI(FloDef&, PEDef& element) {
  // The state is null if its allocation failed in create. Otherwise the object stays and only its
  // region goes, as initialize makes a new region.
  if (auto* state = static_cast<RoiImportState*>(ContextOf(element).state.get())) {
    RoiRegionDestroy(state->region);
    state->received = 0;
  }
  ResetReceptors(element);
  ResetEmitter(element);
}

// Gathers the rectangles into the region; once all have arrived, writes its ROI data as one final strip.
bool ActivateImportClientROI(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<RoiImportState&>(*context.state);
  RoiRegion& region = *state.region;
  const uint32_t count = static_cast<const RoiImport&>(*element.privateBlock).count;
  BandRec& source = context.receptors[0].band[0];
  BandRec& output = context.emitter[0];
  // The output band has ended, yet the client may still be sending: DisableOutput leaves the
  // sources of a client import open. What arrives is dropped here so that it does not pile up.
  // This is also the path taken after the ROI has been written.
  if (!(context.emitterMask & 1)) {
    source.current = source.endOfData;
    ReleaseSourceLines(flo, context, source);
    return false;
  }
  // Resumes after the rectangles of earlier activations. With a count of 0 the loop is skipped and
  // an empty region is written.
  while (state.received < count) {
    // Asks for 16 contiguous bytes, so a rectangle that straddles two strips is merged into one
    // first. Null ends the loop, as when fewer than 16 bytes are left.
    const uint8_t* bytes = GetSourceLine(flo, context, source, kRectangleBytes, false);
    if (!bytes) break;
    base::ByteReader in{{bytes, kRectangleBytes}, kServerOrder};  // turned into it by PutClientData
    RoiRect rectangle;
    rectangle.x = in.I32();
    rectangle.y = in.I32();
    rectangle.width = in.U32();
    rectangle.height = in.U32();
    const RoiBox box = RoiBoxOf(rectangle);
    // A single rectangle is its own extents and needs no box store.
    if (count == 1) {
      region.extents = box;
      region.store = RoiStore::Extents;
    } else if (!RoiRegionAppend(region, box)) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
    ++state.received;
    source.current += kRectangleBytes;
  }
  if (state.received < count) {
    // The client ended its data too early. With a count of 3 and 40 bytes, two rectangles are
    // taken, 8 bytes are left over, and the announced count is reported as the bad value.
    if (source.final) {
      FloValueError(flo, element, count);
      return false;
    }
    // Must come before the threshold is set: it takes the consumed rectangles out of the available
    // count, which then covers just the bytes of an incomplete one. With 8 such bytes the
    // threshold becomes 9, so they alone do not keep the band ready.
    ReleaseSourceLines(flo, context, source);
    SetThreshold(source, source.available + 1);  // run again once more data have come
    return false;
  }
  bool overlap = false;
  // A failed validation is given a size one above the 32-bit limit, so that it ends in the same
  // allocation error as ROI data too large for a band's positions.
  const uint64_t bytes = RoiRegionValidate(region, overlap) ? RoiDataBytes(region) : UINT32_MAX + uint64_t{1};
  if (bytes > UINT32_MAX) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  // Takes all that is here, including bytes beyond the announced rectangles.
  source.current = source.endOfData;
  ReleaseSourceLines(flo, context, source);
  output.current = 0;
  uint8_t* out = GetOutputSpace(flo, context, output, static_cast<uint32_t>(bytes), false);
  if (!out) return false;
  RectanglesToRoi(region, out);
  output.current = static_cast<uint32_t>(bytes);
  // The final mark makes FlushOutput send the strip and then end the output band, which clears its
  // emitter bit; the ROI is therefore written once.
  output.final = true;
  FlushOutput(flo, context, output);
  return false;
}

bool miAnalyzeImportClientROI(FloDef&, PEDef& element) {
  element.execution = {CreateImportClientROI,   InitializeImportClientROI,
                       ActivateImportClientROI, nullptr,
                       ResetImportClientROI,    nullptr};
  return true;
}

// The whole ROI data that has reached a band, once it is final.
std::vector<uint32_t> RoiDataOf(FloDef& flo, PETex& context, BandRec& band, bool& ok) {
  ok = true;
  std::vector<uint32_t> roi;
  if (!band.final) return roi;
  // Back to the start, so that the request below covers the whole band as one contiguous piece.
  band.current = 0;
  const uint8_t* data = band.endOfData ? GetSourceLine(flo, context, band, band.endOfData, false) : nullptr;
  if (band.endOfData && !data) {
    ok = false;
    return roi;
  }
  // Whole words only: 42 bytes would give 10 words. The memcpy asks no alignment of the strip's
  // bytes.
  roi.resize(band.endOfData / 4);
  if (!roi.empty()) std::memcpy(roi.data(), data, roi.size() * 4);
  return roi;
}

// ExportClientROI: the ROI's rectangles for the client.

struct RoiExport : ElementPrivate {
  // The byte as the client sent it; prepare checks it before activate casts it to ExportNotify.
  uint8_t notify = 0;
};

// Reads the band count and format of the source element, which must have been prepared before this
// one.
bool PrepExportClientROI(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const RoiExport&>(*element.privateBlock);
  if (!ValidNotify(params.notify)) {
    FloValueError(flo, element, params.notify);
    return false;
  }
  InputRec& input = element.inputs[0];
  if (input.source->bandCount != 1 || input.source->format[0].dataClass != DataClass::ROIData) {
    // The error carries the source's phototag, but this element's type.
    FloErrorAt(flo, input.sourceTag, element.type, FloErrorCode::Source);
    return false;
  }
  input.bandCount = element.bandCount = 1;
  input.format = element.format = input.source->format;
  // ClientDataOutput rounds a client's byte limit down to this unit: a limit of 40 bytes yields
  // two rectangles, 32 bytes.
  element.clientUnits = {kRectangleBytes, 1, 1};
  return true;
}

constexpr DefinitionVector kExportDefinition{PrepExportClientROI, nullptr};

PEDef* MakeExportClientROI(FloDef& flo, uint16_t tag, const RawElement& raw) {
  constexpr size_t kMinimumBytes = 8;
  const auto type = static_cast<uint16_t>(ElementType::ExportClientROI);
  // A lower bound only, unlike the exact size that the import asks for.
  if (raw.bytes.size() < kMinimumBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  // Zero refers to no element, so it is refused before an element is made.
  if (source == 0) {
    FloErrorAt(flo, tag, type, FloErrorCode::Source);
    return nullptr;
  }
  RoiExport* params = nullptr;
  PEDef* element = MakeElementWith(flo, tag, raw, type, 1, kExportElement | kClientExport, params);
  if (!element) return nullptr;
  element->definition = &kExportDefinition;
  element->inputs[0].sourceTag = source;
  params->notify = in.U8();
  return element;
}

// Plain context without input or band synchronisation, shared by the elements below that keep no
// state of their own.
bool CreateStd(FloDef& flo, PEDef& element) { return MakePETex(flo, element, false, false); }

bool InitializeStd(FloDef& flo, PEDef& element) {
  return InitReceptors(flo, element, 0, 1) && InitEmitter(flo, element, 0, -1);
}

// Waits for the complete ROI, then turns it into rectangles, passes them on as one strip and tells
// the client if it asked for that.
bool ActivateExportClientROI(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  BandRec& source = context.receptors[0].band[0];
  BandRec& output = context.emitter[0];
  if (!(context.emitterMask & 1)) return false;
  bool ok = true;
  const std::vector<uint32_t> roi = RoiDataOf(flo, context, source, ok);
  if (!ok) return false;
  // An empty vector from a band still open is no ROI yet; only a final band goes on.
  if (!source.final) return false;
  const std::vector<RoiRect> rectangles = RoiToRectangles(roi);
  const auto bytes = static_cast<uint32_t>(rectangles.size() * kRectangleBytes);
  output.current = 0;
  // Without rectangles no space is asked for and no strip is made; the final flush then just ends
  // the band.
  if (bytes) {
    uint8_t* out = GetOutputSpace(flo, context, output, bytes, false);
    if (!out) return false;
    base::ByteWriter words{kServerOrder};
    // Sixteen bytes each in server order, so two rectangles fill the 32 bytes reserved above.
    for (const RoiRect& r : rectangles) words.I32(r.x).I32(r.y).U32(r.width).U32(r.height);
    std::memcpy(out, words.View().data(), bytes);
  }
  output.current = bytes;
  output.final = true;
  FlushOutput(flo, context, output);
  source.current = source.endOfData;
  ReleaseSourceLines(flo, context, source);
  // The one final strip is announced, also when it holds no rectangle.
  const auto notify = static_cast<ExportNotify>(static_cast<const RoiExport&>(*element.privateBlock).notify);
  if (notify != ExportNotify::Disable) {
    flo.event = {XieEvent::ExportAvailable,
                 0,
                 {{element.phototag, 2}, {element.type, 2}, {static_cast<uint32_t>(rectangles.size()), 4}}};
    XieSendEvent(flo);
  }
  return false;
}

bool miAnalyzeExportClientROI(FloDef&, PEDef& element) {
  element.execution = {CreateStd, InitializeStd, ActivateExportClientROI, nullptr, ResetReceptorsAndEmitter, nullptr};
  return true;
}

// ImportROI and ExportROI: ROI data kept in ROI resources, held by reference from prepare to
// debrief; an import takes its own record of the stored strip.

struct HeldRoi : ElementPrivate {
  uint32_t roiId = 0;
  ROIRec* roi = nullptr;
  StripList strips;
};

// Looks up the ROI and takes a reference. On failure the pointer stays null, which tells the
// debrief that there is nothing to release.
ROIRec* HoldRoi(FloDef& flo, PEDef& element, HeldRoi& held) {
  held.roi = static_cast<ROIRec*>(Core().LookupResource(held.roiId, ResourceKind::ROI));
  if (!held.roi) {
    FloErrorValue(flo, element, FloErrorCode::ROI, held.roiId);
    return nullptr;
  }
  // Keeps the record alive if the client frees its ROI while the photoflo runs.
  ++held.roi->refCount;
  return held.roi;
}

// The exchange nulls the pointer before the release, so a second debrief gives nothing back twice.
bool DebriefImportROI(FloDef&, PEDef& element, bool) {
  auto& held = static_cast<HeldRoi&>(*element.privateBlock);
  held.strips.clear();
  if (ROIRec* roi = std::exchange(held.roi, nullptr)) ReleaseReference(ResourceKind::ROI, roi->id, roi->refCount, roi);
  return true;
}

PEDef* MakeHeldRoiElement(FloDef& flo, uint16_t tag, const RawElement& raw, ElementType type, size_t bytes,
                          uint32_t flags) {
  if (raw.bytes.size() != bytes) {
    FloErrorAt(flo, tag, static_cast<uint16_t>(type), FloErrorCode::Length);
    return nullptr;
  }
  HeldRoi* held = nullptr;  // filled in later, through the element's private block
  return MakeElementWith(flo, tag, raw, static_cast<uint16_t>(type), 1, flags, held);
}

bool PrepImportROI(FloDef& flo, PEDef& element) {
  auto& held = static_cast<HeldRoi&>(*element.privateBlock);
  ROIRec* roi = HoldRoi(flo, element, held);
  if (!roi) return false;
  // The ROI exists but has no data stored in it.
  if (roi->strips.empty()) {
    FloError(flo, element, FloErrorCode::Access);
    return false;
  }
  element.inputs[0].bandCount = element.bandCount = 1;
  element.inputs[0].format[0] = element.format[0] = {.dataClass = DataClass::ROIData};
  // With its own records the running import does not depend on the resource's list, which the
  // debrief of an export may replace meanwhile. If a clone fails, the reference already taken is
  // left to the debrief.
  for (const StripPtr& stored : roi->strips) {
    StripPtr clone = CloneStrip(*stored);
    if (!clone) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
    held.strips.push_back(std::move(clone));
  }
  return true;
}

constexpr DefinitionVector kImportRoiDefinition{PrepImportROI, DebriefImportROI};

PEDef* MakeImportROI(FloDef& flo, uint16_t tag, const RawElement& raw) {
  constexpr size_t kBytes = 8;
  PEDef* element = MakeHeldRoiElement(flo, tag, raw, ElementType::ImportROI, kBytes, kImportElement);
  if (!element) return nullptr;
  element->definition = &kImportRoiDefinition;
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  static_cast<HeldRoi&>(*element->privateBlock).roiId = in.U32();
  return element;
}

// No receptor is set up, so no input counts as active. That is what makes the scheduler's search
// for idle elements find this one and run it.
bool InitializeImportROI(FloDef& flo, PEDef& element) { return InitEmitter(flo, element, 0, -1); }

bool ActivateImportROI(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& held = static_cast<HeldRoi&>(*element.privateBlock);
  if (!(context.emitterMask & 1)) return false;
  // A copy of the record, so that the final mark does not touch the held strip. Prepare refused an
  // empty ROI, hence there is a front strip.
  StripRec data = *held.strips.front();
  data.final = true;
  // Being final, the strip also ends the output band, and the scheduler does not pick the element
  // again.
  PassStripToOutput(flo, context, context.emitter[0], data);
  return false;
}

bool miAnalyzeImportROI(FloDef&, PEDef& element) {
  element.execution = {CreateStd, InitializeImportROI, ActivateImportROI, nullptr, ResetReceptorsAndEmitter, nullptr};
  return true;
}

bool PrepExportROI(FloDef& flo, PEDef& element) {
  auto& held = static_cast<HeldRoi&>(*element.privateBlock);
  // The reference is taken before the source is checked; when that check fails, the debrief
  // releases it.
  if (!HoldRoi(flo, element, held)) return false;
  InputRec& input = element.inputs[0];
  if (input.source->bandCount != 1 || input.source->format[0].dataClass != DataClass::ROIData) {
    FloErrorAt(flo, input.sourceTag, element.type, FloErrorCode::Source);
    return false;
  }
  input.bandCount = element.bandCount = 1;
  input.format = element.format = input.source->format;
  return true;
}

// Stores the ROI data when the photoflo completed and the client still has the ROI.
bool DebriefExportROI(FloDef& flo, PEDef& element, bool ok) {
  auto& held = static_cast<HeldRoi&>(*element.privateBlock);
  if (!held.roi) return false;
  // One reference is this element's own. A count of 2 means that another holder remains, so the
  // data are stored in place of the old ones; a count of 1 means that the record goes with the
  // release below.
  if (ok && held.roi->refCount > 1) KeepStrips(element.outputStrips[0], held.roi->strips);
  for (StripList& strips : element.outputStrips) strips.clear();
  return DebriefImportROI(flo, element, ok);  // the reference goes as an import's does
}

constexpr DefinitionVector kExportRoiDefinition{PrepExportROI, DebriefExportROI};

PEDef* MakeExportROI(FloDef& flo, uint16_t tag, const RawElement& raw) {
  constexpr size_t kBytes = 12;
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  // A zero source is reported only for an element of the right length; a wrong length falls
  // through to MakeHeldRoiElement, which reports that instead.
  if (raw.bytes.size() == kBytes && source == 0) {
    FloErrorAt(flo, tag, static_cast<uint16_t>(ElementType::ExportROI), FloErrorCode::Source);
    return nullptr;
  }
  PEDef* element = MakeHeldRoiElement(flo, tag, raw, ElementType::ExportROI, kBytes, kExportElement);
  if (!element) return nullptr;
  element->definition = &kExportRoiDefinition;
  element->inputs[0].sourceTag = source;
  // After the skipped 4 bytes, the 2 of the source tag and these 2, the ROI's id is at byte 8 and
  // ends the 12 bytes.
  in.Skip(2);
  static_cast<HeldRoi&>(*element->privateBlock).roiId = in.U32();
  return element;
}

// Every strip passes straight into the element's kept list, for the debrief.
bool InitializeExportROI(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  // The band mask of 0 sets up no band, and the bypass mask of 1 makes PutStrip treat band 0 as
  // passed through: it calls itself for this element, which as an export keeps the strip in
  // outputStrips.
  return InitReceptor(flo, element, context.receptors[0], 0, 1, 0, 1);
}

bool miAnalyzeExportROI(FloDef&, PEDef& element) {
  // Activate is null because the bypass leaves nothing to run.
  element.execution = {CreateStd, InitializeExportROI, nullptr, nullptr, ResetReceptorsAndEmitter, nullptr};
  return true;
}

}  // namespace

// Enters the make and analyze callbacks under their element types. The callbacks are local to this
// source, so the table is the way to reach them.
void AddRoiElements() {
  elementTable[static_cast<uint16_t>(ElementType::ExportClientROI)] = {MakeExportClientROI, miAnalyzeExportClientROI};
  elementTable[static_cast<uint16_t>(ElementType::ImportROI)] = {MakeImportROI, miAnalyzeImportROI};
  elementTable[static_cast<uint16_t>(ElementType::ExportROI)] = {MakeExportROI, miAnalyzeExportROI};
  elementTable[static_cast<uint16_t>(ElementType::ImportClientROI)] = {MakeImportClientROI, miAnalyzeImportClientROI};
}

}  // namespace xserver::xie
