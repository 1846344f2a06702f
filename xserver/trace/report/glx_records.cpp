/*
 * Prints the trace records of GLX traffic: a request, its end and its reply. Each record first
 * asks the filter for its detail level, prints nothing at level 0, and adds more from level to
 * level up to a hex dump at 4. Render requests are split into their GL commands here, and other
 * known opcodes go to the fixed-layout printers. A large command arrives in several requests, so
 * its opcode and length are kept in the printer, per client, from the first piece to the last. The
 * printer's length, sequence number, last opcode and byte order have to be set before a request is
 * printed.
 */
#include "xserver/trace/report/glx_records.h"

#include <algorithm>
#include <list>
#include <new>
#include <string>

#include "xserver/trace/report/glx_names.h"
#include "xserver/trace/report/print_state.h"
#include "xserver/trace/report/trace_filter.h"
#include "xserver/trace/report/value_names.h"

namespace xserver::trace {
namespace {

// Opcodes 1 and 2 carry GL commands and have their own paths; 3 to 20 and the single operations go
// through the fixed-layout printers.
enum GlxOpcode : uint8_t { kRender = 1, kRenderLarge = 2, kFirstGlxOp = 3, kLastGlxOp = 20 };
enum GlxSingleOp : uint8_t { kFirstSingleOp = 101, kLastSingleOp = 146 };

constexpr int kClientIndent = 1;
constexpr int kServerIndent = 4;

bool IsFormatted(uint8_t minor) {
  return (minor >= kFirstGlxOp && minor <= kLastGlxOp) || (minor >= kFirstSingleOp && minor <= kLastSingleOp);
}

// Reverses a value of a byte-swapped client: 0x0102 becomes 0x0201.
uint16_t Order16(const TracePrinter& printer, uint16_t value) {
  return printer.glxSwapped ? static_cast<uint16_t>(value >> 8 | value << 8) : value;
}
uint32_t Order32(const TracePrinter& printer, uint32_t value) {
  return printer.glxSwapped ? __builtin_bswap32(value) : value;
}

void ExtensionLine(TracePrinter& printer, uint32_t opcode) {
  printer.Emit("------Extension REQUEST opcode: %d, SequenceNumber: %x\n", static_cast<int>(opcode),
               printer.glxSequence);
}

// Prints one GL command from a walk or from a large piece. The length is the one the command
// states, while data holds just the bytes after the header that are present in this request.
void PrintRenderCommand(TracePrinter& printer, uint32_t opcode, uint32_t length, MessageView data, bool large) {
  opcode &= 0xFFFF;
  // Without a name, the command gets the extension line and neither length nor parameters.
  if (!IsKnownRenderOpcode(opcode)) return ExtensionLine(printer, opcode);
  const std::string name = TraceValueName(printer, NameTable::GlRenderOp, opcode);  // a copy of the shared name
  printer.FieldText(large ? "render large command" : "render command", name);
  printer.Field("opcode", "%u", opcode);
  printer.Field("length", "%u", length);
  PrintGlRenderCommand(printer, opcode, data);
}

// Steps through the commands packed in one Render request. They start at byte 8, after the request
// header and context tag, and each begins with its length, header included, and its opcode, two
// bytes each. With a request length of 7 the end is 28: a command of length 12 at byte 8 has 8
// bytes of data, and the next one starts at 20.
void PrintRenderWalk(TracePrinter& printer, MessageView request) {
  const uint64_t end = 4 * uint64_t{printer.glxLength};
  uint64_t at = 8;
  // The stated length and the bytes really present both limit the walk, as either may be the
  // shorter.
  while (at + 4 <= end && request.Holds(at, 4)) {
    const uint16_t length = Order16(printer, request.U16(at));
    const uint16_t opcode = Order16(printer, request.U16(at + 2));
    // A command shorter than its header, or running past the request, ends the walk.
    if (length < 4 || at + length > end) break;
    PrintRenderCommand(printer, opcode, length, request.From(at + 4, length - 4u), false);
    // The length is at least 4 here, so the walk always moves on.
    at += length;
  }
}

// The pending large commands, in the order added: the first entry of a client is its own.
int AddLargeRender(std::list<LargeRender>& list, int client, uint32_t opcode, uint32_t length) try {
  list.push_back({client, opcode, length});
  return 0;
} catch (const std::bad_alloc&) {
  return -1;  // nothing is stored: the command's later pieces print as opcode 0
}

// Gives opcode 0 and length 0 when the client has no pending command; 0 has no name, so the piece
// prints as an extension line.
int FindLargeRender(const std::list<LargeRender>& list, int client, uint32_t& opcode, uint32_t& length) {
  const auto entry = std::ranges::find(list, client, &LargeRender::client);
  opcode = entry == list.end() ? 0 : entry->opcode;
  length = entry == list.end() ? 0 : entry->length;
  return entry == list.end() ? -1 : 0;
}

// Removes one entry per call; the -1 for a client without entries is what ends the loop in
// PrintLargeCommand.
int RemoveLargeRender(std::list<LargeRender>& list, int client) {
  const auto entry = std::ranges::find(list, client, &LargeRender::client);
  if (entry == list.end()) return -1;
  list.erase(entry);
  return 0;
}

// The first piece carries the command's length and opcode at bytes 16 and 20, with data from 24.
// Later pieces have data from 16 and take length and opcode from the stored entry.
void PrintLargeCommand(TracePrinter& printer, int client, MessageView request) {
  const uint16_t number = request.U16(8);
  const uint16_t total = request.U16(10);
  const uint64_t size = 4 * uint64_t{printer.glxLength};
  uint32_t opcode = 0;
  uint32_t length = 0;
  MessageView data;
  if (number == 1) {
    length = Order32(printer, request.U32(16));
    opcode = Order32(printer, request.U32(20));
    // A first piece replaces what an unfinished command of the client left.
    while (RemoveLargeRender(printer.largeRenders, client) == 0) {
    }
    AddLargeRender(printer.largeRenders, client, opcode, length);
    // The test keeps the unsigned subtraction from wrapping when the request is shorter than the
    // header.
    data = request.From(24, size > 24 ? size - 24 : 0);
  } else {
    FindLargeRender(printer.largeRenders, client, opcode, length);
    data = request.From(16, size > 16 ? size - 16 : 0);
  }
  // The last piece ends the entry; opcode and length are already copied, so printing can follow. A
  // command sent as 1 of 1 is added and removed in the same call.
  if (number == total) RemoveLargeRender(printer.largeRenders, client);
  PrintRenderCommand(printer, opcode, length, data, true);
}

}  // namespace

void PrintGlxRequestRecord(TracePrinter& printer, int client, uint32_t time, MessageView request) {
  printer.detailLevel =
      printer.Filter().RecordLevel(client, printer.messageNumber, TraceFilterKind::Requests, request.U8(0));
  if (printer.detailLevel == 0) return;
  // The request length counts four-byte units: 5 makes 20 bytes.
  const uint64_t size = 4 * uint64_t{printer.glxLength};
  printer.Emit("#%ld: Client %d --> %4d bytes <%u>\n", printer.messageNumber, client, static_cast<int>(size), time);
  printer.SetIndent(kClientIndent);
  if (printer.detailLevel >= 4) printer.HexDump("Request", request.From(0, size));
  const uint8_t minor = printer.lastOpcode;
  printer.FieldText(".....REQUEST", TraceValueName(printer, NameTable::GlxRequest, minor));
  if (printer.detailLevel < 2) return;
  if (minor == kRender || minor == kRenderLarge) {
    // Render commands are printed from level 3; at level 2 such a request shows its name line
    // alone.
    if (printer.detailLevel < 3) return;
    printer.Field("sequence number", "0x%04x", printer.glxSequence);
    printer.Field("request length", "0x%04x", request.U16(2));
    printer.Field("context tag", "0x%08x", request.U32(4));
    if (minor == kRender) return PrintRenderWalk(printer, request);
    printer.Field("request number", "0x%04x", request.U16(8));
    printer.Field("request total", "0x%04x", request.U16(10));
    printer.Field("data bytes", "0x%08x", request.U32(12));
    return PrintLargeCommand(printer, client, request);
  }
  if (!IsFormatted(minor)) return ExtensionLine(printer, minor);
  if (printer.detailLevel >= 3) {
    printer.Field("sequence number", "0x%04x", printer.glxSequence);
    printer.Field("request length", "0x%04x", request.U16(2));
  }
  PrintGlxOpRequest(printer, request, minor);
}

void PrintGlxEndRequestRecord(TracePrinter& printer, int client, uint8_t opcode, uint32_t requestTime, uint32_t time) {
  printer.detailLevel = printer.Filter().RecordLevel(client, printer.messageNumber, TraceFilterKind::Requests, opcode);
  if (printer.detailLevel == 0) return;
  printer.SetIndent(kClientIndent);
  printer.FieldText(".....END REQUEST", TraceValueName(printer, NameTable::GlxRequest, opcode));
  // Unsigned subtraction stays right when the clock wraps: from 0xfffffffb to 5 gives 10.
  printer.Field("Elapsed Time", "%u", time - requestTime);
}

void PrintGlxReplyRecord(TracePrinter& printer, uint8_t opcode, int client, uint32_t time, MessageView reply) {
  printer.detailLevel = printer.Filter().RecordLevel(client, printer.messageNumber, TraceFilterKind::Replies, opcode);
  if (printer.detailLevel == 0) return;
  // A reply is 32 bytes plus its length in four-byte units: length 2 makes 40.
  const uint64_t size = 32 + 4 * uint64_t{reply.U32(4)};
  printer.Emit("#%ld:\t\t\t\t%4d bytes <-- X11 Server client(%d) <%u>\n", printer.messageNumber, static_cast<int>(size),
               client, time);
  printer.SetIndent(kServerIndent);
  // In partial mode the dump stops after the fixed 32 bytes, though the line above still gives the
  // full size.
  if (printer.detailLevel >= 4)
    printer.HexDump("Reply", reply.From(0, printer.dataMode == TraceDataMode::Partial ? 32 : size));
  printer.FieldText(".......REPLY", TraceValueName(printer, NameTable::GlxRequest, opcode));
  if (printer.detailLevel < 2) return;
  if (!IsFormatted(opcode)) {
    printer.Emit("------Extension REPLY opcode: %d, SequenceNumber: %x\n", opcode, printer.glxSequence);
    return;
  }
  if (printer.detailLevel >= 3) {
    printer.Field("sequence number", "0x%04x", reply.U16(2));
    printer.Field("reply length", "0x%08x", reply.U32(4));
  }
  PrintGlxOpReply(printer, reply, opcode);
}

}  // namespace xserver::trace
