// The rings of recent messages of each direction of a proxy stream. A message that differs from a cached one of the
// same length in a few bytes travels as the cache index and the changed bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/bytes.h"

namespace xserver::lbx {

// A delta changes no byte at this offset or beyond, since an offset takes one byte.
inline constexpr size_t kDeltaOffsetLimit = 256;
inline constexpr size_t kDeltaHeader = 6;
inline constexpr size_t kMostDeltaDifferences = 8;

struct DeltaMatch {
  size_t differences = 0;
  size_t index = 0;
};

class DeltaCache {
 public:
  DeltaCache(uint16_t count, uint16_t maxLength);

  bool Enabled() const { return !entries_.empty(); }
  bool IsCacheable(size_t length) const { return Enabled() && length > 8 && length <= maxLength_; }

  void Add(base::ByteSpan message);
  // The newest of the cached messages of the same length that differ from it in the fewest bytes, but no more than
  // maxDiffs; nothing when none does.
  std::optional<DeltaMatch> MinDiffs(base::ByteSpan message, size_t maxDiffs) const;
  // The items {offset, change} of every byte that differs from the entry, in ascending order, as far as `out` holds.
  void Encode(base::ByteSpan message, size_t index, std::span<uint8_t> out) const;
  // Applies the items to a copy of the entry, which becomes the newest entry. Nothing when the entry is empty or an
  // offset lies outside it.
  std::optional<base::ByteSpan> Decode(base::ByteSpan items, size_t differences, size_t index);

 private:
  struct Entry {
    base::ByteVector data;
    bool used = false;
  };

  std::vector<Entry> entries_;
  uint16_t maxLength_;
  size_t next_ = 0;
  size_t active_ = 0;
};

}  // namespace xserver::lbx
