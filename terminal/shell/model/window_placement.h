// Where the session's windows stand, as settings documents keep it.
#pragma once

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

struct WindowPlacement {
  WindowPlace main;
  WindowPlace commandWindow;
  bool commandWindowOpen = false;

  bool operator==(const WindowPlacement&) const = default;
};

inline constexpr size_t kStoredPlacementSize = 46;

base::ByteVector PackCompactRecord(const WindowPlacement& placement);
std::optional<WindowPlacement> UnpackCompactRecord(base::ByteSpan bytes);

}  // namespace terminal
