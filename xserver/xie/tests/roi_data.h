// ROI data of a list of rectangles, made as ImportClientROI makes it: a region with room for all of them, validated,
// then written out.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "xserver/xie/elements/roi.h"

namespace xserver::xie::testing {

inline std::vector<uint32_t> RoiDataOf(std::span<const RoiRect> rectangles) {
  const auto count = static_cast<uint32_t>(rectangles.size());
  std::unique_ptr<RoiRegion> region = RoiRegionCreate(nullptr, count);
  if (count == 1) {
    region->extents = RoiBoxOf(rectangles[0]);
    region->store = RoiStore::Extents;
  }
  for (const RoiRect& rectangle : rectangles)
    if (count > 1 && !RoiRegionAppend(*region, RoiBoxOf(rectangle))) return {};
  bool overlap = false;
  if (!RoiRegionValidate(*region, overlap)) return {};
  std::vector<uint32_t> roi(RoiDataBytes(*region) / 4);
  RectanglesToRoi(*region, reinterpret_cast<uint8_t*>(roi.data()));
  return roi;
}

}  // namespace xserver::xie::testing
