// Read-only colour cells, which clients share, and the freeing, storing and querying of any cell.
// Clients are given by index.
#pragma once

#include <span>

#include "xserver/core/colors/channels.h"
#include "xserver/core/resources/resources.h"

namespace xserver {

// The last error of a list of pixels, and the pixel that it concerns.
struct ColorStatus {
  Status status = Success;
  Pixel pixel = 0;
};

// `color` becomes what the screen can show. `pixel` comes in as the place to start looking.
Status AllocColor(ColormapRec& colormap, Rgb& color, Pixel& pixel, int client);
// For the server's passing use: never fails, and is recorded for no client.
void FakeAllocColor(ColormapRec& colormap, ColorItem& item);
void FakeFreeColor(ColormapRec& colormap, Pixel pixel);
// The index of the entry nearest to the colour.
Pixel FindBestPixel(const Channel& channel, const Rgb& color);

ColorStatus FreeColors(ColormapRec& colormap, int client, std::span<const Pixel> pixels, Pixel planeMask);
// Frees every cell that the client holds.
void FreePixels(ColormapRec& colormap, int client);
// Drops one reference to a cell of a writable colormap.
void FreeCell(ColorChannel& channel, Pixel index);

// Sees to it that the client's cells are freed when the client goes.
void RegisterColorResource(ColormapRec& colormap, int client);
// The delete function of those resources.
void FreeClientPixels(ColorResource& resource, XID id);

// `colors` is as long as `pixels`.
ColorStatus QueryColors(ColormapRec& colormap, std::span<const Pixel> pixels, std::span<Rgb> colors);
ColorStatus StoreColors(ColormapRec& colormap, std::span<const ColorItem> items);

}  // namespace xserver
