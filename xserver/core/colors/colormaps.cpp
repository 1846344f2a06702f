/*
 * Creates, copies and destroys colormaps, and tells windows when theirs is installed, uninstalled
 * or gone. A new map gets its channels filled in, is registered as a resource and is then offered
 * to the screen; from registration on, it is released through FreeResource, which ends in
 * FreeColormap. In each channel the entries, the free count and the per-client pixel lists
 * describe the same cells and must change together.
 */
#include "xserver/core/colors/colormaps.h"

#include <algorithm>
#include <numeric>

#include "xserver/core/colors/color_allocation.h"
#include "xserver/core/dispatch/privates.h"
#include "xserver/core/events/delivery.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/windows/window_attributes.h"
#include "xserver/core/windows/window_tree.h"

namespace xserver {
namespace {

void SetUpChannel(ColorChannel& channel, size_t size, ColormapAlloc alloc, int client) {
  channel.entries.resize(size);
  channel.freeCount = static_cast<int>(size);
  // With All, the client owns each cell from the start: none is free, and its list runs from 0 to
  // size - 1, so 0 to 255 for 256 entries.
  if (alloc != ColormapAlloc::All) return;
  for (ColorEntry& entry : channel.entries) entry.refcnt = kAllocPrivate;
  channel.freeCount = 0;
  std::vector<Pixel>& pixels = channel.clientPixels[client];
  pixels.resize(size);
  std::iota(pixels.begin(), pixels.end(), 0);
}

void TellWindows(ScreenRec& screen, XID colormap, ColormapState state) {
  WalkTree(screen, [&](WindowRec& window) {
    if ((window.AllEventMasks() & EventMask::ColormapChange) && window.Colormap() == colormap) {
      DeliverEvents(window, ColormapNotifyEvent{.window = window.id, .colormap = colormap, .state = state});
    }
    return Walk::Children;
  });
}

void TellNoMap(ScreenRec& screen, XID colormap) {
  // Collected first: a window that inherits the colormap must be told too.
  std::vector<WindowRec*> users;
  WalkTree(screen, [&](WindowRec& window) {
    if (window.Inherited().colormap == colormap) users.push_back(&window);
    return Walk::Children;
  });
  for (WindowRec* window : users) {
    if (window->windowClass != WindowClass::InputOnly) {
      DeliverEvents(*window, ColormapNotifyEvent{.window = window->id, .colormap = kNone, .isNew = true});
    }
    // A window with a parent is left without a colormap, while the root falls back to the screen's
    // default.
    if (window->optional) window->optional->colormap = window->parent ? kNone : screen.defColormap;
    CheckWindowOptionalNeed(*window);
  }
}

// Moves the client's cells from one colormap to the same places in another.
void CopyFree(ColorChannel& source, ColorChannel& destination, int client, bool writable) {
  // The source's list is emptied by the move, so freeing the client's cells there later cannot
  // release them twice.
  destination.clientPixels[client] = std::exchange(source.clientPixels[client], {});
  if (!writable) return;
  for (const Pixel index : destination.clientPixels[client]) {
    ColorEntry& entry = destination.entries[index];
    // A pixel is listed once for each time the client allocated it. With the list 5, 5 and a
    // source count of 3, the first pass copies the entry with count 1 and the second raises it to
    // 2, leaving the source with 1 for the other holder.
    if (entry.refcnt > 0) {
      ++entry.refcnt;
    } else {
      entry = source.entries[index];
      entry.refcnt = std::min<int16_t>(entry.refcnt, 1);
      --destination.freeCount;
    }
    FreeCell(source, index);
  }
}

}  // namespace

CreatedColormap CreateColormap(XID id, ScreenRec& screen, const VisualRec& visual, ColormapAlloc alloc, int client) {
  const bool writable = IsDynamicClass(visual.visualClass);
  // Only the server, client 0, may ask for all cells of a read-only class.
  if (!writable && alloc == ColormapAlloc::All && client != 0) return {BadMatch};

  ColormapRec& colormap = *new ColormapRec;
  colormap.devPrivates.resize(ColormapPrivateCount(), DevUnion{});
  colormap.visual = &visual;
  colormap.id = id;
  colormap.screen = &screen;
  colormap.visualClass = visual.visualClass;
  colormap.isDefault = id == screen.defColormap;
  colormap.allAllocated = writable && alloc == ColormapAlloc::All;
  for (const Channel& channel : Channels{colormap}) {
    // A decomposed class has a table for each component, sized by its own mask: a highest index of
    // 255 gives 256 entries.
    const size_t size =
        IsDecomposedClass(visual.visualClass) ? channel.IndexOf(kAllPlanes) + 1 : visual.colormapEntries;
    SetUpChannel(*channel.cells, size, alloc, client);
  }
  if (!AddResource(id, kColormapResource, &colormap)) return {BadAlloc};

  colormap.beingCreated = true;
  if (!screen.CreateColormap(colormap)) {
    // The map is already registered, so it must go through the resource table, which also deletes
    // it.
    FreeResource(id);
    return {BadAlloc};
  }
  colormap.beingCreated = false;
  return {Success, &colormap};
}

Status CopyColormapAndFree(XID newId, ColormapRec& source, int client) {
  // True when the map was created with all cells allocated and belongs to this client; then whole
  // tables are copied instead of single cells.
  const bool whole = source.allAllocated && ClientIndexOf(source.id) == client;
  const auto [status, copy] =
      CreateColormap(newId, *source.screen, *source.visual, whole ? ColormapAlloc::All : ColormapAlloc::None, client);
  if (!copy) return status;

  const bool writable = IsDynamicClass(source.visualClass);
  const Channels from{source};
  const Channels to{*copy};
  for (size_t channel = 0; channel < from.size(); ++channel) {
    if (whole) {
      to[channel].Entries() = from[channel].Entries();
    } else {
      CopyFree(*from[channel].cells, *to[channel].cells, client, writable);
    }
  }
  if (whole) {
    source.allAllocated = false;
    FreePixels(source, client);
  }
  // So far only the tables in memory have changed; the screen learns the colours here.
  if (writable) UpdateColors(*copy);
  return Success;
}

void FreeColormap(ColormapRec& colormap, XID id) {
  ScreenRec& screen = *colormap.screen;
  // For a map with a server id there is no uninstalling and no telling of windows. Otherwise both
  // come before the delete, since the screen's functions still use the map.
  if (ClientIndexOf(id) != 0) {
    screen.UninstallColormap(colormap);
    TellNoMap(screen, id);
  }
  screen.DestroyColormap(colormap);
  delete &colormap;
}

bool IsMapInstalled(XID colormap, ScreenRec& screen) {
  return std::ranges::count(screen.ListInstalledColormaps(screen), colormap) != 0;
}

void TellLostMap(ScreenRec& screen, XID colormap) { TellWindows(screen, colormap, ColormapState::Uninstalled); }

void TellGainedMap(ScreenRec& screen, XID colormap) { TellWindows(screen, colormap, ColormapState::Installed); }

void UpdateColors(ColormapRec& colormap) {
  const Channels channels{colormap};
  std::vector<ColorItem> items;
  for (Pixel index = 0; index < colormap.visual->colormapEntries; ++index) {
    Pixel pixel = 0;
    bool inUse = false;
    for (const Channel& channel : channels) {
      // Channels can differ in size. With 32 reds, 64 greens and 32 blues, index 40 puts only
      // green bits into the pixel.
      if (index >= channel.Entries().size()) continue;
      pixel |= channel.PixelOf(index);
      inUse |= channel.Entries()[index].refcnt != 0;
    }
    if (inUse) items.push_back({pixel, channels.ColorOf(pixel), ColorFlag::All, 0});
  }
  if (!items.empty()) colormap.screen->StoreColors(colormap, items);
}

}  // namespace xserver
