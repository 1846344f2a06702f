// The graphics context, and the two procedure tables through which the screen draws with it.
#pragma once

#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "xserver/core/records/font_ref.h"
#include "xserver/core/records/pixmap.h"
#include "xserver/core/region/region.h"
#include "xserver/core/support/dev_privates.h"

namespace xserver {

struct GCRec;

// Rows are padded as screenInfo says.
struct ImageRec {
  ImageFormat format;
  int depth;
  int width;
  int height;
  int leftPad;
  std::span<const uint8_t> data;
};

// Each position is relative to its drawable.
struct CopyRec {
  int srcX;
  int srcY;
  int width;
  int height;
  int dstX;
  int dstY;
};

// No clip, a bitmap that validation has yet to convert, or a region.
using ClientClip = std::variant<std::monostate, PixmapRef, RegionRec>;

struct GCFuncs {
  void (*ValidateGC)(GCRec& gc, Mask changes, DrawableRec& drawable);
  void (*ChangeGC)(GCRec& gc, Mask changes);
  void (*CopyGC)(GCRec& source, Mask changes, GCRec& destination);
  void (*DestroyGC)(GCRec& gc);
  void (*ChangeClip)(GCRec& gc, ClientClip clip);
  void (*DestroyClip)(GCRec& gc);
  void (*CopyClip)(GCRec& destination, GCRec& source);
};

// Coordinates are relative to the drawable, except that spans and the position of PushPixels
// include the drawable's origin when the GC has miTranslate set.
struct GCOps {
  void (*FillSpans)(DrawableRec&, GCRec&, std::span<const Span> spans, bool sorted);
  // False when memory is short.
  bool (*PutImage)(DrawableRec&, GCRec&, int x, int y, const ImageRec& image);
  // Both copies give the area of the destination that is to be reported as exposed, if any.
  std::optional<RegionRec> (*CopyArea)(DrawableRec& source, DrawableRec& destination, GCRec&, const CopyRec& copy);
  std::optional<RegionRec> (*CopyPlane)(DrawableRec& source, DrawableRec& destination, GCRec&, const CopyRec& copy,
                                        Pixel plane);
  void (*PolyPoint)(DrawableRec&, GCRec&, CoordMode mode, std::span<const Point> points);
  void (*Polylines)(DrawableRec&, GCRec&, CoordMode mode, std::span<const Point> points);
  void (*PolySegment)(DrawableRec&, GCRec&, std::span<const Segment> segments);
  void (*PolyRectangle)(DrawableRec&, GCRec&, std::span<const Rect> rectangles);
  void (*PolyArc)(DrawableRec&, GCRec&, std::span<const ArcRec> arcs);
  void (*FillPolygon)(DrawableRec&, GCRec&, PolyShape shape, CoordMode mode, std::span<const Point> points);
  void (*PolyFillRect)(DrawableRec&, GCRec&, std::span<const Rect> rectangles);
  void (*PolyFillArc)(DrawableRec&, GCRec&, std::span<const ArcRec> arcs);
  // Both give the x position after the text.
  int (*PolyText8)(DrawableRec&, GCRec&, int x, int y, std::span<const uint8_t> text);
  int (*PolyText16)(DrawableRec&, GCRec&, int x, int y, std::span<const Char2B> text);
  void (*ImageText8)(DrawableRec&, GCRec&, int x, int y, std::span<const uint8_t> text);
  void (*ImageText16)(DrawableRec&, GCRec&, int x, int y, std::span<const Char2B> text);
  void (*PushPixels)(GCRec&, PixmapRec& bitmap, DrawableRec&, int width, int height, int x, int y);
};

// Set in a GC's serial number from a change until the next validation.
inline constexpr uint32_t kGCChangedBit = 0x80000000;

struct GCRec {
  ScreenRec* screen = nullptr;
  uint8_t depth = 0;
  GX alu = GX::Copy;
  uint16_t lineWidth = 0;
  uint16_t dashOffset = 0;
  std::vector<uint8_t> dash{4, 4};  // always an even number of entries
  LineStyle lineStyle = LineStyle::Solid;
  CapStyle capStyle = CapStyle::Butt;
  JoinStyle joinStyle = JoinStyle::Miter;
  FillStyle fillStyle = FillStyle::Solid;
  FillRule fillRule = FillRule::EvenOdd;
  ArcMode arcMode = ArcMode::PieSlice;
  SubwindowMode subWindowMode = SubwindowMode::ClipByChildren;
  bool graphicsExposures = true;
  bool miTranslate = false;
  Pixel planemask = kAllPlanes;
  Pixel fgPixel = 0;
  Pixel bgPixel = 1;
  PixelOrPixmap tile;
  PixmapRef stipple;
  Point patOrg{};
  FontRef font;
  Point clipOrg{};
  Point lastWinOrg{};
  ClientClip clientClip;
  Mask stateChanges = GCMask::All;
  uint32_t serialNumber = kGCChangedBit;  // of the drawable it was last validated for
  const GCFuncs* funcs = nullptr;
  const GCOps* ops = nullptr;
  // One word for each GC private index, behind the record.
  DevUnion* devPrivates = nullptr;
  int privateLen = 0;

  GCRec() = default;
  GCRec(const GCRec&) = delete;
  GCRec& operator=(const GCRec&) = delete;
  ~GCRec() { DestroyPrivateObjects(PrivateKind::GC, devPrivates, privateLen); }
  // The record may have its private areas behind it in the same block.
  static void operator delete(void* block) { ::operator delete(block); }

  bool HasClientClip() const { return !std::holds_alternative<std::monostate>(clientClip); }
};

// Brings the GC's derived state up to date for drawing on the drawable.
inline void ValidateGC(DrawableRec& drawable, GCRec& gc) {
  gc.funcs->ValidateGC(gc, gc.stateChanges, drawable);
  gc.stateChanges = 0;
  gc.serialNumber = drawable.serialNumber;
}

}  // namespace xserver
