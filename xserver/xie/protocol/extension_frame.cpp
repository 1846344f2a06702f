// The extension's frame: the request table, dispatch by minor opcode, QueryImageExtension, the
// clients' protocol state, and the start and reset of each server generation.
#include <algorithm>
#include <string>

#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/protocol/client_data.h"
#include "xserver/xie/protocol/photoflo_definition.h"
#include "xserver/xie/protocol/photoflo_execution.h"
#include "xserver/xie/protocol/requests.h"
#include "xserver/xie/protocol/resources.h"
#include "xserver/xie/protocol/techniques.h"

namespace xserver::xie {
namespace {

using Proc = XStatus (*)(CoreClient& client, std::span<uint8_t> request);

// A field to reverse, placed in bytes from the start of the request. A row that fills all four
// entries needs no terminator.
struct SwappedField {
  uint8_t offset = 0;
  uint8_t width = 0;  // 0 ends the list
};

// One row per request: its length in 4-byte units (exactly, or at least), the fixed fields that a
// client of the other byte order has swapped, and its procedure.
struct RequestRow {
  Minor minor;
  // Counts the 4-byte request header too, so 2 means a header and one more word.
  uint16_t length;
  bool atLeast;
  std::array<SwappedField, 4> fields;
  Proc proc;
};

constexpr std::array<SwappedField, 4> kId{{{4, 4}}};
constexpr std::array<SwappedField, 4> kFlo{{{4, 4}, {8, 4}}};

// Declared ahead because the table takes its address.
XStatus ProcQueryImageExtension(CoreClient& client, std::span<uint8_t> request);

// Rows must stand in the order of the minor opcodes, since RowOf finds them by position; the
// assertion below checks the number of rows but not their order. Single-byte fields need no entry,
// and data after the fixed part is left for the procedures to swap. In PutClientData, for example,
// bytes 14 and 15 are skipped and the count at 16 is turned.
constexpr RequestRow kRequests[] = {
    {Minor::QueryImageExtension, 2, false, {{{4, 2}, {6, 2}}}, ProcQueryImageExtension},
    {Minor::QueryTechniques, 2, false, {}, ProcQueryTechniques},
    {Minor::CreateColorList, 2, false, kId, ProcCreateResource},
    {Minor::DestroyColorList, 2, false, kId, ProcDestroyResource},
    {Minor::PurgeColorList, 2, false, kId, ProcPurgeColorList},
    {Minor::QueryColorList, 2, false, kId, ProcQueryColorList},
    {Minor::CreateLUT, 2, false, kId, ProcCreateResource},
    {Minor::DestroyLUT, 2, false, kId, ProcDestroyResource},
    {Minor::CreatePhotomap, 2, false, kId, ProcCreateResource},
    {Minor::DestroyPhotomap, 2, false, kId, ProcDestroyResource},
    {Minor::QueryPhotomap, 2, false, kId, ProcQueryPhotomap},
    {Minor::CreateROI, 2, false, kId, ProcCreateResource},
    {Minor::DestroyROI, 2, false, kId, ProcDestroyResource},
    {Minor::CreatePhotospace, 2, false, kId, ProcCreateResource},
    {Minor::DestroyPhotospace, 2, false, kId, ProcDestroyResource},
    {Minor::ExecuteImmediate, 4, true, {{{4, 4}, {8, 4}, {12, 2}}}, ProcExecuteImmediate},
    {Minor::CreatePhotoflo, 3, true, {{{4, 4}, {8, 2}}}, ProcCreatePhotoflo},
    {Minor::DestroyPhotoflo, 2, false, kId, ProcDestroyPhotoflo},
    {Minor::ExecutePhotoflo, 3, false, kId, ProcExecutePhotoflo},
    {Minor::ModifyPhotoflo, 3, true, {{{4, 4}, {8, 2}, {10, 2}}}, ProcModifyPhotoflo},
    {Minor::RedefinePhotoflo, 3, true, {{{4, 4}, {8, 2}}}, ProcRedefinePhotoflo},
    {Minor::PutClientData, 5, true, {{{4, 4}, {8, 4}, {12, 2}, {16, 4}}}, ProcPutClientData},
    {Minor::GetClientData, 5, false, {{{4, 4}, {8, 4}, {12, 4}, {16, 2}}}, ProcGetClientData},
    {Minor::QueryPhotoflo, 3, false, kFlo, ProcQueryPhotoflo},
    {Minor::Await, 3, false, kFlo, ProcAwait},
    {Minor::Abort, 3, false, kFlo, ProcAbort},
};
static_assert(std::size(kRequests) == kLastMinor);

// Minor opcodes start at 1, so opcode 1 is row 0, and opcode 0 has no row.
const RequestRow* RowOf(uint8_t minor) {
  if (minor == 0 || minor > kLastMinor) return nullptr;
  return &kRequests[minor - 1];
}

// The size is rounded down to whole words before it is compared.
bool LengthFits(const RequestRow& row, std::span<uint8_t> request) {
  const size_t words = request.size() / 4;
  return row.atLeast ? words >= row.length : words == row.length;
}

// Refers to the client's slot in the shared table, so changes made through it last between
// requests.
XieClientState& StateOf(const CoreClient& client) {
  return xieState.clients[static_cast<size_t>(Core().ClientIndex(client))];
}

// A nonzero resourceId marks the slot as set up, and callers test it first so that this runs once
// per client. The resource's value points into xieState.clients, so deleting it must clear the
// slot and never free it.
bool XieSetClientVectors(CoreClient& client, uint16_t version) {
  XieClientState& state = StateOf(client);
  state.resourceId = Core().FakeClientId(client);
  state.version = version;
  return Core().AddResource(state.resourceId, ResourceKind::ClientState, &state);
}

XStatus ProcQueryImageExtension(CoreClient& client, std::span<uint8_t>) {
  // The words that follow the 32-byte header: four levels of 4 bytes each. It has to change
  // together with kLevels.
  constexpr uint32_t kReplyWords = 4;
  constexpr uint8_t kFullService = 1;
  constexpr uint8_t kArbitraryAlignment = 2;
  constexpr uint16_t kUnconstrainedMantissa = 24;
  constexpr int32_t kMaxExponent = 128;
  constexpr int32_t kMinExponent = -126;
  constexpr uint32_t kLevels[] = {2, 256, 65536, 16777216};

  // The dispatcher skips this setup for QueryImageExtension, so it is done here, after the length
  // check. The version that the client asked for is not read.
  if (StateOf(client).resourceId == 0 && !XieSetClientVectors(client, kMinorVersion)) return XStatus::BadAlloc;
  SendToClient(client, TracedAs::Reply, [&](base::ByteWriter& out) {
    out.U8(1).U8(0).U16(Core().Sequence(client)).U32(kReplyWords);
    out.U16(kMajorVersion).U16(kMinorVersion).U8(kFullService).U8(kArbitraryAlignment);
    out.U16(kUnconstrainedMantissa).I32(kMaxExponent).I32(kMinExponent).Zeros(8);
  });
  SendToClient(client, TracedAs::ReplyDataPadded, [&](base::ByteWriter& out) {
    for (uint32_t levels : kLevels) out.U32(levels);
  });
  return XStatus::Success;
}

}  // namespace

// Clearing the state comes first, as it would otherwise wipe the core pointer that Core() needs.
// ReportFatal does not return, so the elements are initialised only once the techniques are ready.
void XieStart(CoreInterface& core, uint8_t eventBase, uint8_t errorBase) {
  xieState = {};
  xieState.core = &core;
  xieState.eventBase = eventBase;
  xieState.errorBase = errorBase;
  if (!InitTechniques()) core.ReportFatal(" could not add Xie as an extension\n");
  InitElements();
}

// Forgets the clients but keeps the core pointer and the event and error bases. The allocation and
// strip counters are only reported, not zeroed.
void XieReset() {
  std::fill(xieState.clients.begin(), xieState.clients.end(), XieClientState{});
  if (xieAllocCount != 0)
    Core().ReportWarning("XieReset: " + std::to_string(xieAllocCount) + " allocs still outstanding.\n");
  if (xieStripCount != 0 || xieStripBytes != 0)
    Core().ReportWarning("XieReset: " + std::to_string(xieStripCount) + " strips with " +
                         std::to_string(xieStripBytes) + " data bytes still outstanding.\n");
}

XStatus ProcXieDispatch(CoreClient& client) {
  const std::span<uint8_t> request = Core().Request(client);
  // A request too short to hold an opcode counts as opcode 0 and ends in BadRequest.
  const uint8_t minor = request.size() > 1 ? request[1] : 0;
  const RequestRow* row = RowOf(minor);
  if (minor != static_cast<uint8_t>(Minor::QueryImageExtension)) {
    // The state is made before the row is checked, so even an unknown opcode sets the client up,
    // and BadAlloc takes precedence over BadRequest.
    if (StateOf(client).resourceId == 0 && !XieSetClientVectors(client, kMinorVersion)) return XStatus::BadAlloc;
    if (!row) return XStatus::BadRequest;
  }
  // The row cannot be null here: other opcodes were checked above, and QueryImageExtension has its
  // own row.
  if (!LengthFits(*row, request)) return XStatus::BadLength;
  return row->proc(client, request);
}

// Turns a request from a client of the other byte order into server order in place, so that the
// procedures can read it with kServerOrder. It must run once, before the dispatch, as a second
// pass would undo the first.
XStatus XieSwapRequest(CoreClient& client) {
  const std::span<uint8_t> request = Core().Request(client);
  if (request.size() < 4) return XStatus::BadLength;
  // The length field in the header; the opcode at byte 1 needs no swap.
  std::swap(request[2], request[3]);
  const RequestRow* row = RowOf(request[1]);
  if (!row) return XStatus::Success;  // the dispatch gives BadRequest
  // QueryImageExtension checks its length only once it is in the server's order.
  if (row->minor != Minor::QueryImageExtension && !LengthFits(*row, request)) return XStatus::BadLength;
  for (const SwappedField& field : row->fields) {
    if (field.width == 0) break;
    // Matters for QueryImageExtension, whose length is still unchecked: with 4 bytes, its field at
    // 4 of width 2 would end at 6, so the loop stops and the dispatch gives BadLength.
    if (size_t{field.offset} + field.width > request.size()) break;
    std::reverse(request.begin() + field.offset, request.begin() + field.offset + field.width);
  }
  return XStatus::Success;
}

// Takes the client's index from bits 22 to 28 of the id and drops the bits above: 0x00C00005 gives
// slot 3. The result must agree with ClientIndex, or another client's state would be cleared.
void DeleteXieClientState(uint32_t id) {
  constexpr int kClientShift = 22;
  constexpr uint32_t kClientMask = 0x7F;
  xieState.clients[(id >> kClientShift) & kClientMask] = {};
}

}  // namespace xserver::xie
