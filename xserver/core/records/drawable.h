// What windows and pixmaps have in common, and the serial numbers by which a GC notices that it
// must be validated again.
#pragma once

#include "xserver/core/protocol/constants.h"

namespace xserver {

struct ScreenRec;

enum class DrawableType : uint8_t { Window, Pixmap, UndrawableWindow };

struct DrawableRec {
  DrawableType type = DrawableType::Window;
  WindowClass windowClass = WindowClass::CopyFromParent;  // CopyFromParent for a pixmap
  uint8_t depth = 0;
  uint8_t bitsPerPixel = 0;
  XID id = kNone;
  int16_t x = 0;  // of a window's inside, in root coordinates; 0 for a pixmap
  int16_t y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  ScreenRec* screen = nullptr;
  uint32_t serialNumber = 0;

  bool IsPixmap() const { return type == DrawableType::Pixmap; }
  bool IsWindow() const { return type != DrawableType::Pixmap; }
};

// A drawable takes a new serial number whenever its clip or layout changes.
inline uint32_t NextSerialNumber() {
  constexpr uint32_t kMaxSerialNumber = 0x10000000;
  static uint32_t last = 0;
  if (++last > kMaxSerialNumber) last = 1;
  return last;
}

// The pixel with every plane of the depth set.
constexpr Pixel FullPlaneMask(int depth) { return depth >= 32 ? kAllPlanes : (Pixel{1} << depth) - 1; }

}  // namespace xserver
