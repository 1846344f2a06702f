/*
 * Gives a window a set of off-screen pixmaps and switches which of them the window shows.
 * CreateImageBuffers builds a BufferSet, kept in the window's private word and as a resource under
 * the window's id; Display copies a buffer onto the window and then changes what the buffers' ids
 * draw into. The hook on the screen's PositionWindow replaces the pixmaps when the window's size
 * changes. Teardown runs through the resource table: DeleteWindowBuffers frees the buffers' ids,
 * and DeleteBuffer deletes the set when its count reaches zero. FollowWindowSizes and
 * CreateResourceTypes must succeed before buffers can be made.
 */
#include "xserver/ext/mbuf/buffers.h"

#include <algorithm>
#include <new>

#include "xserver/core/dispatch/privates.h"
#include "xserver/core/events/delivery.h"
#include "xserver/core/gc/scratch_gc.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/windows/window_geometry.h"

namespace xserver::mbuf {
namespace {

// A screen's PositionWindow before the buffers followed its windows, kept in the screen's private word.
struct ScreenRecord {
  Hook<bool(WindowRec&, int x, int y)> positionWindow;
};

// The words given out in this generation: the window's holds its buffer set, null when it has none.
int screenIndex = -1;
// While this is -1, SetBuffersOf stores nothing and CreateImageBuffers answers BadAlloc.
int windowIndex = -1;

void SetBuffersOf(WindowRec& window, BufferSet* set) {
  if (windowIndex >= 0 && windowIndex < LenOf(window)) WordsOf(window)[windowIndex].ptr = set;
}

DrawableRec* AsDrawable(WindowRec& window) { return &window; }

// The buffer's id draws into its pixmap again, or into the window.
void Alias(BufferSet& set, int shown) {
  if (set.displayed == shown) return;
  // displayed is -1 until CreateImageBuffers makes the first call, when no earlier id has to be
  // turned back to its pixmap.
  if (set.displayed >= 0) {
    Buffer& previous = *set.buffers[set.displayed];
    ChangeResourceValue(previous.id, registration.drawable, static_cast<DrawableRec*>(previous.pixmap.get()));
  }
  ChangeResourceValue(set.buffers[shown]->id, registration.drawable, AsDrawable(*set.window));
  set.displayed = shown;
}

// The window's background, where it is a pixel or a pixmap; with None the GC is left as it is.
bool SetUpBackgroundPainter(WindowRec& window, GCRec& gc) {
  Offset origin{};
  const WindowRec* painted = &window;
  // A ParentRelative window shows an ancestor's background, so the tile origin moves back by each
  // window passed: at (10, 20) inside a tiled parent it becomes (-10, -20), and the pattern lines
  // up with the parent's.
  while (painted->backgroundState == BackgroundState::ParentRelative && painted->parent) {
    origin = origin - Offset{painted->origin.x, painted->origin.y};
    painted = painted->parent;
  }
  switch (painted->backgroundState) {
    case BackgroundState::Pixel:
      ChangeGC(gc, GCMask::Foreground | GCMask::FillStyle, {painted->background.pixel, FillStyle::Solid});
      return true;
    case BackgroundState::Pixmap:
      // Values stand in the order of their mask bits, lowest first; the value for a new bit has to
      // go in at its place.
      ChangeGC(gc, GCMask::FillStyle | GCMask::Tile | GCMask::TileStipXOrigin | GCMask::TileStipYOrigin,
               {FillStyle::Tiled, painted->background.pixmap.get(), origin.x, origin.y});
      return true;
    default:
      return false;
  }
}

void FillWithBackground(WindowRec& window, PixmapRec& pixmap) {
  BorrowedGC gc = GetScratchGC(window.depth, *window.screen);
  if (!gc || !SetUpBackgroundPainter(window, *gc)) return;
  // Validation comes after the last change to the GC and names the pixmap to be drawn on, since it
  // fits the ops to both.
  ValidateGC(pixmap, *gc);
  const Rect whole{0, 0, pixmap.width, pixmap.height};
  gc->ops->PolyFillRect(pixmap, *gc, {&whole, 1});
}

void Copy(DrawableRec& source, DrawableRec& destination, int width, int height, bool exposures = false,
          std::optional<RegionRec>* notCopied = nullptr) {
  BorrowedGC gc = GetScratchGC(destination.depth, *destination.screen);
  if (!gc) return;
  // Has to be set before the GC is validated. The region of parts that could not be copied goes on
  // only to a caller that passed notCopied.
  if (exposures) ChangeGC(*gc, GCMask::GraphicsExposures, {1});
  ValidateGC(destination, *gc);
  std::optional<RegionRec> missing = gc->ops->CopyArea(source, destination, *gc, {0, 0, width, height, 0, 0});
  if (notCopied) *notCopied = std::move(missing);
}

// Offers the events to the creator and then to each other selecting client under its own mask, and
// returns the strongest outcome. The joined masks end it early when nobody selected the filter.
Delivery DeliverToBuffer(Buffer& buffer, EventBatch events, Mask filter) {
  if (!((buffer.eventMask | buffer.otherMasks) & filter)) return Delivery::NotWanted;
  Delivery delivered = TryClientEvents(ClientOf(buffer.id), events, buffer.eventMask, filter);
  for (const OtherSelection& other : buffer.others)
    delivered = std::max(delivered, TryClientEvents(ClientOf(other.resource), events, other.mask, filter));
  return delivered;
}

void SendExposures(Buffer& buffer, const RegionRec& region) {
  const std::span<const BoxRec> boxes = region.Boxes();
  if (boxes.empty()) return;
  std::vector<EventRec> events;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const BoxRec& box = boxes[i];
    // count tells the client how many events still follow: three boxes go out with 2, 1 and 0.
    events.push_back(EventRec::From(ExposeEvent{.window = buffer.id,
                                                .x = static_cast<uint16_t>(box.x1),
                                                .y = static_cast<uint16_t>(box.y1),
                                                .width = static_cast<uint16_t>(box.Width()),
                                                .height = static_cast<uint16_t>(box.y2 - box.y1),
                                                .count = static_cast<uint16_t>(boxes.size() - 1 - i)}));
  }
  DeliverToBuffer(buffer, std::span<EventRec>(events), EventMask::Exposure);
}

// What the buffer that was shown holds once another is shown.
void ApplyUpdateAction(BufferSet& set, Buffer& previous, Buffer& shown) {
  WindowRec& window = *set.window;
  switch (set.updateAction) {
    case UpdateAction::Background:
      return FillWithBackground(window, *previous.pixmap);
    case UpdateAction::Untouched: {
      const bool exposures = (previous.eventMask & EventMask::Exposure) != 0;
      std::optional<RegionRec> notCopied;
      // The window still holds the old buffer's picture here, because Display copies the new one
      // over it only afterwards. This saves it into the old pixmap.
      Copy(window, *previous.pixmap, window.width, window.height, exposures, &notCopied);
      // The parts that were not there, inside the window's shape, in the buffer's coordinates.
      if (exposures && notCopied)
        SendExposures(previous,
                      miIntersect(*notCopied, CreateUnclippedWinSize(window).Translated(-window.x, -window.y)));
      return;
    }
    case UpdateAction::Copied:
      // Reads the new buffer's pixmap and not the window, which does not show it yet.
      return Copy(*shown.pixmap, *previous.pixmap, window.width, window.height);
    default:
      return;
  }
}

void Display(Buffer& buffer) {
  BufferSet& set = *buffer.set;
  // The shown buffer's drawing went to the window; its pixmap is stale and stays off the screen.
  if (set.displayed != buffer.number) {
    if (set.displayed >= 0) ApplyUpdateAction(set, *set.buffers[set.displayed], buffer);
    Copy(*buffer.pixmap, *set.window, set.window->width, set.window->height);
  }
  UpdateCurrentTime();
  // Showing the buffer that is already up copies nothing, but it still renews the time from which
  // ProcDisplayImageBuffers counts its delay, and still sends UpdateNotify.
  set.lastUpdate = currentTime;
  DeliverToBuffer(buffer,
                  UpdateNotifyEvent{.type = EventType(registration.eventBase + kUpdateNotify),
                                    .buffer = buffer.id,
                                    .timeStamp = currentTime.milliseconds},
                  BufferEventMask::UpdateNotify);
  // Comes last, because displayed has to name the old buffer until its update action has run.
  Alias(set, buffer.number);
}

// The pixmaps of the old size, placed in new ones by the window's bit gravity.
bool ResizeBuffers(BufferSet& set) {
  WindowRec& window = *set.window;
  const int dx = window.x - set.x, dy = window.y - set.y;
  const int dw = window.width - set.width, dh = window.height - set.height;
  // The place in the new area where the old picture's corner lands; it can be negative when the
  // window shrinks.
  const Offset to = GravityTranslate({0, 0}, {-dx, -dy}, {dw, dh}, window.bitGravity);
  const bool forget = window.bitGravity == Gravity::Forget;
  const bool clear = set.width < window.width || set.height < window.height || forget;
  CopyRec copy{0, 0, set.width, set.height, to.x, to.y};
  // Cuts off what falls outside on the left. Going from 100 to 60 wide with dstX at -40, width
  // becomes 60, srcX 40 and dstX 0.
  if (copy.dstX < 0) {
    copy.width += copy.dstX;
    copy.srcX -= copy.dstX;
    copy.dstX = 0;
  }
  // Cuts off the right side. A width of zero or less means that nothing overlaps, and the copy
  // below is skipped.
  copy.width = std::min(copy.width, window.width - copy.dstX);
  if (copy.dstY < 0) {
    copy.height += copy.dstY;
    copy.srcY -= copy.dstY;
    copy.dstY = 0;
  }
  copy.height = std::min(copy.height, window.height - copy.dstY);
  // The set takes the new geometry before the pixmaps are made. If one of them fails,
  // PositionWindow destroys the buffers, so a half-resized set is not used further.
  set.width = window.width;
  set.height = window.height;
  set.x = window.x;
  set.y = window.y;

  for (const std::unique_ptr<Buffer>& buffer : set.buffers) {
    PixmapRef pixmap = window.screen->CreatePixmap(*window.screen, window.width, window.height, window.depth);
    if (!pixmap) return false;
    if (clear) FillWithBackground(window, *pixmap);
    if (!forget && copy.width > 0 && copy.height > 0) {
      BorrowedGC gc = GetScratchGC(window.depth, *window.screen);
      if (gc) {
        ValidateGC(*pixmap, *gc);
        gc->ops->CopyArea(*buffer->pixmap, *pixmap, *gc, copy);
      }
    }
    pixmap->id = buffer->id;
    buffer->pixmap->id = kNone;
    buffer->pixmap = std::move(pixmap);
    // The shown buffer's id stands for the window, so its table entry must not be turned to the
    // new pixmap.
    if (buffer->number != set.displayed)
      ChangeResourceValue(buffer->id, registration.drawable, static_cast<DrawableRec*>(buffer->pixmap.get()));
  }
  return true;
}

// Passes the call to the saved hook, then rebuilds the buffers if the window's size differs from
// the set's. A mere move keeps the pixmaps. If rebuilding fails the buffers are given up, and the
// call still returns true.
bool PositionWindow(WindowRec& window, int x, int y) {
  PrivateOf<ScreenRecord>(*window.screen, screenIndex)->positionWindow(window, x, y);
  BufferSet* set = BuffersOf(window);
  if (!set || (set->width == window.width && set->height == window.height)) return true;
  if (!ResizeBuffers(*set)) DestroyImageBuffers(window);
  return true;
}

// The shown buffer's value is the window, whose set keeps the pixmap; the buffer frees it.
void DeleteDrawable(DrawableRec&, XID) {}

void DeleteBuffer(Buffer& buffer, XID) {
  BufferSet& set = *buffer.set;
  // Loops over a copy, because each FreeResource calls DeleteOtherClient, which erases from
  // buffer.others.
  for (const OtherSelection& other : std::vector(buffer.others)) FreeResource(other.resource);
  buffer.pixmap->id = kNone;
  buffer.pixmap = {};
  // The Buffer object stays in the vector until the last one goes, so the others' numbers still
  // match their places; refcnt, not the vector's size, tells how many are alive.
  if (--set.refcnt > 0) return;
  // The final true drops the window's entry without calling DeleteWindowBuffers, which would start
  // freeing again.
  FreeResourceByType(set.window->id, registration.window, true);
  SetBuffersOf(*set.window, nullptr);
  // Destroys buffer too, so nothing may touch it afterwards.
  delete &set;
}

// Its buffers go with it, last first; the last of them frees the set.
void DeleteWindowBuffers(BufferSet& set, XID) {
  if (set.refcnt != static_cast<int>(set.buffers.size())) return;
  // The ids are gathered first, since freeing the last buffer deletes the set and its vector.
  std::vector<XID> ids;
  for (const std::unique_ptr<Buffer>& buffer : set.buffers) ids.push_back(buffer->id);
  std::for_each(ids.rbegin(), ids.rend(), [](XID id) { FreeResource(id); });
}

void DeleteOtherClient(Buffer& buffer, XID id) {
  std::erase_if(buffer.others, [id](const OtherSelection& other) { return other.resource == id; });
  // The union is rebuilt from the masks that remain, as a bit of the removed one may also be
  // selected by another client.
  buffer.otherMasks = 0;
  for (const OtherSelection& other : buffer.others) buffer.otherMasks |= other.mask;
}

}  // namespace

Registration registration;

bool CreateResourceTypes() {
  registration.drawable = CreateNewResourceType(&DeleteDrawable, ResourceClass::Drawable | ResourceClass::Cached);
  registration.buffer = CreateNewResourceType(&DeleteBuffer);
  registration.window = CreateNewResourceType(&DeleteWindowBuffers);
  registration.otherClient = CreateNewResourceType(&DeleteOtherClient);
  return registration.drawable && registration.buffer && registration.window && registration.otherClient;
}

bool FollowWindowSizes() {
  screenIndex = AllocateScreenPrivateIndex();
  if (screenIndex < 0) return false;
  windowIndex = AllocateWindowPrivateIndex();
  ScreenRec& screen = TheScreen();
  try {
    // Asks for no bytes beyond the word, which only points to a set allocated by
    // CreateImageBuffers.
    if (!AllocateWindowPrivate(screen, windowIndex, 0)) return false;
    // Saved before the hook is replaced; otherwise PositionWindow would find itself here and call
    // itself without end.
    EmplacePrivateOf<ScreenRecord>(PrivateKind::Screen, screen, screenIndex).positionWindow = screen.PositionWindow;
  } catch (const std::bad_alloc&) {
    return false;
  }
  screen.PositionWindow = &PositionWindow;
  return true;
}

void StopFollowingWindowSizes() {
  ScreenRec* screen = screenInfo.screen;
  const ScreenRecord* saved = screen ? PrivateOf<ScreenRecord>(*screen, screenIndex) : nullptr;
  if (saved) {
    screen->PositionWindow = saved->positionWindow;
    ErasePrivateOf(PrivateKind::Screen, *screen, screenIndex);
  }
  // Cleared last, as screenIndex is needed above to find the saved hook and erase its record.
  screenIndex = windowIndex = -1;
}

BufferSet* BuffersOf(const WindowRec& window) { return PrivateOf<BufferSet>(window, windowIndex); }

Status CreateImageBuffers(WindowRec& window, std::span<const XID> ids, UpdateAction action, UpdateHint hint) {
  // The old buffers go first, even if making the new ones then fails.
  DestroyImageBuffers(window);
  auto* set = new BufferSet{.window = &window,
                            .updateAction = action,
                            .updateHint = hint,
                            .width = window.width,
                            .height = window.height,
                            .x = window.x,
                            .y = window.y};
  if (windowIndex < 0 || windowIndex >= LenOf(window)) {
    delete set;
    return BadAlloc;
  }
  // Recorded under the window's own id, so that freeing that id also reaches the buffers.
  if (!AddResource(window.id, registration.window, set)) return BadAlloc;
  SetBuffersOf(window, set);
  ScreenRec& screen = *window.screen;
  for (const XID id : ids) {
    // number is the buffer's index in the vector, which Alias and Display use to find the
    // displayed one.
    auto buffer =
        std::make_unique<Buffer>(Buffer{.set = set, .id = id, .number = static_cast<int>(set->buffers.size())});
    buffer->pixmap = screen.CreatePixmap(screen, window.width, window.height, window.depth);
    if (!buffer->pixmap) break;
    buffer->pixmap->id = id;
    Buffer* made = set->buffers.emplace_back(std::move(buffer)).get();
    // Counted before AddResource, because a failing AddResource calls DeleteBuffer, which takes
    // one off.
    ++set->refcnt;
    if (!AddResource(id, registration.buffer, made)) break;  // which counted it off again
    if (!AddResource(id, registration.drawable, static_cast<DrawableRec*>(made->pixmap.get()))) {
      FreeResource(id);
      break;
    }
  }
  // Buffers that failed to be made are not kept.
  set = BuffersOf(window);
  // If the first buffer failed in AddResource, its count fell to zero and DeleteBuffer deleted the
  // set, which is why the pointer was read again from the window.
  if (!set) return Success;
  while (static_cast<int>(set->buffers.size()) > set->refcnt) set->buffers.pop_back();
  // Buffer 0 counts as shown from the start: its id draws into the window, and nothing is copied.
  if (!set->buffers.empty()) Alias(*set, 0);
  return Success;
}

void DestroyImageBuffers(WindowRec& window) {
  if (BuffersOf(window)) FreeResourceByType(window.id, registration.window);
  SetBuffersOf(window, nullptr);
}

void DisplayBuffers(std::span<Buffer* const> buffers) {
  for (Buffer* buffer : buffers) Display(*buffer);
}

Status SelectBufferEvents(Buffer& buffer, ClientRec& client, Mask mask) {
  if (mask & ~BufferEventMask::Accepted) return client.Fail(BadValue, mask);
  // The client bits of the buffer's id tell the creator, whose mask is kept in the buffer without
  // a resource of its own.
  if (ClientIndexOf(buffer.id) == client.index) {
    buffer.eventMask = mask;
    return Success;
  }
  const auto own = std::ranges::find_if(
      buffer.others, [&](const OtherSelection& other) { return ClientIndexOf(other.resource) == client.index; });
  if (own != buffer.others.end()) {
    if (mask == 0) {
      // DeleteOtherClient erases the entry and rebuilds otherMasks, so own is invalid after this
      // call.
      FreeResource(own->resource);
      return Success;
    }
    own->mask = mask;
  } else if (mask != 0) {
    const XID resource = FakeClientID(client.index);
    buffer.others.insert(buffer.others.begin(), {resource, mask});
    // The entry is inserted first, because a failing AddResource calls DeleteOtherClient, which
    // takes it out again.
    if (!AddResource(resource, registration.otherClient, &buffer)) return BadAlloc;
  }
  buffer.otherMasks = 0;
  for (const OtherSelection& other : buffer.others) buffer.otherMasks |= other.mask;
  return Success;
}

Mask EventMaskOf(const Buffer& buffer, const ClientRec& client) {
  if (ClientIndexOf(buffer.id) == client.index) return buffer.eventMask;
  const auto own = std::ranges::find_if(
      buffer.others, [&](const OtherSelection& other) { return ClientIndexOf(other.resource) == client.index; });
  return own == buffer.others.end() ? 0 : own->mask;
}

}  // namespace xserver::mbuf
