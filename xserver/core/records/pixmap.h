// An off-screen drawable. The screen's CreatePixmap makes one; its DestroyPixmap is told when the
// last reference goes.
#pragma once

#include "xserver/core/allocator/allocator.h"
#include "xserver/core/records/drawable.h"
#include "xserver/core/support/privates.h"
#include "xserver/core/support/ref.h"

namespace xserver {

struct PixmapRec : DrawableRec, PooledRecord {
  int refcnt = 0;
  uint8_t* data = nullptr;  // memory of the caller's that a borrowed record describes (ModifyPixmapHeader)
  Privates privates;
};

inline void Retain(PixmapRec* pixmap) { ++pixmap->refcnt; }
void Release(PixmapRec* pixmap);

using PixmapRef = Ref<PixmapRec>;

// A record with its drawable header filled in, for a screen to attach its storage to.
PixmapRef AllocatePixmap(ScreenRec& screen, int width, int height, int depth);

inline PixmapRec& AsPixmap(DrawableRec& drawable) { return static_cast<PixmapRec&>(drawable); }

// A background, border or tile: the pixmap when there is one, otherwise the pixel.
struct PixelOrPixmap {
  Pixel pixel = 0;
  PixmapRef pixmap;
};

}  // namespace xserver
