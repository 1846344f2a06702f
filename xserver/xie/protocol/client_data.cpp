/*
 * Moves client data into the import elements of a running photoflo and fetches results from its
 * export elements. Both request handlers look the flo up, make the caller its current client,
 * check the element and band, and leave the transfer to the handlers in the flo's dataInterface.
 * Failures after the lookup are recorded in the flo instead of being returned, and Finish then
 * hands a flo that failed or stopped to FloDone. Replies go to flo.current, so it has to be set
 * before an output handler runs.
 */
#include "xserver/xie/protocol/client_data.h"

#include <algorithm>
#include <new>

#include "xserver/xie/flo/execution.h"
#include "xserver/xie/protocol/photoflo_execution.h"

namespace xserver::xie {
namespace {

using base::ByteReader;

// The fixed part is a 4-byte header, two 4-byte ids, a 2-byte phototag, the final and band bytes
// and a 4-byte count: 4 + 8 + 2 + 2 + 4 = 20.
constexpr size_t kPutDataStart = 20;

// On null the caller must return `status` as it stands, the result of the error routine. On
// success `status` is left untouched.
FloDef* ActiveFlo(CoreClient& client, uint32_t nameSpace, uint32_t id, uint16_t phototag, XStatus& status) {
  FloDef* flo = LookupFlo(nameSpace, id);
  if (!flo) {
    status = SendFloIDError(client, nameSpace, id);
    return nullptr;
  }
  if (!flo->Is(kFloActive)) {
    // Recorded in a photoflo that is not running, and sent; its next execution clears it.
    FloErrorAt(*flo, phototag, 0, FloErrorCode::Access);
    status = SendFloError(client, *flo);
    return nullptr;
  }
  flo->current = &client;
  return flo;
}

// Reverses whole units in place and leaves a tail shorter than `width` alone. With width 2, bytes
// 01 02 03 04 become 02 01 04 03.
void SwapUnits(std::span<uint8_t> data, size_t width) {
  for (size_t at = 0; at + width <= data.size(); at += width)
    std::reverse(data.begin() + at, data.begin() + at + width);
}

// Checks the byte count against the band's unit and turns a swapped client's data into the
// server's order. False after recording FloValue.
bool TakeUnits(FloDef& flo, const PEDef& element, uint8_t unit, std::span<uint8_t> data, bool swapped) {
  if (unit <= 1) return true;
  if (data.size() % unit != 0) {
    FloValueError(flo, element, static_cast<uint32_t>(data.size()));
    return false;
  }
  // The swap on arrival covers fixed fields only, so the payload is still in the client's order
  // here. Any unit but 2 is turned in 4-byte groups.
  if (swapped) SwapUnits(data, unit == 2 ? 2 : 4);
  return true;
}

// Success even for a failed flo: its error is kept in the flo, and a status here would make the
// dispatcher report a second one.
XStatus Finish(FloDef& flo) {
  if (flo.Failed() || !flo.Is(kFloActive)) FloDone(flo);
  return XStatus::Success;
}

}  // namespace

// Each list has room for every element and the padding entry that evens it, so that filling it allocates nothing.
bool ClientDataQuery(FloDef& flo, ClientDataTags& tags) {
  try {
    tags.expected.reserve(flo.count + 1u);
    tags.available.reserve(flo.count + 1u);
  } catch (const std::bad_alloc&) {
    // Tag 0 and type 0, since the failure belongs to no single element.
    FloErrorAt(flo, 0, 0, FloErrorCode::Alloc);
    return false;
  }
  // An import without a context, or whose receptors have all finished, expects nothing more.
  for (PEDef* element = flo.list.empty() ? nullptr : flo.list.front(); element; element = element->chain)
    if (element->Is(kClientImport) && element->context && element->context->activeReceptors != 0)
      tags.expected.push_back(element->phototag);
  for (PEDef* element = flo.list.empty() ? nullptr : flo.list.back(); element; element = element->chain)
    if (element->Is(kClientExport) && element->exportReady != 0) tags.available.push_back(element->phototag);
  return true;
}

// Sends a 32-byte header and then the data padded to whole words: 5 bytes are announced as (5 + 3)
// / 4 = 2 words and go out as 8 bytes. Nothing is sent when the flo has no current client or that
// client is gone.
void SendClientDataReply(FloDef& flo, std::span<uint8_t> data, uint8_t unit, ClientDataState state) {
  if (!flo.current || Core().Gone(*flo.current)) return;
  CoreClient& client = *flo.current;
  const auto count = static_cast<uint32_t>(data.size());
  SendToClient(client, TracedAs::Reply, [&](base::ByteWriter& out) {
    out.U8(1).U8(static_cast<uint8_t>(state)).U16(Core().Sequence(client)).U32((count + 3) / 4).U32(count).Zeros(20);
  });
  if (count == 0) return;
  if (Core().Tracing()) Core().Trace(client, TracedAs::ReplyDataPadded, data);
  // Swaps the caller's buffer itself, so this must follow the trace, which takes server order, and
  // the caller finds its data changed afterwards.
  if (Core().Swapped(client) && unit > 1) SwapUnits(data, unit == 2 ? 2 : 4);
  base::ByteWriter out{kServerOrder};
  out.Bytes(data);
  PadTo4(out);
  Core().Write(client, out.View());
}

XStatus ProcPutClientData(CoreClient& client, std::span<uint8_t> request) {
  ByteReader in{request.subspan(4), kServerOrder};
  const uint32_t nameSpace = in.U32();
  const uint32_t id = in.U32();
  const uint16_t phototag = in.U16();
  const bool final = in.U8() != 0;
  const uint8_t band = in.U8();
  // The subtraction below cannot wrap, because the dispatch table admits this request only from 5
  // words, 20 bytes, upwards.
  const uint32_t count = in.U32();
  // The data must lie within the request.
  if (count > request.size() - kPutDataStart) return XStatus::BadLength;
  XStatus status = XStatus::Success;
  FloDef* flo = ActiveFlo(client, nameSpace, id, phototag, status);
  if (!flo) return status;
  PEDef* element = flo->Element(phototag);
  if (!element) {
    FloErrorAt(*flo, phototag, 0, FloErrorCode::Element);
  } else if (!element->Is(kClientImport)) {
    FloErrorAt(*flo, phototag, element->type, FloErrorCode::Element);
  } else if (element->inputs.empty() || band >= element->inputs[0].bandCount) {
    FloValueError(*flo, *element, band);
  } else {
    const std::span<uint8_t> data = request.subspan(kPutDataStart, count);
    // An empty request does nothing unless it is final; then the handler gets an empty span, which
    // ends the band.
    if (TakeUnits(*flo, *element, element->clientUnits[band], data, Core().Swapped(client)) && (count != 0 || final)) {
      if (!flo->dataInterface.input)
        FloError(*flo, *element, FloErrorCode::Implementation);
      else
        flo->dataInterface.input(*flo, *element, band, data, final);
    }
  }
  // The request's buffer is reused for the next one.
  if (!KeepHeldClientData(*flo)) {
    // The element is null when the phototag matched nothing, and the error is then recorded by tag
    // alone.
    if (element)
      FloError(*flo, *element, FloErrorCode::Alloc);
    else
      FloErrorAt(*flo, phototag, 0, FloErrorCode::Alloc);
  }
  return Finish(*flo);
}

XStatus ProcGetClientData(CoreClient& client, std::span<uint8_t> request) {
  ByteReader in{request.subspan(4), kServerOrder};
  const uint32_t nameSpace = in.U32();
  const uint32_t id = in.U32();
  const uint32_t maxBytes = in.U32();
  const uint16_t phototag = in.U16();
  const bool terminate = in.U8() != 0;
  const uint8_t band = in.U8();
  XStatus status = XStatus::Success;
  FloDef* flo = ActiveFlo(client, nameSpace, id, phototag, status);
  if (!flo) return status;
  PEDef* element = flo->Element(phototag);
  if (!element) {
    FloErrorAt(*flo, phototag, 0, FloErrorCode::Element);
  } else if (!element->Is(kClientExport)) {
    FloErrorAt(*flo, phototag, element->type, FloErrorCode::Element);
  } else if (element->inputs.empty() || band >= element->inputs[0].bandCount) {
    FloValueError(*flo, *element, band);
  } else if (!flo->dataInterface.output) {
    FloError(*flo, *element, FloErrorCode::Implementation);
  } else {
    // No reply is made here, so answering the client is left to the output handler.
    flo->dataInterface.output(*flo, *element, band, maxBytes, terminate);
  }
  return Finish(*flo);
}

}  // namespace xserver::xie
