// How a key of the PC keyboard is named in key maps, documents and scripts.
#pragma once

#include <cstdint>

#include "terminal/common/mouse_event.h"

namespace terminal {

// Eleven bits. Those up to 255 are the virtual keys of Windows, letters and digits among them.
using KeyCode = std::uint16_t;

namespace key {

enum : KeyCode {
  kBreak = 3,
  kBackspace = 8,
  kTab = 9,
  kClear = 12,
  kEnter = 13,
  kPause = 19,
  kCapsLock = 20,
  kEscape = 27,
  kSpace = 32,
  // These are the keys of the numeric keypad with Num Lock off.
  kPageUp = 33,
  kPageDown = 34,
  kEnd = 35,
  kHome = 36,
  kLeft = 37,
  kUp = 38,
  kRight = 39,
  kDown = 40,
  kPrintScreen = 44,
  kInsert = 45,
  kDelete = 46,
  kApplications = 93,
  kKeypad0 = 96,
  kMultiply = 106,
  kAdd = 107,
  kSeparator = 108,
  kSubtract = 109,
  kDecimal = 110,
  kDivide = 111,
  kF1 = 112,
  kNumLock = 144,
  kScrollLock = 145,
  kKeypadEquals = 146,
  kNoVirtualKey = 255,

  kScanCodeBase = 768,  // plus the scan code of a key that has no virtual key
  kPrintScreenReleased = kScanCodeBase + kPrintScreen,
  kLoneLeftCtrl = 1024,
  kLoneRightCtrl = 1025,
  kLk450Comma = 1026,
  kLk450Minus = 1027,
  kGreyBase = 1280,
  kFirstNamed = 1792,
  kLast = 2047,
};

constexpr KeyCode F(int number) { return static_cast<KeyCode>(kF1 + number - 1); }
// The key of the editing or cursor block, or the keypad's Enter.
constexpr KeyCode Grey(KeyCode code) { return static_cast<KeyCode>(kGreyBase + code); }

}  // namespace key

struct Key {
  KeyCode code = 0;
  Modifiers modifiers = {};
  bool operator==(const Key&) const = default;
};

// The keys that Windows keeps for itself.
bool IsReservedKey(Key key);

}  // namespace terminal
