#include "xserver/core/input/sprite.h"

#include "xserver/core/grabs/freezing.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/input/crossing.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/core/windows/window_tree.h"

namespace xserver {
namespace {

Offset ClampToBox(Offset point, const BoxRec& box) {
  return {std::max<int>(std::min(point.x, box.x2 - 1), box.x1), std::max<int>(std::min(point.y, box.y2 - 1), box.y1)};
}

// The nearest column of the shape in that row: to the right if there is one, otherwise to the left.
std::optional<int> ColumnInRow(const RegionRec& shape, int x, int y) {
  std::optional<int> left;
  for (const BoxRec& box : shape.Boxes()) {
    if (y < box.y1 || y >= box.y2) continue;
    if (box.x2 > x) return std::max<int>(x, box.x1);
    left = box.x2 - 1;
  }
  return left;
}

// Tries the point's own row, then those below it, then those above.
Offset ConfineToShape(const RegionRec& shape, Offset point) {
  std::optional<int> row;
  for (const BoxRec& box : shape.Boxes()) {
    row = std::clamp<int>(point.y, box.y1, box.y2 - 1);
    if (box.y2 > point.y) break;
  }
  return row ? Offset{ColumnInRow(shape, point.x, *row).value_or(point.x), *row} : point;
}

void SetEventPosition(DeviceEvent& event, Offset position) {
  event.rootX = static_cast<int16_t>(position.x);
  event.rootY = static_cast<int16_t>(position.y);
}

void SyntheticMotion(Offset position) {
  DeviceEvent event{.type = EventType::MotionNotify,
                    .time = (PlayingEvents() ? ReplayTime() : currentTime).milliseconds};
  SetEventPosition(event, position);
  inputInfo.pointer->processInputProc(event, *inputInfo.pointer);
}

void ComputePhysicalLimits(CursorRec* cursor, ScreenRec& screen) {
  sprite.physicalLimits = sprite.hotLimits;
  screen.CursorLimits(screen, cursor, sprite.hotLimits, sprite.physicalLimits);
  screen.ConstrainCursor(screen, sprite.physicalLimits);
}

// A null screen is the one showing the cursor. The pointer is confined also while no cursor shows, as when
// the cursor font is missing.
void CheckPhysLimits(CursorRec* cursor, bool generateEvents, bool confineToScreen, ScreenRec* screen) {
  ScreenRec& target = screen ? *screen : PhysicalScreen();
  ComputePhysicalLimits(cursor, target);
  sprite.confined = confineToScreen;
  const Offset spot = ConfineToLimits(sprite.physicalHot);
  const bool otherScreen = &target != &PhysicalScreen();
  if (!otherScreen && spot == sprite.physicalHot) return;
  if (otherScreen) {
    sprite.physicalScreen = &target;
    sprite.physicalHot = spot;
  }
  target.SetCursorPosition(target, spot.x, spot.y, generateEvents);
  if (!generateEvents) SyntheticMotion(spot);
}

// The trace starts at the root of the screen of the hot spot.
void FollowLogicalScreen() {
  if (!sprite.trace.empty() && sprite.screen && RootWindowOf(*sprite.screen))
    sprite.trace.front() = RootWindowOf(*sprite.screen);
}

// Where a confined pointer may be: the window and its border. A window that the desktop frames has a
// border-size region that covers the frame too, and the frame is no part of the X window.
RegionRec ConfiningRegion(const WindowRec& window) {
  RegionRec region = window.borderSize;
  region &= RegionRec{WindowExtents(window)};
  return region;
}

// Moves the spot onto the window's screen first.
void ConfineLogicalSpot(const WindowRec& window) {
  if (sprite.screen != window.screen) {
    sprite.screen = window.screen;
    sprite.hot = {};
  }
  const RegionRec confining = ConfiningRegion(window);
  sprite.hot = ClampToBox(sprite.hot, confining.Extents());
  if (window.BoundingShape()) sprite.hot = ConfineToShape(confining, sprite.hot);
  FollowLogicalScreen();
}

void ChangeToCursor(CursorRec& cursor) {
  const CursorRec* current = sprite.cursor.get();
  if (current == &cursor) return;
  if (!current || current->bits->xhot != cursor.bits->xhot || current->bits->yhot != cursor.bits->yhot) {
    CheckPhysLimits(&cursor, false, sprite.confined, nullptr);
  }
  PhysicalScreen().DisplayCursor(PhysicalScreen(), &cursor);
  sprite.cursor = CursorRef{&cursor};
}

const GrabRec* PointerGrab() { return inputInfo.pointer ? inputInfo.pointer->ActiveGrab() : nullptr; }

}  // namespace

void DefineInitialRootWindow(WindowRec& root) {
  ScreenRec& screen = *root.screen;
  sprite.screen = sprite.physicalScreen = &screen;
  sprite.hot = sprite.physicalHot = windowHooks.GetDesktopPointerPosition();
  sprite.hotLimits = InsideBox(root);
  sprite.window = &root;
  sprite.trace = {&root};
  sprite.cursor = CursorRef{root.Cursor()};
  sprite.confined = false;
  ComputePhysicalLimits(sprite.cursor.get(), screen);
  screen.SetCursorPosition(screen, sprite.hot.x, sprite.hot.y, false);
  screen.DisplayCursor(screen, sprite.cursor.get());
}

ScreenRec& PhysicalScreen() { return sprite.physicalScreen ? *sprite.physicalScreen : TheScreen(); }

WindowRec* GetCurrentRootWindow() { return sprite.trace.empty() ? RootWindow() : sprite.trace.front(); }

void NewCurrentScreen(ScreenRec& screen, int x, int y) {
  sprite.physicalHot = {x, y};
  if (&screen != &PhysicalScreen()) ConfineCursorToWindow(*RootWindowOf(screen), true, false);
}

Offset ConfineToLimits(Offset position) {
  position = ClampToBox(position, sprite.physicalLimits);
  return sprite.hotShape ? ConfineToShape(*sprite.hotShape, position) : position;
}

WindowRec& XYToWindow(Offset position) {
  sprite.trace.resize(1);
  while (WindowRec* child = SiblingAtPoint(sprite.trace.back()->firstChild, position.x, position.y)) {
    sprite.trace.push_back(child);
  }
  return *sprite.trace.back();
}

bool CheckMotion(DeviceEvent* event) {
  if (event && !PlayingEvents()) {
    if (sprite.screen != sprite.physicalScreen) {
      sprite.screen = sprite.physicalScreen;
      FollowLogicalScreen();
    }
    const Offset reported{event->rootX, event->rootY};
    sprite.hot = sprite.physicalHot = ConfineToLimits(reported);
    if (sprite.hot != reported) PhysicalScreen().SetCursorPosition(PhysicalScreen(), sprite.hot.x, sprite.hot.y, false);
    SetEventPosition(*event, sprite.hot);
  }

  WindowRec& previous = *std::exchange(sprite.window, &XYToWindow(sprite.hot));
  if (sprite.window == &previous) return true;
  if (!event) UpdateCurrentTime();
  DoEnterLeaveEvents(previous, *sprite.window, NotifyMode::Normal);
  PostNewCursor();
  return false;
}

void CheckVirtualMotion(DeviceEvent& event) {
  sprite.hot = {event.rootX, event.rootY};
  const GrabRec* grab = PointerGrab();
  if (!grab || !grab->confineTo) return;
  ConfineLogicalSpot(*grab->confineTo);
  SetEventPosition(event, sprite.hot);
}

void WindowsRestructured() {
  if (sprite.window && inputInfo.pointer && inputInfo.keyboard) CheckMotion(nullptr);
}

void WindowMapped(const WindowRec& window) {
  if (WindowExtents(window).Contains(sprite.hot.x, sprite.hot.y)) WindowsRestructured();
}

void ConfineCursorToWindow(WindowRec& window, bool generateEvents, bool confineToScreen) {
  if (PlayingEvents()) {
    ConfineLogicalSpot(window);
    SyntheticMotion(sprite.hot);
    return;
  }
  RegionRec confining = ConfiningRegion(window);
  sprite.hotLimits = confining.Extents();
  sprite.hotShape = window.BoundingShape() ? std::optional{std::move(confining)} : std::nullopt;
  CheckPhysLimits(sprite.cursor.get(), generateEvents, confineToScreen, window.screen);
}

void CheckCursorConfinement(WindowRec& window) {
  const GrabRec* grab = PointerGrab();
  if (!grab || !grab->confineTo) return;
  if (grab->confineTo->borderSize.Empty()) {
    inputInfo.pointer->DeactivateGrab(*inputInfo.pointer);
  } else if (&window == grab->confineTo || IsParent(window, *grab->confineTo)) {
    ConfineCursorToWindow(*grab->confineTo, true, true);
  }
}

void PostNewCursor() {
  if (PlayingEvents() || !sprite.window) return;
  const GrabRec* grab = PointerGrab();
  if (grab && grab->cursor) return ChangeToCursor(*grab->cursor);
  const WindowRec* window = !grab || IsParent(*grab->window, *sprite.window) ? sprite.window : grab->window;
  for (; window; window = window->parent) {
    if (window->optional && window->optional->cursor) return ChangeToCursor(*window->optional->cursor);
  }
}

}  // namespace xserver
