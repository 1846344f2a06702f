/*
 * Allocates, frees, queries and stores the cells of a colormap channel by channel, so the same
 * code serves a single array of whole colours and separate arrays for red, green and blue. An
 * allocation resolves the colour, finds or claims a cell in each channel and joins the indices
 * into a pixel. In a dynamic map two records go together: the reference count in a cell, and the
 * indices in clientPixels, with one entry for each reference a client took. A ColorResource ties a
 * client's cells to its resources, so that deleting the resource gives them back. New colours
 * reach the display through the screen's StoreColors.
 */
#include "xserver/core/colors/color_allocation.h"

#include <algorithm>

#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/resources/resources.h"

namespace xserver {

// Holds the colormap's ID and not a pointer, because the colormap may be gone before this record
// is.
struct ColorResource {
  XID colormap;
  int client;
};

namespace {

// A map of a static class can be filled only while it is being created.
bool IsWritable(const ColormapRec& colormap) { return colormap.beingCreated || IsDynamicClass(colormap.visualClass); }

// The squared distance, in the components that the channel holds.
uint64_t Distance(const Channel& channel, const ColorEntry& entry, const Rgb& color) {
  // Starting from the wanted colour makes the components outside the channel differ by 0. In a red
  // channel, red 10 against red 13 gives 9, whatever green and blue are. Three full differences of
  // 65535 add up to more than 32 bits hold, hence the 64-bit sum.
  Rgb shown = color;
  channel.Copy(entry.Color(), shown);
  uint64_t sum = 0;
  for (const auto component : kComponents) {
    const int64_t difference = shown.*component - color.*component;
    sum += static_cast<uint64_t>(difference * difference);
  }
  return sum;
}

// A read-only cell of that colour, or else a free one, searching round from `hint`.
std::optional<Pixel> FindCell(const Channel& channel, const Rgb& color, Pixel hint, bool stopAtFree) {
  const std::vector<ColorEntry>& entries = channel.Entries();
  const auto size = static_cast<Pixel>(entries.size());
  std::optional<Pixel> free;
  // With `stopAtFree` the search ends at the first free cell, and a matching cell beyond it is not
  // found. Otherwise the whole channel is searched for a match before a free cell is used.
  for (Pixel step = 0; step < size && !(free && stopAtFree); ++step) {
    // Wraps round: with 256 cells and a hint of 254 the order is 254, 255, 0, 1. A hint outside
    // the channel starts at 0.
    const Pixel index = ((hint < size ? hint : 0) + step) % size;
    if (entries[index].refcnt > 0 && Distance(channel, entries[index], color) == 0) return index;
    if (entries[index].refcnt == 0 && !free) free = index;
  }
  return free;
}

// Takes a reference to a cell of that colour; a temporary one is not counted.
std::optional<Pixel> FindColor(ColormapRec& colormap, const Channel& channel, const Rgb& color, Pixel hint,
                               bool temporary) {
  const auto index = FindCell(channel, color, channel.IndexOf(hint), colormap.beingCreated);
  if (!index) return std::nullopt;
  ColorEntry& entry = channel.Entries()[*index];
  if (entry.refcnt > 0) {
    if (temporary) return index;
    // One more reference would overflow the 16-bit count, so the allocation fails instead.
    if (entry.refcnt == INT16_MAX) return std::nullopt;
    ++entry.refcnt;
    return index;
  }

  entry.refcnt = temporary ? kAllocTemporary : 1;
  channel.Copy(color, entry.local);
  // A temporary cell leaves freeCount alone, and FakeFreeColor, which ends it, does the same.
  if (!temporary) --channel.cells->freeCount;
  const Pixel pixel = channel.PixelOf(*index);
  // In a decomposed map the other components come from index 0 of their channels; the flags limit
  // the item to the component that changed.
  const ColorItem item{pixel, Channels{colormap}.ColorOf(pixel), channel.components, 0};
  colormap.screen->StoreColors(colormap, {&item, 1});
  return index;
}

// Frees cells of one channel, and keeps an LBX proxy informed of those that become free: a proxy
// that holds the colormap is sent the freed cells, and one that does not loses its smart grab when a
// red cell becomes free. Freeing a client's whole list reports its red cells only.
class CellRelease {
 public:
  // Keeps references to the map and the channel, which must outlive it. Nothing is sent on
  // destruction: Report has to be called after the last Free.
  CellRelease(ColormapRec& colormap, const Channel& channel, bool everyChannel)
      : colormap_(colormap), channel_(channel), reported_(everyChannel || channel.cells == &colormap.red) {}

  void Free(Pixel index) {
    // Cells of a static class are never given back; just the client's list changes.
    if (!IsDynamicClass(colormap_.visualClass)) return;
    FreeCell(*channel_.cells, index);
    // A cell that other references still hold has not become free and is not reported.
    if (channel_.cells->entries[index].refcnt == 0 && reported_) freed_.push_back(channel_.PixelOf(index));
  }

  void Report() {
    if (freed_.empty()) return;
    if (!lbxHooks.CheckCmapGrabbed(colormap_)) {
      if (channel_.cells == &colormap_.red) lbxHooks.DisableSmartGrab(colormap_);
      return;
    }
    std::ranges::sort(freed_);
    lbxHooks.BeginFreeCellsEvent(colormap_);
    for (const Pixel pixel : freed_) lbxHooks.AddFreeCellToEvent(colormap_, pixel);
    lbxHooks.EndFreeCellsEvent(colormap_);
  }

 private:
  ColormapRec& colormap_;
  const Channel& channel_;
  bool reported_;
  std::vector<Pixel> freed_;
};

// Frees what one client holds in one channel, for each pixel combined with each subset of the
// mask's bits there. With mask 0x3, pixel 0x10 stands for 0x10, 0x11, 0x12 and 0x13. A pixel that
// fails does not stop the others, and `result` keeps the last failure.
void FreeCo(ColormapRec& colormap, const Channel& channel, int client, std::span<const Pixel> pixels, Pixel mask,
            ColorStatus& result) {
  std::vector<Pixel>& list = channel.cells->clientPixels[client];
  // References per index, so that ownership is checked without searching the list: {5, 2, 5} gives
  // held[2] = 1 and held[5] = 2.
  std::vector<size_t> held(channel.Entries().size());
  for (const Pixel index : list) ++held[index];

  const Channels channels{colormap};
  CellRelease release{colormap, channel, true};
  ForEachSubset(mask & channel.mask, [&](Pixel bits) {
    for (const Pixel base : pixels) {
      const Pixel pixel = base | bits;
      // Has to come before the lookup, as the index of a pixel outside the map could lie beyond
      // `held`.
      if (!channels.Contains(pixel)) {
        result = {BadValue, pixel};
      } else if (size_t& references = held[channel.IndexOf(pixel)]; references == 0) {
        result = {BadAccess, pixel};
      } else {
        --references;
        release.Free(channel.IndexOf(pixel));
      }
    }
  });
  release.Report();

  // Writes back what is left in increasing order, an index repeated for each reference: {5, 2, 5}
  // less one 5 becomes {2, 5}.
  list.clear();
  for (Pixel index = 0; index < held.size(); ++index) list.insert(list.end(), held[index], index);
}

// The cells that share a component with one that was stored change with it.
void StoreSharingCells(ColormapRec& colormap, const ColorItem& stored) {
  const std::vector<ColorEntry>& entries = colormap.red.entries;
  for (Pixel pixel = 0; pixel < entries.size(); ++pixel) {
    if (pixel == stored.pixel) continue;
    ColorItem item{pixel, entries[pixel].Color(), 0, 0};
    for (int component = 0; component < kComponentCount; ++component) {
      // Compares addresses: two cells share a component when both point to the same one.
      if (entries[pixel].shared[component] == entries[stored.pixel].shared[component])
        item.flags |= ComponentFlag(component);
    }
    // A shared component that this store did not touch needs no update on the screen.
    item.flags &= stored.flags;
    if (item.flags != 0) colormap.screen->StoreColors(colormap, {&item, 1});
  }
}

// Whether the pixel's cell in the channel can be stored into.
Status CheckCell(const Channel& channel, Pixel pixel) {
  if (channel.IndexOf(pixel) >= channel.Entries().size()) return BadValue;
  return channel.Entries()[channel.IndexOf(pixel)].refcnt == kAllocPrivate ? Success : BadAccess;
}

void StoreInCell(ColormapRec& colormap, const Channel& channel, const ColorItem& item) {
  ColorEntry& entry = channel.Entries()[channel.IndexOf(item.pixel)];
  for (int component = 0; component < kComponentCount; ++component) {
    // Both must agree: the client asked for the component, and this channel holds it.
    if (!(item.flags & channel.components & ComponentFlag(component))) continue;
    (entry.IsShared() ? *entry.shared[component] : entry.local.*kComponents[component]) =
        item.color.*kComponents[component];
  }
  if (entry.IsShared()) StoreSharingCells(colormap, item);
}

// Completes the item with the components that it leaves alone. The cells of a decomposed pixel are
// checked and stored one channel after the other, so a cell that fails leaves the earlier channels
// stored, as the protocol allows; the item is then not passed on to the screen.
Status StoreColor(ColormapRec& colormap, const Channels& channels, ColorItem& item) {
  if (!channels.Contains(item.pixel)) return BadValue;
  if (channels.size() == 1) {
    if (const Status status = CheckCell(channels[0], item.pixel)) return status;
    colormap.screen->ResolveColor(item.color, *colormap.visual);
    StoreInCell(colormap, channels[0], item);
  } else {
    colormap.screen->ResolveColor(item.color, *colormap.visual);
    for (const Channel& channel : channels) {
      if (const Status status = CheckCell(channel, item.pixel)) return status;
      StoreInCell(colormap, channel, item);
    }
  }
  // Read back from the cells, so that components the flags left out carry their present values to
  // the screen.
  item.color = channels.ColorOf(item.pixel);
  return Success;
}

}  // namespace

// The result is an index in the channel, which callers turn into a pixel with PixelOf. Reference
// counts play no part. Of equally near cells the lowest index wins, an exact match ends the
// search, and an empty channel gives 0.
Pixel FindBestPixel(const Channel& channel, const Rgb& color) {
  const std::vector<ColorEntry>& entries = channel.Entries();
  Pixel best = 0;
  uint64_t least = UINT64_MAX;
  for (Pixel index = 0; index < entries.size() && least != 0; ++index) {
    const uint64_t distance = Distance(channel, entries[index], color);
    if (distance >= least) continue;
    best = index;
    least = distance;
  }
  return best;
}

// `pixel` is the hint on entry and the result on success; `color` becomes the colour the cells
// really hold. On BadAlloc the pixel is unchanged, but the colour has already been resolved.
Status AllocColor(ColormapRec& colormap, Rgb& color, Pixel& pixel, int client) {
  colormap.screen->ResolveColor(color, *colormap.visual);
  const Channels channels{colormap};
  Pixel found = 0;
  for (const Channel& channel : channels) {
    const auto index =
        IsWritable(colormap) ? FindColor(colormap, channel, color, pixel, false) : FindBestPixel(channel, color);
    if (!index) {
      // Undoes the channels before the failing one: when blue fails, the red and green references
      // are given back. `found` holds just their bits so far.
      for (const Channel& taken : std::span{channels.begin(), &channel}) FreeCell(*taken.cells, taken.IndexOf(found));
      return BadAlloc;
    }
    found |= channel.PixelOf(*index);
  }

  pixel = found;
  color = channels.ColorOf(pixel);
  // While the map is being created, no client is charged with the cell.
  if (colormap.beingCreated) return Success;
  for (const Channel& channel : channels) channel.cells->clientPixels[client].push_back(channel.IndexOf(pixel));
  RegisterColorResource(colormap, client);
  return Success;
}

// Finds a pixel for the colour without charging a client. A matching cell is used without a new
// reference, a free one is marked temporary, and failing both the nearest cell serves.
// FakeFreeColor is the counterpart.
void FakeAllocColor(ColormapRec& colormap, ColorItem& item) {
  Rgb color = item.color;
  colormap.screen->ResolveColor(color, *colormap.visual);
  item.pixel = 0;
  for (const Channel& channel : Channels{colormap}) {
    const auto index = IsWritable(colormap) ? FindColor(colormap, channel, color, 0, true) : std::nullopt;
    item.pixel |= channel.PixelOf(index ? *index : FindBestPixel(channel, color));
  }
}

void FakeFreeColor(ColormapRec& colormap, Pixel pixel) {
  const Channels channels{colormap};
  if (!channels.Contains(pixel)) return;
  for (const Channel& channel : channels) {
    int16_t& refcnt = channel.Entries()[channel.IndexOf(pixel)].refcnt;
    // A cell that was merely matched took no reference, so its count must stay.
    if (refcnt == kAllocTemporary) refcnt = 0;
  }
}

ColorStatus FreeColors(ColormapRec& colormap, int client, std::span<const Pixel> pixels, Pixel planeMask) {
  if (colormap.allAllocated) return {BadAccess};
  if (pixels.empty()) return {};
  const VisualRec& visual = *colormap.visual;
  // The single array of a map that is not decomposed has a mask of all planes, so the visual's
  // depth sets the limit here.
  const Pixel planes = IsDecomposedClass(colormap.visualClass) ? visual.redMask | visual.greenMask | visual.blueMask
                                                               : FullPlaneMask(visual.planes);
  ColorStatus result;
  for (const Channel& channel : Channels{colormap})
    FreeCo(colormap, channel, client, pixels, planeMask & planes, result);
  // Mask bits outside the visual are an error, reported in place of any other, but the pixels have
  // been freed with the remaining bits by then.
  return planeMask & ~planes ? ColorStatus{BadValue, pixels.front() | planeMask} : result;
}

void FreePixels(ColormapRec& colormap, int client) {
  for (const Channel& channel : Channels{colormap}) {
    CellRelease release{colormap, channel, false};
    // The list is taken out whole, so the client holds nothing in the channel afterwards.
    for (const Pixel index : std::exchange(channel.cells->clientPixels[client], {})) release.Free(index);
    release.Report();
  }
}

// The cell must be in use, or freeCount would go up for a cell already counted as free. Counts
// above 1 just drop by one.
void FreeCell(ColorChannel& channel, Pixel index) {
  ColorEntry& entry = channel.entries[index];
  if (entry.refcnt > 1) {
    --entry.refcnt;
    return;
  }
  // The cell keeps the colour it showed, now as its own, and lets go of the components it shared.
  entry = {.local = entry.Color(), .shared = {}};
  ++channel.freeCount;
}

void RegisterColorResource(ColormapRec& colormap, int client) {
  // The owner of the map gets no record. For another client the flag is set in the same step as it
  // is tested, so there is one record per client and map.
  if (ClientIndexOf(colormap.id) == client || std::exchange(colormap.hasColorResource[client], true)) return;
  AddResource(FakeClientID(client), kColorEntryResource, new ColorResource{colormap.id, client});
}

// Takes over the record and deletes it, even when the colormap no longer exists. Clearing the flag
// lets a later allocation register the client again.
void FreeClientPixels(ColorResource& resource, XID) {
  if (ColormapRec* colormap = LookupIDByType(resource.colormap, kColormapResource)) {
    FreePixels(*colormap, resource.client);
    colormap->hasColorResource[resource.client] = false;
  }
  delete &resource;
}

// `colors` must be at least as long as `pixels`. A bad pixel leaves its place in `colors`
// untouched, the rest are still answered, and the last bad one is reported.
ColorStatus QueryColors(ColormapRec& colormap, std::span<const Pixel> pixels, std::span<Rgb> colors) {
  if (colormap.visualClass == VisualClass::PseudoColor) graphicsHooks.PresetFreeCells(colormap, pixels);
  const Channels channels{colormap};
  ColorStatus result;
  for (size_t at = 0; at < pixels.size(); ++at) {
    if (channels.Contains(pixels[at])) {
      colors[at] = channels.ColorOf(pixels[at]);
    } else {
      result = {BadValue, pixels[at]};
    }
  }
  return result;
}

// Items that fail do not hold back the others: the good ones go to the screen together at the end,
// and the last failure is returned.
ColorStatus StoreColors(ColormapRec& colormap, std::span<const ColorItem> items) {
  if (!IsWritable(colormap)) return {BadAccess};
  const Channels channels{colormap};
  ColorStatus result;
  std::vector<ColorItem> stored;
  // A copy, because StoreColor rewrites the colour with the resolved and completed value.
  for (ColorItem item : items) {
    if (const Status status = StoreColor(colormap, channels, item)) {
      result = {status, item.pixel};
    } else {
      stored.push_back(item);
    }
  }
  if (!stored.empty()) colormap.screen->StoreColors(colormap, stored);
  return result;
}

}  // namespace xserver
