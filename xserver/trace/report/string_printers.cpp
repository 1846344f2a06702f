#include "xserver/trace/report/string_printers.h"

#include "xserver/trace/report/print_state.h"
#include "xserver/trace/report/value_names.h"

namespace xserver::trace {
namespace {

// The predefined atoms that decide how a property prints.
enum PropertyAtom : uint32_t {
  kAtomAtom = 4,
  kBitmapAtom = 5,
  kColormapAtom = 7,
  kCursorAtom = 8,
  kDrawableAtom = 17,
  kFontAtom = 18,
  kPixmapAtom = 20,
  kRgbColorMapAtom = 24,
  kStringAtom = 31,
  kVisualIdAtom = 32,
  kWindowAtom = 33,
  kWmHintsAtom = 35,
  kWmIconSizeAtom = 38,
  kWmSizeHintsAtom = 41,
  kTextAtom = 70,
  kWmStateAtom = 75,
  kWmColormapWindowsAtom = 76,
  kMotifWmInfoAtom = 78,
  kMotifWmHintsAtom = 79,
  kMotifWmMenuAtom = 80,
  kMotifWmMessagesAtom = 81,
  kWmDeleteWindowAtom = 84,
  kWmProtocolsAtom = 85,
};

void NamedValue(TracePrinter& printer, const char* label, NameTable table, uint32_t value) {
  printer.FieldText(label, TraceValueName(printer, table, value));
}

void PrintMotifHints(TracePrinter& printer, MessageView data) {
  const uint32_t flags = data.U32(0);
  PrintHintsLine(printer, "flags", HintsKind::MotifFlags, data);
  if (flags & 0x1) PrintHintsLine(printer, "functions", HintsKind::MotifFunctions, data);
  if (flags & 0x2) PrintHintsLine(printer, "decorations", HintsKind::MotifDecorations, data);
  if (flags & 0x4) NamedValue(printer, "input-mode", NameTable::MotifInputMode, data.U32(12));
  if (flags & 0x8) printer.Field("status", "%d", data.I32(16));
}

void PrintColorMap(TracePrinter& printer, MessageView data, uint64_t bytes) {
  NamedValue(printer, "colormap", NameTable::ColormapId, data.U32(0));
  constexpr const char* kLabels[] = {"red-max",   "red-mult",   "green-max", "green-mult", "blue-max",
                                     "blue-mult", "base-pixel", "visual-id", "kill-id"};
  uint64_t at = 4;
  for (const char* label : kLabels) {
    printer.Field(label, "0x%08x", data.U32(at));
    at += 4;
  }
  printer.ByteList(data, bytes, "data");
}

}  // namespace

void PrintTraceString(TracePrinter& printer, MessageView data, uint64_t length, const char* label) {
  if (length == 0) return;
  printer.FieldHead(label);
  std::string text = "\"";
  for (uint64_t i = 0; i < length && data.Holds(i, 1); ++i) text += TraceCharName(data.U8(i));
  text += "\"\n";
  printer.Write(text);
}

void PrintTraceString16(TracePrinter& printer, MessageView data, uint64_t byteCount, const char* label) {
  if (byteCount == 0) return;
  printer.FieldHead(label);
  std::string text = "\"";
  const uint64_t characters = (byteCount + 1) / 2;
  for (uint64_t i = 0; i < characters && data.Holds(2 * i, 2); ++i)
    text += TraceCharName(data.U8(2 * i) * 256u + data.U8(2 * i + 1));
  text += "\"\n";
  printer.Write(text);
}

void PrintTraceStringList(TracePrinter& printer, MessageView data, int count, const char* label) {
  if (count == 0) return;
  printer.ListHead(label, count);
  if (printer.detailLevel < 3) return;
  printer.Indent(1);
  uint64_t at = 0;
  for (int i = 0; i < count && data.Holds(at, 1); ++i) {
    const uint8_t length = data.U8(at);
    std::string text = printer.IndentText();
    for (uint64_t c = 0; c < length && data.Holds(at + 1 + c, 1); ++c) text += TraceCharName(data.U8(at + 1 + c));
    text += "\n";
    printer.Write(text);
    printer.Separator();
    at += 1 + uint64_t{length};
  }
  printer.Indent(-1);
}

void PrintPropertyValue(TracePrinter& printer, uint32_t property, uint32_t type, uint8_t format, uint32_t count,
                        MessageView data) {
  if (count == 0) return;
  const uint64_t bytes = uint64_t{count} * format / 8;
  if (property == kWmColormapWindowsAtom || property == kWmProtocolsAtom) {
    for (uint64_t i = 0; i < count && data.Holds(4 * i, 4); ++i)
      PrintPropertyValue(printer, 0, type, format, 1, data.From(4 * i, 4));
    return;
  }
  switch (type) {
    case kAtomAtom:
      return NamedValue(printer, "atom", NameTable::AtomName, data.U32(0));
    case kBitmapAtom:
      return NamedValue(printer, "bitmap", NameTable::ResourceId, data.U32(0));
    case kColormapAtom:
      return NamedValue(printer, "colormap", NameTable::ResourceId, data.U32(0));
    case kCursorAtom:
      return NamedValue(printer, "cursor", NameTable::ResourceId, data.U32(0));
    case kDrawableAtom:
      return NamedValue(printer, "drawable", NameTable::ResourceId, data.U32(0));
    case kFontAtom:
      return NamedValue(printer, "font", NameTable::ResourceId, data.U32(0));
    case kPixmapAtom:
      return NamedValue(printer, "pixmap-id", NameTable::PixmapId, data.U32(0));
    case kVisualIdAtom:
      return NamedValue(printer, "visualid", NameTable::VisualId, data.U32(0));
    case kWindowAtom:
      return NamedValue(printer, "window", NameTable::ResourceId, data.U32(0));
    case kStringAtom:
    case kTextAtom:
      return PrintTraceString(printer, data, bytes, "string");
    case kWmHintsAtom:
      return PrintHintsLine(printer, "flags", HintsKind::WmHints, data);
    case kWmSizeHintsAtom:
      return PrintHintsLine(printer, "flags", HintsKind::SizeHints, data);
    case kWmIconSizeAtom:
      printer.Field("min-width", "%d", data.I32(0));
      printer.Field("max-width", "%d", data.I32(8));
      printer.Field("min-height", "%d", data.I32(4));
      printer.Field("max-height", "%d", data.I32(12));
      printer.Field("width-inc", "%d", data.I32(16));
      printer.Field("height-inc", "%d", data.I32(20));
      return;
    case kWmStateAtom:
      NamedValue(printer, "window-state", NameTable::WmState, data.U32(0));
      return NamedValue(printer, "icon", NameTable::ResourceId, data.U32(4));
    case kMotifWmHintsAtom:
      return PrintMotifHints(printer, data);
    case kRgbColorMapAtom:
      return PrintColorMap(printer, data, bytes);
    case kMotifWmInfoAtom:
    case kMotifWmMenuAtom:
    case kMotifWmMessagesAtom:
    case kWmDeleteWindowAtom:
      return;
    default:
      return printer.ByteList(data, bytes, "data");
  }
}

}  // namespace xserver::trace
