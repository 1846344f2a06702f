// What the drawing benchmark and its baseline agree on.
#pragma once

namespace bench {

inline constexpr int kWindowSide = 500;
inline constexpr int kItemSide = 100;
inline constexpr int kTextLength = 80;

enum class Item { Rectangle, Copy, Image, Text, Segment };

struct Workload {
  const char* name;
  Item item;
  int requestBytes;
  int itemsInRequest;
  int requestsInRound;  // after which the drawing program answers
};

inline constexpr Workload kWorkloads[] = {
    {"x.rect100", Item::Rectangle, 12 + 8 * 100, 100, 100},
    {"x.copy100", Item::Copy, 28, 1, 10000},
    {"x.putimage100", Item::Image, 24 + 4 * kItemSide* kItemSide, 1, 500},
    {"x.text80", Item::Text, 16 + 4 + kTextLength, 1, 5000},
    {"x.segment100", Item::Segment, 12 + 8 * 100, 100, 100},
};

// Where the items go.
constexpr int PlaceOf(int number) { return number * 37 % (kWindowSide - kItemSide); }

}  // namespace bench
