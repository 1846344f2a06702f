// How the key-map editor names keys, modifiers and the kinds of actions, and the conversion to and from key codes.
#pragma once

#include <cstdint>

#include "terminal/input/model/key_action.h"
#include "terminal/input/model/key_code.h"

namespace terminal {

// The editor's key: codes below 256 and the scan-code keys as they are, the lone Ctrl keys as their own values, and
// the virtual key with kEditorExtended for the keys of the editing and cursor blocks.
using EditorKey = std::uint16_t;
inline constexpr EditorKey kEditorExtended = 0x100;
inline constexpr EditorKey kEditorLoneLeftCtrl = 0x801D;
inline constexpr EditorKey kEditorLoneRightCtrl = 0xC01D;

// Pairs of bits, for the left and the right key; either counts.
enum EditorModifierBits : unsigned { kEditorShiftBits = 0x06, kEditorAltBits = 0x18, kEditorCtrlBits = 0x60 };

struct EditorKeyForm {
  EditorKey key = 0;
  unsigned bits = 0;
};

Key EditorKeyToKeyCode(EditorKey key, unsigned bits);
EditorKeyForm KeyCodeToEditorKey(Key key);

// The kind under which the editor shows an action.
enum class EditorActionKind : unsigned {
  Texts = 1,
  Commands = 2,
  BasicScript = 3,
  YclScript = 4,
  Basic = 5,
  CommandLine = 6
};
EditorActionKind EditorActionKindOf(const KeyAction& action);

}  // namespace terminal
