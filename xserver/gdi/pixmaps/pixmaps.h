// A pixmap is a GDI bitmap, which is selected into a memory device context of its own when it is first used.
#pragma once

#include <list>
#include <optional>
#include <vector>

#include "xserver/core/records/screen.h"
#include "xserver/gdi/device/dc_state.h"

namespace xserver {

// What a tile or stipple is good for as a GDI pattern brush; found once after each change of the contents.
enum class PatternState : uint16_t {
  Unclassified,
  Usable,     // a brush as it is
  Repeating,  // its contents repeat with the period of the largest brush, both ways
  Unusable,
};

struct GdiPixmapPriv {
  win::Bitmap bitmap;
  std::vector<uint8_t> savedBits;  // the contents while the bitmap has been given back for want of GDI resources
  GdiDCState dc;
  HGDIOBJ originalBitmap = nullptr;                          // of the device context
  bool bitmapSelected = false;                               // into the device context
  std::optional<std::list<PixmapRec*>::iterator> listEntry;  // none for an expanded copy, which its original holds

  // Made from the contents for use as a tile or stipple.
  PatternState patternState = PatternState::Unclassified;
  std::optional<GdiObject> patternBrush;
  PixmapRef expanded;
  // A stipple in two colours, for a deeper drawable: the background where its bits are clear, the foreground where
  // they are set.
  std::optional<GdiObject> stippleBrush;
  COLORREF stippleBackground = 0;
  COLORREF stippleForeground = 0;
};

inline const PrivateKey<PixmapRec, GdiPixmapPriv> gdiPixmapKey;

// Oldest first. Expanded copies are not listed.
const std::list<PixmapRec*>& AllPixmaps();

// Null for an empty size or when memory is short.
PixmapRef gdiCreatePixmap(ScreenRec& screen, int width, int height, int depth);
// A pixmap that gets its bitmap at the first use, unless the caller gives it one before.
PixmapRef gdiAllocPixmapRec(ScreenRec& screen, int width, int height, int depth);
void gdiDestroyPixmap(PixmapRec& pixmap);
// Takes the pixmap out of the list, if it is there.
void gdiUnlinkPixmap(PixmapRec& pixmap);
PixmapRef gdiDuplicatePixmap(PixmapRec& pixmap);

// Both are null when the bitmap cannot be made.
HBITMAP gdiPixmapBitmap(PixmapRec& pixmap);
GdiDCState* gdiPixmapDC(PixmapRec& pixmap);
// `gdiRestoreDC` of a pixmap: its device context gets back everything that was selected, its original bitmap too; the
// pixmap keeps its bitmap, which is selected again at the next use.
void gdiRestorePixmapDC(PixmapRec& pixmap);
// Takes the bitmap away from the pixmap; its device context stays, and takes the next bitmap at the next use.
win::Bitmap gdiDeselectPixmapBitmap(PixmapRec& pixmap);

// Forgets what was made from the contents; for when they change.
void gdiDropPatterns(PixmapRec& pixmap);

}  // namespace xserver
