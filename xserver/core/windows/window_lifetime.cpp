/*
 * Creates and destroys windows, roots included. CreateXWindow completes and checks the request
 * before it touches the tree, then links the window, sets it up through the screen and its
 * attributes, and deletes it again if that fails. A root is made in two steps: CreateRootWindow
 * fills in the record, and InitRootWindow later gives it cursor and tile and maps it. Destruction
 * unmaps first, then frees the descendants from the leaves up, and FreeWindow removes the
 * references to a window before its memory goes.
 */
#include "xserver/core/windows/window_lifetime.h"

#include <algorithm>

#include "xserver/core/dispatch/privates.h"
#include "xserver/core/events/delivery.h"
#include "xserver/core/events/selection_masks.h"
#include "xserver/core/gc/scratch_gc.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/properties/selections.h"
#include "xserver/core/report/report.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/windows/mapping.h"
#include "xserver/core/windows/reparent.h"
#include "xserver/core/windows/screen_saver.h"
#include "xserver/core/windows/window_attributes.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/core/windows/window_tree.h"

namespace xserver {
namespace {

// Depth 0, which an InputOnly window has, matches any depth, so only the visual counts then.
bool ScreenAllows(const ScreenRec& screen, int depth, VisualID visual) {
  return std::ranges::any_of(screen.allowedDepths, [&](const DepthRec& allowed) {
    return (depth == 0 || allowed.depth == depth) && std::ranges::count(allowed.visuals, visual) != 0;
  });
}

// Fills in the class, depth and visual that are left to the parent, and checks that they go together.
Status Complete(NewWindow& wanted, const WindowRec& parent, ClientRec& client) {
  if (wanted.windowClass == WindowClass::CopyFromParent) wanted.windowClass = parent.windowClass;
  if (wanted.windowClass > WindowClass::InputOnly) return client.Fail(BadValue, wanted.windowClass);
  const bool inputOnly = wanted.windowClass == WindowClass::InputOnly;
  if (inputOnly && (wanted.borderWidth != 0 || wanted.depth != 0)) return BadMatch;
  if (!inputOnly && parent.windowClass == WindowClass::InputOnly) return BadMatch;

  const WindowOptRec& inherited = parent.Inherited();
  if (!inputOnly && wanted.depth == 0) wanted.depth = parent.depth;
  // For a child of a root, the group hook may supply the visual; if it gives kCopyFromParent, the
  // parent's visual is used.
  if (wanted.visual == kCopyFromParent && !parent.parent) wanted.visual = appGroupHooks.RootVisual(client);
  if (wanted.visual == kCopyFromParent) wanted.visual = inherited.visual;

  const bool ownVisual = wanted.visual != inherited.visual;
  const bool ownDepth = wanted.depth != parent.depth;
  if ((ownVisual || ownDepth) && !ScreenAllows(*parent.screen, wanted.depth, wanted.visual)) return BadMatch;
  if (inputOnly) return Success;
  // AddToTree starts with the parent's border, whose pixmap would have the wrong depth here, so
  // the client must supply a border of its own.
  if (ownDepth && !(wanted.mask & (WindowAttribute::BorderPixel | WindowAttribute::BorderPixmap))) return BadMatch;
  // The parent's colormap cannot serve another visual, and there may be none to inherit; the
  // client has to name one.
  if ((ownVisual || inherited.colormap == kNone) && !(wanted.mask & WindowAttribute::Colormap)) return BadMatch;
  return Success;
}

WindowRec& AddToTree(const NewWindow& wanted, WindowRec& parent, const ClientRec& client) {
  WindowRec& window = *NewWindowRecord(*parent.screen);
  window.type = wanted.windowClass == WindowClass::InputOnly ? DrawableType::UndrawableWindow : DrawableType::Window;
  window.windowClass = wanted.windowClass;
  window.depth = wanted.depth;
  window.bitsPerPixel = wanted.depth == parent.depth ? parent.bitsPerPixel : BitsPerPixel(wanted.depth);
  window.id = wanted.id;
  window.width = wanted.width;
  window.height = wanted.height;
  window.screen = parent.screen;
  window.serialNumber = NextSerialNumber();
  window.parent = &parent;
  if (wanted.visual != parent.Visual()) {
    // The new record starts with the parent's colormap, which belongs to the other visual. It
    // stays kNone until SetUp applies the one that Complete has insisted on for a drawable window.
    WindowOptRec& optional = MakeWindowOptional(window);
    optional.visual = wanted.visual;
    optional.colormap = kNone;
  }
  // Without a background an untrusted client could read what lay there before.
  if (!client.Trusted()) window.backgroundState = BackgroundState::Pixel;
  window.border = parent.border;
  window.borderWidth = wanted.borderWidth;
  // The request gives the outer corner, while origin is the inside one: x 10 with a border of 2
  // becomes 12.
  window.origin = {static_cast<int16_t>(wanted.x + wanted.borderWidth),
                   static_cast<int16_t>(wanted.y + wanted.borderWidth)};
  SetAbsolutePosition(window);
  // Goes in above the first real child, so a new window starts on top of its real siblings.
  LinkWindow(window, FirstRealChild(parent));
  SetWinSize(window);
  SetBorderSize(window);
  return window;
}

Status SetUp(WindowRec& window, const NewWindow& wanted) {
  ScreenRec& screen = *window.screen;
  if (!screen.CreateXWindow(window)) return BadAlloc;
  screen.PositionWindow(window, window.x, window.y);

  ClientRec& owner = *ClientOf(window.id);
  // When an event mask is given, the attribute change below deals with event selection.
  if (!(wanted.mask & WindowAttribute::EventMask)) RecalculateDeliverableEvents(window);
  if (wanted.mask != 0) {
    if (const Status status = ChangeWindowAttributes(window, wanted.mask, wanted.values, owner)) return status;
  }
  const BackingStore byDefault = backingStorePolicy.defaultBackingStore;
  if (!(wanted.mask & WindowAttribute::BackingStore) && byDefault != BackingStore::NotUseful) {
    const uint32_t value[] = {static_cast<uint32_t>(byDefault)};
    ChangeWindowAttributes(window, WindowAttribute::BackingStore, value, owner);
    // Set after the call, because SetBackingStore clears it. It marks the choice as the server's,
    // which GetWindowAttributes hides from clients.
    window.forcedBS = true;
  }
  return Success;
}

void SendDestroyNotify(WindowRec& window) {
  if (StructureEventsWanted(window)) DeliverEvents(window, DestroyNotifyEvent{.window = window.id});
}

// The window has no children left.
void FreeWindow(WindowRec& window) {
  // Save sets, selections, event selections and properties refer to the window, so they are
  // cleared while the record and its links are still whole.
  DeleteWindowFromAnySaveSet(window);
  DeleteWindowFromAnySelections(window);
  DeleteWindowFromAnyEvents(window, true);
  DeleteAllWindowProperties(window);
  window.screen->DestroyWindow(window);
  if (screenSaver.window == &window) screenSaver.window = nullptr;
  if (window.parent) {
    UnlinkWindow(window);
  } else {
    // A root has no siblings or parent to be unlinked from; its entry in the table is cleared
    // instead.
    WindowTable[window.screen->myNum] = nullptr;
  }
  delete &window;
}

// Destroys the descendants, each after its own.
void CrushTree(WindowRec& top) {
  // Goes down to a leaf, frees it and resumes at its parent. FreeWindow unlinks the leaf, so the
  // parent's firstChild moves on and the loop ends when `top` has no children; `top` itself is
  // left to the caller.
  for (WindowRec* window = &top; top.firstChild;) {
    while (window->firstChild) window = window->firstChild;
    SendDestroyNotify(*window);
    FreeResource(window->id, kWindowResource);
    // Keeps the count in step with SetSaveUnder, which counts viewable windows only, and so must
    // precede the clearing of `viewable`.
    if (window->saveUnder && window->viewable) --backingStorePolicy.numSaveUndersViewable;
    window->viewable = false;
    if (std::exchange(window->realized, false)) window->screen->UnrealizeWindow(*window);
    // `window` moves to the parent before the call, since the record is deleted inside it.
    FreeWindow(*std::exchange(window, window->parent));
  }
}

// The order matters. Save-unders may fall back on the backing store, so a disabled backing store
// has to be known first; disabling save-unders comes last in order to override that fallback.
void ApplyBackingStorePolicy(ScreenRec& screen) {
  if (backingStorePolicy.disableBackingStore) screen.backingStoreSupport = BackingStore::NotUseful;
  if (screen.backingStoreSupport != BackingStore::NotUseful && screen.saveUnderSupport == SaveUnderSupport::None) {
    screen.saveUnderSupport = SaveUnderSupport::ThroughBackingStore;
  }
  if (backingStorePolicy.disableSaveUnders) screen.saveUnderSupport = SaveUnderSupport::None;
}

}  // namespace

bool CreateRootWindow(ScreenRec& screen) {
  screenSaver.windowId = FakeClientID(0);

  WindowRec& root = *NewWindowRecord(screen);
  WindowTable[screen.myNum] = &root;
  root.windowClass = WindowClass::InputOutput;
  root.depth = screen.rootDepth;
  root.bitsPerPixel = BitsPerPixel(screen.rootDepth);
  root.id = FakeClientID(0);
  root.width = static_cast<uint16_t>(screen.width);
  root.height = static_cast<uint16_t>(screen.height);
  root.screen = &screen;
  root.serialNumber = NextSerialNumber();
  // A root has nobody to inherit from, so it gets its record here, and CheckWindowOptionalNeed
  // leaves it alone.
  root.optional = std::make_unique<WindowOptRec>();
  root.optional->visual = screen.rootVisual;
  root.optional->colormap = screen.defColormap;
  // Nothing clips a root, so all four regions start as the full screen.
  root.clipList = root.borderClip = root.winSize = root.borderSize = RegionRec{InsideBox(root)};
  root.backgroundState = BackgroundState::Pixel;
  root.background.pixel = screen.whitePixel;
  root.border.pixel = screen.blackPixel;
  if (!AddResource(root.id, kWindowResource, &root)) return false;

  ApplyBackingStorePolicy(screen);
  return true;
}

void InitRootWindow(WindowRec& root) {
  ScreenRec& screen = *root.screen;
  if (!screen.CreateXWindow(root)) return;
  screen.PositionWindow(root, 0, 0);
  root.cursorIsNone = false;
  root.optional->cursor = CursorRef{rootCursor};
  MakeRootTile(root);
  root.backingStore = backingStorePolicy.defaultBackingStore;
  // A backing store set here is the server's choice, not a client's.
  root.forcedBS = root.backingStore != BackingStore::NotUseful;
  // The fields were written directly, so the screen is told of them in one call, before the root
  // is mapped.
  screen.ChangeWindowAttributes(root, WindowAttribute::BackPixmap | WindowAttribute::BorderPixel |
                                          WindowAttribute::BackingStore | WindowAttribute::Cursor);
  MapWindow(root, ServerClient());
}

void MakeRootTile(WindowRec& window) {
  constexpr int kSize = 4;
  constexpr size_t kRowBytes = BitmapRowBytes(kSize);
  constexpr uint8_t kLsbFirstRows[kSize] = {0x88, 0x22, 0x44, 0x11};
  constexpr uint8_t kMsbFirstRows[kSize] = {0x11, 0x44, 0x22, 0x88};

  ScreenRec& screen = *window.screen;
  const PixmapRef tile = screen.CreatePixmap(screen, kSize, kSize, screen.rootDepth);
  const BorrowedGC gc = GetScratchGC(screen.rootDepth, screen);
  if (!tile || !gc) ReportServerFatalError(Message::RootTileFailed);
  window.backgroundState = BackgroundState::Pixmap;
  window.background.pixmap = tile;

  const auto& rows = screenInfo.bitmapBitOrder == BitOrder::LsbFirst ? kLsbFirstRows : kMsbFirstRows;
  std::array<uint8_t, kSize * kRowBytes> bits;
  // Each byte of a row repeats that row's value, padding included. With 4 bytes to a row, bytes 0
  // to 3 take rows[0] and bytes 4 to 7 take rows[1].
  for (size_t at = 0; at < bits.size(); ++at) bits[at] = rows[at / kRowBytes];
  ChangeGC(*gc, GCMask::Foreground | GCMask::Background, {screen.whitePixel, screen.blackPixel});
  // Validation follows the change of colours and precedes the drawing, because it fits the GC and
  // its ops to the tile.
  ValidateGC(*tile, *gc);
  gc->ops->PutImage(*tile, *gc, 0, 0, {ImageFormat::XYBitmap, 1, kSize, kSize, 0, bits});
}

CreatedWindow CreateXWindow(const NewWindow& asked, WindowRec& parent, ClientRec& client) {
  // A copy, because Complete writes the inherited values into it.
  NewWindow wanted = asked;
  if (const Status status = Complete(wanted, parent, client)) return {status};
  WindowRec& window = AddToTree(wanted, parent, client);
  if (const Status status = SetUp(window, wanted)) {
    // kNone suppresses the DestroyNotify: no CreateNotify has been sent for this window.
    DeleteWindow(window, kNone);
    return {status};
  }

  if (parent.AllEventMasks() & EventMask::SubstructureNotify) {
    // Position and size are those of the request, with x and y at the outer corner;
    // overrideRedirect is read from the window because the attributes may have set it.
    DeliverEvents(parent, CreateNotifyEvent{.parent = parent.id,
                                            .window = window.id,
                                            .x = static_cast<int16_t>(wanted.x),
                                            .y = static_cast<int16_t>(wanted.y),
                                            .width = wanted.width,
                                            .height = wanted.height,
                                            .borderWidth = wanted.borderWidth,
                                            .overrideRedirect = window.overrideRedirect});
  }
  return {Success, &window};
}

// Descendants send their DestroyNotify before the window does. A root, or a call with kNone, sends
// none for the window itself.
void DeleteWindow(WindowRec& window, XID id) {
  UnmapWindow(window);
  CrushTree(window);
  if (id != kNone && window.parent) SendDestroyNotify(window);
  FreeWindow(window);
}

// Unmaps the children together and then destroys them from the bottom up. The loop relies on
// FreeResource to destroy and unlink the child; otherwise lastChild would stay the same and it
// would not end.
void DestroySubwindows(WindowRec& window) {
  UnmapSubwindows(window);
  while (window.lastChild) FreeResource(window.lastChild->id);
  window.childMapped = false;
}

}  // namespace xserver
