#include "xserver/companions/replay/resource_ids.h"

#include <algorithm>
#include <array>

#include "xserver/trace/report/message_view.h"

namespace xserver::replay {
namespace {

constexpr size_t kRequestPrefix = 4;

constexpr uint8_t kFirstExtensionOpcode = 128;
constexpr uint8_t kChangeProperty = 18;
constexpr uint8_t kSendEvent = 25;
constexpr uint8_t kPolyText8 = 74;
constexpr uint8_t kPolyText16 = 75;

// Where a core request holds resource ids: the byte offsets of its id fields and, for a request with a value
// list, the offset of the mask, the offset of the first value, the width of the mask and the bits whose values
// are ids.
struct IdFields {
  std::array<uint8_t, 3> at{};
  uint8_t maskAt = 0;
  uint8_t valuesAt = 0;
  bool shortMask = false;
  uint32_t idBits = 0;
};

constexpr uint32_t kWindowIdBits = 0x1 | 0x4 | 0x2000 | 0x4000;   // the pixmaps, colormap and cursor
constexpr uint32_t kConfigureIdBits = 0x20;                       // the sibling
constexpr uint32_t kGCIdBits = 0x400 | 0x800 | 0x4000 | 0x80000;  // tile, stipple, font and clip mask

IdFields CoreIdFields(uint8_t opcode) {
  switch (opcode) {
    case 1:  // CreateWindow
      return {{4, 8}, 28, 32, false, kWindowIdBits};
    case 2:  // ChangeWindowAttributes
      return {{4}, 8, 12, false, kWindowIdBits};
    case 12:  // ConfigureWindow
      return {{4}, 8, 12, true, kConfigureIdBits};
    case 55:  // CreateGC
      return {{4, 8}, 12, 16, false, kGCIdBits};
    case 56:  // ChangeGC
      return {{4}, 8, 12, false, kGCIdBits};
    case 26:  // GrabPointer
    case 28:  // GrabButton
      return {{4, 12, 16}};
    case 7:   // ReparentWindow
    case 40:  // TranslateCoordinates
    case 41:  // WarpPointer
    case 53:  // CreatePixmap
    case 57:  // CopyGC
    case 64:  // PolyPoint
    case 65:  // PolyLine
    case 66:  // PolySegment
    case 67:  // PolyRectangle
    case 68:  // PolyArc
    case 69:  // FillPoly
    case 70:  // PolyFillRectangle
    case 71:  // PolyFillArc
    case 72:  // PutImage
    case 74:  // PolyText8
    case 75:  // PolyText16
    case 76:  // ImageText8
    case 77:  // ImageText16
    case 78:  // CreateColormap
    case 80:  // CopyColormapAndFree
      return {{4, 8}};
    case 62:  // CopyArea
    case 63:  // CopyPlane
    case 93:  // CreateCursor
    case 94:  // CreateGlyphCursor
      return {{4, 8, 12}};
    case 3:    // GetWindowAttributes
    case 4:    // DestroyWindow
    case 5:    // DestroySubwindows
    case 6:    // ChangeSaveSet
    case 8:    // MapWindow
    case 9:    // MapSubwindows
    case 10:   // UnmapWindow
    case 11:   // UnmapSubwindows
    case 13:   // CirculateWindow
    case 14:   // GetGeometry
    case 15:   // QueryTree
    case 18:   // ChangeProperty
    case 19:   // DeleteProperty
    case 20:   // GetProperty
    case 21:   // ListProperties
    case 22:   // SetSelectionOwner
    case 24:   // ConvertSelection
    case 25:   // SendEvent
    case 29:   // UngrabButton
    case 30:   // ChangeActivePointerGrab
    case 31:   // GrabKeyboard
    case 33:   // GrabKey
    case 34:   // UngrabKey
    case 38:   // QueryPointer
    case 39:   // GetMotionEvents
    case 42:   // SetInputFocus
    case 45:   // OpenFont
    case 46:   // CloseFont
    case 47:   // QueryFont
    case 48:   // QueryTextExtents
    case 54:   // FreePixmap
    case 58:   // SetDashes
    case 59:   // SetClipRectangles
    case 60:   // FreeGC
    case 61:   // ClearArea
    case 73:   // GetImage
    case 79:   // FreeColormap
    case 81:   // InstallColormap
    case 82:   // UninstallColormap
    case 83:   // ListInstalledColormaps
    case 84:   // AllocColor
    case 85:   // AllocNamedColor
    case 86:   // AllocColorCells
    case 87:   // AllocColorPlanes
    case 88:   // FreeColors
    case 89:   // StoreColors
    case 90:   // StoreNamedColor
    case 91:   // QueryColors
    case 92:   // LookupColor
    case 95:   // FreeCursor
    case 96:   // RecolorCursor
    case 97:   // QueryBestSize
    case 113:  // KillClient
    case 114:  // RotateProperties
      return {{4}};
    default:
      return {};
  }
}

void MoveWord(std::vector<uint8_t>& request, size_t at, uint32_t oldBase, uint32_t mask, uint32_t newBase) {
  if (at < kRequestPrefix || at + 4 > request.size()) return;
  const uint32_t word = trace::MessageView{request}.U32(at);
  if ((word & ~mask) != oldBase) return;
  const uint32_t moved = newBase | (word & mask);
  for (int i = 0; i < 4; ++i) request[at + i] = static_cast<uint8_t>(moved >> (8 * i));
}

// ChangeProperty: a 32-bit property whose type holds resource ids gets them moved as well.
void MovePropertyIds(std::vector<uint8_t>& request, uint32_t oldBase, uint32_t mask, uint32_t newBase) {
  constexpr size_t kDataAt = 24;
  const trace::MessageView view{request};
  if (view.U8(16) != 32) return;
  const uint32_t type = view.U32(12);
  const uint64_t words = std::min<uint64_t>(view.U32(20), (request.size() - std::min(request.size(), kDataAt)) / 4);
  switch (type) {
    case 5:   // BITMAP
    case 7:   // COLORMAP
    case 8:   // CURSOR
    case 17:  // DRAWABLE
    case 18:  // FONT
    case 20:  // PIXMAP
    case 33:  // WINDOW
      for (uint64_t i = 0; i < words; ++i) MoveWord(request, kDataAt + 4 * i, oldBase, mask, newBase);
      return;
    case 35:  // WM_HINTS: icon pixmap, icon window, icon mask, window group
      for (const uint64_t i : {3, 4, 7, 8})
        if (i < words) MoveWord(request, kDataAt + 4 * i, oldBase, mask, newBase);
      return;
    default:
      return;
  }
}

// The offsets in a core event of the ids that it names, by event code.
std::array<uint8_t, 3> EventIdFields(uint8_t code) {
  switch (code) {
    case 2:                // KeyPress
    case 3:                // KeyRelease
    case 4:                // ButtonPress
    case 5:                // ButtonRelease
    case 6:                // MotionNotify
    case 7:                // EnterNotify
    case 8:                // LeaveNotify
      return {8, 12, 16};  // root, event, child
    case 21:               // ReparentNotify
    case 22:               // ConfigureNotify
    case 23:               // ConfigureRequest
      return {4, 8, 12};
    case 16:  // CreateNotify
    case 17:  // DestroyNotify
    case 18:  // UnmapNotify
    case 19:  // MapNotify
    case 20:  // MapRequest
    case 24:  // GravityNotify
    case 26:  // CirculateNotify
    case 27:  // CirculateRequest
    case 32:  // ColormapNotify
      return {4, 8};
    case 9:   // FocusIn
    case 10:  // FocusOut
    case 12:  // Expose
    case 13:  // GraphicsExposure
    case 14:  // NoExposure
    case 15:  // VisibilityNotify
    case 25:  // ResizeRequest
    case 28:  // PropertyNotify
    case 33:  // ClientMessage
      return {4};
    case 29:  // SelectionClear
    case 31:  // SelectionNotify
      return {8};
    case 30:  // SelectionRequest
      return {8, 12};
    default:
      return {};
  }
}

// SendEvent: the windows, drawables and colormap that the event names.
void MoveEventIds(std::vector<uint8_t>& request, uint32_t oldBase, uint32_t mask, uint32_t newBase) {
  constexpr size_t kEventAt = 12;
  constexpr uint8_t kSentFlag = 0x80;
  if (request.size() < kEventAt + 32) return;
  for (const uint8_t at : EventIdFields(static_cast<uint8_t>(request[kEventAt] & ~kSentFlag)))
    if (at != 0) MoveWord(request, kEventAt + at, oldBase, mask, newBase);
}

// PolyText: each item is a string of length 0 to 254 with its delta, or, after the length 255, a font that the
// protocol holds most significant byte first in any byte order.
void MoveTextFonts(std::vector<uint8_t>& request, uint32_t oldBase, uint32_t mask, uint32_t newBase) {
  constexpr size_t kItemsAt = 16;
  constexpr uint8_t kFontShift = 255;
  constexpr size_t kFontShiftBytes = 5;
  const size_t characterBytes = request[0] == kPolyText16 ? 2 : 1;
  size_t at = kItemsAt;
  // What is left after the last item is padding, too short for an item.
  while (at + 2 <= request.size()) {
    if (request[at] != kFontShift) {
      at += 2 + request[at] * characterBytes;
      continue;
    }
    if (at + kFontShiftBytes > request.size()) return;
    uint32_t font = 0;
    for (size_t i = 1; i < kFontShiftBytes; ++i) font = font << 8 | request[at + i];
    if ((font & ~mask) == oldBase) {
      const uint32_t moved = newBase | (font & mask);
      for (size_t i = 1; i < kFontShiftBytes; ++i) request[at + i] = static_cast<uint8_t>(moved >> (8 * (4 - i)));
    }
    at += kFontShiftBytes;
  }
}

}  // namespace

void MoveResourceIds(std::vector<uint8_t>& request, uint32_t oldBase, uint32_t mask, uint32_t newBase) {
  if (mask == 0 || oldBase == newBase || request.empty()) return;
  if (request[0] >= kFirstExtensionOpcode) {
    // An extension request's layout is not known here: every word in the old range moves.
    for (size_t at = kRequestPrefix; at + 4 <= request.size(); at += 4) MoveWord(request, at, oldBase, mask, newBase);
    return;
  }
  const IdFields fields = CoreIdFields(request[0]);
  for (const uint8_t at : fields.at)
    if (at != 0) MoveWord(request, at, oldBase, mask, newBase);
  switch (request[0]) {
    case kChangeProperty:
      MovePropertyIds(request, oldBase, mask, newBase);
      break;
    case kSendEvent:
      MoveEventIds(request, oldBase, mask, newBase);
      break;
    case kPolyText8:
    case kPolyText16:
      MoveTextFonts(request, oldBase, mask, newBase);
      break;
    default:
      break;
  }
  if (fields.maskAt == 0) return;
  const trace::MessageView view{request};
  const uint32_t values = fields.shortMask ? view.U16(fields.maskAt) : view.U32(fields.maskAt);
  size_t at = fields.valuesAt;
  for (uint32_t bit = 1; bit != 0 && bit <= values; bit <<= 1) {
    if (!(values & bit)) continue;
    if (fields.idBits & bit) MoveWord(request, at, oldBase, mask, newBase);
    at += 4;
  }
}

}  // namespace xserver::replay
