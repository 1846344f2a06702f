// Key numbers, which index every table of a keyboard map, and the key symbols that the keyboard layer
// itself looks for. A key number is the Windows virtual-key code, or a code of our own where Windows
// reports several keys under one.
#pragma once

#include <cstdint>

#include "xserver/core/input/key_syms.h"

namespace xserver {

using KeyNumber = uint8_t;

namespace key {
enum : KeyNumber {
  kRightShift = 5,
  kRightControl = 6,
  kRightAlt = 7,
  kBackspace = 8,
  kTab = 9,
  kLeftAlt = 10,
  kClear = 12,
  kEnter = 13,
  kShift = 16,
  kControl = 17,
  kAlt = 18,
  kPause = 19,
  kCapsLock = 20,
  kKana = 21,
  kEscape = 27,
  kSpace = 32,
  kPageUp = 33,
  kPageDown,
  kEnd,
  kHome,
  kLeft,
  kUp,
  kRight,
  kDown,
  kSelect,
  kPrint,
  kExecute,
  kPrintScreen,
  kInsert,
  kDelete,
  kHelp,
  kNumpad0 = 96,
  kNumpadDecimal = 110,
  kF1 = 112,
  kF18 = 129,
  kNumLock = 144,
  kScrollLock = 145,
  kKeypadPageUp = 150,
  kKeypadPageDown,
  kKeypadEnd,
  kKeypadHome,
  kKeypadLeft,
  kKeypadUp,
  kKeypadRight,
  kKeypadDown,
  kKeypadInsert,
  kKeypadDelete,
  kKeypadEnter,
  kSemicolon = 186,
  kLeftBracket = 219,
  kSecondF11 = 224,
};
}  // namespace key

namespace keysym {
enum : KeySym {
  kBackSpace = 0xFF08,
  kTab = 0xFF09,
  kClear = 0xFF0B,
  kReturn = 0xFF0D,
  kPause = 0xFF13,
  kScrollLock = 0xFF14,
  kEscape = 0xFF1B,
  kHome = 0xFF50,
  kLeft,
  kUp,
  kRight,
  kDown,
  kPrior,
  kNext,
  kEnd,
  kSelect = 0xFF60,
  kPrint,
  kExecute,
  kInsert,
  kMenu = 0xFF67,
  kHelp = 0xFF6A,
  kModeSwitch = 0xFF7E,
  kNumLock = 0xFF7F,
  kKeypadEnter = 0xFF8D,
  kKeypadF1 = 0xFF91,
  kKeypadMultiply = 0xFFAA,
  kKeypad0 = 0xFFB0,
  kF1 = 0xFFBE,
  kF11 = 0xFFC8,
  kShiftLeft = 0xFFE1,
  kShiftRight,
  kControlLeft,
  kControlRight,
  kCapsLock,
  kAltLeft = 0xFFE9,
  kAltRight,
  kDelete = 0xFFFF,
};
}  // namespace keysym

namespace scan_code {
enum : uint16_t {
  kLeftShift = 0x2A,
  kRightShift = 0x36,
  kNumLockOrPause = 0x45,
  // Flags of the codes in a scan-code table.
  kExtended = 0x4000,
  kPresent = 0x8000,
};
}  // namespace scan_code

}  // namespace xserver
