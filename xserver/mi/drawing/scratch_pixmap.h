// The screen's one spare pixmap record, which code may borrow to describe memory that it already has.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

// Null when no record is available; the caller must then take another way.
PixmapRef GetScratchPixmapHeader(ScreenRec& screen, const PixmapLayout& layout);
// The record becomes the spare one, unless there is one already.
void FreeScratchPixmapHeader(PixmapRef pixmap);

}  // namespace xserver
