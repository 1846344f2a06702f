// The screen's one spare pixmap record, which code may borrow to describe memory that it already has.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

struct PixmapLayout {
  int width = 0;
  int height = 0;
  int depth = 0;
  int bitsPerPixel = 0;
  size_t bytesPerLine = 0;
  uint8_t* data = nullptr;
};

struct ScratchPixmapSlot {
  PixmapRef spare;
  // A screen whose pixmaps cannot lie in a caller's memory leaves this empty.
  Hook<bool(PixmapRec&, const PixmapLayout&)> ModifyPixmapHeader;
};

inline const PrivateKey<ScreenRec, ScratchPixmapSlot> scratchPixmapKey;

// Null when no record is available; the caller must then take another way.
PixmapRef GetScratchPixmapHeader(ScreenRec& screen, const PixmapLayout& layout);
// The record becomes the spare one, unless there is one already.
void FreeScratchPixmapHeader(PixmapRef pixmap);

}  // namespace xserver
