// Where the hotspots of a list stand on one screen row.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "terminal/input/hotspots/model/hotspot_list.h"

namespace terminal {

struct HotspotHit {
  size_t first = 0;  // column of the first cell
  size_t end = 0;    // past the last cell
  uint32_t id = 0;   // the record's serial id
  bool operator==(const HotspotHit&) const = default;
};

// The text of a row as the hotspots see it. Cells that `matchesNothing` marks are not text (line drawing, say);
// `isWordCharacter` follows the terminal's word classes.
struct HotspotRow {
  std::string_view text;
  std::span<const bool> matchesNothing;  // empty, or one for each character
  int screenRow = 0;                     // 0 is the top screen row
  bool (*isWordCharacter)(char) = nullptr;
  // While double-byte characters are in use: a hit neither starts nor ends inside a character, and the second byte
  // of a character is never changed by upper-casing.
  bool (*isLeadByte)(char) = nullptr;
};

// In list order, so that earlier records claim their cells first. The hits do not overlap.
std::vector<HotspotHit> FindHotspotHits(const HotspotList& list, const HotspotRow& row);

}  // namespace terminal
