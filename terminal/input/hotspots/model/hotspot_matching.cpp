#include "terminal/input/hotspots/model/hotspot_matching.h"

#include <algorithm>
#include <string>

#include "base/text.h"

namespace terminal {
namespace {

constexpr std::string_view kOpeners = "\"'(<[{";
constexpr std::string_view kClosers = "\"')>]}";

bool IsBlank(char c) { return c == ' ' || c == '\0'; }

class RowScan {
 public:
  explicit RowScan(const HotspotRow& row)
      : row_(row), upper_(row.text), trail_(row.text.size()), claimed_(row.text.size()) {
    for (size_t i = 0; i < upper_.size(); ++i) {
      const bool lead = row.isLeadByte && row.isLeadByte(upper_[i]) && i + 1 < upper_.size();
      if (lead) {
        trail_[++i] = true;
        continue;
      }
      upper_[i] = base::ToUpper(upper_[i]);
    }
  }

  void Scan(const Hotspot& record, std::vector<HotspotHit>& hits) {
    if (record.text.empty() || record.text.size() > row_.text.size()) return;
    if (record.fixedPosition && record.rowRule && record.row != row_.screenRow) return;
    const std::string needle = record.matchCase ? record.text : base::ToUpper(record.text);
    const std::string_view haystack = record.matchCase ? row_.text : std::string_view{upper_};
    for (size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) {
      const size_t end = at + needle.size();
      if (!Acceptable(record, at, end)) continue;
      const size_t hitEnd = record.extend ? Extended(at, end) : end;
      if (std::any_of(claimed_.begin() + at, claimed_.begin() + hitEnd, std::identity{})) continue;
      std::fill(claimed_.begin() + at, claimed_.begin() + hitEnd, true);
      hits.push_back({at, hitEnd, record.id});
      at = hitEnd - 1;
    }
  }

 private:
  bool Blocked(size_t column) const { return column < row_.matchesNothing.size() && row_.matchesNothing[column]; }

  bool IsWord(size_t column) const {
    return column < row_.text.size() && row_.isWordCharacter && row_.isWordCharacter(row_.text[column]);
  }

  bool Acceptable(const Hotspot& record, size_t at, size_t end) const {
    if (trail_[at] || (end < trail_.size() && trail_[end])) return false;
    if (record.fixedPosition && record.columnRule && static_cast<int>(at) != record.column) return false;
    for (size_t column = at; column < end; ++column) {
      if (Blocked(column)) return false;
    }
    return !record.wholeWord || ((at == 0 || !IsWord(at - 1)) && !IsWord(end));
  }

  // Up to the next blank; brackets or quotes around the hit, and a closing comma or period, stay outside.
  size_t Extended(size_t at, size_t matchEnd) const {
    const std::string_view text = row_.text;
    size_t end = matchEnd;
    while (end < text.size() && !IsBlank(text[end]) && !Blocked(end)) ++end;
    const size_t opener = at > 0 ? kOpeners.find(text[at - 1]) : std::string_view::npos;
    if (opener != std::string_view::npos && end > matchEnd && text[end - 1] == kClosers[opener]) --end;
    if (end > matchEnd && (text[end - 1] == ',' || text[end - 1] == '.')) --end;
    return end;
  }

  const HotspotRow& row_;
  std::string upper_;
  std::vector<bool> trail_;  // the second bytes of double-byte characters
  std::vector<bool> claimed_;
};

}  // namespace

std::vector<HotspotHit> FindHotspotHits(const HotspotList& list, const HotspotRow& row) {
  std::vector<HotspotHit> hits;
  RowScan scan{row};
  for (const Hotspot& record : list.Records()) scan.Scan(record, hits);
  return hits;
}

}  // namespace terminal
