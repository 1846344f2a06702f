#include "xserver/trace/report/core_formatters.h"
#include "xserver/trace/report/field_table.h"
#include "xserver/trace/report/print_state.h"
#include "xserver/trace/report/record_printer.h"
#include "xserver/trace/report/string_printers.h"

namespace xserver::trace {
namespace {

using enum NameTable;

constexpr Count ByLength(int16_t minus, int16_t divide = 1) { return {Count::RequestLength, minus, divide}; }

void PrintSentEvent(TracePrinter& printer, MessageView request) {
  const MessageView event = request.From(12, 32);
  PrintTraceEvent(printer, event.U8(0), -1, event);
}

void PrintPropertyOfChange(TracePrinter& printer, MessageView request) {
  PrintPropertyValue(printer, request.U32(8), request.U32(12), request.U8(16), request.U32(20), request.From(24));
}

void RememberProperty(TracePrinter& printer, MessageView request) { printer.LastGetPropertyAtom() = request.U32(8); }

void PrintTextItems(TracePrinter& printer, MessageView request, bool wide) {
  printer.Emit("%s%20s:\n", printer.IndentText().c_str(), "items");
  const int bytes = 4 * request.U16(2) - 16;
  int at = 16;
  int left = bytes;
  while (left > 1 && request.Holds(static_cast<uint64_t>(at), 1)) {
    const uint8_t first = request.U8(at);
    if (first == 255) {
      const uint32_t font = uint32_t{request.U8(at + 1)} << 24 | uint32_t{request.U8(at + 2)} << 16 |
                            uint32_t{request.U8(at + 3)} << 8 | request.U8(at + 4);
      printer.FieldText("font-shift-id", TraceValueName(printer, FontId, font));
      at += 5;
      left -= 5;
      continue;
    }
    if (wide) printer.Field("number of characters", "%d", first);
    printer.Field("delta", "%d", request.I8(at + 1));
    const int size = wide ? 2 * first : first;
    if (wide)
      PrintTraceString16(printer, request.From(at + 2), static_cast<uint64_t>(size), "text item 16 string");
    else
      PrintTraceString(printer, request.From(at + 2), static_cast<uint64_t>(size), "text item 8 string");
    at += size + 2;
    left -= size + 2;
  }
}

void PrintTextItems8(TracePrinter& printer, MessageView request) { PrintTextItems(printer, request, false); }
void PrintTextItems16(TracePrinter& printer, MessageView request) { PrintTextItems(printer, request, true); }

void PrintTextExtentsString(TracePrinter& printer, MessageView request) {
  int characters = (4 * request.U16(2) - 8) / 2;
  if (request.U8(1) != 0) --characters;
  if (characters > 0) PrintTraceString16(printer, request.From(8), 2 * static_cast<uint64_t>(characters), "string");
}

void PrintModifierKeycodes(TracePrinter& printer, MessageView request) {
  constexpr const char* kLabels[] = {"Shift keycodes", "Lock keycodes", "Control keycodes", "Mod1 keycodes",
                                     "Mod2 keycodes",  "Mod3 keycodes", "Mod4 keycodes",    "Mod5 keycodes"};
  const uint8_t n = request.U8(1);
  uint64_t at = 4;
  for (const char* label : kLabels) {
    printer.ByteList(request.From(at), n, label);
    at += n;
  }
}

// clang-format off
constexpr Field kRequests[] = {
  Begin(1), H2("depth", 1), T("wid", 4, WindowId), T("parent", 8, WindowId), D("x", 12), D("y", 14),
    H4("width", 16), H4("height", 18), H4("border-width", 20), T16("class", 22, WindowClass),
    T("visual", 24, WindowVisual), Vl("value-mask", 28, ValueListKind::WindowAttributes),
  Begin(2), T("window", 4, WindowId), Vl("value-mask", 8, ValueListKind::WindowAttributes),
  Begin(3), Begin(4), Begin(5), Begin(8), Begin(9), Begin(10), Begin(11), Begin(15), Begin(21), Begin(38), Begin(83),
    T("window", 4, WindowId),
  Begin(6), T("mode", 1, HostChangeMode), T("window", 4, WindowId),
  Begin(7), T("window", 4, WindowId), T("parent", 8, WindowId), D("x", 12), D("y", 14),
  Begin(12), T("window", 4, WindowId), Vl("value-mask", 8, ValueListKind::Configure),
  Begin(13), T("direction", 1, CirculateDirection), T("window", 4, WindowId),
  Begin(14), Dwb("drawable", 4),
  Begin(16), T("only-if-exists", 1, Bool), H4("length of name", 4, kDetail3), Str("name", 8, U16At(4)),
  Begin(17), T("atom", 4, AtomName),
  Begin(18), T("mode", 1, PropertyMode), T("window", 4, WindowId), T("property", 8, AtomName),
    T("type", 12, AtomName), H2("format", 16), H8("length of data", 20, kDetail3), Call(&PrintPropertyOfChange),
  Begin(19), T("window", 4, WindowId), T("property", 8, AtomName),
  Begin(20), T("delete", 1, Bool), T("window", 4, WindowId), T("property", 8, AtomName), Call(&RememberProperty),
    T("type", 12, PropertyType), H8("long-offset", 16), H8("long-length", 20, kDetail3),
  Begin(22), T("owner", 4, WindowId), T("selection", 8, AtomName), T("time", 12, Timestamp),
  Begin(23), T("selection", 4, AtomName),
  Begin(24), T("requestor", 4, WindowId), T("selection", 8, AtomName), T("target", 12, AtomName),
    T("property", 16, AtomName), T("time", 20, Timestamp),
  Begin(25), T("propagate", 1, Bool), T("destination", 4, SendEventDest), M32("event-mask", 8, MaskKind::Event),
    Call(&PrintSentEvent),
  Begin(26), T("owner-events", 1, Bool), T("grab-window", 4, WindowId), M16("event-mask", 8, MaskKind::PointerEvent),
    T("pointer-mode", 10, GrabMode), T("keyboard-mode", 11, GrabMode), T("confine-to", 12, WindowId),
    T("cursor", 16, CursorId), T("time", 20, Timestamp),
  Begin(27), Begin(32), T("time", 4, Timestamp),
  Begin(28), T("owner-events", 1, Bool), T("grab-window", 4, WindowId), M16("event-mask", 8, MaskKind::PointerEvent),
    T("pointer-mode", 10, GrabMode), T("keyboard-mode", 11, GrabMode), T("confine-to", 12, WindowId),
    T("cursor", 16, CursorId), T("button", 20, Button), M16("modifiers", 22, MaskKind::Modifier),
  Begin(29), T("button", 1, Button), T("grab-window", 4, WindowId), M16("modifiers", 8, MaskKind::Modifier),
  Begin(30), T("cursor", 4, CursorId), T("time", 8, Timestamp), M16("event-mask", 12, MaskKind::PointerEvent),
  Begin(31), T("owner-events", 1, Bool), T("grab-window", 4, WindowId), T("time", 8, Timestamp),
    T("pointer-mode", 12, GrabMode), T("keyboard-mode", 13, GrabMode),
  Begin(33), T("owner-events", 1, Bool), T("grab-window", 4, WindowId), M16("modifiers", 8, MaskKind::Modifier),
    T("key", 10, Keycode), T("pointer-mode", 11, GrabMode), T("keyboard-mode", 12, GrabMode),
  Begin(34), T("key", 1, Keycode), T("grab-window", 4, WindowId), M16("modifiers", 8, MaskKind::Modifier),
  Begin(35), T("mode", 1, AllowEventsMode), T("time", 4, Timestamp),
  Begin(36), Begin(37), Begin(43), Begin(44), Begin(99), Begin(103), Begin(106), Begin(108), Begin(110), Begin(117),
    Begin(119), Begin(127), OnlyHead(),
  Begin(39), T("window", 4, WindowId), T("start", 8, Timestamp), T("stop", 12, Timestamp),
  Begin(40), T("src-window", 4, WindowId), T("dst-window", 8, WindowId), D("src-x", 12), D("src-y", 14),
  Begin(41), T("src-window", 4, WindowId), T("dst-window", 8, WindowId), D("src-x", 12), D("src-y", 14),
    H4("src-width", 16), H4("src-height", 18), D("dst-x", 20), D("dst-y", 22),
  Begin(42), T("revert-to", 1, RevertTo), T("focus", 4, FocusWindow), T("time", 8, Timestamp),
  Begin(45), T("font-id", 4, FontId), H4("length of name", 8, kDetail3), Str("name", 12, U16At(8)),
  Begin(46), T("font", 4, FontId),
  Begin(47), Ftb("font", 4),
  Begin(48), T("odd length?", 1, Bool, kDetail3), Ftb("font", 4), Call(&PrintTextExtentsString),
  Begin(49), Begin(50), H4("max-names", 4), H4("length of pattern", 6, kDetail3), Str("pattern", 8, U16At(6)),
  Begin(51), H4("number of paths", 4, kDetail3), ListOf("paths", 8, U16At(4), Item::Strings),
  Begin(52), OnlyHead(),
  Begin(53), H2("depth", 1), T("pixmap-id", 4, PixmapId), Dwb("drawable", 8), H4("width", 12), H4("height", 14),
  Begin(54), T("pixmap", 4, PixmapId),
  Begin(55), Gxc("graphic-context-id", 4), Dwb("drawable", 8), Vl("value-mask", 12, ValueListKind::GCValues),
  Begin(56), Gxc("gc", 4), Vl("value-mask", 8, ValueListKind::GCValues),
  Begin(57), Gxc("src-gc", 4), Gxc("dst-gc", 8), Vl("value-mask", 12, ValueListKind::GCMaskOnly),
  Begin(58), Gxc("gc", 4), H4("dash-offset", 8), H4("length of dashes", 10, kDetail3),
    Bytes("dashes", 12, U16At(10)),
  Begin(59), T("ordering", 1, ClipOrdering), Gxc("gc", 4), D("clip-x-origin", 8), D("clip-y-origin", 10),
    ListOf("rectangles", 12, ByLength(3, 2), Item::Rectangle),
  Begin(60), Gxc("gc", 4),
  Begin(61), T("exposures", 1, Bool), T("window", 4, WindowId), D("x", 8), D("y", 10), H4("width", 12),
    H4("height", 14),
  Begin(62), Dwb("src-drawable", 4), Dwb("dst-drawable", 8), Gxc("gc", 12), D("src-x", 16), D("src-y", 18),
    D("dst-x", 20), D("dst-y", 22), H4("width", 24), H4("height", 26),
  Begin(63), Dwb("src-drawable", 4), Dwb("dst-drawable", 8), Gxc("gc", 12), D("src-x", 16), D("src-y", 18),
    D("dst-x", 20), D("dst-y", 22), H4("width", 24), H4("height", 26), H8("bit-plane", 28),
  Begin(64), Begin(65), T("coordinate-mode", 1, CoordinateMode), Dwb("drawable", 4), Gxc("gc", 8),
    ListOf("points", 12, ByLength(3), Item::Point),
  Begin(66), Dwb("drawable", 4), Gxc("gc", 8), ListOf("segments", 12, ByLength(3, 2), Item::Segment),
  Begin(67), Begin(70), Dwb("drawable", 4), Gxc("gc", 8), ListOf("rectangles", 12, ByLength(3, 2), Item::Rectangle),
  Begin(68), Begin(71), Dwb("drawable", 4), Gxc("gc", 8), ListOf("arcs", 12, ByLength(3, 3), Item::Arc),
  Begin(69), Dwb("drawable", 4), Gxc("gc", 8), T("shape", 12, PolyShape), T("coordinate-mode", 13, CoordinateMode),
    ListOf("points", 16, ByLength(4), Item::Point),
  Begin(72), T("format", 1, ImageFormat), Dwb("drawable", 4), Gxc("gc", 8), H4("width", 12), H4("height", 14),
    D("dst-x", 16), D("dst-y", 18), H2("left-pad", 20), H2("depth", 21),
    Bytes("data", 24, {Count::RequestBytes, 24}, kFullOnly),
  Begin(73), T("format", 1, ImageFormat), Dwb("drawable", 4), D("x", 8), D("y", 10), H4("width", 12),
    H4("height", 14), H8("plane-mask", 16),
  Begin(74), Dwb("drawable", 4), Gxc("gc", 8), D("x", 12), D("y", 14), Call(&PrintTextItems8),
  Begin(75), Dwb("drawable", 4), Gxc("gc", 8), D("x", 12), D("y", 14), Call(&PrintTextItems16),
  Begin(76), H2("length of string", 1, kDetail3), Dwb("drawable", 4), Gxc("gc", 8), D("x", 12), D("y", 14),
    Str("string", 16, U8At(1)),
  Begin(77), H2("length of string", 1, kDetail3), Dwb("drawable", 4), Gxc("gc", 8), D("x", 12), D("y", 14),
    Str16("string", 16, U8At(1, 2)),
  Begin(78), T("alloc", 1, ColormapAlloc), T("color-map-id", 4, ColormapId), T("window", 8, WindowId),
    T("visual", 12, VisualId),
  Begin(79), Begin(81), Begin(82), T("cmap", 4, ColormapId),
  Begin(80), T("color-map-id", 4, ColormapId), T("src-cmap", 8, ColormapId),
  Begin(84), T("cmap", 4, ColormapId), H4("red", 8), H4("green", 10), H4("blue", 12),
  Begin(85), Begin(92), T("cmap", 4, ColormapId), H4("length of name", 8, kDetail3), Str("name", 12, U16At(8)),
  Begin(86), T("contiguous", 1, Bool), T("cmap", 4, ColormapId), H4("colors", 8), H4("planes", 10),
  Begin(87), T("contiguous", 1, Bool), T("cmap", 4, ColormapId), H4("colors", 8), H4("reds", 10), H4("greens", 12),
    H4("blues", 14),
  Begin(88), T("cmap", 4, ColormapId), H8("plane-mask", 8), ListOf("pixels", 12, ByLength(3), Item::Hex32),
  Begin(89), T("cmap", 4, ColormapId), ListOf("items", 8, ByLength(2, 3), Item::ColorItem),
  Begin(90), M8("which colors?", 1, MaskKind::Color), T("cmap", 4, ColormapId), H8("pixel", 8),
    H4("length of name", 12, kDetail3), Str("name", 16, U16At(12)),
  Begin(91), T("cmap", 4, ColormapId), ListOf("pixels", 8, ByLength(2), Item::Hex32),
  Begin(93), T("cursor-id", 4, CursorId), T("source", 8, PixmapId), T("mask", 12, PixmapId), H4("fore-red", 16),
    H4("fore-green", 18), H4("fore-blue", 20), H4("back-red", 22), H4("back-green", 24), H4("back-blue", 26),
    H4("x", 28), H4("y", 30),
  Begin(94), T("cursor-id", 4, CursorId), T("source-font", 8, FontId), T("mask-font", 12, FontId),
    H4("source-char", 16), H4("mask-char", 18), H4("fore-red", 20), H4("fore-green", 22), H4("fore-blue", 24),
    H4("back-red", 26), H4("back-green", 28), H4("back-blue", 30),
  Begin(95), T("cursor", 4, CursorId),
  Begin(96), T("cursor", 4, CursorId), H4("fore-red", 8), H4("fore-green", 10), H4("fore-blue", 12),
    H4("back-red", 14), H4("back-green", 16), H4("back-blue", 18),
  Begin(97), T("class", 1, BestSizeClass), Dwb("drawable", 4), H4("width", 8), H4("height", 10),
  Begin(98), H4("length of name", 4, kDetail3), Str("name", 8, U16At(4)),
  Begin(100), H2("keycode-count", 1), Kc("first-keycode", 4), H2("keysyms-per-keycode", 5),
    ListOf("keysyms", 8, {Count::Product8, 1, 5}, Item::Keysym),
  Begin(101), Kc("first-keycode", 4), H2("count", 5),
  Begin(102), Vl("value-mask", 4, ValueListKind::KeyboardControl),
  Begin(104), D8("percent", 1),
  Begin(105), D("acceleration-numerator", 4), D("acceleration-denominator", 6), D("threshold", 8),
    T("do-acceleration", 10, Bool), T("do-threshold", 11, Bool),
  Begin(107), D("timeout", 4), D("interval", 6), T("prefer-blanking", 8, YesNoDefault),
    T("allow-exposures", 9, YesNoDefault),
  Begin(109), T("mode", 1, HostChangeMode), T("family", 4, HostFamily), H4("length of address", 6, kDetail3),
    Bytes("address", 8, U16At(6)),
  Begin(111), T("mode", 1, AccessControl),
  Begin(112), T("mode", 1, CloseDownMode),
  Begin(113), T("resource", 4, ResourceId),
  Begin(114), T("window", 4, WindowId), H4("number of properties", 8, kDetail3), D("delta", 10),
    ListOf("properties", 12, U16At(8), Item::NamedId, 0, AtomName),
  Begin(115), T("mode", 1, ScreenSaverAction),
  Begin(116), H2("length of map", 1, kDetail3), Bytes("map", 4, U8At(1)),
  Begin(118), H2("keycodes-per-modifier", 1), Call(&PrintModifierKeycodes),
};
// clang-format on

const FieldTable& Requests() {
  static const FieldTable table{kRequests};
  return table;
}

constexpr uint8_t kGetFontPath = 52;

}  // namespace

void FormatRequest(TracePrinter& printer, MessageView request, uint8_t opcode, int) {
  if (!Requests().Has(opcode)) {
    printer.Emit("------Extension REQUEST opcode: %d, SequenceNumber: %x\n", opcode, printer.requestSequence);
    return;
  }
  PrintRow(printer, Requests().Row(opcode), request, opcode == kGetFontPath ? Head::RequestList : Head::Request);
}

}  // namespace xserver::trace
