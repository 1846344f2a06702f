#include "terminal/input/hotspots/model/hotspot_list.h"

#include <algorithm>
#include <tuple>

namespace terminal {
namespace {

// One counter for the whole program, so that serial ids stay unique across lists and copies.
uint32_t lastSerialId = 0;

auto Fields(const Hotspot& h) {
  return std::tie(h.matchCase, h.wholeWord, h.extend, h.fixedPosition, h.rowRule, h.columnRule, h.row, h.column, h.text,
                  h.secondText, h.thirdText, h.description, h.action);
}

bool ComesBefore(const Hotspot& a, const Hotspot& b) {
  if (a.columnRule != b.columnRule) return a.columnRule;
  if (a.rowRule != b.rowRule) return a.rowRule;
  if (a.matchCase != b.matchCase) return a.matchCase;
  if (a.text.size() != b.text.size()) return a.text.size() > b.text.size();
  if (a.text != b.text) {
    return std::ranges::lexicographical_compare(a.text, b.text, {}, [](char c) { return static_cast<uint8_t>(c); });
  }
  return a.id < b.id;  // the earlier one first, as in the list
}

}  // namespace

bool Hotspot::SameFields(const Hotspot& other) const { return Fields(*this) == Fields(other); }

bool SameHotspot(const Hotspot& a, const Hotspot& b) {
  if (a.text != b.text || a.secondText != b.secondText || a.matchCase != b.matchCase || a.wholeWord != b.wholeWord ||
      a.fixedPosition != b.fixedPosition)
    return false;
  if (!a.fixedPosition) return true;
  if (a.rowRule != b.rowRule || a.columnRule != b.columnRule) return false;
  return (!a.rowRule || a.row == b.row) && (!a.columnRule || a.column == b.column);
}

uint32_t HotspotList::AddHotspot(Hotspot record) {
  record.id = ++lastSerialId;
  records_.push_back(std::move(record));
  return lastSerialId;
}

bool HotspotList::RemoveHotspot(uint32_t id) {
  return std::erase_if(records_, [&](auto& h) { return h.id == id; });
}

std::optional<Hotspot> HotspotList::GetHotspot(uint32_t id) const {
  const Hotspot* found = FindHotspot(id);
  return found ? std::optional{*found} : std::nullopt;
}

const Hotspot* HotspotList::FindHotspot(uint32_t id) const {
  const auto found = std::ranges::find(records_, id, &Hotspot::id);
  return id == 0 || found == records_.end() ? nullptr : &*found;
}

bool HotspotList::ReplaceHotspot(const Hotspot& record) {
  const auto found = std::ranges::find(records_, record.id, &Hotspot::id);
  if (record.id == 0 || found == records_.end()) return false;
  *found = record;
  return true;
}

bool HotspotList::FindEqualHotspot(const Hotspot& record) const {
  return std::ranges::any_of(records_, [&](const Hotspot& h) { return h.id != record.id && SameHotspot(h, record); });
}

void HotspotList::SortHotspotList() { std::ranges::sort(records_, ComesBefore); }

bool HotspotList::operator==(const HotspotList& other) const {
  return std::ranges::equal(records_, other.records_,
                            [](const Hotspot& a, const Hotspot& b) { return a.id == b.id && a.SameFields(b); });
}

bool IsSecondClickChord(HotspotChord chord) {
  return chord >= HotspotChord::LeftDoubleClick && chord <= HotspotChord::RightDoubleClick;
}

int ChordButton(HotspotChord chord) {
  const int value = static_cast<int>(chord);
  return chord <= HotspotChord::RightDoubleClick ? value % 3 : value;
}

}  // namespace terminal
