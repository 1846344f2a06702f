// A click in the terminal window, and the modifier keys as clicks and keys carry them.
#pragma once

#include <cstdint>

#include "terminal/common/flags.h"

namespace terminal {

enum class Modifier : std::uint8_t { Alt = 1, Ctrl = 2, Shift = 4 };
TERMINAL_FLAGS(Modifiers, Modifier);

enum class MouseButton { Left, Middle, Right };

struct MouseEvent {
  Modifiers modifiers = {};
  MouseButton button = MouseButton::Left;
  bool doubleClick = false;
  bool operator==(const MouseEvent&) const = default;
};

}  // namespace terminal
