/*
 * Gives X windows that OpenGL draws in a child window of their own and keeps it in step with the X
 * window. WindowSurfaceFor creates the child on first use and stores it in the shared state; the
 * wrapped screen functions then move, show, hide and drop it, and the hooks handle a changing
 * parent window or colormap. RegisterGlWindowClass must have succeeded before a surface can be
 * made. FollowWindows puts the wrappers in place, and StopFollowingWindows takes them out and
 * resets everything.
 */
#include "xserver/ext/glx/window_surfaces.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "base/win/module.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/ext/glx/glx_context.h"
#include "xserver/gdi/color/palettes.h"
#include "xserver/gdi/device/native_regions.h"
#include "xserver/gdi/windows/window_private.h"

namespace xserver::glx {
namespace {

constexpr char kClassName[] = "ZT-GLX";

// Asked for only when the config names no format of its own.
PIXELFORMATDESCRIPTOR WindowFormat() {
  PIXELFORMATDESCRIPTOR wanted{};
  wanted.nSize = sizeof wanted;
  wanted.nVersion = 1;
  wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  wanted.iPixelType = PFD_TYPE_RGBA;
  wanted.cColorBits = 24;
  wanted.cAlphaBits = 8;
  wanted.cDepthBits = 32;
  wanted.cStencilBits = 4;
  wanted.iLayerType = PFD_MAIN_PLANE;
  return wanted;
}

// A disabled, transparent child window exactly over the X window, with a DC of its own.
class WindowSurface : public GlSurface {
 public:
  // The window class has CS_OWNDC, so this DC lasts as long as the child and keeps its pixel
  // format, palette and clip between uses.
  WindowSurface(HWND child, int width, int height) : child_(child), dc_(GetDC(child)), width_(width), height_(height) {}
  // Runs when the last shared owner lets go, which can be later than the removal from the map.
  // Windows lets only the thread that created a window destroy it.
  ~WindowSurface() override {
    ReleaseDC(child_, dc_);
    DestroyWindow(child_);
  }

  HDC Dc() const override { return dc_; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Empty, because the picture lives in the window and not in memory.
  std::span<const uint8_t> Pixels() const override { return {}; }
  bool OnScreen() const override { return true; }
  // The leading colons reach the GDI function; without them the name would find this method.
  void SwapBuffers() override { ::SwapBuffers(dc_); }

  HWND Child() const { return child_; }
  uint32_t& ClipSerial() { return clipSerial_; }
  bool needsClear = false;  // drawn while its colormap was not the installed one
  // Only records the size; MoveChild moves the child itself and calls this.
  void Resize(int width, int height) {
    width_ = width;
    height_ = height;
  }

 private:
  HWND child_;
  HDC dc_;
  int width_;
  int height_;
  uint32_t clipSerial_ = 0;  // of the window's drawable when its clip was last taken
};

// The screen's functions from before the wrapping, which the wrappers call on to, and the surfaces
// by window. The keys are plain pointers, so an entry must go before its window record does;
// GlxDestroyWindow sees to that.
struct Followed {
  ScreenRec* screen = nullptr;
  decltype(ScreenRec::CreateColormap) createColormap;
  decltype(ScreenRec::DestroyWindow) destroyWindow;
  decltype(ScreenRec::PositionWindow) positionWindow;
  decltype(ScreenRec::RealizeWindow) realizeWindow;
  decltype(ScreenRec::UnrealizeWindow) unrealizeWindow;
  std::map<const WindowRec*, std::shared_ptr<WindowSurface>> surfaces;
  bool classRegistered = false;
  bool formatsRefused = false;  // a display that offers windows no pixel format offers none later
  win::Palette rgbPalette;      // for RGBA formats of 256 colours that need a palette of their own
};

// A single global, since the wrappers are plain functions that carry no state; so one screen is
// followed at a time.
Followed followed;

// Null for a window that GL has not drawn in.
WindowSurface* SurfaceOf(const WindowRec& window) {
  const auto found = followed.surfaces.find(&window);
  return found == followed.surfaces.end() ? nullptr : found->second.get();
}

// Places the child relative to the client area of its Windows window. With the origin at (100,
// 50), an X window at (110, 60) of 200 × 100 gives (10, 10, 210, 110). An unrealized window is its
// own origin, so its child waits at (0, 0) until GlxRealizeWindow places it.
RECT ChildRect(const WindowRec& window) {
  const Offset origin = window.realized ? ClientAreaOrigin(window) : Offset{window.x, window.y};
  const int x = window.x - origin.x;
  const int y = window.y - origin.y;
  return {x, y, x + window.width, y + window.height};
}

void MoveChild(const WindowRec& window, WindowSurface& surface) {
  const RECT place = ChildRect(window);
  MoveWindow(surface.Child(), place.left, place.top, place.right - place.left, place.bottom - place.top, FALSE);
  surface.Resize(window.width, window.height);
}

// Calls `visit` for every GL window in the window's subtree.
template <class Visit>
void ForGlWindowsIn(const WindowRec& top, Visit&& visit) {
  // Goes through the few GL windows instead of the whole subtree. The visitor must not erase
  // surfaces, which would break the iteration.
  for (auto& [window, surface] : followed.surfaces)
    if (window == &top || IsParent(top, *window)) visit(*window, *surface);
}

// The colours of an RGBA format of 256 colours: each index split into its red, green and blue bits.
win::Palette MakeRgbPalette(const PIXELFORMATDESCRIPTOR& format) {
  constexpr int kColors = 256;
  const auto level = [](int index, int shift, int bits) -> BYTE {
    constexpr BYTE kOneBit[] = {0, 255};
    constexpr BYTE kTwoBits[] = {0, 116, 191, 255};
    constexpr BYTE kThreeBits[] = {0, 63, 104, 139, 171, 200, 229, 255};
    // With red in bits 0 to 2, green in 3 to 5 and blue in 6 to 7, index 77 is 01 001 101 in
    // binary: red 5, green 1 and blue 1, so the levels are 200, 63 and 116. A component of no
    // bits, or of more than three, gives 0.
    const int value = (index >> shift) & ((1 << bits) - 1);
    switch (bits) {
      case 1:
        return kOneBit[value];
      case 2:
        return kTwoBits[value];
      case 3:
        return kThreeBits[value];
      default:
        return 0;
    }
  };
  std::vector<PALETTEENTRY> entries(kColors);
  for (int i = 0; i < kColors; ++i) {
    // PC_NOCOLLAPSE asks for a system palette entry of its own for each colour, instead of a match
    // with one already there.
    entries[i] = {level(i, format.cRedShift, format.cRedBits), level(i, format.cGreenShift, format.cGreenBits),
                  level(i, format.cBlueShift, format.cBlueBits), PC_NOCOLLAPSE};
  }
  return MakePalette(entries);
}

// A format of 256 colours draws through a palette: its own for RGBA where it asks for one, else
// that of the installed colormap.
void SelectGlPalette(HDC dc, const PIXELFORMATDESCRIPTOR& format) {
  constexpr int kPaletteColorBits = 8;
  if (format.cColorBits != kPaletteColorBits) return;
  HPALETTE palette = serverPalettes.colormap.Get();
  if (format.iPixelType == PFD_TYPE_RGBA && (format.dwFlags & PFD_NEED_PALETTE)) {
    // Made at the first need and kept until following stops, since DCs go on using it.
    if (!followed.rgbPalette) followed.rgbPalette = MakeRgbPalette(format);
    palette = followed.rgbPalette.Get();
  }
  if (palette && SelectPalette(dc, palette, FALSE)) RealizePalette(dc);
}

// On a palette display, while GL takes the pixel format and palette of a window whose colormap is not the installed
// one, that colormap is installed, and the earlier one comes back afterwards.
class BindingColormap {
 public:
  explicit BindingColormap(const WindowRec& window) {
    constexpr int kPaletteBits = 8;
    const auto format = std::ranges::find(screenInfo.formats, window.depth, &PixmapFormat::depth);
    // Nothing is swapped on deeper displays, nor once the RGB palette exists.
    if (format == screenInfo.formats.end() || format->bitsPerPixel > kPaletteBits || followed.rgbPalette) return;
    ColormapRec* installed = serverPalettes.installed;
    const XID wanted = window.Colormap();
    if (wanted == kNone || (installed && installed->id == wanted)) return;
    ColormapRec* own = LookupIDByType(wanted, kColormapResource);
    if (!own) return;
    // Set only when a swap really follows, so the destructor undoes nothing otherwise. If no
    // colormap was installed before, the window's own stays.
    earlier_ = installed;
    own->screen->InstallColormap(*own);
  }
  BindingColormap(const BindingColormap&) = delete;
  BindingColormap& operator=(const BindingColormap&) = delete;
  ~BindingColormap() {
    if (earlier_) earlier_->screen->InstallColormap(*earlier_);
  }

 private:
  ColormapRec* earlier_ = nullptr;
};

// A StaticColor colormap that GL draws through holds the lower colours of the default colormap and
// a cube of 6 × 6 × 6 colours above them.
bool GlxCreateColormap(ColormapRec& colormap) {
  // The cube ends at 40 + 6 × 6 × 6 − 1 = 255, hence the demand for 256 entries below. Red 1,
  // green 2 and blue 3 land at 40 + 36 + 12 + 3 = 91 with the values 0x3300, 0x6600 and 0x9900;
  // the highest level is 5 × 0x3300 = 0xFF00.
  constexpr size_t kDefaultColors = 40;
  constexpr int kCubeSide = 6;
  constexpr uint16_t kCubeStep = 0x3300;
  ScreenRec& screen = *followed.screen;
  // The screen has its earlier function back for the length of the call, and the wrapper returns
  // right after it.
  screen.CreateColormap = followed.createColormap;
  const bool made = screen.CreateColormap ? screen.CreateColormap(colormap) : true;
  screen.CreateColormap = &GlxCreateColormap;
  const ColormapRec* standard = LookupIDByType(screen.defColormap, kColormapResource);
  std::vector<ColorEntry>& entries = colormap.red.entries;
  if (colormap.visualClass != VisualClass::StaticColor || !standard || entries.size() < 256) return made;
  for (size_t i = 0; i < kDefaultColors && i < standard->red.entries.size(); ++i)
    entries[i].local = standard->red.entries[i].Color();
  for (int r = 0; r < kCubeSide; ++r)
    for (int g = 0; g < kCubeSide; ++g)
      for (int b = 0; b < kCubeSide; ++b)
        entries[kDefaultColors + 36 * r + 6 * g + b].local = {static_cast<uint16_t>(r * kCubeStep),
                                                              static_cast<uint16_t>(g * kCubeStep),
                                                              static_cast<uint16_t>(b * kCubeStep)};
  return made;
}

bool GlxDestroyWindow(WindowRec& window) {
  // The surface is forgotten while the map still holds it, so the reference stays valid, and the
  // entry goes before the earlier function handles the window that is its key.
  if (const auto found = followed.surfaces.find(&window); found != followed.surfaces.end()) {
    ShowWindow(found->second->Child(), SW_HIDE);
    ForgetSurface(*found->second);
    followed.surfaces.erase(found);
  }
  return followed.destroyWindow(window);
}

bool GlxPositionWindow(WindowRec& window, int x, int y) {
  // The earlier function runs first, so the children are placed by the new positions. Windows
  // below this one move with it, so their children follow too; unrealized ones are placed when
  // they are realized.
  const bool result = followed.positionWindow(window, x, y);
  ForGlWindowsIn(window, [](const WindowRec& moved, WindowSurface& surface) {
    if (moved.realized) MoveChild(moved, surface);
  });
  return result;
}

bool GlxRealizeWindow(WindowRec& window) {
  const bool result = followed.realizeWindow(window);
  if (WindowSurface* surface = SurfaceOf(window)) {
    MoveChild(window, *surface);
    // SW_SHOWNA shows the child without activating it, so the focus stays where it was.
    ShowWindow(surface->Child(), SW_SHOWNA);
  }
  return result;
}

bool GlxUnrealizeWindow(WindowRec& window) {
  if (WindowSurface* surface = SurfaceOf(window)) ShowWindow(surface->Child(), SW_HIDE);
  return followed.unrealizeWindow(window);
}

// The Windows window that draws these X windows goes: their children wait without a parent.
void ParentGoing(WindowRec& top) {
  // Windows destroys child windows along with their parent. Taken out of it first, they keep their
  // DC and pixel format until ParentChanged gives them a new one.
  ForGlWindowsIn(top, [](const WindowRec&, WindowSurface& surface) {
    ShowWindow(surface.Child(), SW_HIDE);
    SetParent(surface.Child(), nullptr);
  });
}

void ParentChanged(WindowRec& top) {
  ForGlWindowsIn(top, [](const WindowRec& window, WindowSurface& surface) {
    const HWND parent = HwndOf(window);
    // Without a new parent the child stays hidden and apart, and a window cannot become its own
    // parent.
    if (!parent || parent == surface.Child()) return;
    // The new parent comes before the move, because the child's position is relative to it.
    SetParent(surface.Child(), parent);
    MoveChild(window, surface);
    if (window.realized) ShowWindow(surface.Child(), SW_SHOWNA);
  });
}

// A newly installed colormap changes what a palette DC shows: its contexts are made current anew,
// and a window drawn in other colours meanwhile is cleared for its client to draw again.
void ColormapInstalled(ColormapRec& colormap) {
  for (auto& [window, surface] : followed.surfaces) {
    if (!window->realized || window->Colormap() != colormap.id) continue;
    ForceRebind(window->id);
    // The flag is taken and reset in one step, so each spell of drawing in other colours leads to
    // one clearing.
    if (!std::exchange(surface->needsClear, false)) continue;
    WindowRec& cleared = const_cast<WindowRec&>(*window);
    cleared.screen->ClearToBackground(cleared, 0, 0, cleared.width, cleared.height, true);
  }
}

// The config's format where it names one of the display's; else the closest to an RGBA window format.
int SetWindowFormat(HDC dc, int configFormat, PIXELFORMATDESCRIPTOR& chosen) {
  // Returns the format's number, 0 when there is none to be had or described, and -1 when this
  // window refuses it. Windows lets a window's pixel format be set only once, so the choice is
  // final for the child.
  const PIXELFORMATDESCRIPTOR wanted = WindowFormat();
  const int format = configFormat > 0 ? configFormat : ChoosePixelFormat(dc, &wanted);
  if (format <= 0 || DescribePixelFormat(dc, format, sizeof chosen, &chosen) == 0) return 0;
  return SetPixelFormat(dc, format, &chosen) ? format : -1;
}

}  // namespace

void ClipToWindow(const WindowRec& window) {
  WindowSurface* surface = SurfaceOf(window);
  if (!surface || !window.realized) return;
  // Noted before the early return below, since the colours can be wrong even when the clip has not
  // changed.
  if (serverPalettes.installed && window.Colormap() != serverPalettes.installed->id) surface->needsClear = true;
  // An unchanged serial number means the clip on the DC still holds, which spares building a
  // region for every drawing.
  if (surface->ClipSerial() == window.serialNumber) return;
  surface->ClipSerial() = window.serialNumber;
  const BoxRec whole{window.x, window.y, static_cast<int16_t>(window.x + window.width),
                     static_cast<int16_t>(window.y + window.height)};
  // A window in full view needs no region; the null one removes whatever clip an earlier call
  // left.
  if (window.clipList.BoxCount() == 1 && window.clipList.Extents() == whole) {
    SelectClipRgn(surface->Dc(), nullptr);
    return;
  }
  // The clip list is in screen coordinates and the DC starts at the window's corner. For a window
  // at (100, 50), a box from (120, 60) to (150, 80) becomes (20, 10) to (50, 30).
  const win::Region shown = gdiRegionToHrgn(window.clipList, Offset{-window.x, -window.y});
  SelectClipRgn(surface->Dc(), shown);  // which keeps a copy
}

bool RegisterGlWindowClass() {
  WNDCLASSA windowClass{};
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = win::ThisModule();
  windowClass.lpszClassName = kClassName;
  // A class left from an earlier registration serves as well, so that error counts as success.
  followed.classRegistered = RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return followed.classRegistered;
}

void UnregisterGlWindowClass() {
  if (followed.classRegistered) UnregisterClassA(kClassName, win::ThisModule());
  followed.classRegistered = false;
}

std::shared_ptr<GlSurface> WindowSurfaceFor(WindowRec& window, int configFormat) {
  // An existing surface is returned whatever format is asked for, as its child cannot change it
  // any more.
  if (const auto found = followed.surfaces.find(&window); found != followed.surfaces.end()) return found->second;
  const HWND parent = HwndOf(window);
  if (!parent || !followed.classRegistered || followed.formatsRefused) return nullptr;
  const RECT place = ChildRect(window);
  // Created without WS_VISIBLE, so nothing shows before the format is set.
  const HWND child =
      CreateWindowExA(WS_EX_TRANSPARENT, kClassName, nullptr, WS_CHILD | WS_DISABLED, place.left, place.top,
                      place.right - place.left, place.bottom - place.top, parent, nullptr, win::ThisModule(), nullptr);
  if (!child) return nullptr;
  auto surface = std::make_shared<WindowSurface>(child, window.width, window.height);
  // Must live across both the format and the palette selection. Declared after the surface, it is
  // destroyed first, so the earlier colormap is back before a failed child goes.
  const BindingColormap colormap{window};
  PIXELFORMATDESCRIPTOR chosen{};
  const int format = surface->Dc() ? SetWindowFormat(surface->Dc(), configFormat, chosen) : 0;
  if (format <= 0) {
    // Zero, which a missing DC gives too, makes every later request for a new surface fail at once
    // until following stops; -1 fails this window alone.
    followed.formatsRefused = format == 0;
    return nullptr;  // which destroys the child
  }
  SelectGlPalette(surface->Dc(), chosen);
  if (window.realized) ShowWindow(child, SW_SHOWNA);
  // Stored only once it is complete, so the wrappers and hooks never meet a child without a
  // format.
  followed.surfaces[&window] = surface;
  return surface;
}

// Must not run twice without StopFollowingWindows in between: the wrappers would be saved as the
// earlier functions and call themselves without end.
void FollowWindows(ScreenRec& screen) {
  followed.screen = &screen;
  followed.createColormap = screen.CreateColormap;
  screen.CreateColormap = &GlxCreateColormap;
  followed.destroyWindow = screen.DestroyWindow;
  followed.positionWindow = screen.PositionWindow;
  followed.realizeWindow = screen.RealizeWindow;
  followed.unrealizeWindow = screen.UnrealizeWindow;
  screen.DestroyWindow = &GlxDestroyWindow;
  screen.PositionWindow = &GlxPositionWindow;
  screen.RealizeWindow = &GlxRealizeWindow;
  screen.UnrealizeWindow = &GlxUnrealizeWindow;
  glxHooks.WindowsParentGoing = &ParentGoing;
  glxHooks.WindowsParentChanged = &ParentChanged;
  glxHooks.ColormapInstalled = &ColormapInstalled;
}

void StopFollowingWindows() {
  // The hooks go first, so none can reach the surfaces while they are being dropped. The surfaces
  // go before the class, which Windows does not unregister while a window of it exists.
  glxHooks = {};
  followed.surfaces.clear();
  if (ScreenRec* screen = followed.screen) {
    // A function is put back only where the wrapper is still in place, so one set over it later is
    // not lost.
    if (screen->CreateColormap == &GlxCreateColormap) screen->CreateColormap = followed.createColormap;
    if (screen->DestroyWindow == &GlxDestroyWindow) screen->DestroyWindow = followed.destroyWindow;
    if (screen->PositionWindow == &GlxPositionWindow) screen->PositionWindow = followed.positionWindow;
    if (screen->RealizeWindow == &GlxRealizeWindow) screen->RealizeWindow = followed.realizeWindow;
    if (screen->UnrealizeWindow == &GlxUnrealizeWindow) screen->UnrealizeWindow = followed.unrealizeWindow;
  }
  UnregisterGlWindowClass();
  followed = {};
}

}  // namespace xserver::glx
