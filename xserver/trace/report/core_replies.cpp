#include "xserver/trace/report/core_formatters.h"
#include "xserver/trace/report/field_table.h"
#include "xserver/trace/report/print_state.h"
#include "xserver/trace/report/string_printers.h"

namespace xserver::trace {
namespace {

using enum NameTable;

constexpr uint16_t kFontPropsStart = 60;

void PrintPropertyOfReply(TracePrinter& printer, MessageView reply) {
  PrintPropertyValue(printer, printer.LastGetPropertyAtom(), reply.U32(8), reply.U8(1), reply.U32(16), reply.From(32));
}

void PrintBoundsBlock(TracePrinter& printer, const char* label, MessageView info) {
  printer.FieldHead(label);
  printer.Indent(1);
  printer.Write("\n");
  if (printer.detailLevel >= 3) {
    printer.Field("left-side-bearing", "%d", info.I16(0));
    printer.Field("right-side-bearing", "%d", info.I16(2));
    printer.Field("character-width", "%d", info.I16(4));
    printer.Field("ascent", "%d", info.I16(6));
    printer.Field("descent", "%d", info.I16(8));
    printer.Field("attributes", "0x%04x", info.U16(10));
  }
  printer.Indent(-1);
  printer.Write("\n");
}

void PrintMinBounds(TracePrinter& printer, MessageView reply) {
  PrintBoundsBlock(printer, "min-bounds", reply.From(8));
}
void PrintMaxBounds(TracePrinter& printer, MessageView reply) {
  PrintBoundsBlock(printer, "max-bounds", reply.From(24));
}

void PrintFontName(TracePrinter& printer, MessageView reply) {
  const uint64_t start = kFontPropsStart + uint64_t{reply.U16(46)} * 8;
  PrintTraceString(printer, reply.From(start), reply.U8(1), "name");
}

// clang-format off
constexpr Field kReplies[] = {
  Begin(3), T("backing-store", 1, BackingStore), T("visual", 8, VisualId), T16("class", 12, WindowClass),
    T("bit-gravity", 14, BitGravity), T("win-gravity", 15, WinGravity), H8("backing-planes", 16),
    H8("backing-pixel", 20), T("save-under", 24, Bool), T("map-is-installed", 25, Bool), T("map-state", 26, MapState),
    T("override-redirect", 27, Bool), T("colormap", 28, ColormapId), M32("all-event-masks", 32, MaskKind::Event),
    M32("your-event-mask", 36, MaskKind::Event), M16("do-not-propagate-mask", 40, MaskKind::DeviceEvent),
  Begin(14), H2("depth", 1), T("root", 8, WindowId), D("x", 12), D("y", 14), H4("width", 16), H4("height", 18),
    H4("border-width", 20),
  Begin(15), T("root", 8, WindowId), T("parent", 12, WindowId), H4("number of children", 16, kDetail3),
    ListOf("children", 32, U16At(16), Item::NamedId, kFullOnly, WindowId),
  Begin(16), T("atom", 8, AtomName),
  Begin(17), H4("length of name", 8, kDetail3), Str("name", 32, U16At(8), kFullOnly),
  Begin(20), H2("format", 1), T("type", 8, AtomName), H8("bytes-after", 12), H8("length of value", 16, kDetail3),
    Call(&PrintPropertyOfReply, kFullOnly),
  Begin(21), H4("number of atoms", 8, kDetail3), ListOf("atoms", 32, U16At(8), Item::NamedId, kFullOnly, AtomName),
  Begin(23), T("owner", 8, WindowId),
  Begin(26), Begin(31), T("status", 1, GrabStatus),
  Begin(38), T("same-screen", 1, Bool), T("root", 8, WindowId), T("child", 12, WindowId), D("root-x", 16),
    D("root-y", 18), D("win-x", 20), D("win-y", 22), M16("mask", 24, MaskKind::KeyButton),
  Begin(39), H8("number of events", 8, kDetail3), ListOf("events", 32, U32At(8), Item::TimeCoord, kFullOnly),
  Begin(40), T("same-screen", 1, Bool), T("child", 8, WindowId), D("dst-x", 12), D("dst-y", 14),
  Begin(43), T("revert-to", 1, RevertTo), T("focus", 8, FocusWindow),
  Begin(44), Bytes("keys", 8, Fixed(32)),
  Begin(47), Call(&PrintMinBounds), Call(&PrintMaxBounds), H4("min-char-or-byte2", 40), H4("max-char-or-byte2", 42),
    H4("default-char", 44), H4("number of FONTPROPs", 46, kDetail3), T("draw-direction", 48, FontDirection),
    H2("min-byte1", 49), H2("max-byte1", 50), T("all-chars-exist", 51, Bool), D("font-ascent", 52),
    D("font-descent", 54), H8("number of CHARINFOs", 56, kDetail3),
    ListOf("properties", kFontPropsStart, U16At(46), Item::FontProp, kFullOnly),
    ListOf("char-infos", kAfterPrevious, U32At(56), Item::CharInfo, kFullOnly),
  Begin(48), T("draw-direction", 1, FontDirection), D("font-ascent", 8), D("font-descent", 10),
    D("overall-ascent", 12), D("overall-descent", 14), D32("overall-width", 16), D32("overall-left", 20),
    D32("overall-right", 24),
  Begin(49), H4("number of names", 8, kDetail3), ListOf("names", 32, U16At(8), Item::Strings, kFullOnly),
  Begin(50), H2("length of name in bytes", 1, kDetail3), Call(&PrintMinBounds), Call(&PrintMaxBounds),
    H4("min-char-or-byte2", 40), H4("max-char-or-byte2", 42), H4("default-char", 44),
    H4("number of FONTPROPs", 46, kDetail3), T("draw-direction", 48, FontDirection), H2("min-byte1", 49),
    H2("max-byte1", 50), T("all-chars-exist", 51, Bool), D("font-ascent", 52), D("font-descent", 54),
    H8("replies-hint", 56), ListOf("properties", kFontPropsStart, U16At(46), Item::FontProp, kFullOnly),
    Call(&PrintFontName, kFullOnly),
  Begin(52), H4("number of paths", 8, kDetail3), ListOf("paths", 32, U16At(8), Item::Strings, kFullOnly),
  Begin(73), H2("depth", 1), T("visual", 8, VisualId), Bytes("data", 32, {Count::ReplyLength, 0, 4}, kFullOnly),
  Begin(83), H4("number of cmaps", 8, kDetail3), ListOf("cmaps", 32, U16At(8), Item::NamedId, kFullOnly, ColormapId),
  Begin(84), H4("red", 8), H4("green", 10), H4("blue", 12), H8("pixel", 16),
  Begin(85), H8("pixel", 8), H4("exact-red", 12), H4("exact-green", 14), H4("exact-blue", 16), H4("visual-red", 18),
    H4("visual-green", 20), H4("visual-blue", 22),
  Begin(86), H4("number of pixels", 8, kDetail3), H4("number of masks", 10, kDetail3),
    ListOf("pixels", 32, U16At(8), Item::Hex32, kFullOnly),
    ListOf("masks", kAfterPrevious, U16At(10), Item::Hex32, kFullOnly),
  Begin(87), H4("number of pixels", 8, kDetail3), H8("red-mask", 12), H8("green-mask", 16), H8("blue-mask", 20),
    ListOf("pixels", 32, U16At(8), Item::Hex32, kFullOnly),
  Begin(91), H4("number of colors", 8, kDetail3), ListOf("colors", 32, U16At(8), Item::Rgb, kFullOnly),
  Begin(92), H4("exact-red", 8), H4("exact-green", 10), H4("exact-blue", 12), H4("visual-red", 14),
    H4("visual-green", 16), H4("visual-blue", 18),
  Begin(97), H4("width", 8), H4("height", 10),
  Begin(98), T("present", 8, Bool), H2("major-opcode", 9), H2("first-event", 10), H2("first-error", 11),
  Begin(99), H2("number names", 1, kDetail3), ListOf("names", 32, U8At(1), Item::Strings, kFullOnly),
  Begin(101), H2("keysyms-per-keycode", 1),
    ListOf("keysyms", 32, {Count::ReplyLength}, Item::Keysym, kFullOnly),
  Begin(103), T("global-auto-repeat", 1, OffOnDefault), H8("led-mask", 8), H2("key-click-percent", 12),
    H2("bell-percent", 13), H4("bell-pitch", 14), H4("bell-duration", 16), Bytes("auto-repeats", 20, Fixed(32)),
  Begin(106), H4("acceleration-numerator", 8), H4("acceleration-denominator", 10), H4("threshold", 12),
  Begin(108), H4("timeout", 8), H4("interval", 10), T("prefer-blanking", 12, YesNoDefault),
    T("allow-exposures", 13, YesNoDefault),
  Begin(110), T("mode", 1, AccessControl), H4("number of hosts", 8, kDetail3),
    ListOf("hosts", 32, U16At(8), Item::Hosts, kFullOnly),
  Begin(116), Begin(118), T("status", 1, MappingStatus),
  Begin(117), H2("length of map", 1, kDetail3), Bytes("map", 32, U8At(1), kFullOnly),
  Begin(119), H2("keycodes-per-modifier", 1),
    ListOf("keycodes", 32, U8At(1, 8), Item::Keycode, kFullOnly),
};
// clang-format on

const FieldTable& Replies() {
  static const FieldTable table{kReplies};
  return table;
}

}  // namespace

void FormatReply(TracePrinter& printer, MessageView reply, uint8_t opcode, int) {
  if (!Replies().Has(opcode)) {
    printer.Emit("####### Extension REPLY opcode %d\n", opcode);
    return;
  }
  PrintRow(printer, Replies().Row(opcode), reply, Head::Reply);
}

}  // namespace xserver::trace
