// Read/write colour cells, with planes. Clients are given by index. None means BadAlloc, and leaves
// the colormap as it was.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "xserver/core/colors/channels.h"

namespace xserver {

struct WritableCells {
  std::vector<Pixel> pixels;
  std::vector<Pixel> masks;  // one for each plane; from AllocColorPlanes red, green and blue
};

std::optional<WritableCells> AllocColorCells(int client, ColormapRec& colormap, int colors, int planes,
                                             bool contiguous);
std::optional<WritableCells> AllocColorPlanes(int client, ColormapRec& colormap, int colors,
                                              std::array<int, kComponentCount> planes, bool contiguous);

}  // namespace xserver
