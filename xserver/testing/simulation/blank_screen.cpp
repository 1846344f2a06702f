/*
 * Installs hooks that give the server one screen of 640 by 480 without pixels, and a pointer and a
 * keyboard without hardware. Window operations go to the mi routines, which compute real clipping
 * and exposures, while GC operations only append a line to drawingCalls. That list is never
 * emptied here, so entries pile up until the test clears it. InstallBlankScreen has to run before
 * the server calls InitOutput and InitInput.
 */
#include "xserver/testing/simulation/blank_screen.h"

#include <algorithm>

#include "xserver/core/colors/colormaps.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/input/device.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/mi/windows/configuration.h"
#include "xserver/mi/windows/exposures.h"
#include "xserver/mi/windows/save_under.h"
#include "xserver/mi/windows/validation.h"

namespace testing {
namespace {

using namespace xserver;

constexpr uint8_t kDepth = 24;

// The inner parentheses are needed: operation and " " are both plain C strings, which cannot be
// added to each other.
void Note(const char* operation, size_t count) { drawingCalls.push_back(operation + (" " + std::to_string(count))); }

std::optional<RegionRec> NoteCopy(const char* operation) {
  Note(operation, 1);
  return std::nullopt;
}

// For PutImage the number noted is the size of the image data in bytes, and for the two copies it
// is always 1; the others note the length of their list.
constexpr GCOps kNotingOps{
    .PutImage = [](auto&, auto&, int, int, const ImageRec& image) { return Note("PutImage", image.data.size()), true; },
    .CopyArea = [](auto&, auto&, auto&, auto&) { return NoteCopy("CopyArea"); },
    .CopyPlane = [](auto&, auto&, auto&, auto&, Pixel) { return NoteCopy("CopyPlane"); },
    .PolyPoint = [](auto&, auto&, CoordMode, auto list) { Note("PolyPoint", list.size()); },
    .Polylines = [](auto&, auto&, CoordMode, auto list) { Note("Polylines", list.size()); },
    .PolySegment = [](auto&, auto&, auto list) { Note("PolySegment", list.size()); },
    .PolyRectangle = [](auto&, auto&, auto list) { Note("PolyRectangle", list.size()); },
    .PolyArc = [](auto&, auto&, auto list) { Note("PolyArc", list.size()); },
    .FillPolygon = [](auto&, auto&, PolyShape, CoordMode, auto list) { Note("FillPolygon", list.size()); },
    .PolyFillRect = [](auto&, auto&, auto list) { Note("PolyFillRect", list.size()); },
    .PolyFillArc = [](auto&, auto&, auto list) { Note("PolyFillArc", list.size()); },
};

// Only the clip functions do anything, because the clip is kept in the GC itself. ChangeClip takes
// over the clip it is given, whereas CopyClip must copy, since both GCs go on using theirs.
constexpr GCFuncs kPlainFuncs{
    .ValidateGC = [](auto&, Mask, auto&) {},
    .ChangeGC = [](auto&, Mask) {},
    .CopyGC = [](auto&, Mask, auto&) {},
    .DestroyGC = [](auto&) {},
    .ChangeClip = [](GCRec& gc, ClientClip clip) { gc.clientClip = std::move(clip); },
    .DestroyClip = [](GCRec& gc) { gc.clientClip = {}; },
    .CopyClip = [](GCRec& to, GCRec& from) { to.clientClip = from.clientClip; },
};

// Stands in for painting after a validation: each marked window that is viewable gets its
// exposures. Moving the mark out leaves valdata null for the next validation and frees the mark at
// the end of the step, also for windows that are not viewable. Unmarked windows do not stop the
// walk, as their children may be marked.
void HandleExposures(WindowRec& top) {
  TraverseTree(top, [](WindowRec& window) {
    const std::unique_ptr<ValidateRec> mark = std::move(window.valdata);
    if (mark && window.viewable) miWindowExposures(window, mark->exposed, nullptr);
    return Walk::Children;
  });
}

void FillWindowSlots(ScreenRec& screen) {
  screen.MarkWindow = miMarkWindow;
  screen.MarkOverlappedWindows = miMarkOverlappedWindows;
  screen.MarkUnrealizedWindow = miMarkUnrealizedWindow;
  screen.GetLayerWindow = miGetLayerWindow;
  screen.ValidateTree = miValidateTree;
  miInitSaveUnders(screen);
  screen.MoveWindow = miMoveWindow;
  screen.ResizeWindow = miSlideAndSizeWindow;
  screen.ChangeBorderWidth = miChangeBorderWidth;
  screen.SetShape = miSetShape;
  screen.HandleExposures = HandleExposures;
  screen.WindowExposures = miWindowExposures;
  screen.ClearToBackground = miClearToBackground;
  screen.SendGraphicsExpose = miSendGraphicsExpose;
}

bool InitScreen(int, ScreenRec& screen, int, char**) {
  screen.width = 640;
  screen.height = 480;
  screen.rootDepth = screen.rootBitsPerPixel = kDepth;
  // The list is filled in one go before anything refers to it: the root visual, the allowed depths
  // and the default colormap all take their visual from it by index.
  screen.visuals = {{FakeClientID(0), VisualClass::TrueColor, 8, 256, kDepth, 0xFF, 0xFF00, 0xFF0000, 0, 8, 16},
                    {FakeClientID(0), VisualClass::PseudoColor, 8, 256, 8}};
  screen.rootVisual = screen.visuals[0].id;
  // Depth 1 has no visual, so it serves pixmaps but no windows that show anything; the root's
  // depth goes with the TrueColor visual and depth 8 with the PseudoColor one.
  screen.allowedDepths = {{1, {}}, {kDepth, {screen.visuals[0].id}}, {8, {screen.visuals[1].id}}};
  screen.whitePixel = FullPlaneMask(kDepth);
  screen.CreatePixmap = AllocatePixmap;
  screen.CreateGC = [](GCRec& gc) {
    // Both tables are constants with static lifetime, so GCs can share them by pointer and none
    // has to free them.
    gc.funcs = &kPlainFuncs;
    gc.ops = &kNotingOps;
    return true;
  };
  // Each byte becomes the low byte of the plane mask, so the reply is predictable: planes 0xFFFFFF
  // give bytes of 0xFF, and planes 0x100 give 0.
  screen.GetImage = [](DrawableRec&, xserver::Rect, ImageFormat, Pixel planes, std::span<uint8_t> image) {
    std::ranges::fill(image, static_cast<uint8_t>(planes));
  };
  // The pointer may move anywhere in the hot box, whatever the cursor's size.
  screen.CursorLimits = [](ScreenRec&, CursorRec*, const BoxRec& hotBox, BoxRec& limits) { limits = hotBox; };
  FillWindowSlots(screen);
  screen.defColormap = FakeClientID(0);
  // A colormap that cannot be created makes the whole screen fail.
  return CreateColormap(screen.defColormap, screen, screen.visuals[0], ColormapAlloc::None, 0).status == Success;
}

Status PointerProc(DeviceIntRec& device, DeviceRequest request) {
  constexpr uint8_t kButtons[] = {1, 2, 3};
  const auto noHistory = [](DeviceIntRec&, Time, Time) { return std::vector<TimeCoord>{}; };
  if (request == DeviceRequest::Init)
    InitPointerDeviceStruct(
        device, kButtons, noHistory, [](auto&, auto&) {}, 0);
  // Only On switches the device on; every other request, Init included, leaves it off.
  device.on = request == DeviceRequest::On;
  return Success;
}

// Key codes 8 to 255 are 248 codes, with two symbols each. The map is only resized, so its entries
// are zero, which is NoSymbol: key events carry codes but no meaning. It is built on each call,
// though only Init uses it.
Status KeyboardProc(DeviceIntRec& device, DeviceRequest request) {
  KeySymsRec keySyms;
  keySyms.minKeyCode = 8;
  keySyms.maxKeyCode = 255;
  keySyms.mapWidth = 2;
  keySyms.map.resize(keySyms.KeyCount() * keySyms.mapWidth);
  if (request == DeviceRequest::Init)
    InitKeyboardDeviceStruct(
        device, keySyms, {}, [](int, auto&, auto&) {}, [](auto&, auto&) {});
  device.on = request == DeviceRequest::On;
  return Success;
}

}  // namespace

// Only stores the hooks; the screen and the devices come into being when the server calls them.
void InstallBlankScreen() {
  desktopHooks.InitOutput = [] {
    // One format for each depth that InitScreen allows; the two lists have to change together.
    screenInfo.formats = {{1, 1, 32}, {8, 8, 32}, {kDepth, 32, 32}};
    AddScreen(InitScreen, 0, nullptr);
  };
  desktopHooks.InitInput = [] {
    RegisterPointerDevice(*AddInputDevice(PointerProc, true));
    RegisterKeyboardDevice(*AddInputDevice(KeyboardProc, true));
  };
}

}  // namespace testing
