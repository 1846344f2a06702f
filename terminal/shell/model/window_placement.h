// Where the session's windows stand, as settings documents keep it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/bytes.h"

namespace terminal {

enum class ShowState : std::uint8_t { Normal = 0, Minimized = 1, Maximized = 2 };

struct WindowPlace {
  // The frame while it is neither minimised nor maximised.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  ShowState state = ShowState::Normal;

  bool Known() const { return width > 0 && height > 0; }
  bool operator==(const WindowPlace&) const = default;
};

// A rectangle as the stored record holds it: left, top, right, bottom.
using StoredRectangle = std::array<int, 4>;

// The fields of the stored record that the session does not use itself. A document read and saved again keeps them.
struct KeptPlacementFields {
  std::array<std::uint8_t, 2> head{};
  std::array<std::uint16_t, 2> values{};
  std::uint8_t afterMain = 0;  // the second byte after the main window's rectangle
  StoredRectangle second{};
  std::array<std::uint8_t, 2> afterSecond{};
  std::uint8_t afterCommandWindow = 0;  // the second byte after the command window's rectangle
  StoredRectangle last{};

  bool operator==(const KeptPlacementFields&) const = default;
};

struct WindowPlacement {
  WindowPlace main;
  WindowPlace commandWindow;
  std::uint16_t commandWindowOpen = 0;  // non-zero while the command window is open
  KeptPlacementFields kept;

  bool operator==(const WindowPlacement&) const = default;
};

// The record in its stored form: every field narrowed to 16 bits, rectangles as left, top, right and bottom.
//   0, 1   head bytes            2, 4   the two 16-bit values
//   6-12   the main window       14     its show state        15   a kept byte
//   16-22  a second rectangle    24, 25 two kept bytes
//   26-32  the command window    34     its show state        35   a kept byte
//   36     command window open   38-44  a last rectangle
inline constexpr size_t kStoredPlacementSize = 46;

base::ByteVector PackCompactRecord(const WindowPlacement& placement);
std::optional<WindowPlacement> UnpackCompactRecord(base::ByteSpan bytes);

}  // namespace terminal
