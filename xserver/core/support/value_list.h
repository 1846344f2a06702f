// The value lists of requests: one value for each bit of a mask, lowest bit first.
#pragma once

#include <bit>
#include <span>

#include "xserver/core/protocol/types.h"

namespace xserver {

constexpr bool ValueListFits(Mask mask, std::span<const uint32_t> values) {
  return static_cast<size_t>(std::popcount(mask)) == values.size();
}

constexpr Mask LowestBit(Mask mask) { return mask & (~mask + 1); }

// Calls `Status apply(Mask bit, Value)` up to the first error.
template <class Value, class Apply>
Status ForEachValue(Mask mask, std::span<const Value> values, Apply apply) {
  for (const Value& value : values) {
    const Mask bit = LowestBit(mask);
    mask &= ~bit;
    if (const Status status = apply(bit, value)) return status;
  }
  return Success;
}

}  // namespace xserver
