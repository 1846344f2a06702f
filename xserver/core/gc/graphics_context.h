// Creating, changing, copying and freeing graphics contexts.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/records/screen.h"

namespace xserver {

// The delete function of GCs.
void FreeGC(GCRec& gc, XID id = kNone);

struct GCDeleter {
  void operator()(GCRec* gc) const { FreeGC(*gc); }
};
using OwnedGC = std::unique_ptr<GCRec, GCDeleter>;

struct CreatedGC {
  Status status;
  OwnedGC gc{};  // null on failure
};

// Ids among the values are looked up for `client`, which also gets the error value; it may be null.
CreatedGC CreateGC(DrawableRec& drawable, Mask mask = 0, std::span<const uint32_t> values = {},
                   ClientRec* client = nullptr);
Status dixChangeGC(ClientRec* client, GCRec& gc, Mask mask, std::span<const uint32_t> values);

// A component as the server itself gives it: a number, an enumerator or an object.
struct GCValue {
  template <class Number>
  requires std::is_integral_v<Number> || std::is_enum_v<Number> GCValue(Number value)
      : number(static_cast<uint32_t>(value)) {}
  GCValue(PixmapRec* value) : pixmap(value) {}
  GCValue(FontRec* value) : font(value) {}

  uint32_t number = 0;
  PixmapRec* pixmap = nullptr;
  FontRec* font = nullptr;
};

// The values follow the order of the mask's bits:
//   ChangeGC(gc, GCMask::Function | GCMask::Tile, {GX::Copy, pixmap.get()});
Status ChangeGC(GCRec& gc, Mask mask, std::span<const GCValue> values);
inline Status ChangeGC(GCRec& gc, Mask mask, std::initializer_list<GCValue> values) {
  return ChangeGC(gc, mask, std::span{values.begin(), values.size()});
}

Status CopyGC(GCRec& source, GCRec& destination, Mask mask);
// Marks those of the selected components as changed that are in `changed`, and the others as not.
void SetGCMask(GCRec& gc, Mask selected, Mask changed);
Status SetDashes(GCRec& gc, uint16_t offset, std::span<const uint8_t> dashes);
// Whether the rectangles are in the order that the client claims.
bool VerifyRectOrder(std::span<const Rect> rectangles, ClipOrdering ordering);
Status SetClipRects(GCRec& gc, Point origin, std::span<const Rect> rectangles, ClipOrdering ordering);

void RegisterGCRequests();

}  // namespace xserver
