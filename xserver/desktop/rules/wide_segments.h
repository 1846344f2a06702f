// Recognises a set of very wide parallel segments that can be filled as a few rectangles.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "xserver/core/region/geometry.h"

namespace xserver {

// The rectangles that the segments cover; none when they are not such a set.
std::optional<std::vector<Rect>> MergeWideSegments(std::span<const Segment> segments, int lineWidth);

}  // namespace xserver
