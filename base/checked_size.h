// Size arithmetic that notices overflow: (CheckedSize{width} * height + header).AtMost(limit).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace base {

class CheckedSize {
 public:
  // A negative number is no size, and spoils every result that it enters.
  template <std::integral T>
  constexpr CheckedSize(T value) : value_(static_cast<uint64_t>(value)), valid_(std::cmp_greater_equal(+value, 0)) {}

  friend constexpr CheckedSize operator+(CheckedSize a, CheckedSize b) {
    a.valid_ = a.valid_ && b.valid_ && !__builtin_add_overflow(a.value_, b.value_, &a.value_);
    return a;
  }
  friend constexpr CheckedSize operator*(CheckedSize a, CheckedSize b) {
    a.valid_ = a.valid_ && b.valid_ && !__builtin_mul_overflow(a.value_, b.value_, &a.value_);
    return a;
  }

  constexpr CheckedSize RoundedUp(size_t unit) const {
    CheckedSize sum = *this + (unit - 1);
    sum.value_ -= sum.value_ % unit;
    return sum;
  }

  constexpr std::optional<size_t> AtMost(size_t limit) const {
    if (!valid_ || value_ > limit) return std::nullopt;
    return static_cast<size_t>(value_);
  }

 private:
  uint64_t value_;
  bool valid_;
};

}  // namespace base
