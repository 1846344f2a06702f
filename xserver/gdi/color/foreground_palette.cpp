/*
 * Decides which window has the system palette and realises serverPalettes.colormap for it. Palette
 * messages and activation lead to gdiRealizeWindowPalette, which first brings the static-colour
 * mode into line with the installed colormap and afterwards compares some system entries to see
 * whether the mapping took. serverPalettes.window names the X window that holds the palette and is
 * null while none does; gdiFitSystemPalette works only in that second state. Realising a palette
 * can bring further palette messages, so two static flags stop re-entry.
 */
#include "xserver/gdi/color/foreground_palette.h"

#include "base/scope_guard.h"
#include "base/win/guards.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/resources/resources.h"
#include "xserver/gdi/color/palettes.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/windows/hwnd_map.h"

namespace xserver {
namespace {

bool InstalledKeepsStatics() { return serverPalettes.installed && KeepsStaticColors(*serverPalettes.installed); }

// noStatic mirrors the system's mode. gdiRealizeWindowPalette compares it with what the installed
// colormap wants, and gdiFreePalettes uses it to give the static colours back.
void UseStaticColors(bool use) {
  SetSystemPaletteUse(DisplayDC(), use ? SYSPAL_STATIC : SYSPAL_NOSTATIC);
  serverPalettes.noStatic = !use;
}

bool SameColor(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

std::vector<PALETTEENTRY> SystemEntries(int first, size_t count) {
  std::vector<PALETTEENTRY> entries(count);
  GetSystemPaletteEntries(DisplayDC(), first, static_cast<UINT>(count), entries.data());
  return entries;
}

// Samples eight entries instead of all. The palette's first entry belongs at half the static
// count, so with 20 static colours kept the system entries 10 to 17 are compared, and with 2 the
// entries 1 to 8. With nothing to compare the answer is true, so that no caller tries again.
bool gdiSystemPaletteMatches() {
  constexpr size_t kComparedEntries = 8;
  if (!serverPalettes.installed || serverPalettes.entries.size() < kComparedEntries) return true;
  const auto shown = SystemEntries(gdiStaticColorCount(*serverPalettes.installed) / 2, kComparedEntries);
  return std::ranges::equal(shown, std::span{serverPalettes.entries}.first(kComparedEntries), SameColor);
}

// A background palette gets the free entries in order. Leaving out as many colours as the foreground program has taken
// entries puts the others on their own indices.
void gdiFitSystemPalette() {
  static bool fitting = false;
  ServerPalettes& palettes = serverPalettes;
  if (!SettingOn(Setting::FitSystemPalette) || palettes.window || fitting || !palettes.installed) return;
  const base::ScopedValue running{fitting, true};

  static std::vector<PALETTEENTRY> colors;
  // The copy is refreshed only after palettes.entries has changed. Its flags are rewritten on
  // every run, which leaves those of the server's own entries alone.
  if (std::exchange(palettes.entriesChanged, false)) colors = palettes.entries;
  for (PALETTEENTRY& color : colors) color.peFlags = SettingOn(Setting::DirectColormapWrites) ? 0 : PC_NOCOLLAPSE;

  const int half = Display().reservedPaletteEntries / 2;
  const int skipped = gdiStaticColorCount(*palettes.installed) / 2;
  const int end = std::min(UsedPixelCount(*palettes.installed), Display().paletteSize - half);
  const win::WindowDc dc{desktopState.screenWindow};
  for (int first = std::max(half, skipped); first < end;) {
    const auto wanted = std::span{colors}.subspan(first - skipped, end - first);
    // Its entries stay in the system palette only as long as it exists.
    static win::Palette background;
    background = MakePalette(wanted);
    const RealizedPalette realized{dc, background, true};

    const auto shown = SystemEntries(first, wanted.size());
    if (std::ranges::equal(shown, wanted, SameColor)) return;
    // If the first place shows a colour wanted five places further on, the next turn starts five
    // indices higher; if it shows none of the later colours, next is the end and the loop stops.
    // The search begins at the second colour, so each turn advances by at least one.
    const auto next =
        std::find_if(wanted.begin() + 1, wanted.end(), [&](const auto& color) { return SameColor(color, shown[0]); });
    first += static_cast<int>(next - wanted.begin());
  }
}

// A window that no longer exists gives thread id 0 and so counts as another program's.
bool BelongsToThisThread(HWND window) { return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId(); }

}  // namespace

bool gdiMayUsePalette(HWND window, bool iconic) {
  if (!LookupWindowByHwnd(window)) return false;
  return !iconic || (!desktopState.screenWindowMode && InstalledKeepsStatics());
}

UINT gdiRealizeWindowPalette(HWND window, bool force) {
  if (!serverPalettes.colormap || !serverPalettes.installed) return 0;
  // Equal flags mean a mismatch, since one says that the static colours are given up and the other
  // that they are kept. The old mapping does not suit the new mode, hence the forced realisation.
  if (serverPalettes.noStatic == InstalledKeepsStatics()) {
    UseStaticColors(InstalledKeepsStatics());
    force = true;
  }

  if (force) UnrealizeObject(serverPalettes.colormap);
  const UINT changed = RealizedPalette{win::WindowDc{window}, serverPalettes.colormap}.ChangedEntries();
  gdiMarkPaletteStale(window);
  // An unforced call that finds other colours repeats itself once with force. The forced call
  // returns whatever the outcome, so the recursion goes no deeper.
  return force || gdiSystemPaletteMatches() ? changed : gdiRealizeWindowPalette(window, true);
}

void gdiReselectStaticUse() {
  if (!serverPalettes.window || gdiSystemPaletteMatches()) return;
  // The mode is set to its opposite first, so that the second call is a real change of mode. The
  // palette is then mapped afresh.
  UseStaticColors(!InstalledKeepsStatics());
  UseStaticColors(InstalledKeepsStatics());
  gdiRealizeWindowPalette(serverPalettes.window, true);
}

bool gdiQueryNewPalette(HWND window, bool iconic) {
  if (!gdiMayUsePalette(window, iconic)) return false;
  // Here the static colours have still to be given up. Forgetting the holder makes the IsWindow
  // test below fail, so the palette is realised even if no other colormap gets installed.
  if (!serverPalettes.noStatic && !InstalledKeepsStatics()) serverPalettes.window = nullptr;
  const bool installedAnother = gdiInstallWindowColormap(window);
  if (installedAnother || !IsWindow(serverPalettes.window)) gdiRealizeWindowPalette(window, false);
  serverPalettes.window = window;
  return true;
}

LRESULT gdiPaletteChanged(HWND changer, HWND window) {
  static bool handling = false;
  if (handling || changer == window) return 0;
  const base::ScopedValue running{handling, true};

  HWND& paletteWindow = serverPalettes.window;
  UINT changed = 0;
  // After another program's change the server's colours are fitted around it. A hidden window of
  // this thread gives up the palette if it held it; otherwise the holder, if there is one,
  // realises again. A visible window of this thread needs neither, and the result stays 0.
  if (!BelongsToThisThread(changer)) {
    if (Display().HasPalette()) gdiFitSystemPalette();
  } else if (!IsWindowVisible(changer) && paletteWindow == changer) {
    paletteWindow = nullptr;
  } else if (!IsWindowVisible(changer) && paletteWindow) {
    changed = gdiRealizeWindowPalette(paletteWindow, false);
  }
  if (paletteWindow != changer) gdiReselectStaticUse();
  return changed;
}

void gdiActivateApp(HWND window) {
  const bool iconic = IsIconic(window);
  if (gdiQueryNewPalette(window, iconic)) gdiReselectStaticUse();
  gdiHooks.EnableIme(window, iconic || !SettingOn(Setting::DisableLocalIme));
}

void gdiPaletteActivate(HWND losing, HWND gaining) {
  if (!LookupWindowByHwnd(losing) || gdiMayUsePalette(gaining, gaining && IsIconic(gaining))) return;
  if (serverPalettes.noStatic) UseStaticColors(true);
  // Cleared before the fitting, which does nothing while a window holds the palette.
  serverPalettes.window = nullptr;
  if (Display().HasPalette()) gdiFitSystemPalette();
  if (gaining) gdiHooks.EnableIme(gaining, true);
}

// Only the first window of the property counts. If it is gone, or the property is empty, the
// window's own colormap is used.
XID gdiWindowColormap(WindowRec& window) {
  if (window.windowMode == WindowMode::TopLevel) {
    const auto listed = PropertyWords(gdiHooks.FindToplevelProperty(XA_WM_COLORMAP_WINDOWS, window));
    const WindowRec* const first = listed.empty() ? nullptr : LookupIDByType(listed.front(), kWindowResource);
    if (first) return first->Colormap();
  }
  return window.Colormap();
}

bool gdiInstallWindowColormap(HWND window) {
  // In this mode nothing is installed here, and the answer true makes gdiQueryNewPalette realise
  // the palette every time.
  if (desktopState.screenWindowMode) return true;
  WindowRec* const shown = LookupWindowByHwnd(window);
  ColormapRec* const colormap = shown ? LookupIDByType(gdiWindowColormap(*shown), kColormapResource) : nullptr;
  if (!colormap || colormap == serverPalettes.installed) return false;
  colormap->screen->InstallColormap(*colormap);
  return true;
}

void gdiColormapWindowChanged() {
  const HWND foreground = GetForegroundWindow();
  if (desktopState.screenWindowMode || !foreground || foreground != serverPalettes.window) return;
  if (gdiInstallWindowColormap(foreground)) gdiRealizeWindowPalette(foreground, false);
}

// Acts only when the static colours are now to be kept. If they are now to be given up, the next
// gdiRealizeWindowPalette finds the mismatch and changes the mode.
void gdiApplyStaticSetting() {
  if (InstalledKeepsStatics()) gdiRealizeWindowPalette(GetForegroundWindow(), true);
}

}  // namespace xserver
