#include "xserver/gdi/screen/screen_init.h"

#include <new>

#include "xserver/core/allocator/allocator.h"
#include "xserver/core/colors/color_allocation.h"
#include "xserver/core/colors/color_names.h"
#include "xserver/core/colors/colormaps.h"
#include "xserver/core/dispatch/privates.h"
#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/input/device.h"
#include "xserver/core/report/report.h"
#include "xserver/core/resources/resource_table.h"
#include "xserver/core/resources/resources.h"
#include "xserver/gdi/batching/pending_batch.h"
#include "xserver/gdi/color/colormaps.h"
#include "xserver/gdi/color/palettes.h"
#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/cursor/cursors.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/drawing/points.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/gdi/gc/validation.h"
#include "xserver/gdi/images/images.h"
#include "xserver/gdi/pixmaps/bitmap_cache.h"
#include "xserver/gdi/pixmaps/patterns.h"
#include "xserver/gdi/screen/request_overrides.h"
#include "xserver/gdi/screen/tree_procedures.h"
#include "xserver/gdi/screen/visuals.h"
#include "xserver/gdi/text/windows_fonts.h"
#include "xserver/gdi/windows/hwnd_map.h"
#include "xserver/gdi/windows/window_private.h"
#include "xserver/mi/scan/figures.h"

namespace xserver {
namespace {

// Unless it is given, the size is what fits into the work area.
Offset ScreenWindowSize() {
  const DisplayMetrics& display = Display();
  const Offset frame = SettingOn(Setting::FramedScreenWindow) ? display.frameSize + display.frameSize : Offset{};
  const Offset asked{ActiveSetting(Setting::ScreenWidth), ActiveSetting(Setting::ScreenHeight)};
  return {asked.x != 0 ? asked.x : display.workArea.Width() - frame.x,
          asked.y != 0 ? asked.y : display.workArea.Height() - display.captionHeight - frame.y};
}

void SetScreenSize(ScreenRec& screen) {
  const Offset display = Display().screenSize;
  const Offset size = desktopState.screenWindowMode && !SettingOn(Setting::FullScreen) ? ScreenWindowSize() : display;
  screen.width = ClampCoordinate(size.x);
  screen.height = ClampCoordinate(size.y);
  screen.mmWidth = ClampCoordinate(int64_t{size.x} * ActiveSetting(Setting::ScreenWidthMm) / display.x);
  screen.mmHeight = ClampCoordinate(int64_t{size.y} * ActiveSetting(Setting::ScreenHeightMm) / display.y);
}

Pixel AllocateNamedColor(ColormapRec& colormap, std::string_view name, COLORREF fallback) {
  Rgb color = OsLookupColor(name).value_or(RgbOf(fallback));
  Pixel pixel = 0;
  if (AllocColor(colormap, color, pixel, 0) != Success) {
    ReportServerFatalError(Message::GraphicsFatalError, "Can't allocate black or white pixels");
  }
  return pixel;
}

bool CreateDefaultColormap(ScreenRec& screen) {
  const VisualRec& visual = *screen.FindVisual(screen.rootVisual);
  if (!gdiInitPalettes(visual.visualClass)) return false;
  screen.defColormap = FakeClientID(0);
  ColormapRec* const colormap = CreateColormap(screen.defColormap, screen, visual, ColormapAlloc::None, 0).colormap;
  if (!colormap) return false;

  screen.InstallColormap(*colormap);
  screen.blackPixel = AllocateNamedColor(*colormap, "black", kBlack);
  screen.whitePixel = AllocateNamedColor(*colormap, "white", kWhite);
  if (screen.rootDepth == kTrueColorDepth) screen.whitePixel = kWhite;
  return true;
}

void gdiQueryBestSize(SizeClass sizeClass, uint16_t& width, uint16_t& height, ScreenRec& /*screen*/) {
  const Offset best =
      sizeClass == SizeClass::Cursor ? Display().cursorSize : Offset{gdiPatternSize(), gdiPatternSize()};
  width = static_cast<uint16_t>(best.x);
  height = static_cast<uint16_t>(best.y);
}

void gdiCloseScreen(ScreenRec& /*screen*/) {
  // The devices have been closed; what still points at them goes too.
  inputInfo = {};
  gdiHooks.ClearClipboardImportState();
  RemoveRequestOverrides();
  ClearHwndResources();
  gdiFreeTextScratch();
  gdiFreeHatchBrush();
  gdiFreePalettes();
  gdiFlushBitmapCache();
  FreeArcSpanCache();
}

void InstallProcedures(ScreenRec& screen) {
  screen.CloseScreen = gdiCloseScreen;
  screen.QueryBestSize = gdiQueryBestSize;
  screen.GetImage = gdiGetImage;
  screen.CreatePixmap = gdiCreatePixmap;
  screen.DestroyPixmap = gdiDestroyPixmap;
  screen.CreateGC = gdiCreateGC;
  InstallRegionProcedures(screen);
  screen.BitmapToRegion = gdiBitmapToRegion;
  screen.RealizeFont = gdiRealizeFont;
  screen.UnrealizeFont = gdiUnrealizeFont;
  InstallTreeProcedures(screen);
  InstallCursorProcedures(screen);
  InstallColormapProcedures(screen);
}

// The window and GC words of this layer; their objects are made with the window's Windows window and with the GC.
// False when the registries cannot grow, which fails the screen.
bool AllocatePrivates(ScreenRec& screen) {
  try {
    gdiWindowPrivateIndex = AllocateWindowPrivateIndex();
    gdiGCPrivateIndex = AllocateGCPrivateIndex();
    return AllocateWindowPrivate(screen, gdiWindowPrivateIndex, 0) && AllocateGCPrivate(screen, gdiGCPrivateIndex, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

void gdiPoolNames() {
  constexpr uint32_t kFloor = 0x20000;
  constexpr size_t kRegionStoreBoxes = 16;
  const struct {
    size_t size;
    std::string_view label;
  } pools[] = {
      {sizeof(PixmapRec), "Pixmaps"},
      {sizeof(ValidateRec), "Validation Records"},
      {sizeof(ResourceRec), "Resources"},
      {kRegionStoreBoxes * sizeof(BoxRec), "Regions"},
  };
  for (const auto& [size, label] : pools) CreateSizeClassPool(size, kFloor, label);
}

void InstallGdi() {
  graphicsHooks.NamePools = gdiPoolNames;
  graphicsHooks.ClientClosed = gdiShrinkPalette;
  graphicsHooks.EmptyBitmapCache = gdiFlushBitmapCache;
  graphicsHooks.PresetFreeCells = gdiPresetFreeCells;
  InstallBatching();
}

bool gdiScreenInit(ScreenRec& screen) {
  UpdateWorkArea();
  if (gdiVisualClassMask() == 0) return false;
  desktopState.screenWindowMode = SettingOn(Setting::ScreenWindowMode);
  backingStorePolicy = {};

  if (!AllocatePrivates(screen)) return false;
  ChooseVisuals(screen);
  SetScreenSize(screen);
  InstallProcedures(screen);
  if (!gdiMakeTextScratch(screen)) return false;
  if (!CreateDefaultColormap(screen)) return false;
  InstallRequestOverrides();
  return true;
}

}  // namespace xserver
