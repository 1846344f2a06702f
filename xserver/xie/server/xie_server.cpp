/*
 * Connects the XIE extension to the X server's core. XieInit registers the resource types, the
 * extension and a client callback, then hands a single ServerCore to the XIE code, which reaches
 * clients, resources, colormaps and drawing through that interface. Requests travel the other way,
 * from the dispatcher through RunXie or SwapXie. The resource types and major opcode sit in one
 * global state, which XieInit fills and ResetXie clears, so resource calls belong between those
 * two. Drawables and GCs are named by id and looked up again on each call, except during a push,
 * which holds references to both.
 */
#include "xserver/xie/server/xie_server.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "xserver/core/colors/color_allocation.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/core/dispatch/client.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/gc/scratch_gc.h"
#include "xserver/core/hooks/trace_hooks.h"
#include "xserver/core/records/gc.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/records/window.h"
#include "xserver/core/report/report.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/xie/protocol/photoflo.h"
#include "xserver/xie/protocol/requests.h"
#include "xserver/xie/protocol/resources.h"

namespace xserver {
namespace {

using xie::CoreClient;
using xie::ResourceKind;

// The XIE side sees a client as an opaque CoreClient that is really the same ClientRec object.
// These casts change only the type, so a CoreClient must have come from Xie() and never be built
// on its own.
ClientRec& Rec(CoreClient& client) { return reinterpret_cast<ClientRec&>(client); }
const ClientRec& Rec(const CoreClient& client) { return reinterpret_cast<const ClientRec&>(client); }
CoreClient& Xie(ClientRec& client) { return reinterpret_cast<CoreClient&>(client); }

// Indexed by ResourceKind. A zero entry means that XieInit has not run since start or since the
// last reset.
struct ServerState {
  std::array<TypeWord, xie::kResourceKindCount> types{};
  uint8_t majorOpcode = 0;
};

ServerState serverState;

// Keeps no data of its own: each answer is read from the client record, the server's globals or
// serverState at the moment of the call.
class ServerCore final : public xie::CoreInterface {
 public:
  int ClientIndex(const CoreClient& client) const override { return Rec(client).index; }
  bool Swapped(const CoreClient& client) const override { return Rec(client).swapped; }
  bool Gone(const CoreClient& client) const override { return Rec(client).clientGone; }
  // Keeps the low 16 bits, the width that replies, events and errors carry on the wire: request
  // 65537 is reported as 1.
  uint16_t Sequence(const CoreClient& client) const override { return static_cast<uint16_t>(Rec(client).sequence); }
  uint8_t MajorOpcode() const override { return serverState.majorOpcode; }
  std::span<uint8_t> Request(const CoreClient& client) const override { return Rec(client).Request(); }
  void SetErrorValue(CoreClient& client, uint32_t value) override { Rec(client).errorValue = value; }
  void IgnoreClient(CoreClient& client) override { xserver::IgnoreClient(Rec(client)); }
  void AttendClient(CoreClient& client) override { xserver::AttendClient(Rec(client)); }
  // Only raises a flag; the call returns normally and the caller still has to unwind to the
  // dispatcher itself.
  void EndTurn() override { dispatchState.isItTimeToYield = true; }
  uint32_t TimeMillis() const override { return currentTime.milliseconds; }

  void Write(CoreClient& client, std::span<const uint8_t> bytes) override { WriteToClient(Rec(client), bytes); }
  bool Tracing() const override { return traceHooks.traceRunning; }
  void Trace(CoreClient& client, xie::TracedAs kind, std::span<const uint8_t> bytes) override {
    switch (kind) {
      case xie::TracedAs::Reply:
        traceHooks.TraceReply(Rec(client), bytes);
        return;
      case xie::TracedAs::ReplyData:
      case xie::TracedAs::ReplyDataPadded:
        return traceHooks.TraceMessageData(Rec(client), bytes);
      case xie::TracedAs::Packet: {
        EventRec packet;
        // Bounded by the size of an event, so a longer span is cut off. Copying also avoids
        // reading the bytes through an EventRec pointer that they may not be aligned for.
        std::memcpy(&packet, bytes.data(), std::min(bytes.size(), sizeof packet));
        return traceHooks.TraceClientEvent(Rec(client), packet);
      }
    }
  }

  bool LegalNewId(CoreClient& client, uint32_t id) override { return LegalNewID(id, Rec(client)); }
  uint32_t FakeClientId(const CoreClient& client) override { return FakeClientID(Rec(client).index); }
  // The value goes in as a bare pointer; the type word is what later selects the right deleter and
  // makes a lookup under another kind miss.
  bool AddResource(uint32_t id, ResourceKind kind, void* value) override {
    return untyped::AddResource(id, TypeOf(kind), value);
  }
  void* LookupResource(uint32_t id, ResourceKind kind) override { return untyped::LookupIDByType(id, TypeOf(kind)); }
  void FreeResource(uint32_t id, ResourceKind kind) override { FreeResourceByType(id, TypeOf(kind)); }
  void* LookupColormap(uint32_t id) override { return LookupIDByType(id, kColormapResource); }
  void FreeColors(void* colormap, const CoreClient& client, std::span<const uint32_t> pixels) override {
    // The last argument is the plane mask: with 0, exactly the listed pixels are freed and no
    // combinations of them with extra planes.
    xserver::FreeColors(*static_cast<ColormapRec*>(colormap), Rec(client).index, pixels, 0);
  }
  xie::CoreVisual VisualOf(const void* colormap) const override {
    const VisualRec& visual = *static_cast<const ColormapRec*>(colormap)->visual;
    // The class is cast by number, so CoreVisualClass must keep the same values as the core's
    // enumeration. The offsets are bit positions within a 32-bit pixel and fit in a byte.
    return {.visualClass = static_cast<xie::CoreVisualClass>(visual.visualClass),
            .bitsPerRgb = visual.bitsPerRgb,
            .colormapEntries = visual.colormapEntries,
            .redMask = visual.redMask,
            .greenMask = visual.greenMask,
            .blueMask = visual.blueMask,
            .redOffset = static_cast<uint8_t>(visual.offsetRed),
            .greenOffset = static_cast<uint8_t>(visual.offsetGreen),
            .blueOffset = static_cast<uint8_t>(visual.offsetBlue)};
  }
  // The colour goes both ways: on success it is replaced by the one the colormap really gave,
  // which may differ from the request. On failure neither colour nor pixel is touched.
  bool AllocColor(void* colormap, const CoreClient& client, xie::CoreColor& color, uint32_t& pixel) override {
    Rgb rgb{color.red, color.green, color.blue};
    Pixel obtained = 0;
    if (xserver::AllocColor(*static_cast<ColormapRec*>(colormap), rgb, obtained, Rec(client).index) != Success)
      return false;
    color = {rgb.red, rgb.green, rgb.blue};
    pixel = obtained;
    return true;
  }
  // The item serves as input and output: it goes in with pixel 0 and the wanted colour, and the
  // pixel found is read back from it.
  uint32_t FakeAllocColor(void* colormap, const xie::CoreColor& color) override {
    ColorItem item{.pixel = 0, .color = {color.red, color.green, color.blue}, .flags = 0, .unused = 0};
    xserver::FakeAllocColor(*static_cast<ColormapRec*>(colormap), item);
    return item.pixel;
  }
  void FakeFreeColor(void* colormap, uint32_t pixel) override {
    xserver::FakeFreeColor(*static_cast<ColormapRec*>(colormap), pixel);
  }
  bool QueryColors(void* colormap, std::span<const uint32_t> pixels, std::span<xie::CoreColor> colors) override {
    std::vector<Rgb> rgb(pixels.size());
    const ColorStatus status = xserver::QueryColors(*static_cast<ColormapRec*>(colormap), pixels, rgb);
    // Stops at the shorter of the two spans. Colours are copied before the status is looked at, so
    // the output is overwritten even when false is returned.
    for (size_t i = 0; i < rgb.size() && i < colors.size(); ++i) colors[i] = {rgb[i].red, rgb[i].green, rgb[i].blue};
    return status.status == Success;
  }

  // An input-only window is found too, so that the element can refuse it with a match error; a
  // drawable found is kept in the client's cache for the lookups of the next activations.
  bool LookupDrawable(CoreClient& client, uint32_t id, xie::CoreDrawable& out) override {
    ClientRec& rec = Rec(client);
    DrawableRec* drawable = SecurityLookupGeometrable(id, rec, Access::Read);
    if (!drawable) {
      // Leaves the offending id where the error sent to the client takes its value from.
      rec.errorValue = id;
      return false;
    }
    if (rec.lastDrawable != drawable && rec.Trusted() && drawable->type != DrawableType::UndrawableWindow) {
      // The cached GC was checked against the drawable it was cached with.
      rec.lastGC = nullptr;
      rec.lastGCID = kNone;
      rec.lastDrawable = drawable;
      rec.lastDrawableID = id;
    }
    // A pixmap is never mapped, so it counts as realized. The IsWindow and IsPixmap tests come
    // first in their expressions so that AsWindow is never applied to a pixmap.
    out = {.depth = drawable->depth,
           .imageMsbFirst = screenInfo.imageByteOrder == BitOrder::MsbFirst,
           .bitmapMsbFirst = screenInfo.bitmapBitOrder == BitOrder::MsbFirst,
           .window = drawable->IsWindow(),
           .inputOnly = drawable->IsWindow() && AsWindow(*drawable).windowClass == WindowClass::InputOnly,
           .realized = drawable->IsPixmap() || AsWindow(*drawable).realized,
           .width = drawable->width,
           .height = drawable->height,
           .screen = static_cast<uint8_t>(drawable->screen ? drawable->screen->myNum : 0)};
    // Pixel size and padding depend on depth alone. With a format entry of depth 24, 32 bits per
    // pixel and pad 32, a drawable of depth 24 gets 32 and 32; without a matching entry both
    // fields keep their defaults.
    for (const PixmapFormat& format : screenInfo.formats) {
      if (format.depth != drawable->depth) continue;
      out.bitsPerPixel = format.bitsPerPixel;
      out.scanlinePad = format.scanlinePad;
    }
    return true;
  }
  bool LookupGC(CoreClient& client, uint32_t id, xie::CoreGC& out) override {
    ClientRec& rec = Rec(client);
    const GCRec* gc = SecurityLookupGC(id, rec, Access::Read);
    if (!gc) {
      rec.errorValue = id;
      return false;
    }
    // Only the exact Stippled style sets the flag; the opaque stippled style, which also paints
    // the 0 bits, reports false.
    out = {.depth = gc->depth,
           .screen = static_cast<uint8_t>(gc->screen ? gc->screen->myNum : 0),
           .stippled = gc->fillStyle == FillStyle::Stippled};
    return true;
  }
  // Both lookups finish before any field is written, so the cached drawable and GC change as a
  // pair or not at all. A failure here is silent, since the cache is only a shortcut for later
  // lookups.
  void CacheDrawableAndGC(CoreClient& client, uint32_t drawableId, uint32_t gcId) override {
    ClientRec& rec = Rec(client);
    DrawableRec* drawable = SecurityLookupGeometrable(drawableId, rec, Access::Read);
    GCRec* gc = SecurityLookupGC(gcId, rec, Access::Read);
    if (!drawable || !gc || !rec.Trusted() || drawable->type == DrawableType::UndrawableWindow) return;
    rec.lastDrawable = drawable;
    rec.lastDrawableID = drawableId;
    rec.lastGC = gc;
    rec.lastGCID = gcId;
  }
  xie::DrawResult PutImage(CoreClient& client, uint32_t drawable, uint32_t gc, int x, int y,
                           xie::CoreImageFormat format, uint8_t depth, uint32_t width, uint32_t height,
                           uint32_t leftPad, std::span<const uint8_t> rows) override {
    // Validated on every call because the client may have freed or changed either one since the
    // last. Failure() must be consulted before target's pointers are used.
    const DrawTarget target = ValidateDrawableAndGC(Rec(client), drawable, gc);
    if (const auto failed = Failure(target)) return *failed;
    // A bitmap is one plane whatever the drawable's depth, and is painted in the GC's colours; the
    // planes of an XY image are copied.
    const bool bitmap = format == xie::CoreImageFormat::XYBitmap;
    const bool planes = format == xie::CoreImageFormat::XYPixmap;
    const ImageRec image{.format = bitmap   ? ImageFormat::XYBitmap
                                   : planes ? ImageFormat::XYPixmap
                                            : ImageFormat::ZPixmap,
                         .depth = bitmap ? 1 : depth,
                         .width = static_cast<int>(width),
                         .height = static_cast<int>(height),
                         .leftPad = static_cast<int>(leftPad),
                         .data = rows};
    // The image refers to the caller's rows without copying them, so they must stay in place until
    // this call returns.
    if (!target.gc->ops->PutImage(*target.drawable, *target.gc, x, y, image)) return xie::DrawResult::NoMemory;
    return xie::DrawResult::Drawn;
  }
  // Result is set on every path, and a null return always comes with the reason in it. The
  // returned push refers to the drawable and GC directly, so it must be destroyed before either of
  // them. Lines is the greatest height that one Push may pass.
  std::unique_ptr<xie::CorePush> BeginPush(CoreClient& client, uint32_t drawable, uint32_t gc, uint32_t width,
                                           uint32_t lines, xie::DrawResult& result) override {
    const DrawTarget target = ValidateDrawableAndGC(Rec(client), drawable, gc);
    if (const auto failed = Failure(target)) {
      result = *failed;
      return nullptr;
    }
    ScreenRec& screen = *target.drawable->screen;
    // A zero width or height skips the creation and leaves the reference empty, which then ends as
    // NoMemory like a failed allocation.
    PixmapRef bitmap =
        width && lines ? screen.CreatePixmap(screen, static_cast<int>(width), static_cast<int>(lines), 1) : PixmapRef{};
    BorrowedGC scratch = bitmap ? GetScratchGC(1, screen) : BorrowedGC{};
    // One test covers both steps, since without a bitmap no scratch GC is borrowed.
    if (!scratch) {
      result = xie::DrawResult::NoMemory;
      return nullptr;
    }
    result = xie::DrawResult::Drawn;
    return std::make_unique<StipplePush>(*target.drawable, *target.gc, std::move(bitmap), std::move(scratch), width);
  }

  // A window that other windows cover is read through a scratch pixmap: what the window shows is
  // copied from its parent, with its inferiors, what backing store holds of the rest is copied from
  // there, and what remains covered is filled.
  bool GetImage(CoreClient& client, uint32_t id, xie::CoreRect area, xie::CoreImageFormat format, uint32_t planeMask,
                uint32_t fill, std::span<uint8_t> out, std::vector<xie::CoreRect>& obscured) override {
    DrawableRec* drawable = SecurityLookupDrawable(id, Rec(client), Access::Read);
    if (!drawable) return false;
    const ImageFormat kind = format == xie::CoreImageFormat::ZPixmap ? ImageFormat::ZPixmap : ImageFormat::XYPixmap;
    const Rect rect{area.x, area.y, area.width, area.height};
    // The far edge may touch the window's own: in a window 100 wide, x 90 with width 10 gives 100
    // and passes, while width 11 is refused.
    if (drawable->IsWindow() && (static_cast<uint16_t>(area.x + area.width) > drawable->width ||
                                 static_cast<uint16_t>(area.y + area.height) > drawable->height))
      return false;
    // Nothing covers the source here, so it is read directly and obscured is left as it was.
    if (drawable->IsPixmap() || AsWindow(*drawable).visibility == Visibility::Unobscured) {
      drawable->screen->GetImage(*drawable, rect, kind, planeMask, out);
      return true;
    }
    WindowRec& window = AsWindow(*drawable);
    ScreenRec& screen = *drawable->screen;
    // The area is relative to the window, the clip regions to the screen. For a window at x 100,
    // an area at x 10 that is 20 wide becomes 110 to 130.
    const BoxRec box{static_cast<int16_t>(area.x + drawable->x), static_cast<int16_t>(area.y + drawable->y),
                     static_cast<int16_t>(area.x + drawable->x + area.width),
                     static_cast<int16_t>(area.y + drawable->y + area.height)};
    // Starts as the whole area and shrinks as parts are found visible, so a window that is not
    // viewable keeps all of it hidden.
    RegionRec hidden{box};
    const PixmapRef pixmap = screen.CreatePixmap(screen, area.width, area.height, drawable->depth);
    const BorrowedGC gc = pixmap ? GetScratchGC(drawable->depth, screen) : BorrowedGC{};
    // Without the scratch objects the window is read as it stands, and the call still succeeds; no
    // obscured boxes are reported in that case.
    if (!pixmap || !gc) {
      screen.GetImage(*drawable, rect, kind, planeMask, out);
      return true;
    }
    if (window.viewable && miRectIn(RegionRec{window.borderSize.Extents()}, box) != RectIn::Out) {
      // By default a copy from the parent would be clipped by its children, this window among
      // them, and miss the very pixels wanted.
      ChangeGC(*gc, GCMask::SubwindowMode, {SubwindowMode::IncludeInferiors});
      ValidateGC(*pixmap, *gc);
      WindowRec& from = window.parent ? *window.parent : window;
      // Shifts the source into the parent's coordinates: with the window at x 30 in its parent,
      // area x 5 is read at 35. A root window has no parent and is copied from itself without a
      // shift.
      const Point origin = window.parent ? window.origin : Point{};
      gc->ops->CopyArea(from, *pixmap, *gc, {area.x + origin.x, area.y + origin.y, area.width, area.height, 0, 0});
      // The clip holds the visible part of the window and its border, so what is left over is
      // covered by something else.
      hidden -= window.borderClip;
    }
    if (!hidden.Empty()) {
      // Back to window coordinates, which the backing store copy and the reported boxes use.
      hidden.Translate({-drawable->x, -drawable->y});
      if (window.backStorage && screen.ExposeCopy)
        screen.ExposeCopy(window, *pixmap, *gc, hidden, {area.x, area.y, area.width, area.height, 0, 0}, 0);
      // The fill has to follow the backing store copy and takes its boxes from hidden as it stands
      // then. The new foreground takes effect only once the GC is validated again.
      ChangeGC(*gc, GCMask::Foreground, {Pixel{fill}});
      ValidateGC(*pixmap, *gc);
      std::vector<Rect> boxes;
      // The same box is recorded twice from different origins: with area x 10, a hidden box at x
      // 15 is filled at 5 in the pixmap but reported as 15 in the window. Boxes are appended, so
      // earlier entries in obscured remain.
      for (const BoxRec& b : hidden.Boxes()) {
        boxes.push_back({static_cast<int16_t>(b.x1 - area.x), static_cast<int16_t>(b.y1 - area.y),
                         static_cast<uint16_t>(b.Width()), static_cast<uint16_t>(b.Height())});
        obscured.push_back({b.x1, b.y1, static_cast<uint16_t>(b.Width()), static_cast<uint16_t>(b.Height())});
      }
      gc->ops->PolyFillRect(*pixmap, *gc, boxes);
    }
    // The area was copied to the pixmap's top left corner, so it is read from 0, 0 whatever its
    // place in the window.
    screen.GetImage(*pixmap, Rect{0, 0, area.width, area.height}, kind, planeMask, out);
    return true;
  }

  void ReportWarning(std::string_view text) override {
    ReportServerWarning(Message::ExtensionReport, std::string(text));
  }
  // Never returns; XieInit depends on that when it uses the extension entry after its check.
  [[noreturn]] void ReportFatal(std::string_view text) override {
    ReportServerFatalError(Message::ExtensionNotAdded, std::string(text));
  }

 private:
  static TypeWord TypeOf(ResourceKind kind) { return serverState.types[static_cast<size_t>(kind)]; }

  // An empty result means success. Any status other than a bad drawable or bad GC, such as a depth
  // or screen that does not match, becomes Mismatch.
  static std::optional<xie::DrawResult> Failure(const DrawTarget& target) {
    if (target.status == BadDrawable) return xie::DrawResult::NoDrawable;
    if (target.status == BadGC) return xie::DrawResult::NoGC;
    if (target.status != Success) return xie::DrawResult::Mismatch;
    return std::nullopt;
  }

  // A bitmap pushed through a GC paints the GC's fill under its 1 bits and leaves what lies under
  // its 0 bits: the rows are put into the scratch bitmap and pushed, the GC filling solidly for the
  // while.
  class StipplePush final : public xie::CorePush {
   public:
    // The member initialisers run before the body, so style_ holds the client's fill style before
    // the body switches the GC to solid.
    StipplePush(DrawableRec& drawable, GCRec& gc, PixmapRef bitmap, BorrowedGC scratch, uint32_t width)
        : drawable_(drawable),
          gc_(gc),
          bitmap_(std::move(bitmap)),
          scratch_(std::move(scratch)),
          width_(width),
          style_(gc.fillStyle) {
      // With foreground 1 and background 0, putting a bitmap image stores its bits unchanged. Both
      // values are painted, so each new set of rows also erases the 1 bits of the one before.
      ChangeGC(*scratch_, GCMask::Foreground | GCMask::Background, {Pixel{1}, Pixel{0}});
      ChangeGC(gc_, GCMask::FillStyle, {FillStyle::Solid});
    }
    // A copy would restore the fill style while the original still needed it solid.
    StipplePush(const StipplePush&) = delete;
    StipplePush& operator=(const StipplePush&) = delete;
    // Gives the client's GC its fill style back however the push ended, and validates it again so
    // that it is ready for the drawable. Both references must still be alive here.
    ~StipplePush() override {
      ChangeGC(gc_, GCMask::FillStyle, {style_});
      ValidateGC(drawable_, gc_);
    }
    xie::DrawResult Push(int x, int y, uint32_t height, uint32_t leftPad, std::span<const uint8_t> rows) override {
      if (height == 0) return xie::DrawResult::Drawn;
      // Validation stamps the GC with the drawable's serial number, and changing the GC spoils
      // that stamp. The constructor's change therefore forces a validation on the first push,
      // while later ones usually skip it.
      if (scratch_->serialNumber != bitmap_->serialNumber) ValidateGC(*bitmap_, *scratch_);
      const ImageRec image{.format = ImageFormat::XYBitmap,
                           .depth = 1,
                           .width = static_cast<int>(width_),
                           .height = static_cast<int>(height),
                           .leftPad = static_cast<int>(leftPad),
                           .data = rows};
      // Rows always land at the top of the bitmap, which is reused for each push, so height may
      // not exceed the lines given to BeginPush.
      if (!scratch_->ops->PutImage(*bitmap_, *scratch_, 0, 0, image)) return xie::DrawResult::NoMemory;
      // Checked on each push, since between two of them the GC may have been used with another
      // drawable or the window's clipping may have changed.
      if (gc_.serialNumber != drawable_.serialNumber) ValidateGC(drawable_, gc_);
      // The position of pushed pixels includes the drawable's origin when the GC translates.
      const int atX = gc_.miTranslate ? x + drawable_.x : x;
      const int atY = gc_.miTranslate ? y + drawable_.y : y;
      gc_.ops->PushPixels(gc_, *bitmap_, drawable_, static_cast<int>(width_), static_cast<int>(height), atX, atY);
      return xie::DrawResult::Drawn;
    }

   private:
    DrawableRec& drawable_;
    GCRec& gc_;
    PixmapRef bitmap_;
    // Declared after bitmap_ and so destroyed before it: the GC is given back while the pixmap it
    // was validated for still exists.
    BorrowedGC scratch_;
    uint32_t width_;
    FillStyle style_;
  };
};

// XieStart is given this object by reference, so it has static lifetime and survives server
// resets.
ServerCore serverCore;

Status RunXie(ClientRec& client) { return Status(xie::ProcXieDispatch(Xie(client))); }
Status SwapXie(ClientRec& client) { return Status(xie::XieSwapRequest(Xie(client))); }

// A client that has gone is forgotten by every photoflo before its resources are freed.
void NoteClientState(CallbackListPtr*, void*, void* callData) {
  // Called for every change of a client's state, new connections included, but only a departure
  // matters here.
  ClientRec& client = *static_cast<NewClientInfoRec*>(callData)->client;
  if (client.clientGone) xie::XieClientGone(Xie(client));
}

// The callback goes first, so that no client change reaches the XIE code once it is reset. The
// types are cleared last and stay zero until XieInit registers new ones.
void ResetXie(ExtensionEntry&) {
  DeleteCallback(&ClientStateCallback, NoteClientState, nullptr);
  xie::XieReset();
  serverState = {};
}

}  // namespace

void XieInit() {
  // Shared by all XIE types: it is ORed into each type word below, so the resources can also be
  // found as one class.
  const TypeWord resourceClass = CreateNewResourceClass();
  for (int kind = 0; kind < xie::kResourceKindCount; ++kind) {
    const auto resourceKind = static_cast<ResourceKind>(kind);
    // Each kind gets its own deleter with the kind captured by value, because the core hands back
    // only the pointer and id and the lambda outlives the loop.
    const TypeWord type = untyped::CreateNewResourceType(
        [resourceKind](void* value, XID id) { xie::DeleteResource(resourceKind, value, id); });
    serverState.types[static_cast<size_t>(kind)] = type | resourceClass;
  }
  ExtensionEntry* entry = AddExtension({.name = "XIE",
                                        .eventCount = xie::kEventCount,
                                        .errorCount = xie::kErrorCount,
                                        .run = RunXie,
                                        .swap = SwapXie,
                                        .closeDown = ResetXie,
                                        .minorOpcode = StandardMinorOpcode});
  // The resource class is checked only here, after use, which suffices because the fatal report
  // ends the server before any request can arrive. Past this line entry is not null.
  if (!entry || !resourceClass) serverCore.ReportFatal(" could not add Xie as an extension\n");
  serverState.majorOpcode = entry->majorOpcode;
  if (!AddCallback(&ClientStateCallback, NoteClientState, nullptr))
    serverCore.ReportFatal(" could not add Xie as an extension\n");
  // Comes last, as the event and error bases are known only after registration and the interface
  // needs the types and opcode stored above.
  xie::XieStart(serverCore, entry->eventBase, entry->errorBase);
}

}  // namespace xserver
