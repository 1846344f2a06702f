// Hotspots: texts that behave like buttons wherever they appear on the screen. A click of the chosen kind on one
// runs its action. The session keeps one list of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "terminal/common/settings/setting_values.h"
#include "terminal/input/model/key_action.h"

namespace terminal {

// What each text may hold, without its terminator.
inline constexpr size_t kHotspotTextLimit = 80;
inline constexpr size_t kHotspotSecondTextLimit = 80;
inline constexpr size_t kHotspotThirdTextLimit = 64;
inline constexpr size_t kHotspotDescriptionLimit = 128;

// The column of a hotspot that has none.
inline constexpr int16_t kNoHotspotColumn = -1;

struct Hotspot {
  uint32_t id = 0;  // given by the list; 0 names no stored record
  bool matchCase = true;
  bool wholeWord = false;
  bool extend = false;  // the hit runs on from the match to the next blank
  bool fixedPosition = false;
  bool rowRule = true;     // with a fixed position: only on `row`
  bool columnRule = true;  // with a fixed position: only starting at `column`
  uint16_t row = 0;        // 0 is the top screen row
  int16_t column = 0;      // 0 is the first column
  std::string text;
  std::string secondText;  // part of the identity, but not matched
  std::string thirdText;
  std::string description;
  KeyAction action;

  // Every field but the serial id.
  bool SameFields(const Hotspot& other) const;
};

// Equal texts, match case and whole word flags, and position rules.
bool SameHotspot(const Hotspot& a, const Hotspot& b);

class HotspotList {
 public:
  // Gives the record the next serial id of the program, and appends it. The serial id it was given.
  uint32_t AddHotspot(Hotspot record);
  bool RemoveHotspot(uint32_t id);
  std::optional<Hotspot> GetHotspot(uint32_t id) const;
  const Hotspot* FindHotspot(uint32_t id) const;
  // The record with the same serial id takes the new one's place; false when there is none.
  bool ReplaceHotspot(const Hotspot& record);
  // True when another record of the list is the same hotspot.
  bool FindEqualHotspot(const Hotspot& record) const;
  // The order of display and of recognition: fixed columns and rows first, then case-matching ones, then longer
  // texts, then by bytes.
  void SortHotspotList();

  size_t GetHotspotCount() const { return records_.size(); }
  const std::vector<Hotspot>& Records() const { return records_; }
  // Equal serial ids, fields and actions, in order.
  bool operator==(const HotspotList& other) const;

 private:
  std::vector<Hotspot> records_;
};

// Of the hotspotsChord setting.
bool IsSecondClickChord(HotspotChord chord);
// 0 left, 1 middle, 2 right.
int ChordButton(HotspotChord chord);

}  // namespace terminal
