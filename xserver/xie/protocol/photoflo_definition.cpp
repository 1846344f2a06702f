/*
 * Reads a client's element list into a graph of elements and orders that graph for execution.
 * MakeFlo takes the elements in tag order through NextElement and MakeElement, then walks back
 * from the exports; the walk fills the flo's list, the source and consumer links and the import
 * chain. An error is recorded in the flo and ends the work, and the request handlers send it, or
 * leave that to ExecuteFlo for an immediate photoflo. A modification moves new parameters into the
 * existing elements, because the links point at those.
 */
#include "xserver/xie/protocol/photoflo_definition.h"

#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "xserver/xie/protocol/resources.h"

namespace xserver::xie {
namespace {

using base::ByteReader;

// Type and length, 2 bytes each. The length counts units of 4 bytes and includes this header, so a
// length of 3 means 12 bytes: 4 of header and 8 of parameters.
constexpr size_t kElementHeaderSize = 4;
constexpr size_t kUnit = 4;

// The fields after the 4-byte request header are read in the server's order whatever the client's
// order is, so they must have been swapped before a handler gets them. Element lists stay in the
// client's order.
ByteReader Fixed(std::span<uint8_t> request) { return ByteReader{request.subspan(4), kServerOrder}; }

// Elements that are linked are in the flo's element list; a depth-first walk from each export
// element places every source before its consumers. The walk keeps its own stack, since a client
// may send a chain of thousands of elements.
void LinkPEDef(FloDef& flo, PEDef& start) {
  if (start.listed) return;
  struct Step {
    PEDef* element;
    size_t nextInput;
  };
  std::vector<Step> stack{{&start, 0}};
  start.flags |= kBeingLinked;
  while (!stack.empty() && !flo.Failed()) {
    // `step` points into the stack's storage, which the push at the end of the loop may move. So
    // nextInput is advanced before that push, and `step` is not used after it.
    Step& step = stack.back();
    PEDef& element = *step.element;
    // With its inputs done, the sources of the element are in the list already, so it can be
    // appended behind them.
    if (step.nextInput == element.inputs.size()) {
      stack.pop_back();
      element.flags &= ~kBeingLinked;
      // Import elements form a chain that starts at the front of the list. The first element
      // listed has nothing to hang from and becomes that front.
      if (element.Is(kImportElement) && !flo.list.empty()) {
        PEDef* last = flo.list.front();
        while (last->chain) last = last->chain;
        if (last != &element) last->chain = &element;
      }
      flo.list.push_back(&element);
      element.listed = true;
      continue;
    }
    InputRec& input = element.inputs[step.nextInput++];
    const uint16_t tag = input.sourceTag;
    if (tag > flo.count) {
      FloError(flo, element, FloErrorCode::Source);
      break;
    }
    // An unconnected input is legal here; its source and owner stay null.
    if (tag == 0) continue;
    PEDef* source = flo.Element(tag);
    input.owner = &element;
    input.source = source;
    // A source that is still being linked closes a cycle. If 3 reads 2 and 2 reads 3, the walk
    // marks 3, goes on to 2 and finds 3 marked. An element that names itself is caught in the same
    // way, and an export has no output to read.
    if (!source || source->Is(kBeingLinked) || source->Is(kExportElement)) {
      FloError(flo, element, FloErrorCode::Source);
      break;
    }
    // The consumer list holds pointers into the consumer's `inputs` vector, so that vector must
    // not be resized or replaced once the element is linked.
    input.nextConsumer = source->firstConsumer;
    source->firstConsumer = &input;
    // A source shared by several consumers is walked once; later consumers just join its consumer
    // list.
    if (!source->listed) {
      source->flags |= kBeingLinked;
      stack.push_back({source, 0});
    }
  }
}

// Reads element `tag` from the list, checking that it lies within it. Records FloLength or
// FloElement and gives nothing when it does not, or when its type is beyond the table.
std::optional<RawElement> NextElement(FloDef& flo, uint16_t tag, ByteReader& list, bool swapped) {
  const base::ByteOrder order = swapped ? base::ByteOrder::Big : base::ByteOrder::Little;
  const size_t position = list.Position();
  ByteReader header = list.Slice(kElementHeaderSize);
  header.SetOrder(order);
  const uint16_t type = header.U16();
  const uint16_t length = header.U16();
  if (!header) {
    FloErrorAt(flo, tag, 0, FloErrorCode::Length);
    return std::nullopt;
  }
  // The header has been read by now, so its 4 bytes are added back to what remains. With 20 bytes
  // left before the element, a length of 5 fits exactly and 6 is refused. A length of 0 could not
  // even cover the header.
  if (length == 0 || uint64_t{length} * kUnit > list.Remaining() + kElementHeaderSize) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return std::nullopt;
  }
  // Back to the header, since the element's bytes include it.
  list.Seek(position);
  RawElement element{list.Bytes(uint64_t{length} * kUnit), order};
  // Checked here because MakeElement uses the type as an index into elementTable without a test of
  // its own.
  if (type > kLastElementType) {
    FloErrorAt(flo, tag, type, FloErrorCode::Element);
    return std::nullopt;
  }
  return element;
}

// Type 0, and any row left empty, is refused by MakeInvalidElement. A Make function that runs out
// of memory in an allocation of its own reports it as its element's FloAlloc.
PEDef* MakeElement(FloDef& flo, uint16_t tag, const RawElement& element) {
  const uint16_t type = element.Reader().U16();
  const MakeProc make = elementTable[type].make;
  try {
    return make ? make(flo, tag, element) : MakeInvalidElement(flo, tag, element);
  } catch (const std::bad_alloc&) {
    FloErrorAt(flo, tag, type, FloErrorCode::Alloc);
    return nullptr;
  }
}

// Sends FloAccess for a photoflo that is running, without recording it there: the running
// photoflo goes on undisturbed.
XStatus SendAccessError(CoreClient& client, FloDef& flo, uint16_t phototag = 0) {
  // SendFloError takes the error from the flo, so the Access record stands there just for the call
  // and the flo's own record is put back afterwards.
  FloErrorRecord kept = std::exchange(flo.error, {FloErrorCode::Access, phototag, 0, {}});
  const XStatus status = SendFloError(client, flo);
  flo.error = std::move(kept);
  return status;
}

// Compares the source tags input by input. Equal tags mean that the links made by LinkPEDef still
// hold for the new parameters.
bool SameInputs(const PEDef& a, const PEDef& b) {
  if (a.inputs.size() != b.inputs.size()) return false;
  for (size_t i = 0; i < a.inputs.size(); ++i)
    if (a.inputs[i].sourceTag != b.inputs[i].sourceTag) return false;
  return true;
}

// Replaces the parameters of elements start..last, all of them or none. The elements are in the
// byte order of the client that sends them, which need not be that of the photoflo's creator.
bool ModifyFlo(FloDef& flo, uint16_t start, uint16_t last, ByteReader& list, bool swapped) {
  std::vector<std::unique_ptr<PEDef>> replacements;
  // The counter is wider than the tags: with last at 65535, a 16-bit counter would wrap to 0 and
  // the loop would not end.
  for (uint32_t tag = start; tag <= last; ++tag) {
    // Relies on the caller having checked that start is at least 1 and last is within the
    // photoflo.
    PEDef& old = *flo.Element(tag);
    const auto element = NextElement(flo, static_cast<uint16_t>(tag), list, swapped);
    if (!element) return false;
    const uint16_t type = element->Reader().U16();
    if (type != old.type) {
      FloErrorAt(flo, static_cast<uint16_t>(tag), type, FloErrorCode::Element);
      return false;
    }
    std::unique_ptr<PEDef> replacement{MakeElement(flo, static_cast<uint16_t>(tag), *element)};
    // A Make function may give an element and still have recorded an error, so both are tested.
    if (!replacement || flo.Failed()) return false;
    if (!SameInputs(old, *replacement)) {
      FloError(flo, old, FloErrorCode::Source);
      return false;
    }
    replacements.push_back(std::move(replacement));
  }
  // Nothing is changed until the whole range has been read and accepted, and swaps cannot fail
  // halfway. The PEDef objects stay where they are, because the list, the chains and the consumer
  // links point at them; the old parameters are freed with `replacements`.
  for (auto& replacement : replacements) {
    PEDef& old = *flo.Element(replacement->phototag);
    std::swap(old.raw, replacement->raw);
    std::swap(old.privateBlock, replacement->privateBlock);
    std::swap(old.techniqueBlock, replacement->techniqueBlock);
    std::swap(old.technique, replacement->technique);
    std::swap(old.techniqueLength, replacement->techniqueLength);
    old.flags |= kModifiedElement;
  }
  // Makes the next ExecuteFlo analyse the elements and create their contexts again.
  flo.flags |= kFloModified;
  return true;
}

// On null the error has already gone to the client, so the handlers answer Success.
FloDef* LookupStored(CoreClient& client, uint32_t id) {
  auto* flo = static_cast<FloDef*>(Core().LookupResource(id, ResourceKind::Photoflo));
  if (!flo) SendResourceError(client, XieError::Photoflo, id);
  return flo;
}

}  // namespace

PEDef* MakePEDef(FloDef& flo, uint16_t phototag, const RawElement& element, int inputCount) {
  const uint16_t type = element.Reader().U16();
  std::unique_ptr<PEDef> definition;
  try {
    definition = std::make_unique<PEDef>();
    definition->raw.assign(element.bytes.begin(), element.bytes.end());
    definition->inputs.resize(static_cast<size_t>(inputCount));
  } catch (const std::bad_alloc&) {
    FloErrorAt(flo, phototag, type, FloErrorCode::Alloc);
    return nullptr;
  }
  definition->phototag = phototag;
  definition->type = type;
  // Stays set until the element's initialize entry has succeeded in StartFlo.
  definition->flags = kModifiedElement;
  for (int b = 0; b < 3; ++b) definition->format[b].band = static_cast<uint8_t>(b);
  for (int i = 0; i < inputCount; ++i) {
    InputRec& input = definition->inputs[static_cast<size_t>(i)];
    input.index = static_cast<uint16_t>(i);
    for (int b = 0; b < 3; ++b) input.format[b].band = static_cast<uint8_t>(b);
  }
  // The caller owns the result; MakeFlo and ModifyFlo put it into a unique_ptr.
  return definition.release();
}

PEDef* MakeInvalidElement(FloDef& flo, uint16_t phototag, const RawElement& element) {
  FloErrorAt(flo, phototag, element.Reader().U16(), FloErrorCode::Element);
  return nullptr;
}

// Null when memory runs out for the photoflo itself (its table, its list or the walk that links
// it); what was made by then is freed.
FloDef* MakeFlo(CoreClient& client, uint16_t count, std::span<const uint8_t> list) {
  std::unique_ptr<FloDef> flo;
  try {
    flo = std::make_unique<FloDef>();
    flo->current = &client;
    flo->count = count;
    flo->flags = kFloModified;
    flo->elements.resize(count);
    const bool swapped = Core().Swapped(client);
    ByteReader in{list, kServerOrder};
    // Stops at the first error, so the slots of later elements stay null.
    for (uint32_t tag = 1; tag <= count && !flo->Failed(); ++tag) {
      const auto element = NextElement(*flo, static_cast<uint16_t>(tag), in, swapped);
      if (!element) break;
      flo->elements[tag - 1].reset(MakeElement(*flo, static_cast<uint16_t>(tag), *element));
    }
    PEDef* previousExport = nullptr;
    for (uint32_t tag = 1; tag <= count && !flo->Failed(); ++tag) {
      PEDef* element = flo->Element(tag);
      // The walk starts from exports alone. An element that no export depends on keeps its slot
      // but does not enter the list, and so takes no part in execution.
      if (!element || !element->Is(kExportElement)) continue;
      element->chain = previousExport;
      previousExport = element;
      LinkPEDef(*flo, *element);
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return flo.release();
}

bool PrepFlo(FloDef& flo) {
  for (PEDef* element : flo.list) {
    // Set before the entry runs, so that an element whose prepare fails is debriefed too. The
    // elements behind it stay unmarked and Debrief passes over them.
    element->prepared = true;
    if (element->definition && element->definition->prepare && !element->definition->prepare(flo, *element))
      return false;
  }
  return true;
}

XStatus ProcExecuteImmediate(CoreClient& client, std::span<uint8_t> request) {
  ByteReader in = Fixed(request);
  const uint32_t spaceId = in.U32();
  const uint32_t floId = in.U32();
  const uint16_t count = in.U16();
  const uint8_t notify = in.U8();
  auto* space = static_cast<PhotospaceRec*>(Core().LookupResource(spaceId, ResourceKind::Photospace));
  // An id already used in this photospace and a missing photospace give the same error.
  if (!space || LookupImmediateFlo(spaceId, floId)) return SendFloIDError(client, spaceId, floId);
  // The fixed part is 16 bytes: header, photospace at 4, id at 8, count at 12, notify at 14. The
  // request must be at least that long, since subspan does not check.
  FloDef* flo = MakeFlo(client, count, request.subspan(16));
  if (!flo) {
    Core().SetErrorValue(client, floId);
    return XStatus::BadAlloc;
  }
  flo->space = space;
  flo->nameSpace = spaceId;
  flo->id = floId;
  if (notify & 1) flo->flags |= kFloNotify;
  space->flos.insert(space->flos.begin(), flo);
  // A photoflo with a bad element list goes this way too: ExecuteFlo skips to FloDone, which sends
  // the error. The flo may be freed by the time the call returns.
  return ExecuteFlo(client, *flo);
}

XStatus ProcCreatePhotoflo(CoreClient& client, std::span<uint8_t> request) {
  ByteReader in = Fixed(request);
  const uint32_t id = in.U32();
  const uint16_t count = in.U16();
  if (!Core().LegalNewId(client, id)) {
    Core().SetErrorValue(client, id);
    return XStatus::BadIDChoice;
  }
  FloDef* flo = MakeFlo(client, count, request.subspan(12));
  if (!flo) {
    Core().SetErrorValue(client, id);
    return XStatus::BadAlloc;
  }
  flo->id = id;
  // A photoflo with an error is not registered, so its id stays free for another try.
  if (flo->Failed()) {
    SendFloError(client, *flo);
    DeletePhotoflo(flo, id);
    return XStatus::Success;
  }
  if (!Core().AddResource(id, ResourceKind::Photoflo, flo)) {
    Core().SetErrorValue(client, id);
    return XStatus::BadAlloc;
  }
  return XStatus::Success;
}

XStatus ProcRedefinePhotoflo(CoreClient& client, std::span<uint8_t> request) {
  ByteReader in = Fixed(request);
  const uint32_t id = in.U32();
  const uint16_t count = in.U16();
  FloDef* old = LookupStored(client, id);
  if (!old) return XStatus::Success;
  if (old->Is(kFloActive)) return SendAccessError(client, *old);
  // The new photoflo is built and checked while the old one is still registered, so a bad list or
  // a lack of memory leaves the old definition in force.
  FloDef* flo = MakeFlo(client, count, request.subspan(12));
  if (!flo) {
    Core().SetErrorValue(client, id);
    return XStatus::BadAlloc;
  }
  flo->id = id;
  if (flo->Failed()) {
    SendFloError(client, *flo);
    DeletePhotoflo(flo, id);
    return XStatus::Success;
  }
  Core().FreeResource(id, ResourceKind::Photoflo);
  if (!Core().AddResource(id, ResourceKind::Photoflo, flo)) {
    Core().SetErrorValue(client, id);
    return XStatus::BadAlloc;
  }
  return XStatus::Success;
}

XStatus ProcModifyPhotoflo(CoreClient& client, std::span<uint8_t> request) {
  ByteReader in = Fixed(request);
  const uint32_t id = in.U32();
  const uint16_t start = in.U16();
  const uint16_t count = in.U16();
  FloDef* flo = LookupStored(client, id);
  if (!flo) return XStatus::Success;
  if (flo->Is(kFloActive)) return SendAccessError(client, *flo);
  flo->current = &client;
  // Computed in 32 bits, since start and count may add up to more than 65535. A count of 0 gives
  // start - 1, which passes the range test and changes nothing; a start of 0, where that would
  // wrap, is refused first.
  const uint32_t last = uint32_t{start} + count - 1;
  // The error of an earlier execution is set aside, so that Failed() below speaks of this
  // modification alone. It comes back when the modification succeeds.
  FloErrorRecord kept = std::move(flo->error);
  flo->error = {};
  if (start == 0) {
    FloErrorAt(*flo, 0, 0, FloErrorCode::Source);
  } else if (start > flo->count) {
    FloErrorAt(*flo, start, 0, FloErrorCode::Source);
  } else if (last > flo->count) {
    // With 3 elements, start 3 and count 2 give last 4, and the error names element 3, the last
    // one there is.
    FloErrorAt(*flo, flo->count, 0, FloErrorCode::Element);
  } else if (count != 0) {
    ByteReader list{request.subspan(12), kServerOrder};
    ModifyFlo(*flo, start, static_cast<uint16_t>(last), list, Core().Swapped(client));
  }
  if (!flo->Failed()) {
    flo->error = std::move(kept);
    return XStatus::Success;
  }
  // The photoflo is as it was; the error stays recorded until its next execution clears it.
  return SendFloError(client, *flo);
}

}  // namespace xserver::xie
