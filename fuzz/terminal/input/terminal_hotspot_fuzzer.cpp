// The reader of stored hotspot records and headers. A record that is accepted must be written back to the same
// fields, and hotspots found on a row must lie within it and not overlap.
#include <algorithm>
#include <cstdlib>

#include "terminal/common/settings/settings.h"
#include "terminal/input/hotspots/model/hotspot_matching.h"
#include "terminal/input/hotspots/model/stored_hotspots.h"

namespace {

bool IsWordCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace terminal;
  LoadSettingTable();
  const base::ByteSpan bytes{data, size};
  terminal::ReadHotspotHeader(bytes);
  const auto record = ReadHotspotRecord(bytes);
  if (!record) return 0;
  const auto again = ReadHotspotRecord(MakeHotspotItem(*record));
  if (!again || !again->SameFields(*record)) std::abort();

  HotspotList list;
  list.AddHotspot(*record);
  list.AddHotspot(*record);
  const std::string_view row = base::AsText(bytes);
  std::vector<HotspotHit> hits = FindHotspotHits(list, {row, {}, record->row, IsWordCharacter});
  std::ranges::sort(hits, {}, &HotspotHit::first);
  size_t end = 0;
  for (const HotspotHit& hit : hits) {
    if (hit.first < end || hit.end <= hit.first || hit.end > row.size()) std::abort();
    end = hit.end;
  }
  return 0;
}
