// Names for the values of the X protocol: the 74 numbered tables of TraceValueName, the character namer, the mask
// printers, and the decoders of value lists and window-manager hints.
#pragma once

#include <cstdint>
#include <string>

#include "xserver/trace/report/message_view.h"

namespace xserver::trace {

class TracePrinter;

enum class NameTable : uint8_t {
  Request = 0,
  Error = 1,
  Event = 2,
  BitGravity = 3,
  WinGravity = 4,
  Bool = 5,
  HostFamily = 6,
  GrabMode = 7,
  YesNoDefault = 8,
  WindowClass = 9,
  BackingStore = 10,
  MapState = 11,
  StackMode = 12,
  CirculateDirection = 13,
  PropertyMode = 14,
  GrabStatus = 15,
  AllowEventsMode = 16,
  RevertTo = 17,
  FontDirection = 18,
  GCFunction = 19,
  LineStyle = 20,
  CapStyle = 21,
  JoinStyle = 22,
  FillStyle = 23,
  FillRule = 24,
  SubwindowMode = 25,
  ArcMode = 26,
  ClipOrdering = 27,
  CoordinateMode = 28,
  PolyShape = 29,
  ImageFormat = 30,
  ColormapAlloc = 31,
  BestSizeClass = 32,
  OffOnDefault = 33,
  HostChangeMode = 34,
  AccessControl = 35,
  CloseDownMode = 36,
  ScreenSaverAction = 37,
  MappingStatus = 38,
  MotionDetail = 39,
  CrossingDetail = 40,
  NotifyMode = 41,
  Visibility = 42,
  CirculatePlace = 43,
  PropertyState = 44,
  ColormapState = 45,
  MappingRequest = 46,
  BitOrder = 47,
  VisualClass = 48,
  WindowId = 49,
  SendEventDest = 50,
  FocusWindow = 51,
  PixmapId = 52,
  BackgroundPixmap = 53,
  BorderPixmap = 54,
  CursorId = 55,
  FontId = 56,
  ColormapId = 57,
  WindowColormap = 58,
  VisualId = 59,
  WindowVisual = 60,
  Timestamp = 61,
  ResourceId = 62,
  Keycode = 63,
  Button = 64,
  AtomName = 65,
  PropertyType = 66,
  ByteOrder = 67,
  WmState = 68,
  SizeHintsGravity = 69,
  InstallState = 70,
  MotifInputMode = 71,
  GlxRequest = 72,
  GlRenderOp = 73,
};

// Whether the table names 32-bit ids, times or atoms rather than 8-bit codes.
constexpr bool IsWideTable(NameTable table) {
  const int id = static_cast<int>(table);
  return (id >= 49 && id <= 62) || id == 65 || id == 66;
}

// The atom names need the cache of the conversion, so the printer comes along.
std::string TraceValueName(const TracePrinter& printer, NameTable table, uint32_t value);
// The same for every table but the two of atom names.
std::string TableValueName(NameTable table, uint32_t value);
std::string TraceCharName(uint32_t value);
// "%d (%s)": the keycode and the character that stands for its place after the smallest keycode.
std::string KeycodeText(const TracePrinter& printer, uint8_t keycode);

enum class MaskKind : uint8_t {
  Focus,
  Event,
  PointerEvent,
  DeviceEvent,
  KeyButton,
  Modifier,
  Color,
  WindowAttribute,
  Configure,
  GC,
  KeyboardControl,
  WmHints,
  SizeHints,
  MotifHints,
  MotifFunctions,
  MotifDecorations,
};

// The names of the set bits joined by " | ", or "0".
std::string MaskText(MaskKind kind, uint32_t value);

enum class ValueListKind : uint8_t { WindowAttributes, Configure, GCValues, GCMaskOnly, KeyboardControl };
enum class HintsKind : uint8_t { WmHints, SizeHints, MotifFlags, MotifFunctions, MotifDecorations };

// PrintValueLine: the label, the decoded values from the mask word on, and the closing new line.
void PrintValueLine(TracePrinter& printer, const char* label, ValueListKind kind, MessageView data);
void PrintHintsLine(TracePrinter& printer, const char* label, HintsKind kind, MessageView data);

}  // namespace xserver::trace
