#include "xserver/trace/report/record_printer.h"

#include "xserver/trace/report/core_formatters.h"
#include "xserver/trace/report/print_state.h"
#include "xserver/trace/report/string_printers.h"
#include "xserver/trace/report/trace_filter.h"
#include "xserver/trace/report/trace_format.h"
#include "xserver/trace/report/value_names.h"

namespace xserver::trace {
namespace {

constexpr int kClientIndent = 1;
constexpr int kServerIndent = 4;
constexpr uint8_t kSyntheticBit = 0x80;

void KindLine(TracePrinter& printer, const char* kind, const std::string& name) {
  printer.Emit("%s%20s: %s\n", printer.IndentText().c_str(), kind, name.c_str());
}

void PrintTraceRequest(TracePrinter& printer, uint8_t opcode, int client, MessageView request) {
  KindLine(printer, ".....REQUEST", TraceValueName(printer, NameTable::Request, printer.lastOpcode));
  if (printer.detailLevel >= 2) FormatRequest(printer, request, opcode, client);
}

void PrintTraceReply(TracePrinter& printer, uint8_t opcode, int client, MessageView reply) {
  KindLine(printer, ".......REPLY", TraceValueName(printer, NameTable::Request, opcode));
  if (printer.detailLevel >= 2) FormatReply(printer, reply, opcode, client);
}

void PrintTraceError(TracePrinter& printer, uint8_t code, int client, MessageView error) {
  KindLine(printer, ".......ERROR", TraceValueName(printer, NameTable::Error, code));
  if (printer.detailLevel < 2) return;
  if (printer.detailLevel >= 3) printer.Field("sequence number", "0x%04x", error.U16(2));
  FormatError(printer, error, code, client);
}

void ServerHeading(TracePrinter& printer, long long size, int client, uint32_t time) {
  printer.Emit("#%ld:\t\t\t\t%4lld bytes <-- X11 Server client(%d) <%u>\n", printer.messageNumber, size, client, time);
  printer.SetIndent(kServerIndent);
}

void PrintPixmapFormats(TracePrinter& printer, MessageView formats, int count) {
  if (count == 0) return;
  printer.ListHead("pixmap-formats", count);
  if (printer.detailLevel < 3) return;
  printer.Indent(1);
  for (int i = 0; i < count; ++i) {
    const MessageView format = formats.From(8 * static_cast<uint64_t>(i), 8);
    printer.Field("depth", "0x%02x", format.U8(0));
    printer.Field("bits-per-pixel", "0x%02x", format.U8(1));
    printer.Field("scanline-pad", "0x%02x", format.U8(2));
    printer.Separator();
  }
  printer.Indent(-1);
}

// Gives the size of the screen.
uint64_t PrintScreenRoot(TracePrinter& printer, MessageView screen) {
  printer.FieldText("root", TraceValueName(printer, NameTable::WindowId, screen.U32(0)));
  printer.FieldText("default-colormap", TraceValueName(printer, NameTable::ColormapId, screen.U32(4)));
  printer.Field("white-pixel", "0x%08x", screen.U32(8));
  printer.Field("black-pixel", "0x%08x", screen.U32(12));
  printer.FieldText("current-input-masks", MaskText(MaskKind::Event, screen.U32(16)));
  constexpr const char* kSizes[] = {"width-in-pixels",       "height-in-pixels",   "width-in-millimeters",
                                    "height-in-millimeters", "min-installed-maps", "max-installed-maps"};
  uint64_t at = 20;
  for (const char* label : kSizes) {
    printer.Field(label, "0x%04x", screen.U16(at));
    at += 2;
  }
  printer.FieldText("root-visual", TraceValueName(printer, NameTable::VisualId, screen.U32(32)));
  printer.FieldText("backing-stores", TraceValueName(printer, NameTable::BackingStore, screen.U8(36)));
  printer.FieldText("save-unders", TraceValueName(printer, NameTable::Bool, screen.U8(37)));
  printer.Field("root-depth", "0x%02x", screen.U8(38));
  const uint8_t depths = screen.U8(39);
  printer.Field("number of allowed-depths", "0x%02x", depths);
  at = 40;
  if (depths == 0) return at;
  printer.ListHead("allowed-depths", depths);
  printer.Indent(1);
  for (int d = 0; d < depths && screen.Holds(at, 8); ++d) {
    const uint16_t visuals = screen.U16(at + 2);
    printer.Field("depth", "0x%02x", screen.U8(at));
    printer.Field("number of visuals", "0x%04x", visuals);
    at += 8;
    if (visuals > 0) {
      printer.ListHead("visuals", visuals);
      printer.Indent(1);
      for (int v = 0; v < visuals && screen.Holds(at, 24); ++v, at += 24) {
        printer.FieldText("visual-id", TraceValueName(printer, NameTable::VisualId, screen.U32(at)));
        printer.FieldText("class", TraceValueName(printer, NameTable::VisualClass, screen.U8(at + 4)));
        printer.Field("bits-per-rgb-value", "0x%02x", screen.U8(at + 5));
        printer.Field("colormap-entries", "0x%04x", screen.U16(at + 6));
        printer.Field("red-mask", "0x%08x", screen.U32(at + 8));
        printer.Field("green-mask", "0x%08x", screen.U32(at + 12));
        printer.Field("blue-mask", "0x%08x", screen.U32(at + 16));
        printer.Separator();
      }
      printer.Indent(-1);
    }
    printer.Separator();
  }
  printer.Indent(-1);
  return at;
}

void PrintScreenRoots(TracePrinter& printer, MessageView roots, int count) {
  printer.ListHead("roots", count);
  if (printer.detailLevel < 3) return;
  printer.Indent(1);
  uint64_t at = 0;
  for (int i = 0; i < count && roots.Holds(at, 40); ++i) {
    at += PrintScreenRoot(printer, roots.From(at));
    printer.Separator();
  }
  printer.Indent(-1);
}

std::string KeycodeLine(const TracePrinter& printer, uint8_t keycode) { return KeycodeText(printer, keycode); }

void PrintConnSetup(TracePrinter& printer, MessageView reply) {
  printer.minKeycode = reply.U8(34);
  printer.Emit("%s.....REPLY : Client Connection\n", printer.IndentText().c_str());
  if (printer.detailLevel < 2) return;
  const bool detail = printer.detailLevel >= 3;
  printer.Field("protocol-major-version", "0x%04x", reply.U16(2));
  printer.Field("protocol-minor-version", "0x%04x", reply.U16(4));
  if (detail) printer.Field("length of data", "0x%04x", reply.U16(6));
  printer.Field("release-number", "0x%08x", reply.U32(8));
  printer.Field("resource-id-base", "0x%08x", reply.U32(12));
  printer.Field("resource-id-mask", "0x%08x", reply.U32(16));
  printer.Field("motion-buffer-size", "0x%08x", reply.U32(20));
  if (detail) {
    printer.Field("length of vendor", "0x%04x", reply.U16(24));
    printer.Field("maximum-request-length", "0x%04x", reply.U16(26));
    printer.Field("number of roots", "0x%02x", reply.U8(28));
    printer.Field("number of pixmap-formats", "0x%02x", reply.U8(29));
  }
  printer.FieldText("image-byte-order", TraceValueName(printer, NameTable::BitOrder, reply.U8(30)));
  printer.FieldText("bitmap-format-bit-order", TraceValueName(printer, NameTable::BitOrder, reply.U8(31)));
  printer.Field("bitmap-format-scanline-unit", "0x%02x", reply.U8(32));
  printer.Field("bitmap-format-scanline-pad", "0x%02x", reply.U8(33));
  printer.FieldText("min-keycode", KeycodeLine(printer, reply.U8(34)));
  printer.FieldText("max-keycode", KeycodeLine(printer, reply.U8(35)));
  if (printer.dataMode == TraceDataMode::Partial) return;
  const uint16_t vendor = reply.U16(24);
  PrintTraceString(printer, reply.From(40), vendor, "vendor");
  const uint64_t formats = 40 + (uint64_t{vendor} + 3) / 4 * 4;
  PrintPixmapFormats(printer, reply.From(formats), reply.U8(29));
  PrintScreenRoots(printer, reply.From(formats + 8 * uint64_t{reply.U8(29)}), reply.U8(28));
}

void PrintConnSetupRefused(TracePrinter& printer, MessageView reply) {
  printer.Emit("%s.....REPLY : Failed Opening client connection\n", printer.IndentText().c_str());
  if (printer.detailLevel < 2) return;
  if (printer.detailLevel >= 3) printer.Field("length of reason in bytes", "0x%02x", reply.U8(1));
  printer.Field("major-version", "0x%04x", reply.U16(2));
  printer.Field("minor-version", "0x%04x", reply.U16(4));
  if (printer.detailLevel >= 3) printer.Field("length of data", "0x%04x", reply.U16(6));
  if (printer.dataMode != TraceDataMode::Partial) PrintTraceString(printer, reply.From(8), reply.U8(1), "reason");
}

void PrintConnectionOpen(TracePrinter& printer, MessageView prefix) {
  printer.Emit("%s.....REQUEST : Opening client connection\n", printer.IndentText().c_str());
  if (printer.detailLevel < 2) return;
  printer.FieldText("byte-order", TraceValueName(printer, NameTable::ByteOrder, prefix.U8(0)));
  printer.Field("major-version", "0x%04x", prefix.U16(2));
  printer.Field("minor-version", "0x%04x", prefix.U16(4));
  printer.Field("auth-name-length", "0x%04x", prefix.U16(6));
  printer.Field("auth-data-length", "0x%04x", prefix.U16(8));
  const uint16_t nameLength = prefix.U16(6);
  PrintTraceString(printer, prefix.From(12), nameLength, "Auth-protocol-name");
  PrintTraceString(printer, prefix.From(12 + (uint64_t{nameLength} + 3) / 4 * 4), prefix.U16(8), "Auth-protocol-data");
}

}  // namespace

void PrintTraceEvent(TracePrinter& printer, uint8_t code, int client, MessageView event) {
  KindLine(printer, code & kSyntheticBit ? ".......SYNTHETIC EVENT" : ".......EVENT",
           TraceValueName(printer, NameTable::Event, code & kEventCodeBits));
  if (printer.detailLevel >= 2) FormatEvent(printer, event, code, client);
}

void PrintRequestRecord(TracePrinter& printer, int client, uint32_t time, MessageView request) {
  const uint8_t opcode = request.U8(0);
  printer.detailLevel = printer.Filter().RecordLevel(client, printer.messageNumber, TraceFilterKind::Requests, opcode);
  if (printer.detailLevel == 0) return;
  printer.Emit("#%ld: Client %d --> %4d bytes <%u>\n", printer.messageNumber, client, 4 * printer.requestLength, time);
  printer.SetIndent(kClientIndent);
  if (printer.detailLevel >= 4) printer.HexDump("Request", request.From(0, 4 * uint64_t{printer.requestLength}));
  PrintTraceRequest(printer, opcode, client, request);
}

void PrintEndRequestRecord(TracePrinter& printer, int client, uint32_t time) {
  printer.detailLevel =
      printer.Filter().RecordLevel(client, printer.messageNumber, TraceFilterKind::Requests, printer.lastOpcode);
  if (printer.detailLevel == 0) return;
  printer.SetIndent(kClientIndent);
  KindLine(printer, ".....END REQUEST", TraceValueName(printer, NameTable::Request, printer.lastOpcode));
  printer.Emit("%s%20s: %u\n", printer.IndentText().c_str(), "Elapsed Time", time - printer.lastRequestTime);
}

void PrintMessageRecord(TracePrinter& printer, int client, uint32_t time, MessageView message) {
  const uint8_t first = message.U8(0);
  if (first == 0) {
    const uint8_t code = message.U8(1);
    printer.detailLevel = printer.Filter().RecordLevel(client, printer.messageNumber, TraceFilterKind::Errors, code);
    if (printer.detailLevel == 0) return;
    printer.Emit("#%ld:\t\t\t\t%4d bytes <-- X11 Server client(%u) <%d>\n", printer.messageNumber, 32,
                 static_cast<unsigned>(client), static_cast<int>(time));
    printer.SetIndent(kServerIndent);
    if (printer.detailLevel >= 4) printer.HexDump("Error", message.From(0, 32));
    return PrintTraceError(printer, code, client, message);
  }
  if (first == 1) {
    const uint8_t opcode = printer.ReplyOpcode();
    printer.detailLevel = printer.Filter().RecordLevel(client, printer.messageNumber, TraceFilterKind::Replies, opcode);
    if (printer.detailLevel == 0) return;
    const uint64_t size = 32 + uint64_t{message.U32(4)} * 4;
    ServerHeading(printer, static_cast<long long>(size), client, time);
    if (printer.detailLevel >= 4)
      printer.HexDump("Reply", message.From(0, printer.dataMode == TraceDataMode::Partial ? 32 : size));
    return PrintTraceReply(printer, opcode, client, message);
  }
  printer.detailLevel =
      printer.Filter().RecordLevel(client, printer.messageNumber, TraceFilterKind::Events, first & kEventCodeBits);
  if (printer.detailLevel == 0) return;
  ServerHeading(printer, 32, client, time);
  if (printer.detailLevel >= 4) printer.HexDump("Event", message.From(0, 32));
  PrintTraceEvent(printer, first, client, message);
}

void PrintConnectionOpenRecord(TracePrinter& printer, int client, uint32_t time, MessageView body) {
  printer.detailLevel = printer.Filter().ConnectionLevel(client, printer.messageNumber, ConnectionRecord::Open);
  if (printer.detailLevel == 0) return;
  const int length = body.U16(2);
  printer.Emit("#%ld: Client %d --> %4d bytes <%u>\n", printer.messageNumber, client, length * 4 - 4, time);
  printer.SetIndent(kClientIndent);
  if (printer.detailLevel >= 4) printer.HexDump("Request", body.From(0, 4 * uint64_t(length)));
  PrintConnectionOpen(printer, body.From(4));
}

void PrintConnSetupRecord(TracePrinter& printer, int client, uint32_t time, MessageView reply) {
  printer.detailLevel = printer.Filter().ConnectionLevel(client, printer.messageNumber, ConnectionRecord::SetupReply);
  if (printer.detailLevel == 0) return;
  const bool accepted = reply.U8(0) != 0;
  const uint64_t data = accepted ? uint64_t{reply.U16(6)} * 4 : reply.U8(1);
  ServerHeading(printer, static_cast<long long>(data + 8), client, time);
  if (printer.detailLevel >= 4) printer.HexDump("Reply", reply.From(0, data + 8));
  if (accepted)
    PrintConnSetup(printer, reply);
  else
    PrintConnSetupRefused(printer, reply);
}

void PrintClientGoneRecord(TracePrinter& printer, int client) {
  printer.detailLevel = printer.Filter().ConnectionLevel(client, printer.messageNumber, ConnectionRecord::Open);
  if (printer.detailLevel == 0) return;
  printer.Emit("#%ld: Client %d --> disconnected from server\n", printer.messageNumber, client);
}

}  // namespace xserver::trace
