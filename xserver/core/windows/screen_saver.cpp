/*
 * Runs the built-in screen saver and answers the requests that set, query and force it.
 * SaveScreens compares the wanted state with `screenSaver.on` and picks a step: start, stop or
 * cycle. An external saver may take that step over; if not, StartSaver tries blanking first and
 * then a window that covers the screen, ShiftSaver moves that window about, and StopSaver undoes
 * what `screenSaver.style` and `screenSaver.window` record.
 */
#include "xserver/core/windows/screen_saver.h"

#include <cstdlib>

#include "base/scope_guard.h"
#include "xserver/core/cursors/cursors.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/protocol/server_requests.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/windows/mapping.h"
#include "xserver/core/windows/window_attributes.h"
#include "xserver/core/windows/window_lifetime.h"

namespace xserver {
namespace {

constexpr int kMargin = 32;  // by which the window is larger than the screen, so that it can shift
constexpr uint32_t kMillisPerSecond = 1000;
// In a request this time asks for the built-in default.
constexpr int kDefaultTime = -1;

CursorRef BlankCursor() {
  constexpr uint16_t kSize = 16;
  const auto bits = std::make_shared<CursorBits>();
  bits->width = bits->height = kSize;
  bits->xhot = bits->yhot = kSize / 2;
  // The new elements are zero, and with an empty mask the cursor draws no pixel.
  bits->source.resize(BitmapRowBytes(kSize) * kSize);
  bits->mask = bits->source;
  return AllocCursor(bits, {}, {});
}

bool TileScreenSaver(ScreenRec& screen, SaverStyle style) {
  WindowRec& root = *RootWindowOf(screen);
  // A tiled saver shows the root's pixel, or else the root tile, which is made for it below.
  const bool tiled = style == SaverStyle::Tiled && root.backgroundState == BackgroundState::Pixmap;
  const Mask background = tiled ? WindowAttribute::BackPixmap : WindowAttribute::BackPixel;
  const uint32_t pixel = style == SaverStyle::Black ? screen.blackPixel : root.background.pixel;
  // The values must follow the order of the mask bits, the background before override-redirect. A
  // tiled window starts without a pixmap and gets its tile further down.
  const uint32_t values[] = {tiled ? kNone : pixel, true};
  WindowRec* window = CreateXWindow({.id = screenSaver.windowId,
                                     .x = -kMargin,
                                     .y = -kMargin,
                                     .width = static_cast<uint16_t>(screen.width + kMargin),
                                     .height = static_cast<uint16_t>(screen.height + kMargin),
                                     .mask = background | WindowAttribute::OverrideRedirect,
                                     .values = values},
                                    root, ServerClient())
                          .window;
  // `screenSaver.window` is set only after the resource is registered, because StopSaver frees the
  // window by its id.
  if (!window || !AddResource(window->id, kWindowResource, window)) return false;
  screenSaver.window = window;
  // The cursor is kept in the optional part of the window, so that part has to exist first.
  MakeWindowOptional(*window).cursor = BlankCursor();
  window->cursorIsNone = !window->optional->cursor;
  if (tiled) {
    MakeRootTile(*window);
    screen.ChangeWindowAttributes(*window, WindowAttribute::BackPixmap);
  }
  MapWindow(*window, ServerClient());
  return true;
}

// Each way is tried only if the ones before it are not wanted or fail. Without allowed exposures
// no window is created, since removing it would expose what lies beneath. If a black window cannot
// be made, a tiled one is still tried.
SaverStyle StartSaver(ScreenRec& screen) {
  const ScreenSaverSettings& settings = screenSaver.settings;
  if (settings.preferBlanking && screen.SaveScreen(screen, SaverAction::On)) return SaverStyle::Blanked;
  if (!settings.allowExposures) return SaverStyle::NotSaved;
  if (settings.preferBlanking && TileScreenSaver(screen, SaverStyle::Black)) return SaverStyle::Black;
  return TileScreenSaver(screen, SaverStyle::Tiled) ? SaverStyle::Tiled : SaverStyle::NotSaved;
}

void StopSaver(ScreenRec& screen) {
  if (screenSaver.style == SaverStyle::Blanked) screen.SaveScreen(screen, SaverAction::Off);
  // The pointer is cleared before the window is freed, so nothing that runs during the freeing
  // finds it there.
  if (std::exchange(screenSaver.window, nullptr)) FreeResource(screenSaver.windowId);
}

void ShiftSaver(ScreenRec& screen) {
  WindowRec* window = screenSaver.window;
  if (screenSaver.style != SaverStyle::Tiled || !window) return;
  const base::ScopedValue off{screenSaver.on, false};  // so that the root's clip is computed as usual
  // Each offset lies between -31 and 0. As the window is 32 larger than the screen both ways, it
  // covers the screen at either end: at -31 it still reaches 1 past the edge.
  screen.MoveWindow(*window, -(std::rand() % kMargin), -(std::rand() % kMargin), window->nextSib, ValidateKind::Move);
}

bool Chosen(ScreenSaverChoice choice, bool byDefault) {
  return choice == ScreenSaverChoice::Default ? byDefault : choice == ScreenSaverChoice::Yes;
}

// A time of 5 gives 5000, -1 gives the default, and 0 stays 0.
uint32_t Milliseconds(int seconds, uint32_t byDefault) {
  return seconds == kDefaultTime ? byDefault : static_cast<uint32_t>(seconds) * kMillisPerSecond;
}

// All four values are checked before any is stored, so a failing request leaves the settings as
// they were.
Status ProcSetScreenSaver(ClientRec& client, const SetScreenSaverReq& request) {
  for (const ScreenSaverChoice choice : {request.preferBlanking, request.allowExposures}) {
    if (choice > ScreenSaverChoice::Default) return client.Fail(BadValue, choice);
  }
  for (const int seconds : {request.timeout, request.interval}) {
    if (seconds < kDefaultTime) return client.Fail(BadValue, seconds);
  }
  constexpr ScreenSaverSettings kDefaults;
  screenSaver.settings = {Milliseconds(request.timeout, kDefaults.time),
                          Milliseconds(request.interval, kDefaults.interval),
                          Chosen(request.preferBlanking, kDefaults.preferBlanking),
                          Chosen(request.allowExposures, kDefaults.allowExposures)};
  return Success;
}

Status ProcGetScreenSaver(ClientRec& client, const GetScreenSaverReq&) {
  const ScreenSaverSettings& settings = screenSaver.settings;
  // Times are held in milliseconds and reported in seconds, the unit in which they were set.
  return SendReply(client, GetScreenSaverReply{.timeout = static_cast<uint16_t>(settings.time / kMillisPerSecond),
                                               .interval = static_cast<uint16_t>(settings.interval / kMillisPerSecond),
                                               .preferBlanking = ScreenSaverChoice{settings.preferBlanking},
                                               .allowExposures = ScreenSaverChoice{settings.allowExposures}});
}

Status ProcForceScreenSaver(ClientRec& client, const ForceScreenSaverReq& request) {
  if (request.mode > ScreenSaverMode::Active) return client.Fail(BadValue, request.mode);
  SaveScreens(SaverAction::Force, request.mode);
  return Success;
}

constexpr RequestEntry kRequests[] = {Handle<ProcSetScreenSaver>(), Handle<ProcGetScreenSaver>(),
                                      Handle<ProcForceScreenSaver>()};

}  // namespace

void SaveScreens(SaverAction action, ScreenSaverMode mode) {
  ScreenRec& screen = TheScreen();
  const bool forced = action == SaverAction::Force;
  // A forced call takes the wanted state from `mode` alone. Otherwise `mode` is ignored, and any
  // action but Off means on.
  const bool on = forced ? mode == ScreenSaverMode::Active : action != SaverAction::Off;
  if (forced) {
    UpdateCurrentTime();
    // Counts as input at this moment, so idle time is measured afresh from here.
    lastDeviceEventTime = currentTime.milliseconds;
    screen.SaveScreen(screen, SaverAction::Force);
  }

  // Asking for the state that already holds becomes Cycle, even when that state is off; ShiftSaver
  // then finds no window and does nothing.
  const SaverAction step = on == screenSaver.on ? SaverAction::Cycle : on ? SaverAction::On : SaverAction::Off;
  if (!screenSaver.ExternalScreenSaver(screen, step, forced)) {
    if (step == SaverAction::On) screenSaver.style = StartSaver(screen);
    if (step == SaverAction::Off) StopSaver(screen);
    if (step == SaverAction::Cycle) ShiftSaver(screen);
  }
  // Set last, so the steps above still see the previous state, also while the saver's window is
  // being mapped or freed.
  screenSaver.on = on;
}

void RegisterScreenSaverRequests() { RegisterRequests(kRequests); }

}  // namespace xserver
