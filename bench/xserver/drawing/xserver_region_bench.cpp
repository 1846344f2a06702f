// x.regions: how the cost of one rectangle, or of mapping one window, holds up when there are many more of them.
#include "bench/ratio.h"
#include "xserver/core/region/region.h"
#include "xserver/testing/x_server.h"

namespace {

using namespace testing;
using xserver::RegionRec;

RegionRec Grid(int side, int shift) {
  std::vector<xserver::BoxRec> boxes;
  for (int i = 0; i < side * side; ++i)
    boxes.push_back(xserver::BoxAt(i % side * 8 + shift, i / side * 8 + shift, 4, 4));
  return RegionRec::FromBoxes(boxes);
}

double RectanglesPerSecond(RegionRec (*operation)(const RegionRec&, const RegionRec&), int side) {
  const RegionRec a = Grid(side, 0);
  const RegionRec b = Grid(side, 2);
  return bench::Rate(
      side * side, [&] { operation(a, b); }, 0.3);
}

double WindowsMappedPerSecond(const XClient& client, int count) {
  constexpr int kPerRow = 40;
  const xcb_window_t parent =
      client.CreateWindow(client.Root(), {0, 0, 500, 400}, {{XCB_CW_OVERRIDE_REDIRECT, 1}, {XCB_CW_BACK_PIXEL, 0}});
  client.MapAndWait(parent);
  std::vector<xcb_window_t> children;
  for (int i = 0; i < count; ++i) {
    const xcb_rectangle_t place{static_cast<int16_t>(i % kPerRow * 12), static_cast<int16_t>(i / kPerRow * 12), 8, 8};
    children.push_back(client.CreateWindow(parent, place, {{XCB_CW_BACK_PIXEL, 0xFF}}));
  }

  double best = 0;
  for (int turn = 0; turn < 20; ++turn) {
    const double seconds = bench::Seconds([&] {
      for (const xcb_window_t child : children) xcb_map_window(client, child);
      client.Sync();
    });
    best = std::max(best, count / seconds);
    client.Check(xcb_unmap_subwindows_checked(client, parent));
  }
  xcb_destroy_window(client, parent);
  return best;
}

}  // namespace

int main() {
  bench::PrintRatio("x.regions.union", RectanglesPerSecond(xserver::miUnion, 100),
                    RectanglesPerSecond(xserver::miUnion, 10));
  bench::PrintRatio("x.regions.intersect", RectanglesPerSecond(xserver::miIntersect, 100),
                    RectanglesPerSecond(xserver::miIntersect, 10));

  const XServer server;
  const XClient client = server.Connect();
  bench::PrintRatio("x.regions.map", WindowsMappedPerSecond(client, 1000), WindowsMappedPerSecond(client, 100));
}
