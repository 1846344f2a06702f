#include "xserver/core/windows/window_system.h"

#include "xserver/core/colors/color_allocation.h"
#include "xserver/core/colors/colormaps.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/core/cursors/cursors.h"
#include "xserver/core/events/selection_masks.h"
#include "xserver/core/events/send_event.h"
#include "xserver/core/gc/graphics_context.h"
#include "xserver/core/grabs/active_grabs.h"
#include "xserver/core/grabs/passive_grabs.h"
#include "xserver/core/grabs/server_grab.h"
#include "xserver/core/input/controls.h"
#include "xserver/core/input/focus.h"
#include "xserver/core/input/mappings.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/properties/selections.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/windows/screen_saver.h"
#include "xserver/core/windows/window_lifetime.h"
#include "xserver/core/windows/window_requests.h"

namespace xserver {
namespace {

void FreePixmap(PixmapRec& pixmap, XID) { Release(&pixmap); }

bool OwnsFocusWindow(const ClientRec& client) {
  const WindowRec* window = KeyboardFocus().window;
  return window && ClientIndexOf(window->id) == client.index;
}

}  // namespace

void InitWindowSystem() {
  RegisterWindowRequests();
  RegisterScreenSaverRequests();
  RegisterSendEventRequest();
  RegisterGrabRequests();
  RegisterFocusRequests();
  RegisterPointerRequests();
  RegisterMappingRequests();
  RegisterControlRequests();
  RegisterPropertyRequests();
  RegisterSelectionRequests();
  RegisterGCRequests();
  RegisterCursorRequests();
  RegisterColorRequests();

  SetDeleteFunction(kWindowResource, DeleteWindow);
  SetDeleteFunction(kPixmapResource, FreePixmap);
  SetDeleteFunction(kGCResource, FreeGC);
  SetDeleteFunction(kCursorResource, FreeCursor);
  SetDeleteFunction(kColormapResource, FreeColormap);
  SetDeleteFunction(kColorEntryResource, FreeClientPixels);
  SetDeleteFunction(kOtherClientResource, OtherClientGone);
  SetDeleteFunction(kPassiveGrabResource, DeletePassiveGrab);

  ClientOwnsFocusWindow = OwnsFocusWindow;
  InitServerGrab();
  FreeSelections();
  screenSaver = {};
}

}  // namespace xserver
