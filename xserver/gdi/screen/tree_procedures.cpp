#include "xserver/gdi/screen/tree_procedures.h"

#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/support/nesting.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/drawing/copies.h"
#include "xserver/gdi/windows/exposures.h"
#include "xserver/gdi/windows/painting.h"
#include "xserver/mi/windows/configuration.h"
#include "xserver/mi/windows/exposures.h"
#include "xserver/mi/windows/save_under.h"
#include "xserver/mi/windows/validation.h"

namespace xserver {
namespace {

// Windows windows of the desktop change when these windows or their children do.
bool MovesWindowsWindows(const WindowRec& window) {
  return window.windowMode == WindowMode::Root || window.windowMode == WindowMode::TopLevel ||
         window.windowMode == WindowMode::Foreign;
}

bool TreeWorkBracketed(const WindowRec& window) {
  return !desktopState.screenWindowMode && MovesWindowsWindows(window);
}

// A window that is moved or sized changes Windows windows when it has one, or stands for one.
bool MoveBracketed(const WindowRec& window) {
  return !desktopState.screenWindowMode &&
         (window.windowMode == WindowMode::TopLevel || window.windowMode == WindowMode::Foreign);
}

// Opens the bracket around moving or sizing a window and closes it after.
class TreeWork {
 public:
  explicit TreeWork(const WindowRec& window) : bracketed_(MoveBracketed(window)) {
    if (bracketed_) gdiHooks.BeginWindowTreeWork();
  }
  TreeWork(const TreeWork&) = delete;
  TreeWork& operator=(const TreeWork&) = delete;
  ~TreeWork() {
    if (bracketed_) gdiHooks.EndWindowTreeWork();
  }

 private:
  bool bracketed_;
};

// The bracket opened here is closed by gdiPostValidateTree, which the core calls after every validation.
void gdiValidateTree(WindowRec& parent, WindowRec* child, ValidateKind kind) {
  if (TreeWorkBracketed(parent)) gdiHooks.BeginWindowTreeWork();
  // Windows has already moved the top-level windows, and what they covered was saved before it did.
  std::optional<Nesting> tooLateToSave;
  if (!parent.parent && !desktopState.screenWindowMode) tooLateToSave.emplace(windowManagement.doomedAreaSaveDepth);
  miValidateTree(parent, child, kind);
}

void gdiPostValidateTree(WindowRec& parent, WindowRec* /*child*/, ValidateKind /*kind*/) {
  if (TreeWorkBracketed(parent)) gdiHooks.EndWindowTreeWork();
}

void gdiMoveWindow(WindowRec& window, int x, int y, WindowRec* nextSibling, ValidateKind kind) {
  const TreeWork work{window};
  miMoveWindow(window, x, y, nextSibling, kind);
}

void gdiResizeWindow(WindowRec& window, int x, int y, int width, int height, WindowRec* sibling) {
  const TreeWork work{window};
  miSlideAndSizeWindow(window, x, y, width, height, sibling);
}

}  // namespace

void InstallTreeProcedures(ScreenRec& screen) {
  screen.MarkWindow = miMarkWindow;
  screen.MarkOverlappedWindows = miMarkOverlappedWindows;
  screen.MarkUnrealizedWindow = miMarkUnrealizedWindow;
  screen.GetLayerWindow = miGetLayerWindow;
  screen.ValidateTree = gdiValidateTree;
  screen.PostValidateTree = gdiPostValidateTree;
  miInitSaveUnders(screen);

  screen.MoveWindow = gdiMoveWindow;
  screen.ResizeWindow = gdiResizeWindow;
  screen.ChangeBorderWidth = miChangeBorderWidth;
  screen.SetShape = miSetShape;
  screen.CopyWindow = gdiCopyWindow;

  screen.HandleExposures = gdiHandleExposures;
  screen.WindowExposures = miWindowExposures;
  screen.PaintWindowBackground = gdiPaintWindow;
  screen.PaintWindowBorder = gdiPaintWindow;
  screen.ClearToBackground = miClearToBackground;
  screen.SendGraphicsExpose = miSendGraphicsExpose;
}

}  // namespace xserver
