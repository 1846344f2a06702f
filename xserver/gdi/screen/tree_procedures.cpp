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

void gdiValidateTree(WindowRec& parent, WindowRec* child, ValidateKind kind) {
  // Windows has already moved the top-level windows, and what they covered was saved before it did.
  std::optional<Nesting> tooLateToSave;
  if (!parent.parent && !desktopState.screenWindowMode) tooLateToSave.emplace(windowManagement.doomedAreaSaveDepth);
  miValidateTree(parent, child, kind);
}

}  // namespace

void InstallTreeProcedures(ScreenRec& screen) {
  screen.MarkWindow = miMarkWindow;
  screen.MarkOverlappedWindows = miMarkOverlappedWindows;
  screen.MarkUnrealizedWindow = miMarkUnrealizedWindow;
  screen.GetLayerWindow = miGetLayerWindow;
  screen.ValidateTree = gdiValidateTree;
  miInitSaveUnders(screen);

  screen.MoveWindow = miMoveWindow;
  screen.ResizeWindow = miSlideAndSizeWindow;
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
