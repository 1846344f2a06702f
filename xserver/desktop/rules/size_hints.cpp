#include "xserver/desktop/rules/size_hints.h"

#include <algorithm>

#include "xserver/core/region/geometry.h"

namespace xserver {
namespace {

struct Field {
  uint32_t flag;
  size_t word;
};
constexpr uint32_t kUserPosition = 0x1;
constexpr uint32_t kProgramPosition = 0x4;
constexpr Field kMinimum{0x10, 5};
constexpr Field kMaximum{0x20, 7};
constexpr Field kIncrement{0x40, 9};
constexpr Field kMinimumAspect{0x80, 11};
constexpr Field kMaximumAspect{0x80, 13};
constexpr Field kBase{0x100, 15};
constexpr Field kGravity{0x200, 17};

// Wide enough for any product of a client's values.
struct Axis {
  int64_t size;
  int64_t minimum;
  int64_t maximum;
  int64_t increment;

  int64_t WholeSteps(int64_t amount) const { return amount / increment * increment; }
};

Axis ConstrainAxis(const SizeHints& hints, int Size::*axis, Size wanted, Size desktopMinimum, Size desktopMaximum) {
  Axis result{};
  const int hintedMinimum = hints.minimum.value_or(hints.base.value_or(Size{1, 1})).*axis;
  result.minimum = std::clamp(hintedMinimum, desktopMinimum.*axis, std::max(kMaxCoordinate, desktopMinimum.*axis));
  result.maximum = std::min(hints.maximum.value_or(desktopMaximum).*axis, desktopMaximum.*axis);
  result.increment = std::clamp(hints.increment.value_or(Size{}).*axis, 1, kMaxCoordinate);
  result.size = std::max(std::min<int64_t>(wanted.*axis, result.maximum), result.minimum);

  const int64_t base = hints.base.value_or(hints.minimum.value_or(Size{})).*axis;
  result.size -= (result.size - base) % result.increment;
  if (result.size < result.minimum) result.size += result.increment;
  return result;
}

// Makes `first` at least `firstParts` / `secondParts` of `second`: by growing, or else by shrinking the other.
void KeepRatio(Axis& first, Axis& second, int64_t firstParts, int64_t secondParts) {
  if (firstParts <= 0 || secondParts <= 0 || first.size * secondParts >= second.size * firstParts) return;
  const int64_t grown = first.size + first.WholeSteps(second.size * firstParts / secondParts - first.size);
  if (grown <= first.maximum) {
    first.size = grown;
    return;
  }
  const int64_t shrunk = second.size - second.WholeSteps(second.size - first.size * secondParts / firstParts);
  if (shrunk >= second.minimum) second.size = shrunk;
}

}  // namespace

SizeHints SizeHints::FromWords(std::span<const uint32_t> words) {
  if (words.empty()) return {};
  const auto has = [&](Field field, size_t count) {
    return (words[0] & field.flag) && field.word + count <= words.size();
  };
  const auto size = [&](Field field) -> std::optional<Size> {
    if (!has(field, 2)) return std::nullopt;
    return Size{static_cast<int>(words[field.word]), static_cast<int>(words[field.word + 1])};
  };

  SizeHints hints;
  hints.userPosition = words[0] & kUserPosition;
  hints.programPosition = words[0] & kProgramPosition;
  hints.minimum = size(kMinimum);
  hints.maximum = size(kMaximum);
  hints.increment = size(kIncrement);
  hints.base = size(kBase);
  if (const auto minimum = size(kMinimumAspect)) hints.aspects = {*minimum, size(kMaximumAspect).value_or(Size{})};
  if (has(kGravity, 1)) hints.gravity = words[kGravity.word];
  return hints;
}

Size ConstrainSize(const SizeHints& hints, Size wanted, Size desktopMinimum, Size desktopMaximum) {
  Axis width = ConstrainAxis(hints, &Size::width, wanted, desktopMinimum, desktopMaximum);
  Axis height = ConstrainAxis(hints, &Size::height, wanted, desktopMinimum, desktopMaximum);
  if (hints.aspects) {
    KeepRatio(width, height, hints.aspects->minimum.width, hints.aspects->minimum.height);
    KeepRatio(height, width, hints.aspects->maximum.height, hints.aspects->maximum.width);
  }
  return {static_cast<int>(width.size), static_cast<int>(height.size)};
}

}  // namespace xserver
