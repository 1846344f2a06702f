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
  void ClearAll() { stops_.reset(); }
  bool IsEmpty() const { return stops_.none(); }
  void SetEvery(int spacing) {
    ClearAll();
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
