/*
 * Supplies the screen's colormap procedures and ties them to serverPalettes, whose installed
 * pointer the palette code reads. Creating a colormap fills its cells and notes its id for the
 * client; installing one moves the pointer, tells the clients and, on a palette display, loads and
 * realises the colours. Storing colours takes one of three ways: a repaint where there is no
 * palette, animation of the entries in place, or an update of the logical palette.
 * InstallColormapProcedures has to run before a client's last colormap can be looked up.
 */
#include "xserver/gdi/color/colormaps.h"

#include "xserver/core/colors/colormaps.h"
#include "xserver/core/dispatch/client.h"
#include "xserver/core/dispatch/privates.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/gdi/color/foreground_palette.h"
#include "xserver/gdi/color/initial_colors.h"
#include "xserver/gdi/color/palettes.h"
#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/device/native_regions.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/windows/hwnd_map.h"
#include "xserver/gdi/windows/window_private.h"

namespace xserver {
namespace {

// The client private that holds the last colormap that the client made, which its pixmaps use.
int lastColormapIndex = -1;

XID* LastColormapOf(const ClientRec* client) { return client ? PrivateOf<XID>(*client, lastColormapIndex) : nullptr; }

bool gdiCreateColormap(ColormapRec& colormap) {
  if (XID* const last = LastColormapOf(clientTable.requestingClient)) *last = colormap.id;
  FillInitialColors(colormap);
  return true;
}

// The pointer moves before the palette is updated, because gdiUpdateWholePalette takes its colours
// from the installed colormap. Installing the same colormap twice tells nobody and touches no
// palette.
void gdiInstallColormap(ColormapRec& colormap) {
  ColormapRec* const earlier = serverPalettes.installed;
  if (earlier == &colormap) return;
  if (earlier) TellLostMap(*colormap.screen, earlier->id);
  serverPalettes.installed = &colormap;
  TellGainedMap(*colormap.screen, colormap.id);
  if (Display().HasPalette()) {
    gdiUpdateWholePalette();
    if (serverPalettes.window) gdiRealizeWindowPalette(serverPalettes.window, false);
  }
  glxHooks.ColormapInstalled(colormap);
}

void gdiUninstallColormap(ColormapRec& colormap) {
  // The default colormap can only be displaced by another one. When any other is uninstalled, the
  // default takes its place through the screen procedure.
  if (&colormap != serverPalettes.installed || colormap.isDefault) return;
  ColormapRec* const standard = LookupIDByType(colormap.screen->defColormap, kColormapResource);
  if (standard) colormap.screen->InstallColormap(*standard);
}

void gdiDestroyColormap(ColormapRec& colormap) {
  gdiUninstallColormap(colormap);
  // Still installed here if it is the default, or if the default could not be found; the pointer
  // would otherwise outlive the record.
  if (&colormap == serverPalettes.installed) serverPalettes.installed = nullptr;
}

std::vector<XID> gdiListInstalledColormaps(ScreenRec& /*screen*/) {
  if (!serverPalettes.installed) return {};
  return {serverPalettes.installed->id};
}

// Without a palette, pixels on the screen keep their old colours until the client draws them again.
void RepaintWindowsOf(const ClientRec& client) {
  // The walk goes down through windows that have no HWND or belong to another client, and stops at
  // the first matching window on each branch. A window that is not viewable ends its branch at
  // once.
  WalkTree(TheScreen(), [&](WindowRec& window) {
    if (!window.viewable) return Walk::SkipChildren;
    if (ClientOf(window.id) != &client || !HwndOf(window)) return Walk::Children;
    const RegionRec shown = NotClippedByChildren(window);
    for (const BoxRec& box : shown.Boxes()) {
      const RECT area = NativeRect(box, -ClientAreaOrigin(window));
      InvalidateRect(HwndOf(window), &area, FALSE);
    }
    return Walk::SkipChildren;
  });
}

void gdiStoreColors(ColormapRec& colormap, std::span<const ColorItem> items) {
  if (&colormap != serverPalettes.installed || items.empty()) return;
  const bool direct = SettingOn(Setting::DirectColormapWrites);
  if (!Display().HasPalette()) {
    const ClientRec* const client = clientTable.requestingClient;
    // A cell that has just been allocated is not on the screen yet.
    const auto rewritten = [&](const ColorItem& item) { return colormap.red.entries[item.pixel].refcnt <= 0; };
    // The class is tested before the cells, since rewritten uses the pixel as a plain index into
    // the red cells. A cell with a positive refcnt causes no repaint.
    if (colormap.visualClass == VisualClass::PseudoColor && !direct && client &&
        std::ranges::any_of(items, rewritten)) {
      RepaintWindowsOf(*client);
    }
    return;
  }

  // Changing colours in place needs a class with writable cells and either the setting or an X
  // window in the foreground. If a pixel lies outside the used entries, gdiAnimateColors refuses
  // and the whole palette is updated, which can also change its size. Where animation is ruled
  // out, a single cell is updated alone.
  const bool inPlace = IsDynamicClass(colormap.visualClass) && (direct || LookupWindowByHwnd(GetForegroundWindow()));
  if (inPlace && gdiAnimateColors(items)) return;
  if (!inPlace && items.size() == 1) return gdiUpdatePalette(static_cast<int>(items.front().pixel), 1);
  gdiUpdateWholePalette();
}

void gdiResolveColor(Rgb& color, const VisualRec& visual) {
  constexpr int kHighColorDepth = 16;
  if (presettingStaticCells) return;
  if (visual.visualClass <= VisualClass::GrayScale) {
    const uint16_t grey = Luminance(color);
    color = {grey, grey, grey};
  }
  // Both ways pass through a COLORREF, so the result has at most 8 significant bits per component.
  // GetNearestColor is asked only above 16 bits per pixel.
  const bool askDisplay = visual.visualClass == VisualClass::TrueColor && gdiGetScreenDepth() > kHighColorDepth;
  color = RgbOf(askDisplay ? GetNearestColor(DisplayDC(), ColorOf(color)) : ColorOf(color));
}

}  // namespace

void InstallColormapProcedures(ScreenRec& screen) {
  lastColormapIndex = AllocateClientPrivateIndex();
  AllocateClientPrivate(lastColormapIndex, sizeof(XID));
  screen.CreateColormap = gdiCreateColormap;
  screen.DestroyColormap = gdiDestroyColormap;
  screen.InstallColormap = gdiInstallColormap;
  screen.UninstallColormap = gdiUninstallColormap;
  screen.ListInstalledColormaps = gdiListInstalledColormaps;
  screen.StoreColors = gdiStoreColors;
  screen.ResolveColor = gdiResolveColor;
}

// The id may be kNone or name a colormap that has since been freed; both fall back to the screen's
// default. The result is null only if the default cannot be found either.
ColormapRec* gdiDrawableColormap(const DrawableRec& drawable) {
  XID id = kNone;
  if (drawable.IsWindow()) {
    id = AsWindow(drawable).Colormap();
  } else if (const XID* const last = LastColormapOf(clientTable.requestingClient)) {
    id = *last;
  }
  ColormapRec* const own = id != kNone ? LookupIDByType(id, kColormapResource) : nullptr;
  return own ? own : LookupIDByType(drawable.screen->defColormap, kColormapResource);
}

void gdiPresetFreeCells(ColormapRec& colormap, std::span<const Pixel> pixels) {
  // The free cells of other classes keep their own colours.
  if (colormap.visualClass != VisualClass::PseudoColor || !Display().HasPalette()) return;
  auto& cells = colormap.red.entries;
  std::vector<PALETTEENTRY> shown(cells.size());
  GetSystemPaletteEntries(DisplayDC(), 0, static_cast<UINT>(shown.size()), shown.data());
  for (const Pixel pixel : pixels) {
    // Only the local colour changes and the refcnt stays 0, so the cell is still free afterwards.
    // Pixels out of range and allocated cells are passed over.
    if (pixel >= cells.size() || cells[pixel].refcnt != 0) continue;
    cells[pixel].local = RgbOf(RGB(shown[pixel].peRed, shown[pixel].peGreen, shown[pixel].peBlue));
  }
}

}  // namespace xserver
