// Reports the left and right buttons pressed together as the middle button.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace xserver {

// The values are the button flags of Windows mouse messages.
enum class MouseButton : uint32_t { Left = 0x01, Right = 0x02, Middle = 0x10 };

struct ButtonChange {
  MouseButton button;
  bool press;

  bool operator==(const ButtonChange&) const = default;
};

class ThreeButtonEmulation {
 public:
  // Whether that button is pressed in time, and without the mouse moving.
  using WaitForOtherButton = std::function<bool(MouseButton)>;

  // The change to report, or none. `flags` holds the buttons that are down, and is corrected to match.
  std::optional<ButtonChange> Filter(ButtonChange change, uint32_t& flags, const WaitForOtherButton& wait);
  // For the other mouse messages: an emulated press shows as the middle button, not as its two halves.
  void CorrectFlags(uint32_t& flags) const;

 private:
  std::optional<ButtonChange> FilterSideButton(ButtonChange change, uint32_t flags, const WaitForOtherButton& wait);

  bool middleDown_ = false;
  uint32_t heldHalves_ = 0;  // the buttons of an emulated press that are still down
};

}  // namespace xserver
