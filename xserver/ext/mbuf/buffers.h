// The image buffers of multi-buffered windows: making them, showing one, following the window's
// size, and the clients that watch them. The shown buffer's id stands for the window itself.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/records/pixmap.h"
#include "xserver/core/records/window.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/ext/mbuf/mbuf_protocol.h"

namespace xserver::mbuf {

struct BufferSet;

struct OtherSelection {
  XID resource;  // a server-made id of the selecting client
  Mask mask;
};

struct Buffer {
  BufferSet* set = nullptr;
  XID id = kNone;
  int number = 0;
  Mask eventMask = 0;  // the creator's
  Mask otherMasks = 0;
  std::vector<OtherSelection> others;  // newest first
  PixmapRef pixmap;
};

struct BufferSet {
  WindowRec* window = nullptr;
  std::vector<std::unique_ptr<Buffer>> buffers;
  int refcnt = 0;  // buffers not yet freed
  int displayed = -1;
  UpdateAction updateAction = UpdateAction::Undefined;
  UpdateHint updateHint = UpdateHint::Frequent;
  TimeStamp lastUpdate{};
  uint16_t width = 0;
  uint16_t height = 0;
  int16_t x = 0;
  int16_t y = 0;
};

struct Registration {
  ResourceType<DrawableRec> drawable;  // the id draws into the buffer's pixmap, or the window when shown
  ResourceType<Buffer> buffer;
  ResourceType<BufferSet> window;
  ResourceType<Buffer> otherClient;
  uint8_t eventBase = 0;
  uint8_t errorBase = 0;
};

extern Registration registration;

bool CreateResourceTypes();
// Takes the screen's and windows' private words and wraps the screen's PositionWindow, so that the buffers follow a
// window's size. False when the words cannot be had.
bool FollowWindowSizes();
void StopFollowingWindowSizes();

BufferSet* BuffersOf(const WindowRec& window);
// Replaces the window's buffers. Fewer than asked may be made.
Status CreateImageBuffers(WindowRec& window, std::span<const XID> ids, UpdateAction action, UpdateHint hint);
void DestroyImageBuffers(WindowRec& window);
// One buffer of each set.
void DisplayBuffers(std::span<Buffer* const> buffers);

Status SelectBufferEvents(Buffer& buffer, ClientRec& client, Mask mask);
Mask EventMaskOf(const Buffer& buffer, const ClientRec& client);

}  // namespace xserver::mbuf
