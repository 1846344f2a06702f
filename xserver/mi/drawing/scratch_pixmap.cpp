/*
 * Lends and takes back a screen's spare pixmap header.
 */
#include "xserver/mi/drawing/scratch_pixmap.h"

#include <utility>

namespace xserver {

PixmapRef GetScratchPixmapHeader(ScreenRec& screen, const PixmapLayout& layout) {
  // Emptying the slot first keeps a second borrower from getting the same record while it is in
  // use.
  PixmapRef pixmap = std::exchange(screen.pScratchPixmap, nullptr);
  return pixmap && screen.ModifyPixmapHeader(*pixmap, layout) ? pixmap : nullptr;
}

void FreeScratchPixmapHeader(PixmapRef pixmap) {
  if (!pixmap) return;
  pixmap->data = nullptr;  // the memory stays with whoever lent it
  ScreenRec& screen = *pixmap->screen;
  if (!screen.pScratchPixmap) screen.pScratchPixmap = std::move(pixmap);
}

}  // namespace xserver
