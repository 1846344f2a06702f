/*
 * Converts between the box lists of X regions and Windows region handles. Both directions go
 * through the region data format of GDI, laid out in a vector of rectangles whose first slots are
 * the header. Creating a region can fail and then gives a null handle, while reading one gives an
 * empty region on failure.
 */
#include "xserver/gdi/device/native_regions.h"

#include <cstring>
#include <vector>

namespace xserver {
namespace {

// Region data is a header followed by rectangles, so it can be held as a list of rectangles.
static_assert(sizeof(RGNDATAHEADER) % sizeof(RECT) == 0);
// The header is 32 bytes and a rectangle 16, so it takes 2 slots.
constexpr size_t kHeaderRects = sizeof(RGNDATAHEADER) / sizeof(RECT);
// Windows 95 refuses larger region data.
constexpr size_t kRectsPerCall = 2000;

win::Region RegionOfBoxes(std::span<const BoxRec> boxes, Offset shift) {
  if (boxes.size() <= 1) {
    // No boxes still make a real region, an empty one. A null handle would instead mean no clip at
    // all when selected.
    const RECT rect = boxes.empty() ? RECT{} : NativeRect(boxes.front(), shift);
    return win::Region{CreateRectRgnIndirect(&rect)};
  }
  // Uniting halves keeps the cost near linear.
  if (boxes.size() > kRectsPerCall) {
    // 5000 boxes are split into two halves of 2500 and then four parts of 1250, each small enough
    // for one call.
    win::Region upper = RegionOfBoxes(boxes.first(boxes.size() / 2), shift);
    const win::Region lower = RegionOfBoxes(boxes.subspan(boxes.size() / 2), shift);
    if (!upper || !lower || CombineRgn(upper, upper, lower, RGN_OR) == ERROR) return {};
    return upper;
  }

  std::vector<RECT> data(kHeaderRects);
  BoxRec bounds = boxes.front();
  for (const BoxRec& box : boxes) {
    data.push_back(NativeRect(box, shift));
    bounds = BoundingBox(bounds, box);
  }
  const RGNDATAHEADER header{sizeof(header), RDH_RECTANGLES, static_cast<DWORD>(boxes.size()), 0,
                             NativeRect(bounds, shift)};
  // Copied in last, because the bounds are known only after the loop; the slots were set aside at
  // the start.
  std::memcpy(data.data(), &header, sizeof(header));
  const auto bytes = static_cast<DWORD>(data.size() * sizeof(RECT));
  return win::Region{ExtCreateRegion(nullptr, bytes, reinterpret_cast<const RGNDATA*>(data.data()))};
}

}  // namespace

win::Region gdiRegionToHrgn(const RegionRec& region, Offset shift) { return RegionOfBoxes(region.Boxes(), shift); }

RegionRec gdiHrgnToRegion(HRGN region) {
  const DWORD bytes = GetRegionData(region, 0, nullptr);
  std::vector<RECT> data(bytes / sizeof(RECT));
  // An empty region has a header and no rectangles, and a failed size query gives 0 bytes; both
  // end here.
  if (data.size() <= kHeaderRects || !GetRegionData(region, bytes, reinterpret_cast<RGNDATA*>(data.data()))) return {};

  std::vector<BoxRec> boxes;
  for (const RECT& rect : std::span{data}.subspan(kHeaderRects)) boxes.push_back(BoxOf(rect));
  return RegionRec::FromBoxes(std::move(boxes));
}

}  // namespace xserver
