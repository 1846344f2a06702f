#include "xserver/trace/report/core_formatters.h"
#include "xserver/trace/report/field_table.h"
#include "xserver/trace/report/print_state.h"

namespace xserver::trace {
namespace {

using enum NameTable;

enum ClientMessageAtom : uint32_t { kWmProtocols = 85, kWmChangeState = 86 };

void PrintClientMessageData(TracePrinter& printer, MessageView event) {
  const uint32_t type = event.U32(8);
  const MessageView data = event.From(12, 20);
  if (type == kWmProtocols) {
    printer.FieldText("protocol", TraceValueName(printer, AtomName, data.U32(0)));
    printer.FieldText("timestamp", TraceValueName(printer, Timestamp, data.U32(4)));
  } else if (type == kWmChangeState) {
    printer.FieldText("state", TraceValueName(printer, WmState, data.U32(0)));
  } else {
    printer.ByteList(data, 20, "msg data");
  }
}

void PrintKeymap(TracePrinter& printer, MessageView event) { printer.ByteList(event.From(1), 31, "keys"); }

// The lines of a ConfigureRequest that its value-mask selects.
void PrintConfigureRequest(TracePrinter& printer, MessageView event) {
  const uint16_t mask = event.U16(26);
  if (mask & 0x40) printer.FieldText("stack-mode", TraceValueName(printer, StackMode, event.U8(1)));
  if (printer.detailLevel >= 3) printer.Field("sequence number", "0x%04x", event.U16(2));
  printer.FieldText("parent", TraceValueName(printer, WindowId, event.U32(4)));
  printer.FieldText("window", TraceValueName(printer, WindowId, event.U32(8)));
  if (mask & 0x20) printer.FieldText("sibling", TraceValueName(printer, WindowId, event.U32(12)));
  if (mask & 0x01) printer.Field("x", "%d", event.I16(16));
  if (mask & 0x02) printer.Field("y", "%d", event.I16(18));
  if (mask & 0x04) printer.Field("width", "0x%04x", event.U16(20));
  if (mask & 0x08) printer.Field("height", "0x%04x", event.U16(22));
  if (mask & 0x10) printer.Field("border-width", "0x%04x", event.U16(24));
  printer.FieldText("value-mask", MaskText(MaskKind::Configure, mask));
}

void PrintMappingKeys(TracePrinter& printer, MessageView event) {
  constexpr uint8_t kKeyboard = 1;
  if (event.U8(4) != kKeyboard) return;
  printer.FieldText("first-keycode", KeycodeText(printer, event.U8(5)));
  printer.Field("count", "0x%02x", event.U8(6));
}

#define POINTER_TAIL                                                                                   \
  T("time", 4, Timestamp), T("root", 8, WindowId), T("event", 12, WindowId), T("child", 16, WindowId), \
      D("root-x", 20), D("root-y", 22), D("event-x", 24), D("event-y", 26), M16("state", 28, MaskKind::KeyButton)

// clang-format off
constexpr Field kEvents[] = {
  Begin(2), Begin(3), Kc("detail", 1), Seq(), POINTER_TAIL, T("same-screen", 30, Bool),
  Begin(4), Begin(5), T("detail", 1, Button), Seq(), POINTER_TAIL, T("same-screen", 30, Bool),
  Begin(6), T("detail", 1, MotionDetail), Seq(), POINTER_TAIL, T("same-screen", 30, Bool),
  Begin(7), Begin(8), T("detail", 1, CrossingDetail), Seq(), POINTER_TAIL, T("mode", 30, NotifyMode),
    M8("same-screen, focus", 31, MaskKind::Focus),
  Begin(9), Begin(10), T("detail", 1, CrossingDetail), Seq(), T("event", 4, WindowId), T("mode", 8, NotifyMode),
  Begin(11), Call(&PrintKeymap),
  Begin(12), Seq(), T("window", 4, WindowId), H4("x", 8), H4("y", 10), H4("width", 12), H4("height", 14),
    H4("count", 16),
  Begin(13), Seq(), Dwb("drawable", 4), H4("x", 8), H4("y", 10), H4("width", 12), H4("height", 14),
    H4("minor-opcode", 16), H4("count", 18), H2("major-opcode", 20),
  Begin(14), Seq(), Dwb("drawable", 4), H4("minor-opcode", 8), H2("major-opcode", 10),
  Begin(15), Seq(), T("window", 4, WindowId), T("state", 8, Visibility),
  Begin(16), Seq(), T("parent", 4, WindowId), T("window", 8, WindowId), D("x", 12), D("y", 14), H4("width", 16),
    H4("height", 18), H4("border-width", 20), T("override-redirect", 22, Bool),
  Begin(17), Seq(), T("event", 4, WindowId), T("window", 8, WindowId),
  Begin(18), Seq(), T("event", 4, WindowId), T("window", 8, WindowId), T("from-configure", 12, Bool),
  Begin(19), Seq(), T("event", 4, WindowId), T("window", 8, WindowId), T("override-redirect", 12, Bool),
  Begin(20), Seq(), T("parent", 4, WindowId), T("window", 8, WindowId),
  Begin(21), Seq(), T("event", 4, WindowId), T("window", 8, WindowId), T("parent", 12, WindowId), D("x", 16),
    D("y", 18), T("override-redirect", 20, Bool),
  Begin(22), Seq(), T("event", 4, WindowId), T("window", 8, WindowId), T("above-sibling", 12, WindowId), D("x", 16),
    D("y", 18), H4("width", 20), H4("height", 22), H4("border-width", 24), T("override-redirect", 26, Bool),
  Begin(23), Call(&PrintConfigureRequest),
  Begin(24), Seq(), T("event", 4, WindowId), T("window", 8, WindowId), D("x", 12), D("y", 14),
  Begin(25), Seq(), T("window", 4, WindowId), H4("width", 8), H4("height", 10),
  Begin(26), Seq(), T("event", 4, WindowId), T("window", 8, WindowId), T("parent", 12, WindowId),
    T("place", 16, CirculatePlace),
  Begin(27), Seq(), T("parent", 4, WindowId), T("window", 8, WindowId), T("place", 16, CirculatePlace),
  Begin(28), Seq(), T("window", 4, WindowId), T("atom", 8, AtomName), T("time", 12, Timestamp),
    T("state", 16, PropertyState),
  Begin(29), Seq(), T("time", 4, Timestamp), T("owner", 8, WindowId), T("selection", 12, AtomName),
  Begin(30), Seq(), T("time", 4, Timestamp), T("owner", 8, WindowId), T("requestor", 12, WindowId),
    T("selection", 16, AtomName), T("target", 20, AtomName), T("property", 24, AtomName),
  Begin(31), Seq(), T("time", 4, Timestamp), T("requestor", 8, WindowId), T("selection", 12, AtomName),
    T("target", 16, AtomName), T("property", 20, AtomName),
  Begin(32), Seq(), T("window", 4, WindowId), T("colormap", 8, ColormapId), T("new", 12, Bool),
    T("state", 13, ColormapState),
  Begin(33), H2("format", 1), Seq(), T("window", 4, WindowId), T("type", 8, AtomName), Call(&PrintClientMessageData),
  Begin(34), Seq(), T("request", 4, MappingRequest), Call(&PrintMappingKeys),
};

constexpr Field kErrorOpcodes[] = {H4("minor opcode", 8), H2("major opcode", 10)};
constexpr Field kErrors[] = {
  Begin(1), Begin(8), Begin(10), Begin(11), Begin(15), Begin(16), Begin(17), kErrorOpcodes[0], kErrorOpcodes[1],
  Begin(2), D32("bad value", 4), kErrorOpcodes[0], kErrorOpcodes[1],
  Begin(3), Begin(4), Begin(6), Begin(7), Begin(9), Begin(12), Begin(13), Begin(14), H8("bad resource id", 4),
    kErrorOpcodes[0], kErrorOpcodes[1],
  Begin(5), H8("bad atom id", 4), kErrorOpcodes[0], kErrorOpcodes[1],
};
// clang-format on
#undef POINTER_TAIL

const FieldTable& Events() {
  static const FieldTable table{kEvents};
  return table;
}

const FieldTable& Errors() {
  static const FieldTable table{kErrors};
  return table;
}

}  // namespace

void FormatEvent(TracePrinter& printer, MessageView event, uint8_t code, int client) {
  const uint8_t base = code & kEventCodeBits;
  if (!Events().Has(base)) {
    printer.Emit("******* client(%d) Extension Event opcode %d\n", client, code);
    return;
  }
  PrintRow(printer, Events().Row(base), event, Head::Plain);
}

void FormatError(TracePrinter& printer, MessageView error, uint8_t code, int) {
  if (!Errors().Has(code)) {
    printer.Emit("####### Extension Error opcode %d\n", code);
    return;
  }
  PrintRow(printer, Errors().Row(code), error, Head::Plain);
}

}  // namespace xserver::trace
