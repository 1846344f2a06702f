/*
 * Runs photoflos and tells clients how they ended. ExecuteFlo goes through prepare, analysis,
 * creation of the contexts and start; a recorded error skips the steps that remain, and a photoflo
 * that does not stay running ends in FloDone. FloDone debriefs the elements, sends the error and
 * the event, stops the execution and frees an immediate photoflo, so its callers must not touch
 * such a flo afterwards. StartFlo sets kFloActive and StopFlo clears it, which keeps FloDone from
 * stopping an execution twice. A list of the live photoflos lets a departing client be taken out
 * of them.
 */
#include "xserver/xie/protocol/photoflo_execution.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "xserver/xie/flo/execution.h"
#include "xserver/xie/protocol/client_data.h"
#include "xserver/xie/protocol/photoflo_definition.h"
#include "xserver/xie/protocol/requests.h"
#include "xserver/xie/protocol/resources.h"

namespace xserver::xie {
namespace {

using base::ByteReader;
using base::ByteWriter;

// Errors and events of the X protocol are 32 bytes long, and the first byte of an error is 0.
constexpr size_t kPacketSize = 32;
constexpr uint8_t kErrorPacket = 0;

// Pointers without ownership: the FloDef constructor adds the photoflo and the destructor removes
// it. XieClientGone goes through them.
std::vector<FloDef*> liveFlos;

ByteReader Fixed(std::span<uint8_t> request) { return ByteReader{request.subspan(4), kServerOrder}; }

bool Reachable(const CoreClient* client) { return client && !Core().Gone(*client); }

// A width other than 1, 2 or 4 writes nothing. PadPacket fills up a short packet but does not cut
// a long one, so an error has room for 12 bytes of fields and an event for 16.
void WriteFields(ByteWriter& out, const std::vector<Field>& fields) {
  for (const Field& field : fields) {
    if (field.width == 1) out.U8(static_cast<uint8_t>(field.value));
    if (field.width == 2) out.U16(static_cast<uint16_t>(field.value));
    if (field.width == 4) out.U32(field.value);
  }
}

void PadPacket(ByteWriter& out, size_t start) {
  if (out.Size() - start < kPacketSize) out.Zeros(kPacketSize - (out.Size() - start));
}

// Bytes 8-10 of an error: the minor and major opcode of the client's current request.
void WriteOpcodes(ByteWriter& out, CoreClient& client) {
  const std::span<const uint8_t> request = Core().Request(client);
  out.U16(request.size() > 1 ? request[1] : 0).U8(request.empty() ? 0 : request[0]);
}

// `fill` runs twice when a trace is on, once in each byte order, so it must do nothing but write.
void SendErrorPacket(CoreClient& client, auto&& fill) {
  SendToClient(client, TracedAs::Packet, [&](ByteWriter& out) {
    const size_t start = out.Size();
    fill(out);
    PadPacket(out, start);
  });
  Core().EndTurn();
}

bool CreateFloTex(FloDef& flo);
bool StartFlo(FloDef& flo);
void DestroyFloTex(FloDef& flo);

constexpr FloManager kFloManager{CreateFloTex, StartFlo, StopFlo, DestroyFloTex};

// Installs the manager vector, then each element's implementation for its formats and techniques.
bool AnalyzeElements(FloDef& flo) {
  // The manager stays installed when the analysis fails. The next execution still analyses again,
  // because kFloModified is cleared in StartFlo, which is not reached then.
  flo.manager = &kFloManager;
  // In list order the sources of an element are analysed before the element itself.
  for (PEDef* element : flo.list) {
    const AnalyzeProc analyze = element->type <= kLastElementType ? elementTable[element->type].analyze : nullptr;
    if (!analyze) {
      FloError(flo, *element, FloErrorCode::Element);
      return false;
    }
    if (!analyze(flo, *element)) return false;
  }
  return true;
}

// The destroy entry frees what create made; the element keeps the implementation that its
// analysis chose, for the create that follows.
void DestroyContext(FloDef& flo, PEDef& element) {
  // Clearing `created` here makes a second call harmless: ExecuteFlo, CreateFloTex and
  // DestroyFloTex may each come by the same element.
  if (!std::exchange(element.created, false)) return;
  // The destroy entry is handed the element and could overwrite the vector that it is called
  // through, so a copy is used and then put back.
  const ExecutionVector execution = element.execution;
  if (execution.destroy) execution.destroy(flo, element);
  element.execution = execution;
  element.context.reset();
}

// An element's create or initialize entry; memory that runs out in it is the element's FloAlloc.
bool RunEntry(FloDef& flo, PEDef& element, bool (*entry)(FloDef&, PEDef&)) {
  // An entry left null has nothing to do and counts as success.
  if (!entry) return true;
  try {
    return entry(flo, element);
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
}

// Run after a modification: every element's context is made again.
bool CreateFloTex(FloDef& flo) {
  if (!InitFloTex(flo)) return false;
  for (PEDef* element : flo.list) {
    DestroyContext(flo, *element);
    if (!RunEntry(flo, *element, element->execution.create)) return false;
    // Set after success only, so the destroy entry does not run for an element whose create
    // failed.
    element->created = true;
  }
  return true;
}

void DestroyFloTex(FloDef& flo) {
  for (PEDef* element : flo.list) DestroyContext(flo, *element);
  FreeFloTex(flo);
  // Without a manager, ExecuteFlo treats the photoflo as modified and sets everything up again.
  // Without a query entry, ProcQueryPhotoflo reports no tags.
  flo.manager = nullptr;
  flo.dataInterface = {};
}

// A photoflo that reads a resource or a drawable, draws into a drawable or converts through a colormap
// is analysed again at every execution, and its contexts made again: what it reads may have another
// format or technique than at the last run, the drawable another depth, the colormap another visual,
// and an implementation or a context made for the old ones would misread the new data or overrun
// its rows.
bool MeetsChangingResources(const FloDef& flo) {
  constexpr ElementType kResourceUsers[] = {ElementType::ExportDrawable, ElementType::ExportDrawablePlane,
                                            ElementType::ConvertFromIndex, ElementType::ConvertToIndex};
  return std::ranges::any_of(flo.list, [&](const PEDef* element) {
    const bool user =
        std::ranges::find(kResourceUsers, static_cast<ElementType>(element->type)) != std::end(kResourceUsers);
    // An import that the client does not feed reads a resource or a drawable. A photoflo with
    // client imports and none of the listed users keeps its contexts from run to run.
    return user || (element->Is(kImportElement) && !element->Is(kClientImport));
  });
}

bool StartFlo(FloDef& flo) {
  if (!InitFloTex(flo)) return false;
  flo.pendingImports = 0;
  flo.pendingExports = 0;
  flo.yieldCount = 0;
  for (PEDef* element : flo.list) {
    if (PETex* context = element->context.get()) {
      context->activeReceptors = 0;
      context->scheduled = 0;
      context->inReadyList = false;
    }
    // Leaves the loop rather than the function, so that kFloActive is set and StopFlo can undo
    // what was initialised. An entry that gives false must have recorded an error, since the
    // Failed() test below is what keeps the scheduler from starting.
    if (!RunEntry(flo, *element, element->execution.initialize)) break;
    element->flags &= ~kModifiedElement;
  }
  flo.flags |= kFloActive;
  flo.flags &= ~(kFloModified | kFloAborted);
  if (flo.Failed()) {
    StopFlo(flo);
    return false;
  }
  // True leaves the photoflo active and ExecuteFlo returns; on false ExecuteFlo finishes it with
  // FloDone.
  return Scheduler(flo, nullptr);
}

bool Debrief(FloDef& flo, PEDef& element, bool ok) {
  // Only what this execution prepared holds anything to release.
  if (!std::exchange(element.prepared, false)) return ok;
  // The debrief entry runs even when `ok` is already false, as it may have things to release. Once
  // false, the result stays false for the elements that follow.
  const bool done =
      !element.definition || !element.definition->debrief || element.definition->debrief(flo, element, ok);
  return ok && done;
}

void DestroyImmediateFlo(FloDef& flo) {
  // Taken out of its photospace first, so that no lookup there finds a freed photoflo.
  if (flo.space) std::erase(flo.space->flos, &flo);
  FreeFlo(&flo);
}

}  // namespace

FloDef& FloErrorAt(FloDef& flo, uint16_t phototag, uint16_t elementType, FloErrorCode code, std::vector<Field> detail) {
  flo.error = {code, phototag, elementType, std::move(detail)};
  return flo;
}

FloDef& FloError(FloDef& flo, const PEDef& element, FloErrorCode code) {
  return FloErrorAt(flo, element.phototag, element.type, code);
}

FloDef& FloErrorValue(FloDef& flo, const PEDef& element, FloErrorCode code, uint32_t value) {
  return FloErrorAt(flo, element.phototag, element.type, code, {{value, 4}});
}

FloDef& FloDomainError(FloDef& flo, const PEDef& element, uint16_t domainTag) {
  return FloErrorAt(flo, element.phototag, element.type, FloErrorCode::Domain, {{domainTag, 2}});
}

FloDef& FloOperatorError(FloDef& flo, const PEDef& element, uint8_t op) {
  return FloErrorAt(flo, element.phototag, element.type, FloErrorCode::Operator, {{op, 1}});
}

FloDef& FloTechniqueError(FloDef& flo, const PEDef& element, uint16_t group, uint16_t number, uint16_t length) {
  // In the packet the number lands in bytes 20-21, the length in 22-23 and the group in byte 24.
  return FloErrorAt(flo, element.phototag, element.type, FloErrorCode::Technique,
                    {{number, 2}, {length, 2}, {group, 1}});
}

FloDef& FloValueError(FloDef& flo, const PEDef& element, uint32_t value) {
  return FloErrorValue(flo, element, FloErrorCode::Value, value);
}

XStatus SendResourceError(CoreClient& client, XieError code, uint32_t id) {
  if (Core().Gone(client)) return XStatus::Success;
  SendErrorPacket(client, [&](ByteWriter& out) {
    out.U8(kErrorPacket).U8(static_cast<uint8_t>(xieState.errorBase + static_cast<uint8_t>(code)));
    out.U16(Core().Sequence(client)).U32(id);
    WriteOpcodes(out, client);
  });
  return XStatus::Success;
}

// Writes the packet itself because there is no photoflo to take a record from; SendFloError
// refuses the ID code.
XStatus SendFloIDError(CoreClient& client, uint32_t nameSpace, uint32_t id) {
  if (Core().Gone(client)) return XStatus::Success;
  SendErrorPacket(client, [&](ByteWriter& out) {
    out.U8(kErrorPacket).U8(static_cast<uint8_t>(xieState.errorBase + static_cast<uint8_t>(XieError::Flo)));
    out.U16(Core().Sequence(client)).U32(id);
    WriteOpcodes(out, client);
    out.U8(static_cast<uint8_t>(FloErrorCode::ID)).U32(nameSpace).U16(0).U16(0);
  });
  return XStatus::Success;
}

XStatus SendFloError(CoreClient& client, FloDef& flo) {
  const FloErrorCode code = flo.error.code;
  if (code == FloErrorCode::None || code == FloErrorCode::ID || code > FloErrorCode::Implementation)
    return XStatus::BadImplementation;
  if (Core().Gone(client)) return XStatus::Success;
  const bool access = code == FloErrorCode::Access;
  SendErrorPacket(client, [&](ByteWriter& out) {
    out.U8(kErrorPacket).U8(static_cast<uint8_t>(xieState.errorBase + static_cast<uint8_t>(XieError::Flo)));
    out.U16(Core().Sequence(client)).U32(flo.id);
    WriteOpcodes(out, client);
    out.U8(static_cast<uint8_t>(code)).U32(flo.nameSpace);
    // An Access error concerns the photoflo as a whole, so it names no element. The detail fields
    // start right after these two, at byte 20.
    out.U16(access ? 0 : flo.error.phototag).U16(access ? 0 : flo.error.elementType);
    WriteFields(out, flo.error.detail);
  });
  return XStatus::Success;
}

void XieSendEvent(FloDef& flo) {
  if (!Reachable(flo.owner) || static_cast<uint8_t>(flo.event.code) >= kEventCount) return;
  CoreClient& owner = *flo.owner;
  SendToClient(owner, TracedAs::Packet, [&](ByteWriter& out) {
    const size_t start = out.Size();
    out.U8(static_cast<uint8_t>(xieState.eventBase + static_cast<uint8_t>(flo.event.code))).U8(flo.event.detail);
    // These bring the packet to 16 bytes, where the event's own fields begin.
    out.U16(Core().Sequence(owner)).U32(Core().TimeMillis()).U32(flo.nameSpace).U32(flo.id);
    WriteFields(out, flo.event.fields);
    PadPacket(out, start);
  });
}

XStatus ExecuteFlo(CoreClient& client, FloDef& flo) {
  flo.owner = &client;
  flo.current = &client;
  // The result can be ignored: a prepare entry that fails records its error in the flo, and the
  // steps below test that.
  if (!flo.Failed()) PrepFlo(flo);
  // A photoflo without a manager has not been analysed yet or has lost its execution state.
  // Marking it modified ensures that a manager is installed before it is used below.
  if (!flo.manager || MeetsChangingResources(flo)) flo.flags |= kFloModified;
  // The contexts go with the implementation that made them, before the analysis chooses again.
  if (!flo.Failed() && flo.Is(kFloModified))
    for (PEDef* element : flo.list) DestroyContext(flo, *element);
  if (!flo.Failed() && flo.Is(kFloModified)) AnalyzeElements(flo);
  if (!flo.Failed() && flo.Is(kFloModified)) flo.manager->create(flo);
  if (!flo.Failed() && flo.manager->start(flo)) return XStatus::Success;
  FloDone(flo);
  return XStatus::Success;
}

void StopFlo(FloDef& flo) {
  if (flo.tex) {
    for (PEDef* element : flo.list)
      if (element->created && element->execution.reset) element->execution.reset(flo, *element);
    // The ready list and the flags in the contexts describe the same thing and have to be emptied
    // together.
    flo.tex->ready.clear();
    for (PEDef* element : flo.list) {
      if (PETex* context = element->context.get()) context->inReadyList = false;
      // What a client did not take goes with the execution; the other exports store theirs at debrief.
      if (element->Is(kClientExport))
        for (auto& strips : element->outputStrips) strips.clear();
    }
    flo.tex->standardStripSize = 0;
    EmptyStripCache(flo);
  }
  // Resumed last added first.
  for (auto client = flo.awaiting.rbegin(); client != flo.awaiting.rend(); ++client)
    if (Reachable(*client)) Core().AttendClient(**client);
  flo.awaiting.clear();
  flo.flags &= ~kFloActive;
}

void FloDone(FloDef& flo) {
  bool ok = !flo.Failed() && !flo.Is(kFloAborted);
  // Imports are debriefed first, along their chain from the front of the list; the second loop
  // then takes the others in execution order.
  for (PEDef* element = flo.list.empty() ? nullptr : flo.list.front(); element; element = element->chain) {
    ok = Debrief(flo, *element, ok);
  }
  for (PEDef* element : flo.list)
    if (!element->Is(kImportElement)) ok = Debrief(flo, *element, ok);
  // Asked again, because a debrief may itself have recorded an error. The execution is then
  // stopped before the error goes out.
  if (flo.Failed()) {
    if (flo.manager && flo.Is(kFloActive)) flo.manager->stop(flo);
    if (Reachable(flo.owner)) SendFloError(*flo.owner, flo);
    // The client being served need not be the owner: if B sends data to a photoflo that A started
    // and that data causes an error, both are told.
    if (Reachable(flo.current) && flo.current != flo.owner) SendFloError(*flo.current, flo);
  }
  if (flo.Is(kFloNotify)) {
    // An error outranks an abort when both hold.
    const FloOutcome outcome = flo.Failed()          ? FloOutcome::Error
                               : flo.Is(kFloAborted) ? FloOutcome::Aborted
                                                     : FloOutcome::Normal;
    flo.event = {XieEvent::PhotofloDone, static_cast<uint8_t>(outcome), {}};
    XieSendEvent(flo);
  }
  // For a run without error the stop comes after the debriefs, which still need the strips that
  // exports keep, and after the event.
  if (flo.manager && flo.Is(kFloActive)) flo.manager->stop(flo);
  // An immediate photoflo lives for one execution, and `flo` is dangling after this line.
  if (flo.nameSpace != 0) DestroyImmediateFlo(flo);
}

FloDef* LookupFlo(uint32_t nameSpace, uint32_t id) {
  // Name space 0 stands for the stored photoflos, which are resources of their own.
  if (nameSpace == 0) return static_cast<FloDef*>(Core().LookupResource(id, ResourceKind::Photoflo));
  return LookupImmediateFlo(nameSpace, id);
}

void AbortQuietly(FloDef& flo) {
  if (!flo.Is(kFloActive)) {
    if (flo.nameSpace != 0) DestroyImmediateFlo(flo);
    return;
  }
  flo.current = flo.owner;
  // Without this flag FloDone builds no event, and the error is emptied after the stop so that
  // nothing recorded up to then is sent.
  flo.flags &= ~kFloNotify;
  flo.flags |= kFloAborted;
  if (flo.manager) flo.manager->stop(flo);
  flo.error = {};
  FloDone(flo);
}

void DeletePhotoflo(FloDef* flo, uint32_t) {
  // For stored photoflos. AbortQuietly frees an immediate one, and the FreeFlo that follows would
  // then free it a second time.
  if (flo->Is(kFloActive)) AbortQuietly(*flo);
  FreeFlo(flo);
}

void FreeFlo(FloDef* flo) {
  // Comes before the delete, because the destroy entries need the photoflo and its elements whole.
  DestroyFloTex(*flo);
  std::erase(liveFlos, flo);
  delete flo;
}

FloDef::FloDef() { liveFlos.push_back(this); }
// Also covers a photoflo that MakeFlo drops when memory runs out, which does not pass through
// FreeFlo.
FloDef::~FloDef() { std::erase(liveFlos, this); }

XStatus ProcDestroyPhotoflo(CoreClient& client, std::span<uint8_t> request) {
  const uint32_t id = Fixed(request).U32();
  if (!Core().LookupResource(id, ResourceKind::Photoflo)) return SendResourceError(client, XieError::Photoflo, id);
  Core().FreeResource(id, ResourceKind::Photoflo);
  return XStatus::Success;
}

XStatus ProcExecutePhotoflo(CoreClient& client, std::span<uint8_t> request) {
  ByteReader in = Fixed(request);
  const uint32_t id = in.U32();
  const uint8_t notify = in.U8();
  auto* flo = static_cast<FloDef*>(Core().LookupResource(id, ResourceKind::Photoflo));
  if (!flo) return SendResourceError(client, XieError::Photoflo, id);
  if (flo->Is(kFloActive)) {
    // The running photoflo is not disturbed: the error is sent, not recorded.
    FloErrorRecord kept = std::exchange(flo->error, {FloErrorCode::Access, 0, 0, {}});
    const XStatus status = SendFloError(client, *flo);
    flo->error = std::move(kept);
    return status;
  }
  // The notify choice holds for one execution, so that of the last run is dropped first.
  flo->flags &= ~kFloNotify;
  if (notify & 1) flo->flags |= kFloNotify;
  // An error left from the last run would make ExecuteFlo skip straight to FloDone.
  flo->error = {};
  return ExecuteFlo(client, *flo);
}

XStatus ProcQueryPhotoflo(CoreClient& client, std::span<uint8_t> request) {
  enum class State : uint8_t { Inactive = 1, Active = 2, Nonexistent = 3 };
  ByteReader in = Fixed(request);
  const uint32_t nameSpace = in.U32();
  const uint32_t id = in.U32();
  FloDef* flo = LookupFlo(nameSpace, id);
  const State state = !flo ? State::Nonexistent : flo->Is(kFloActive) ? State::Active : State::Inactive;
  ClientDataTags tags;
  if (state == State::Active && flo->dataInterface.query && !flo->dataInterface.query(*flo, tags))
    return SendFloError(client, *flo);
  const auto even = [](size_t count) { return (count + 1) / 2 * 2; };
  // Tags take 2 bytes and the reply length counts units of 4, so each list is rounded up to an
  // even count. With 3 expected and 1 available that is 4 + 2 = 6 entries, a length of 3. The
  // counts in the reply are the unrounded 3 and 1.
  const size_t entries = even(tags.expected.size()) + even(tags.available.size());
  SendToClient(client, TracedAs::Reply, [&](ByteWriter& out) {
    out.U8(1).U8(static_cast<uint8_t>(state)).U16(Core().Sequence(client)).U32(static_cast<uint32_t>(entries / 2));
    out.U16(static_cast<uint16_t>(tags.expected.size())).U16(static_cast<uint16_t>(tags.available.size())).Zeros(20);
  });
  if (entries != 0) {
    SendToClient(client, TracedAs::ReplyDataPadded, [&](ByteWriter& out) {
      for (const auto* part : {&tags.expected, &tags.available}) {
        for (uint16_t tag : *part) out.U16(tag);
        if (part->size() % 2) out.U16(0);
      }
    });
  }
  return XStatus::Success;
}

XStatus ProcAwait(CoreClient& client, std::span<uint8_t> request) {
  ByteReader in = Fixed(request);
  const uint32_t nameSpace = in.U32();
  FloDef* flo = LookupFlo(nameSpace, in.U32());
  // Nothing to wait for: the client goes on at once, without an error.
  if (!flo || !flo->Is(kFloActive)) return XStatus::Success;
  try {
    // Recorded before the client is held back. In the other order, a lack of memory would leave it
    // ignored with no photoflo to resume it.
    flo->awaiting.push_back(&client);
  } catch (const std::bad_alloc&) {
    return XStatus::BadAlloc;
  }
  Core().IgnoreClient(client);
  return XStatus::Success;
}

XStatus ProcAbort(CoreClient& client, std::span<uint8_t> request) {
  ByteReader in = Fixed(request);
  const uint32_t nameSpace = in.U32();
  FloDef* flo = LookupFlo(nameSpace, in.U32());
  if (!flo || !flo->Is(kFloActive)) return XStatus::Success;
  flo->current = &client;
  flo->flags |= kFloAborted;
  // The stop clears kFloActive, so FloDone does not stop again. FloDone still debriefs the
  // elements, with `ok` false, and reports the outcome Aborted if notification was asked for.
  if (flo->manager) flo->manager->stop(*flo);
  FloDone(*flo);
  return XStatus::Success;
}

void XieClientGone(CoreClient& client) {
  // A running photoflo goes on without its owner; Reachable turns the null pointer into packets
  // that are not sent. Removing the client from `awaiting` keeps StopFlo from resuming it.
  for (FloDef* flo : liveFlos) {
    if (flo->owner == &client) flo->owner = nullptr;
    if (flo->current == &client) flo->current = nullptr;
    std::erase(flo->awaiting, &client);
  }
  ForgetColorListClient(client);
}

long double DecodeXieFloat(uint32_t word) {
  constexpr uint32_t kSignBit = 0x80000000;
  constexpr int kExponentShift = 23;
  constexpr uint32_t kExponentMask = 0xFF;
  constexpr uint32_t kFractionMask = 0x7FFFFF;
  constexpr int kBias = 127;
  if ((word & ~kSignBit) == 0) return 0;
  // The layout is that of an IEEE single: 0xC0200000 has the sign set, exponent 128 - 127 = 1 and
  // fraction 1 + 0.25, which gives -2.5. No exponent is treated as special, so 0x7F800000 decodes
  // to 2 to the power 128 and not to infinity.
  const int exponent = static_cast<int>((word >> kExponentShift) & kExponentMask) - kBias;
  const long double fraction = 1 + static_cast<long double>(word & kFractionMask) / (1u << kExponentShift);
  const long double magnitude = std::ldexp(fraction, exponent);
  return (word & kSignBit) ? -magnitude : magnitude;
}

int64_t SaturatingInteger(long double value, int64_t lowest, int64_t highest) {
  // Must come first: comparisons with NaN are false, so it would reach the cast, which is
  // undefined for it.
  if (std::isnan(value)) return 0;
  // The bounds are tested before the cast because converting a value out of range is undefined.
  // For 0 to 255, -3.7 gives 0, 254.9 gives 254 and 300 gives 255.
  if (value <= static_cast<long double>(lowest)) return lowest;
  if (value >= static_cast<long double>(highest)) return highest;
  return static_cast<int64_t>(value);
}

}  // namespace xserver::xie
