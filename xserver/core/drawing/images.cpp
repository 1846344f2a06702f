#include "xserver/core/drawing/images.h"

#include <algorithm>
#include <bit>
#include <new>

#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/resources/lookups.h"

namespace xserver {
namespace {

// An image is read and sent in bands of at most this size, or of one line when a line is longer.
constexpr size_t kBandBytes = 32768;
// A larger image is refused: the output queue would have to hold it for a client that need not read it.
constexpr uint64_t kLargestImage = 1 << 30;

// Nothing when the request does not suit the drawable.
std::optional<uint64_t> PutRowBytes(const PutImageReq& request, const DrawableRec& drawable) {
  const int depth = request.format == ImageFormat::XYBitmap ? 1 : drawable.depth;
  const int padLimit = request.format == ImageFormat::ZPixmap ? 1 : screenInfo.bitmapScanlinePad;
  if (request.depth != depth || request.leftPad >= padLimit) return std::nullopt;
  if (request.format == ImageFormat::ZPixmap) return PixmapRowBytes(request.width, depth);
  return BitmapRowBytes(size_t{request.width} + request.leftPad) * request.depth;
}

Status ProcPutImage(ClientRec& client, const PutImageReq& request, std::span<uint8_t> data) {
  const auto [status, drawable, gc] = ValidateDrawableAndGC(client, request.drawable, request.gc);
  if (status != Success) return status;
  if (request.format > ImageFormat::ZPixmap) return client.Fail(BadValue, request.format);
  const std::optional<uint64_t> rowBytes = PutRowBytes(request, *drawable);
  if (!rowBytes) return BadMatch;
  if (PadToUnit(*rowBytes * request.height) != data.size()) return BadLength;
  if (data.empty()) return Success;
  const ImageRec image{request.format, request.depth, request.width, request.height, request.leftPad, data};
  return gc->ops->PutImage(*drawable, *gc, request.dstX, request.dstY, image) ? Success : BadAlloc;
}

bool Within(const Rect& area, int left, int top, int right, int bottom) {
  return area.x >= left && area.y >= top && area.x + area.width <= right && area.y + area.height <= bottom;
}

bool CanRead(const DrawableRec& drawable, const Rect& area) {
  if (drawable.IsPixmap()) return Within(area, 0, 0, drawable.width, drawable.height);
  const WindowRec& window = AsWindow(drawable);
  const int border = window.borderWidth;
  return window.type == DrawableType::Window && window.realized &&
         Within(area, -window.x, -window.y, window.screen->width - window.x, window.screen->height - window.y) &&
         Within(area, -border, -border, window.width + border, window.height + border);
}

// What an untrusted client may see of a window, relative to the window.
std::optional<RegionRec> UncensoredRegion(const ClientRec& client, const DrawableRec& drawable) {
  if (client.Trusted() || drawable.IsPixmap()) return std::nullopt;
  RegionRec visible = AsWindow(drawable).borderClip;
  visible &= AsWindow(drawable).winSize;
  visible.Translate({-drawable.x, -drawable.y});
  return visible;
}

struct ImageReader {
  ClientRec& client;
  DrawableRec& drawable;
  Rect area;
  ImageFormat format;
  size_t rowBytes;
  std::optional<RegionRec> visible;
  CapturedImage* captured;

  // A captured image is read in one band.
  size_t LinesPerBand() const {
    const size_t height = area.height;
    if (captured || rowBytes >= kBandBytes) return captured ? height : 1;
    size_t lines = std::min(kBandBytes / rowBytes, height);
    if (lines == height) return lines;
    while (lines > 1 && lines * rowBytes % kUnitSize != 0) --lines;
    while (lines * rowBytes % kUnitSize != 0) ++lines;
    return lines;
  }

  void ReadPlanes(Pixel planeMask) const {
    const size_t linesPerBand = LinesPerBand();
    std::vector<uint8_t> buffer;
    for (size_t done = 0; done < area.height; done += linesPerBand) {
      const auto lines = static_cast<uint16_t>(std::min(linesPerBand, area.height - done));
      const Rect band{area.x, static_cast<int16_t>(area.y + static_cast<int>(done)), area.width, lines};
      buffer.assign(lines * rowBytes, 0);
      drawable.screen->GetImage(drawable, band, format, planeMask, buffer);
      if (visible) securityHooks.CensorImage(client, *visible, rowBytes, drawable, band, format, buffer);
      if (captured)
        captured->data.insert(captured->data.end(), buffer.begin(), buffer.end());
      else
        WriteReplyBytes(client, buffer);
    }
  }
};

Status ProcGetImage(ClientRec& client, const GetImageReq& request) { return DoGetImage(client, request, nullptr); }

}  // namespace

Status DoGetImage(ClientRec& client, const GetImageReq& request, CapturedImage* captured) {
  const bool byPlanes = request.format == ImageFormat::XYPixmap;
  if (!byPlanes && request.format != ImageFormat::ZPixmap) return client.Fail(BadValue, request.format);
  DrawableRec* drawable = SecurityLookupGeometrable(request.drawable, client, Access::Read);
  if (!drawable) return BadDrawable;
  const Rect area{request.x, request.y, request.width, request.height};
  if (!CanRead(*drawable, area)) return BadMatch;

  const Pixel planes = request.planeMask & FullPlaneMask(drawable->depth);
  const size_t rowBytes = byPlanes ? BitmapRowBytes(area.width) : PixmapRowBytes(area.width, drawable->depth);
  const uint64_t size = uint64_t{rowBytes} * area.height * static_cast<unsigned>(byPlanes ? std::popcount(planes) : 1);
  if (size > kLargestImage) return BadAlloc;
  const GetImageReply reply{.depth = drawable->depth,
                            .sequence = static_cast<uint16_t>(client.sequence),
                            .length = static_cast<uint32_t>(UnitsOf(size)),
                            .visual = drawable->IsPixmap() ? kNone : AsWindow(*drawable).Visual()};
  if (captured) {
    *captured = {reply};
    try {
      captured->data.reserve(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
      return BadAlloc;
    }
  } else {
    BeginReply(client, reply, static_cast<size_t>(size));
  }
  if (size == 0) return Success;

  const ImageReader reader{client,  *drawable, area, request.format, rowBytes, UncensoredRegion(client, *drawable),
                           captured};
  if (!byPlanes) reader.ReadPlanes(request.planeMask);
  for (Pixel plane = std::bit_floor(planes); byPlanes && plane != 0; plane >>= 1) {
    if (planes & plane) reader.ReadPlanes(plane);
  }
  return Success;
}

void RegisterImageRequests() {
  static constexpr RequestEntry kRequests[] = {Handle<ProcPutImage>(), Handle<ProcGetImage>()};
  RegisterRequests(kRequests);
}

}  // namespace xserver
