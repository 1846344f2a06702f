/*
 * Finds and takes private, writable cells for a client, laid out so that each returned pixel can
 * be combined with any of the returned plane masks. AllocCP searches one channel for a pattern,
 * AllocInChannels does so for all channels and then marks the cells, and the two public functions
 * rearrange the masks into the form their request promises. The search relies on a reference count
 * of 0 meaning free and on freeCount matching the entries.
 */
#include "xserver/core/colors/writable_cells.h"

#include <bit>

#include "xserver/core/colors/color_allocation.h"
#include "xserver/core/support/value_list.h"

namespace xserver {
namespace {

constexpr int kPixelBits = 32;

// Free cells of one channel: each base combined with each subset of the mask.
struct CellPattern {
  std::vector<Pixel> bases;
  Pixel mask = 0;
};

std::optional<CellPattern> FindPattern(const ColorChannel& channel, size_t count, Pixel mask) {
  CellPattern pattern{{}, mask};
  for (Pixel base = 0; base + mask < channel.entries.size() && pattern.bases.size() < count; ++base) {
    // Bases never overlap the mask, so base + mask is the highest cell of the group. With mask 1
    // and cell 3 taken, two colours get bases 0 and 4, as base 2 would need cell 3.
    if (base & mask) continue;
    bool free = true;
    ForEachSubset(mask, [&](Pixel bits) { free &= channel.entries[base | bits].refcnt == 0; });
    if (free) pattern.bases.push_back(base);
  }
  if (pattern.bases.size() < count) return std::nullopt;
  return pattern;
}

// Adjacent planes are tried first, from the lowest up.
std::optional<CellPattern> AllocCP(const ColorChannel& channel, int colors, int planes, bool contiguous) {
  // Three colours with two planes need 12 cells. The plane test must come first to keep the shift
  // in range, and 64 bits keep the product from overflowing. Enough free cells do not yet mean
  // that they fit a pattern.
  if (planes >= kPixelBits || int64_t{colors} << planes > channel.freeCount) return std::nullopt;
  const auto count = static_cast<size_t>(colors);
  // An empty mask stays 0 when shifted, so the loop below would never end.
  if (planes == 0) return FindPattern(channel, count, 0);
  // Two planes try masks 3, 6, 12 and so on.
  for (Pixel mask = (Pixel{1} << planes) - 1; mask < channel.entries.size(); mask <<= 1) {
    if (auto pattern = FindPattern(channel, count, mask)) return pattern;
  }
  // Any mask with the right number of bits will do now: 3, 5, 6, 9 and so on for two planes.
  for (Pixel mask = 0; !contiguous && mask < channel.entries.size(); ++mask) {
    if (std::popcount(mask) != planes) continue;
    if (auto pattern = FindPattern(channel, count, mask)) return pattern;
  }
  return std::nullopt;
}

void TakeCells(ColorChannel& channel, const CellPattern& pattern, int client) {
  ForEachSubset(pattern.mask, [&](Pixel bits) {
    for (const Pixel base : pattern.bases) {
      channel.entries[base | bits].refcnt = kAllocPrivate;
      channel.clientPixels[client].push_back(base | bits);
      --channel.freeCount;
    }
  });
}

// Takes cells with `planes[n]` planes in channel n. The result has one mask for each channel.
std::optional<WritableCells> AllocInChannels(int client, ColormapRec& colormap, int colors,
                                             std::array<int, kComponentCount> planes, bool contiguous) {
  if (!IsDynamicClass(colormap.visualClass)) return std::nullopt;
  const Channels channels{colormap};
  // Patterns for all channels are found before a cell is taken, so a failure in a later channel
  // leaves the colormap unchanged.
  std::vector<CellPattern> patterns;
  for (size_t n = 0; n < channels.size(); ++n) {
    auto pattern = AllocCP(*channels[n].cells, colors, planes[n], contiguous);
    if (!pattern) return std::nullopt;
    patterns.push_back(std::move(*pattern));
  }

  WritableCells cells{std::vector<Pixel>(static_cast<size_t>(colors)), {}};
  for (size_t n = 0; n < channels.size(); ++n) {
    TakeCells(*channels[n].cells, patterns[n], client);
    cells.masks.push_back(channels[n].PixelOf(patterns[n].mask));
    for (size_t color = 0; color < cells.pixels.size(); ++color)
      cells.pixels[color] |= channels[n].PixelOf(patterns[n].bases[color]);
  }
  RegisterColorResource(colormap, client);
  return cells;
}

Pixel TakeLowestBits(Pixel& mask, int count) {
  Pixel taken = 0;
  // Bits taken are removed from the caller's mask, so the next call goes on above them: two bits
  // from binary 1011 give 0011 and leave 1000.
  for (; count > 0; --count) taken |= LowestBit(mask & ~taken);
  mask &= ~taken;
  return taken;
}

// Cells that differ only in the planes of the other components share this one.
void AllocShared(ColorChannel& channel, const WritableCells& cells) {
  const Pixel allPlanes = cells.masks[0] | cells.masks[1] | cells.masks[2];
  for (const Pixel base : cells.pixels) {
    for (size_t component = 0; component < kComponentCount; ++component) {
      const Pixel own = cells.masks[component];
      ForEachSubset(own, [&](Pixel ownBits) {
        // One value is made for each setting of the component's own planes. With base 0 and masks
        // 1, 2 and 4, cells 0, 2, 4 and 6 share one red value and cells 1, 3, 5 and 7 another, so
        // a store to one cell's red shows in all four.
        const auto value = std::make_shared<uint16_t>();
        ForEachSubset(allPlanes & ~own,
                      [&](Pixel bits) { channel.entries[base | ownBits | bits].shared[component] = value; });
      });
    }
  }
}

}  // namespace

std::optional<WritableCells> AllocColorCells(int client, ColormapRec& colormap, int colors, int planes,
                                             bool contiguous) {
  auto cells = AllocInChannels(client, colormap, colors, {planes, planes, planes}, contiguous);
  if (!cells) return std::nullopt;
  // Turns one mask per channel into one mask per plane, each with a bit from every channel:
  // 0x030000, 0x000300 and 0x000003 become 0x010101 and 0x020202.
  for (Pixel channelMask : std::exchange(cells->masks, std::vector<Pixel>(static_cast<size_t>(planes)))) {
    for (Pixel& plane : cells->masks) plane |= TakeLowestBits(channelMask, 1);
  }
  return cells;
}

std::optional<WritableCells> AllocColorPlanes(int client, ColormapRec& colormap, int colors,
                                              std::array<int, kComponentCount> planes, bool contiguous) {
  if (IsDecomposedClass(colormap.visualClass)) return AllocInChannels(client, colormap, colors, planes, contiguous);
  const auto [reds, greens, blues] = planes;
  auto cells = AllocInChannels(client, colormap, colors, {reds + greens + blues}, contiguous);
  if (!cells) return std::nullopt;
  Pixel mask = cells->masks.front();
  // The braces are evaluated from left to right, so red gets the lowest planes, then green, then
  // blue. One plane each from mask 7 gives 1, 2 and 4.
  cells->masks = {TakeLowestBits(mask, reds), TakeLowestBits(mask, greens), TakeLowestBits(mask, blues)};
  AllocShared(colormap.red, *cells);
  return cells;
}

}  // namespace xserver
