// The wire records of the core requests and replies about
// pixmaps, graphics contexts, drawing and cursors.
#pragma once

#include "xserver/core/protocol/constants.h"
#include "xserver/core/protocol/headers.h"
#include "xserver/core/protocol/opcodes.h"

namespace xserver {

struct CreatePixmapReq {
  static constexpr Opcode kOpcode = Opcode::CreatePixmap;
  uint8_t opcode;
  uint8_t depth;
  uint16_t length;
  XID pixmap;
  // Only tells which screen the pixmap belongs to; nothing is read from the drawable.
  XID drawable;
  uint16_t width;
  uint16_t height;
};

struct FreePixmapReq {
  static constexpr Opcode kOpcode = Opcode::FreePixmap;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID pixmap;
};

// One 32-bit value follows for each bit in `mask`, in bit order. Foreground | Font is 0x4004, two
// bits, so `length` must be 4 + 2 = 6. Small values such as a line style still take a whole unit.
struct CreateGCReq {
  static constexpr Opcode kOpcode = Opcode::CreateGC;
  using Tail = uint32_t;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID gc;
  XID drawable;
  Mask mask;
};

// Takes the same value list, but the fixed part is one unit shorter, so `length` is 3 plus the
// number of bits.
struct ChangeGCReq {
  static constexpr Opcode kOpcode = Opcode::ChangeGC;
  using Tail = uint32_t;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID gc;
  Mask mask;
};

// No values follow the mask, because they come from `srcGC`.
struct CopyGCReq {
  static constexpr Opcode kOpcode = Opcode::CopyGC;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID srcGC;
  XID dstGC;
  Mask mask;
};

struct SetDashesReq {
  static constexpr Opcode kOpcode = Opcode::SetDashes;
  using Tail = uint8_t;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID gc;
  uint16_t dashOffset;
  // Number of dash bytes, needed because the list is padded to a multiple of four.
  uint16_t count;
};

// Rectangles take 8 bytes each, so their number is (`length` - 3) / 2, and an odd remainder means
// a malformed request. An empty list is valid and clips away all output; it does not remove the
// clip.
struct SetClipRectanglesReq {
  static constexpr Opcode kOpcode = Opcode::SetClipRectangles;
  using Tail = Rect;
  uint8_t opcode;
  ClipOrdering ordering;
  uint16_t length;
  XID gc;
  int16_t xOrigin;
  int16_t yOrigin;
};

struct FreeGCReq {
  static constexpr Opcode kOpcode = Opcode::FreeGC;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID gc;
};

struct ClearAreaReq {
  static constexpr Opcode kOpcode = Opcode::ClearArea;
  uint8_t opcode;
  uint8_t exposures;
  uint16_t length;
  XID window;
  int16_t x;
  int16_t y;
  // Zero means up to the right edge of the window, counted from `x`; a `height` of zero likewise
  // reaches the bottom.
  uint16_t width;
  uint16_t height;
};

struct CopyAreaReq {
  static constexpr Opcode kOpcode = Opcode::CopyArea;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID srcDrawable;
  XID dstDrawable;
  XID gc;
  int16_t srcX;
  int16_t srcY;
  int16_t dstX;
  int16_t dstY;
  uint16_t width;
  uint16_t height;
};

// Matches CopyAreaReq field by field up to `height`, then adds the plane: 32 bytes against 28.
struct CopyPlaneReq {
  static constexpr Opcode kOpcode = Opcode::CopyPlane;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID srcDrawable;
  XID dstDrawable;
  XID gc;
  int16_t srcX;
  int16_t srcY;
  int16_t dstX;
  int16_t dstY;
  uint16_t width;
  uint16_t height;
  // Must have exactly one bit set, and that bit must lie within the depth of the source.
  Pixel bitPlane;
};

// A point takes one unit, so there are `length` - 3 of them. With relative coordinates each point
// after the first is an offset from the one before, so the list must be added up in order.
struct PolyPointReq {
  static constexpr Opcode kOpcode = Opcode::PolyPoint;
  using Tail = Point;
  uint8_t opcode;
  CoordMode coordMode;
  uint16_t length;
  XID drawable;
  XID gc;
};

struct PolyLineReq {
  static constexpr Opcode kOpcode = Opcode::PolyLine;
  using Tail = Point;
  uint8_t opcode;
  CoordMode coordMode;
  uint16_t length;
  XID drawable;
  XID gc;
};

// Each segment is separate and takes two units, whereas n points of PolyLineReq give n - 1 joined
// lines.
struct PolySegmentReq {
  static constexpr Opcode kOpcode = Opcode::PolySegment;
  using Tail = Segment;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID drawable;
  XID gc;
};

struct PolyRectangleReq {
  static constexpr Opcode kOpcode = Opcode::PolyRectangle;
  using Tail = Rect;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID drawable;
  XID gc;
};

// An arc takes 12 bytes, so `length` - 3 must be divisible by 3: a `length` of 9 holds two arcs.
struct PolyArcReq {
  static constexpr Opcode kOpcode = Opcode::PolyArc;
  using Tail = ArcRec;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID drawable;
  XID gc;
};

struct FillPolyReq {
  static constexpr Opcode kOpcode = Opcode::FillPoly;
  using Tail = Point;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID drawable;
  XID gc;
  PolyShape shape;
  // Here the mode follows the shape rather than sitting in the second header byte as in
  // PolyPointReq and PolyLineReq. The fixed part is therefore 16 bytes, and the points number
  // `length` - 4.
  CoordMode coordMode;
  Pad<2> unused2;
};

// The layout equals that of PolyRectangleReq; only the opcode tells filling from outlining.
struct PolyFillRectangleReq {
  static constexpr Opcode kOpcode = Opcode::PolyFillRectangle;
  using Tail = Rect;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID drawable;
  XID gc;
};

struct PolyFillArcReq {
  static constexpr Opcode kOpcode = Opcode::PolyFillArc;
  using Tail = ArcRec;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID drawable;
  XID gc;
};

struct PutImageReq {
  static constexpr Opcode kOpcode = Opcode::PutImage;
  using Tail = uint8_t;
  uint8_t opcode;
  ImageFormat format;
  uint16_t length;
  XID drawable;
  XID gc;
  uint16_t width;
  uint16_t height;
  int16_t dstX;
  int16_t dstY;
  // Number of bits to skip at the start of each scanline in the XY formats. It must be zero for
  // ZPixmap.
  uint8_t leftPad;
  uint8_t depth;
  Pad<2> unused;
};

struct GetImageReq {
  static constexpr Opcode kOpcode = Opcode::GetImage;
  uint8_t opcode;
  ImageFormat format;
  uint16_t length;
  XID drawable;
  int16_t x;
  int16_t y;
  uint16_t width;
  uint16_t height;
  // Selects the planes to return. In XYPixmap format the planes left out are not sent at all, so
  // the mask affects the size of the reply.
  Pixel planeMask;
};

struct GetImageReply {
  uint8_t type = kReplyType;
  uint8_t depth{};
  uint16_t sequence{};
  uint32_t length{};
  // kNone when the image comes from a pixmap, which has no visual. The reply does not repeat the
  // width and height, so the client has to remember them from its request.
  VisualID visual{};
  Pad<20> unused{};
};

struct CreateCursorReq {
  static constexpr Opcode kOpcode = Opcode::CreateCursor;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID cursor;
  XID source;
  // May be kNone, in which case the source bitmap's whole area is shown.
  XID mask;
  Rgb foreground;
  Rgb background;
  // With `y`, the hot spot, which must lie inside the source bitmap.
  uint16_t x;
  uint16_t y;
};

// There is no hot spot field: it comes from the origin of the source glyph. `maskFont` may be
// kNone, and `maskChar` is then not used.
struct CreateGlyphCursorReq {
  static constexpr Opcode kOpcode = Opcode::CreateGlyphCursor;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID cursor;
  XID sourceFont;
  XID maskFont;
  uint16_t sourceChar;
  uint16_t maskChar;
  Rgb foreground;
  Rgb background;
};

struct FreeCursorReq {
  static constexpr Opcode kOpcode = Opcode::FreeCursor;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID cursor;
};

struct RecolorCursorReq {
  static constexpr Opcode kOpcode = Opcode::RecolorCursor;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID cursor;
  Rgb foreground;
  Rgb background;
};

struct QueryBestSizeReq {
  static constexpr Opcode kOpcode = Opcode::QueryBestSize;
  uint8_t opcode;
  // Decides what the size is meant for: the largest cursor, or the tile or stipple size that is
  // drawn fastest.
  SizeClass sizeClass;
  uint16_t length;
  XID drawable;
  uint16_t width;
  uint16_t height;
};

struct QueryBestSizeReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  uint16_t width{};
  uint16_t height{};
  Pad<20> unused2{};
};

}  // namespace xserver
