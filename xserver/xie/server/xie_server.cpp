#include "xserver/xie/server/xie_server.h"

#include <array>
#include <cstring>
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

ClientRec& Rec(CoreClient& client) { return reinterpret_cast<ClientRec&>(client); }
const ClientRec& Rec(const CoreClient& client) { return reinterpret_cast<const ClientRec&>(client); }
CoreClient& Xie(ClientRec& client) { return reinterpret_cast<CoreClient&>(client); }

struct ServerState {
  std::array<TypeWord, xie::kResourceKindCount> types{};
  uint8_t majorOpcode = 0;
};

ServerState serverState;

class ServerCore final : public xie::CoreInterface {
 public:
  int ClientIndex(const CoreClient& client) const override { return Rec(client).index; }
  bool Swapped(const CoreClient& client) const override { return Rec(client).swapped; }
  bool Gone(const CoreClient& client) const override { return Rec(client).clientGone; }
  uint16_t Sequence(const CoreClient& client) const override { return static_cast<uint16_t>(Rec(client).sequence); }
  uint8_t MajorOpcode() const override { return serverState.majorOpcode; }
  std::span<uint8_t> Request(const CoreClient& client) const override { return Rec(client).Request(); }
  void SetErrorValue(CoreClient& client, uint32_t value) override { Rec(client).errorValue = value; }
  void IgnoreClient(CoreClient& client) override { xserver::IgnoreClient(Rec(client)); }
  void AttendClient(CoreClient& client) override { xserver::AttendClient(Rec(client)); }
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
        std::memcpy(&packet, bytes.data(), std::min(bytes.size(), sizeof packet));
        return traceHooks.TraceClientEvent(Rec(client), packet);
      }
    }
  }

  bool LegalNewId(CoreClient& client, uint32_t id) override { return LegalNewID(id, Rec(client)); }
  uint32_t FakeClientId(const CoreClient& client) override { return FakeClientID(Rec(client).index); }
  bool AddResource(uint32_t id, ResourceKind kind, void* value) override {
    return untyped::AddResource(id, TypeOf(kind), value);
  }
  void* LookupResource(uint32_t id, ResourceKind kind) override { return untyped::LookupIDByType(id, TypeOf(kind)); }
  void FreeResource(uint32_t id, ResourceKind kind) override { FreeResourceByType(id, TypeOf(kind)); }
  void* LookupColormap(uint32_t id) override { return LookupIDByType(id, kColormapResource); }
  void FreeColors(void* colormap, const CoreClient& client, std::span<const uint32_t> pixels) override {
    xserver::FreeColors(*static_cast<ColormapRec*>(colormap), Rec(client).index, pixels, 0);
  }
  xie::CoreVisual VisualOf(const void* colormap) const override {
    const VisualRec& visual = *static_cast<const ColormapRec*>(colormap)->visual;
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
  bool AllocColor(void* colormap, const CoreClient& client, xie::CoreColor& color, uint32_t& pixel) override {
    Rgb rgb{color.red, color.green, color.blue};
    Pixel obtained = 0;
    if (xserver::AllocColor(*static_cast<ColormapRec*>(colormap), rgb, obtained, Rec(client).index) != Success)
      return false;
    color = {rgb.red, rgb.green, rgb.blue};
    pixel = obtained;
    return true;
  }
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
    for (size_t i = 0; i < rgb.size() && i < colors.size(); ++i) colors[i] = {rgb[i].red, rgb[i].green, rgb[i].blue};
    return status.status == Success;
  }

  // An input-only window is found too, so that the element can refuse it with a match error; a
  // drawable found is kept in the client's cache for the lookups of the next activations.
  bool LookupDrawable(CoreClient& client, uint32_t id, xie::CoreDrawable& out) override {
    ClientRec& rec = Rec(client);
    DrawableRec* drawable = SecurityLookupGeometrable(id, rec, Access::Read);
    if (!drawable) {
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
    out = {.depth = drawable->depth,
           .imageMsbFirst = screenInfo.imageByteOrder == BitOrder::MsbFirst,
           .bitmapMsbFirst = screenInfo.bitmapBitOrder == BitOrder::MsbFirst,
           .window = drawable->IsWindow(),
           .inputOnly = drawable->IsWindow() && AsWindow(*drawable).windowClass == WindowClass::InputOnly,
           .realized = drawable->IsPixmap() || AsWindow(*drawable).realized,
           .width = drawable->width,
           .height = drawable->height,
           .screen = static_cast<uint8_t>(drawable->screen ? drawable->screen->myNum : 0)};
    for (const PixmapFormat& format : screenInfo.formats) {
      if (format.depth != drawable->depth) continue;
      out.bitsPerPixel = format.bitsPerPixel;
      out.scanlinePad = format.scanlinePad;
    }
    return true;
  }
  bool LookupGC(CoreClient& client, uint32_t id, xie::CoreGC& out) override {
    const GCRec* gc = SecurityLookupGC(id, Rec(client), Access::Read);
    if (!gc) return false;
    out = {.depth = gc->depth, .screen = static_cast<uint8_t>(gc->screen ? gc->screen->myNum : 0)};
    return true;
  }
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
                           std::span<const uint8_t> rows) override {
    const DrawTarget target = ValidateDrawableAndGC(Rec(client), drawable, gc);
    if (target.status == BadDrawable) return xie::DrawResult::NoDrawable;
    if (target.status == BadGC) return xie::DrawResult::NoGC;
    if (target.status != Success) return xie::DrawResult::Mismatch;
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
                         .leftPad = 0,
                         .data = rows};
    // A one-plane image through a stippled GC is pushed through it, as a bitmap is.
    if ((bitmap || (planes && depth == 1)) && target.gc->fillStyle == FillStyle::Stippled)
      return PushBitmap(*target.drawable, *target.gc, x, y, image) ? xie::DrawResult::Drawn : xie::DrawResult::NoMemory;
    if (!target.gc->ops->PutImage(*target.drawable, *target.gc, x, y, image)) return xie::DrawResult::NoMemory;
    return xie::DrawResult::Drawn;
  }

  bool GetImage(CoreClient& client, uint32_t id, xie::CoreRect area, xie::CoreImageFormat format, uint32_t planeMask,
                std::span<uint8_t> out, std::vector<xie::CoreRect>& covered) override {
    DrawableRec* drawable = SecurityLookupDrawable(id, Rec(client), Access::Read);
    if (!drawable) return false;
    const Rect rect{area.x, area.y, area.width, area.height};
    if (drawable->IsWindow()) {
      // What the window shows of itself and its inferiors, in its own coordinates.
      const WindowRec& window = AsWindow(*drawable);
      RegionRec visible = window.borderClip;
      visible &= window.winSize;
      visible.Translate({-drawable->x, -drawable->y});
      RegionRec hidden{BoxRec{rect.x, rect.y, static_cast<int16_t>(rect.x + rect.width),
                              static_cast<int16_t>(rect.y + rect.height)}};
      hidden -= visible;
      for (const BoxRec& box : hidden.Boxes())
        covered.push_back({box.x1, box.y1, static_cast<uint16_t>(box.Width()), static_cast<uint16_t>(box.Height())});
    }
    const ImageFormat kind = format == xie::CoreImageFormat::ZPixmap ? ImageFormat::ZPixmap : ImageFormat::XYPixmap;
    drawable->screen->GetImage(*drawable, rect, kind, planeMask, out);
    return true;
  }

  void ReportWarning(std::string_view text) override {
    ReportServerWarning(Message::ExtensionReport, std::string(text));
  }
  [[noreturn]] void ReportFatal(std::string_view text) override {
    ReportServerFatalError(Message::ExtensionNotAdded, std::string(text));
  }

 private:
  static TypeWord TypeOf(ResourceKind kind) { return serverState.types[static_cast<size_t>(kind)]; }

  // A bitmap drawn through a stippled GC paints the foreground under its 1 bits and leaves what
  // lies under its 0 bits: it is put into a scratch bitmap and pushed through the GC, filling solidly
  // for the push. False when the bitmap or its GC cannot be made.
  static bool PushBitmap(DrawableRec& drawable, GCRec& gc, int x, int y, const ImageRec& image) {
    if (image.width <= 0 || image.height <= 0) return true;
    ScreenRec& screen = *drawable.screen;
    const PixmapRef mask = screen.CreatePixmap(screen, image.width, image.height, 1);
    if (!mask) return false;
    const BorrowedGC scratch = GetScratchGC(1, screen);
    if (!scratch) return false;
    ChangeGC(*scratch, GCMask::Foreground | GCMask::Background, {Pixel{1}, Pixel{0}});
    ValidateGC(*mask, *scratch);
    if (!scratch->ops->PutImage(*mask, *scratch, 0, 0, image)) return false;
    ChangeGC(gc, GCMask::FillStyle, {FillStyle::Solid});
    ValidateGC(drawable, gc);
    // The position of pushed pixels includes the drawable's origin when the GC translates.
    const int atX = gc.miTranslate ? x + drawable.x : x;
    const int atY = gc.miTranslate ? y + drawable.y : y;
    gc.ops->PushPixels(gc, *mask, drawable, image.width, image.height, atX, atY);
    ChangeGC(gc, GCMask::FillStyle, {FillStyle::Stippled});
    ValidateGC(drawable, gc);
    return true;
  }
};

ServerCore serverCore;

Status RunXie(ClientRec& client) { return Status(xie::ProcXieDispatch(Xie(client))); }
Status SwapXie(ClientRec& client) { return Status(xie::XieSwapRequest(Xie(client))); }

// A client that has gone is forgotten by every photoflo before its resources are freed.
void NoteClientState(CallbackListPtr*, void*, void* callData) {
  ClientRec& client = *static_cast<NewClientInfoRec*>(callData)->client;
  if (client.clientGone) xie::XieClientGone(Xie(client));
}

void ResetXie(ExtensionEntry&) {
  DeleteCallback(&ClientStateCallback, NoteClientState, nullptr);
  xie::XieReset();
  serverState = {};
}

}  // namespace

void XieInit() {
  const TypeWord resourceClass = CreateNewResourceClass();
  for (int kind = 0; kind < xie::kResourceKindCount; ++kind) {
    const auto resourceKind = static_cast<ResourceKind>(kind);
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
  if (!entry || !resourceClass) serverCore.ReportFatal(" could not add Xie as an extension\n");
  serverState.majorOpcode = entry->majorOpcode;
  if (!AddCallback(&ClientStateCallback, NoteClientState, nullptr))
    serverCore.ReportFatal(" could not add Xie as an extension\n");
  xie::XieStart(serverCore, entry->eventBase, entry->errorBase);
}

}  // namespace xserver
