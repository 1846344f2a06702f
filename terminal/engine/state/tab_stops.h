// The tab stops of the terminal, by column from 0.
#pragma once

#include <bitset>

#include "terminal/engine/screen/screen.h"

namespace terminal {

class TabStops {
 public:
  static constexpr int kDefaultSpacing = 8;

  TabStops() { SetEvery(kDefaultSpacing); }

  bool IsSet(int column) const { return IsValid(column) && stops_[column]; }
  void Set(int column, bool on = true) {
    if (IsValid(column)) stops_[column] = on;
  }
  // A host's "set a stop here" reaches no further than the column before the last.
  void SetAtCursor(int column) {
    if (column < kMaximumColumns - 1) Set(column);
  }
  void ClearAll() { stops_.reset(); }
  bool IsEmpty() const { return stops_.none(); }
  // Stops at the multiples of the spacing, beside those already set.
  void SetEvery(int spacing) {
    for (int column = spacing; spacing > 0 && column < kMaximumColumns; column += spacing) Set(column);
  }

  // The nearest stop on the way to a limit, or the limit.
  int Next(int column, int limit) const {
    while (column < limit && !IsSet(++column)) {
    }
    return column;
  }
  int Previous(int column, int limit) const {
    while (column > limit && !IsSet(--column)) {
    }
    return column;
  }

  bool operator==(const TabStops&) const = default;

 private:
  static bool IsValid(int column) { return column >= 0 && column < kMaximumColumns; }

  std::bitset<kMaximumColumns> stops_;
};

}  // namespace terminal
