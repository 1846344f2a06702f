#include <algorithm>

#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/core/windows/window_tree.h"

namespace xserver {
namespace {

// A size of 0 reaches to the window's edge.
bool PointerInSource(const WindowRec& source, const WarpPointerReq& request) {
  const Offset spot = sprite.physicalHot;
  const Offset inArea = spot - Offset{source.x + request.srcX, source.y + request.srcY};
  return inArea.x >= 0 && inArea.y >= 0 && (request.srcWidth == 0 || inArea.x <= request.srcWidth) &&
         (request.srcHeight == 0 || inArea.y <= request.srcHeight) && PointInWindowIsVisible(source, spot.x, spot.y);
}

Status ProcWarpPointer(ClientRec& client, const WarpPointerReq& request) {
  ScreenRec* screen = &PhysicalScreen();
  Offset origin = sprite.physicalHot;
  if (request.dstWindow != kNone) {
    const WindowRec* destination = SecurityLookupWindow(request.dstWindow, client, Access::Read);
    if (!destination) return BadWindow;
    origin = {destination->x, destination->y};
    screen = destination->screen;
  }
  if (request.srcWindow != kNone) {
    const WindowRec* source = SecurityLookupWindow(request.srcWindow, client, Access::Read);
    if (!source) return BadWindow;
    if (source->screen != &PhysicalScreen() || !PointerInSource(*source, request)) return Success;
  }
  Offset spot = origin + Offset{request.dstX, request.dstY};
  spot = {std::clamp(spot.x, 0, screen->width - 1), std::clamp(spot.y, 0, screen->height - 1)};
  if (screen == &PhysicalScreen()) {
    spot = ConfineToLimits(spot);
    screen->SetCursorPosition(*screen, spot.x, spot.y, true);
  } else if (!sprite.confined) {
    NewCurrentScreen(*screen, spot.x, spot.y);
  }
  return Success;
}

Status ProcQueryPointer(ClientRec& client, const QueryPointerReq& request) {
  const WindowRec* window = SecurityLookupWindow(request.window, client, Access::Read);
  if (!window) return BadWindow;
  MaybeStopHint(client);
  const bool sameScreen = window->screen == sprite.screen;
  const WindowRec* child = sameScreen ? ChildTowards(*window, *sprite.window) : nullptr;
  const Offset inWindow = sameScreen ? sprite.hot - Offset{window->x, window->y} : Offset{};
  return SendReply(client, QueryPointerReply{.sameScreen = sameScreen,
                                             .root = GetCurrentRootWindow()->id,
                                             .child = child ? child->id : kNone,
                                             .rootX = static_cast<int16_t>(sprite.hot.x),
                                             .rootY = static_cast<int16_t>(sprite.hot.y),
                                             .winX = static_cast<int16_t>(inWindow.x),
                                             .winY = static_cast<int16_t>(inWindow.y),
                                             .mask = KeyButtonState()});
}

Status ProcGetMotionEvents(ClientRec& client, const GetMotionEventsReq& request) {
  const WindowRec* window = SecurityLookupWindow(request.window, client, Access::Read);
  if (!window) return BadWindow;
  MaybeStopHint(client);

  DeviceIntRec& pointer = *inputInfo.pointer;
  const TimeStamp start = ClientTimeToServerTime(request.start);
  const TimeStamp stop = std::min(ClientTimeToServerTime(request.stop), currentTime);
  std::vector<TimeCoord> inside;
  if (start <= stop && pointer.valuator->historySize > 0) {
    for (const auto& [time, x, y] : pointer.valuator->GetMotionProc(pointer, start.milliseconds, stop.milliseconds)) {
      if (!WindowExtents(*window).Contains(x, y)) continue;
      inside.push_back({time, static_cast<int16_t>(x - window->x), static_cast<int16_t>(y - window->y)});
    }
  }
  return SendReply(client, GetMotionEventsReply{.count = static_cast<uint32_t>(inside.size())}, inside);
}

constexpr RequestEntry kRequests[] = {Handle<ProcWarpPointer>(), Handle<ProcQueryPointer>(),
                                      Handle<ProcGetMotionEvents>()};

}  // namespace

void RegisterPointerRequests() { RegisterRequests(kRequests); }

}  // namespace xserver
