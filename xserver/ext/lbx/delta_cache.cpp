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

void DeltaCache::Encode(base::ByteSpan message, size_t index, base::ByteVector& out) const {
  const base::ByteVector& cached = entries_[index].data;
  for (size_t offset = 0; offset < message.size(); ++offset) {
    if (cached[offset] == message[offset]) continue;
    out.push_back(static_cast<uint8_t>(offset));
    out.push_back(static_cast<uint8_t>(message[offset] - cached[offset]));
  }
}

std::optional<base::ByteSpan> DeltaCache::Decode(base::ByteSpan items, size_t differences, size_t index) {
  if (index >= entries_.size() || !entries_[index].used || items.size() < 2 * differences) return std::nullopt;
  base::ByteVector message = entries_[index].data;
  for (size_t item = 0; item < differences; ++item) {
    const uint8_t offset = items[2 * item];
    if (offset >= message.size()) return std::nullopt;
    message[offset] = static_cast<uint8_t>(message[offset] + items[2 * item + 1]);
  }
  Entry& newest = entries_[next_];
  newest.data = std::move(message);
  newest.used = true;
  next_ = (next_ + 1) % entries_.size();
  return newest.data;
}

}  // namespace xserver::lbx
