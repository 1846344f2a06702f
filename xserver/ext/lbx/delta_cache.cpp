#include "xserver/ext/lbx/delta_cache.h"

#include <algorithm>

namespace xserver::lbx {

DeltaCache::DeltaCache(uint16_t count, uint16_t maxLength)
    : entries_(count), maxLength_(count == 0 ? uint16_t{0} : maxLength) {
  for (Entry& entry : entries_) entry.data.reserve(maxLength_);
}

void DeltaCache::Add(base::ByteSpan message) {
  if (!IsCacheable(message.size())) return;
  Entry& entry = entries_[next_];
  entry.data.assign(message.begin(), message.end());
  entry.used = true;
  next_ = (next_ + 1) % entries_.size();
  active_ = std::min(active_ + 1, entries_.size());
}

std::optional<DeltaMatch> DeltaCache::MinDiffs(base::ByteSpan message, size_t maxDiffs) const {
  std::optional<DeltaMatch> best;
  size_t bound = maxDiffs + 1;
  for (size_t step = 1; step <= active_; ++step) {
    const size_t index = (next_ + entries_.size() - step) % entries_.size();
    const base::ByteVector& cached = entries_[index].data;
    if (cached.size() != message.size()) continue;
    size_t differences = 0;
    bool reachable = true;
    for (size_t offset = 0; offset < message.size() && differences < bound; ++offset) {
      if (cached[offset] == message[offset]) continue;
      ++differences;
      reachable = reachable && offset < kDeltaOffsetLimit;
    }
    if (!reachable || differences >= bound) continue;
    best = DeltaMatch{differences, index};
    bound = differences;
  }
  return best;
}

void DeltaCache::Encode(base::ByteSpan message, size_t index, std::span<uint8_t> out) const {
  const base::ByteVector& cached = entries_[index].data;
  size_t at = 0;
  for (size_t offset = 0; offset < message.size() && at + 2 <= out.size(); ++offset) {
    if (cached[offset] == message[offset]) continue;
    out[at++] = static_cast<uint8_t>(offset);
    out[at++] = static_cast<uint8_t>(message[offset] - cached[offset]);
  }
}

std::optional<base::ByteSpan> DeltaCache::Decode(base::ByteSpan items, size_t differences, size_t index) {
  if (index >= entries_.size() || !entries_[index].used || items.size() < 2 * differences) return std::nullopt;
  const size_t length = entries_[index].data.size();
  for (size_t item = 0; item < differences; ++item) {
    if (items[2 * item] >= length) return std::nullopt;
  }
  // The result is built in the entry that it then fills, whose buffer was made for the longest message.
  Entry& newest = entries_[next_];
  if (index != next_) newest.data.assign(entries_[index].data.begin(), entries_[index].data.end());
  for (size_t item = 0; item < differences; ++item) {
    uint8_t& byte = newest.data[items[2 * item]];
    byte = static_cast<uint8_t>(byte + items[2 * item + 1]);
  }
  newest.used = true;
  next_ = (next_ + 1) % entries_.size();
  return newest.data;
}

}  // namespace xserver::lbx
