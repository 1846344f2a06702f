// The rules of WM_NORMAL_HINTS for the size of a top-level window.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace xserver {

struct Size {
  int width = 0;
  int height = 0;

  bool operator==(const Size&) const = default;
};

struct SizeHints {
  // A field that the property's words do not reach counts as absent.
  static SizeHints FromWords(std::span<const uint32_t> words);

  struct Aspects {
    Size minimum;
    Size maximum;
  };

  bool userPosition = false;
  bool programPosition = false;
  std::optional<Size> minimum;
  std::optional<Size> maximum;
  std::optional<Size> increment;
  std::optional<Aspects> aspects;
  std::optional<Size> base;
  std::optional<uint32_t> gravity;
};

// The size nearest to `wanted` that the hints allow, within what the desktop allows.
Size ConstrainSize(const SizeHints& hints, Size wanted, Size desktopMinimum, Size desktopMaximum);

}  // namespace xserver
