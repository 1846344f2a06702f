// The scalar types of the X11 protocol and its error codes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "xserver/core/region/geometry.h"

namespace xserver {

using XID = uint32_t;
using Atom = uint32_t;
using VisualID = uint32_t;
using Pixel = uint32_t;
using Mask = uint32_t;
using KeySym = uint32_t;
using KeyCode = uint8_t;
using Time = uint32_t;  // milliseconds; wraps

inline constexpr XID kNone = 0;
inline constexpr XID kCopyFromParent = 0;
inline constexpr XID kParentRelative = 1;
inline constexpr XID kPointerRoot = 1;
inline constexpr XID kPointerWindow = 0;  // destinations of SendEvent
inline constexpr XID kInputFocus = 1;
inline constexpr XID kAllTemporary = 0;
inline constexpr Atom kAnyPropertyType = 0;
inline constexpr Time kCurrentTime = 0;
inline constexpr KeySym kNoSymbol = 0;
inline constexpr Pixel kAllPlanes = 0xFFFFFFFF;

// What a request handler returns. An extension's errors are Status(errorBase + n).
enum Status : int {
  CloseClient = -1,
  Success = 0,
  BadRequest,
  BadValue,
  BadWindow,
  BadPixmap,
  BadAtom,
  BadCursor,
  BadFont,
  BadMatch,
  BadDrawable,
  BadAccess,
  BadAlloc,
  BadColor,
  BadGC,
  BadIDChoice,
  BadName,
  BadLength,
  BadImplementation,
};

// Lengths on the wire count units of four bytes.
inline constexpr size_t kUnitSize = 4;

template <class Size>
constexpr Size PadToUnit(Size bytes) {
  return static_cast<Size>((bytes + 3) & ~Size{3});
}

template <class Size>
constexpr Size UnitsOf(Size bytes) {
  return static_cast<Size>((bytes + 3) / 4);
}

struct Rgb {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
  bool operator==(const Rgb&) const = default;
};

struct ColorItem {
  Pixel pixel;
  Rgb color;
  uint8_t flags;  // ColorFlag bits
  uint8_t unused;
};

struct Char2B {
  uint8_t row;
  uint8_t column;
};

}  // namespace xserver
