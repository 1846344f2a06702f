#include "xserver/desktop/rules/three_button_emulation.h"

namespace xserver {
namespace {

constexpr uint32_t Flag(MouseButton button) { return static_cast<uint32_t>(button); }

}  // namespace

std::optional<ButtonChange> ThreeButtonEmulation::Filter(ButtonChange change, uint32_t& flags,
                                                         const WaitForOtherButton& wait) {
  std::optional<ButtonChange> result;
  if (change.button != MouseButton::Middle) {
    result = FilterSideButton(change, flags, wait);
  } else if (!heldHalves_) {
    result = change;
  }
  if (result && result->button == MouseButton::Middle) middleDown_ = result->press;
  CorrectFlags(flags);
  return result;
}

void ThreeButtonEmulation::CorrectFlags(uint32_t& flags) const {
  flags &= ~(heldHalves_ | Flag(MouseButton::Middle));
  if (middleDown_) flags |= Flag(MouseButton::Middle);
}

std::optional<ButtonChange> ThreeButtonEmulation::FilterSideButton(ButtonChange change, uint32_t flags,
                                                                   const WaitForOtherButton& wait) {
  const MouseButton other = change.button == MouseButton::Left ? MouseButton::Right : MouseButton::Left;
  const bool isHalf = heldHalves_ & Flag(change.button);
  if (change.press) {
    if (isHalf) return std::nullopt;
    if (((heldHalves_ | flags) & Flag(other)) || !wait(other)) return change;
    heldHalves_ = Flag(change.button) | Flag(other);
    return ButtonChange{MouseButton::Middle, true};
  }
  if (!isHalf) return change;
  heldHalves_ &= ~Flag(change.button);
  if (heldHalves_) return std::nullopt;
  return ButtonChange{MouseButton::Middle, false};
}

}  // namespace xserver
