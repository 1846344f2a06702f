// The form in which settings documents keep the hotspots: a header item with the activation options, then one item
// for each record.
#pragma once

#include <optional>
#include <vector>

#include "base/bytes.h"
#include "terminal/input/hotspots/model/hotspot_list.h"

namespace terminal {

// The activation settings that travel with the list.
struct HotspotOptions {
  bool enabled = false;
  bool visible = true;
  uint16_t chord = 0;
  uint16_t modifiers = 0;
  bool operator==(const HotspotOptions&) const = default;
};

base::ByteVector MakeHotspotHeader(const HotspotOptions& options, size_t count);
base::ByteVector MakeHotspotItem(const Hotspot& record);

// Nothing for another version or a damaged item.
std::optional<HotspotOptions> ReadHotspotHeader(base::ByteSpan item);
// The record without its serial id; nothing when any length runs past the item or past what its field may hold, or
// when its action is damaged.
std::optional<Hotspot> ReadHotspotRecord(base::ByteSpan item);

struct StoredHotspots {
  HotspotOptions options;
  HotspotList list;  // with new serial ids
};
// The header and every record, or nothing when any of them is refused.
std::optional<StoredHotspots> ReadHotspotItems(const std::vector<base::ByteVector>& items);

}  // namespace terminal
