#include "xserver/mi/drawing/scratch_pixmap.h"

#include <utility>

namespace xserver {

PixmapRef GetScratchPixmapHeader(ScreenRec& screen, const PixmapLayout& layout) {
  ScratchPixmapSlot& slot = scratchPixmapKey.GetOrEmplace(screen);
  PixmapRef pixmap = std::exchange(slot.spare, nullptr);
  return pixmap && slot.ModifyPixmapHeader(*pixmap, layout) ? pixmap : nullptr;
}

void FreeScratchPixmapHeader(PixmapRef pixmap) {
  if (!pixmap) return;
  ScratchPixmapSlot& slot = scratchPixmapKey.GetOrEmplace(*pixmap->screen);
  if (!slot.spare) slot.spare = std::move(pixmap);
}

}  // namespace xserver
