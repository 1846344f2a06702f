// The sprite: where the pointer is, the window under it, what confines it and the cursor it shows.
#pragma once

#include <vector>

#include "xserver/core/input/device.h"
#include "xserver/core/records/screen.h"

namespace xserver {

struct SpriteState {
  Offset hot;                           // as events report it; it lags while the pointer is frozen
  Offset physicalHot;                   // where the cursor is
  ScreenRec* screen = nullptr;          // of the hot spot
  ScreenRec* physicalScreen = nullptr;  // showing the cursor
  WindowRec* window = nullptr;
  std::vector<WindowRec*> trace;  // from the root down to the window under the pointer
  CursorRef cursor;
  BoxRec hotLimits;
  BoxRec physicalLimits;
  std::optional<RegionRec> hotShape;  // of a shaped confining window
  bool confined = false;
};

inline SpriteState sprite;

void DefineInitialRootWindow(WindowRec& root);
// The screen showing the cursor.
ScreenRec& PhysicalScreen();
// The root of the screen the pointer is on; before the sprite is defined, the server's root or null.
WindowRec* GetCurrentRootWindow();
// Puts the cursor at the point of that screen; a screen other than the cursor's takes the cursor, confined to
// its root.
void NewCurrentScreen(ScreenRec& screen, int x, int y);

// Puts the logical pointer on a window for a scope, for a simulated click.
class SpriteOverride {
 public:
  SpriteOverride(Offset position, WindowRec& window)
      : hot_(std::exchange(sprite.hot, position)), window_(std::exchange(sprite.window, &window)) {}
  SpriteOverride(const SpriteOverride&) = delete;
  SpriteOverride& operator=(const SpriteOverride&) = delete;
  ~SpriteOverride() {
    sprite.hot = hot_;
    sprite.window = window_;
  }

 private:
  Offset hot_;
  WindowRec* window_;
};

// Rebuilds the trace for the point and gives its deepest window.
WindowRec& XYToWindow(Offset position);
// Moves the sprite with a motion event, if one is given. False when that, or a change of the windows,
// put it into another window; the crossing events have then been sent.
bool CheckMotion(DeviceEvent* event);
// Confines a queued motion event as the pointer would have been confined.
void CheckVirtualMotion(DeviceEvent& event);
// Call it after windows were mapped, unmapped, moved, resized, restacked or reshaped.
void WindowsRestructured();
// Call it after a window was mapped: only the window and its inferiors came into view, so the window under the
// pointer changes only when the pointer is inside it.
void WindowMapped(const WindowRec& window);

void ConfineCursorToWindow(WindowRec& window, bool generateEvents, bool confineToScreen);
// Call it after a window was configured or reshaped.
void CheckCursorConfinement(WindowRec& window);

// Shows the cursor that the grab or the window under the pointer asks for.
void PostNewCursor();

// WarpPointer, QueryPointer and GetMotionEvents.
void RegisterPointerRequests();
// Keeps the point inside what confines the cursor.
Offset ConfineToLimits(Offset position);

}  // namespace xserver
