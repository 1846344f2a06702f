#include "xserver/ext/xtest/xtest.h"

#include <algorithm>
#include <utility>

#include "xserver/core/connection/request_reader.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/input/device.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/windows/screen_saver.h"
#include "xserver/ext/support/sleep_until.h"

namespace xserver {
namespace {

constexpr uint8_t kMajorVersion = 2;
constexpr uint16_t kMinorVersion = 1;
constexpr XID kCurrentCursor = 1;
constexpr uint8_t kRelativeMotion = 1;

struct GetVersionReq {
  static constexpr uint8_t kOpcode = 0;
  RequestHeader header;
  uint8_t majorVersion;
  Pad<1> unused;
  uint16_t minorVersion;
};

struct GetVersionReply {
  ReplyHeader header{.data = kMajorVersion};
  uint16_t minorVersion = kMinorVersion;
  Pad<22> unused{};
};

struct CompareCursorReq {
  static constexpr uint8_t kOpcode = 1;
  RequestHeader header;
  XID window;
  XID cursor;
};

struct CompareCursorReply {
  ReplyHeader header{};  // its data byte says whether they are the same
  Pad<24> unused{};
};

struct FakeInputReq {
  static constexpr uint8_t kOpcode = 2;
  RequestHeader header;
  DeviceEvent event;  // its time is a delay
};

Status ProcXTestGetVersion(ClientRec& client, const GetVersionReq&) { return SendReply(client, GetVersionReply{}); }

Status ProcXTestCompareCursor(ClientRec& client, const CompareCursorReq& request) {
  const WindowRec* window = LookupWindow(request.window, client);
  if (!window) return BadWindow;
  const CursorRec* cursor = request.cursor == kCurrentCursor ? sprite.cursor.get() : nullptr;
  if (request.cursor != kNone && request.cursor != kCurrentCursor) {
    cursor = LookupIDByType(request.cursor, kCursorResource);
    if (!cursor) return client.Fail(BadCursor, request.cursor);
  }
  return SendReply(client, CompareCursorReply{{.data = window->Cursor() == cursor}});
}

bool IsKeyEvent(EventType type) { return type == EventType::KeyPress || type == EventType::KeyRelease; }

// Makes the event's position an absolute one on the screen, and takes the visible pointer there. A root of
// another screen takes the pointer to that screen instead, and the event is not delivered.
Status MovePointer(ClientRec& client, DeviceEvent& event, bool& deliver) {
  const WindowRec* current = GetCurrentRootWindow();
  const WindowRec* root = event.root == kNone ? current : LookupWindow(event.root, client);
  if (!root) return BadWindow;
  if (root->parent) return client.Fail(BadValue, event.root);
  if (event.detail > kRelativeMotion) return client.Fail(BadValue, event.detail);

  const Offset from = std::exchange(event.detail, kMotionNormal) == kRelativeMotion ? sprite.physicalHot : Offset{};
  event.rootX = static_cast<int16_t>(std::clamp(from.x + event.rootX, 0, root->width - 1));
  event.rootY = static_cast<int16_t>(std::clamp(from.y + event.rootY, 0, root->height - 1));
  ScreenRec& screen = *root->screen;
  if (root == current) {
    screen.SetCursorPosition(screen, event.rootX, event.rootY, false);
  } else {
    NewCurrentScreen(screen, event.rootX, event.rootY);
    deliver = false;
  }
  return Success;
}

Status PrepareEvent(ClientRec& client, DeviceEvent& event, bool& deliver) {
  if (event.type == EventType::MotionNotify) return MovePointer(client, event, deliver);
  const bool exists = IsKeyEvent(event.type)
                          ? inputInfo.keyboard->key->curKeySyms.Contains(event.detail)
                          : event.detail >= 1 && event.detail <= inputInfo.pointer->button->numButtons;
  return exists ? Success : client.Fail(BadValue, event.detail);
}

Status ProcXTestFakeInput(ClientRec& client, const FakeInputReq& request) {
  DeviceEvent event = request.event;
  UpdateCurrentTime();
  event.type = EventRec::From(event).BaseType();
  if (event.type < EventType::KeyPress || event.type > EventType::MotionNotify) {
    return client.Fail(BadValue, request.event.type);
  }
  if (event.time != 0) {
    if (!ClientSleepUntil(client, TimeStampAfter(currentTime, event.time))) return BadAlloc;
    // The request is read again once the client wakes: without its delay, and in the client's own byte order.
    FakeInputReq& pushedBack = RequestAs<FakeInputReq>(client);
    pushedBack.event.time = 0;
    if (client.swapped) SwapFields(pushedBack);
    RememberCurrentRequest(client);
    ResetCurrentRequest(client);
    return Success;
  }

  bool deliver = true;
  if (const Status status = PrepareEvent(client, event, deliver); status != Success || !deliver) return status;
  if (screenSaver.on) SaveScreens(SaverAction::Off, ScreenSaverMode::Reset);
  event.time = currentTime.milliseconds;
  DeviceIntRec& device = IsKeyEvent(event.type) ? *inputInfo.keyboard : *inputInfo.pointer;
  device.processInputProc(event, device);
  return Success;
}

}  // namespace

void XTestExtensionInit() {
  static constexpr RequestEntry kRequests[] = {Handle<ProcXTestGetVersion>(), Handle<ProcXTestCompareCursor>(),
                                               Handle<ProcXTestFakeInput>()};
  AddExtension(
      {.name = "XTEST", .requests = kRequests, .closeDown = NothingToCloseDown, .minorOpcode = StandardMinorOpcode});
}

}  // namespace xserver
