// What is kept for one window. As long as the hidden parts show nothing but the background, that is only remembered;
// otherwise they lie in a pixmap the size of their extents.
#pragma once

#include "xserver/core/dispatch/privates.h"
#include "xserver/mi/backing_store/backing_store.h"

namespace xserver {

inline constexpr int kMaxBackedWindowSize = 16383;

enum class BackingStatus : uint8_t {
  NoPixmap = 1,  // nothing is saved
  Virtual = 2,   // the whole window shows the recorded background
  VDirty = 3,    // the saved areas do, but the visible part has been drawn on
  BadAlloc = 4,  // no pixmap could be made; there is no new attempt until the window is unmapped
  Contents = 5,  // the pixmap holds the saved areas
};

struct Background {
  BackgroundState state = BackgroundState::None;
  PixelOrPixmap value;

  static Background Of(const WindowRec& window) { return {window.backgroundState, window.background}; }
  bool operator==(const Background& other) const;
};

struct BackingStoreRec {
  PixmapRef pixmap;
  Offset offset;          // of the pixmap's corner in the window
  RegionRec saved;        // in the window's coordinates
  bool viewable = false;  // as of the last save or restore
  BackingStatus status = BackingStatus::NoPixmap;
  Background background;  // of a virtual store

  bool IsVirtual() const { return status == BackingStatus::Virtual || status == BackingStatus::VDirty; }
  bool HoldsAnything() const { return IsVirtual() || status == BackingStatus::Contents; }
};

// The procedures that backing store replaced in the screen, and the copies that the screen layer gave it.
struct miBSScreenRec {
  decltype(ScreenRec::CloseScreen) CloseScreen;
  decltype(ScreenRec::GetImage) GetImage;
  decltype(ScreenRec::GetSpans) GetSpans;
  decltype(ScreenRec::ChangeWindowAttributes) ChangeWindowAttributes;
  decltype(ScreenRec::CreateGC) CreateGC;
  decltype(ScreenRec::DestroyWindow) DestroyWindow;
  miBSFuncRec funcs{};
};

// The screen private whose word points to the procedures that backing store replaced.
inline int miBSScreenIndex = -1;

inline miBSScreenRec& BackingScreenOf(const ScreenRec& screen) {
  return *PrivateOf<miBSScreenRec>(screen, miBSScreenIndex);
}

// The functions below are for windows that have backing store.

// The window's shape without its clip list, in its own coordinates.
RegionRec HiddenArea(const WindowRec& window);

// Declares the saved areas to show the window's present background.
void miTileVirtualBS(WindowRec& window);
// Gives the store a pixmap. `toFill`, by default all that is saved, gets the background; where that was not known to
// be its contents, it is exposed.
void miCreateBSPixmap(WindowRec& window, const RegionRec* toFill = nullptr);
void miDestroyBSPixmap(WindowRec& window);
// Fits the pixmap to the saved areas, and moves its contents by `shift`.
void miResizeBackingStore(WindowRec& window, Offset shift, bool keepBits);

// Gives the saved part of the region, in the window's coordinates, the window's background.
void miBSClearBackingRegion(WindowRec& window, const RegionRec& region);

// Fills a region, moved by `origin`, with a pixel or with a tile whose corner lies at `origin`.
void miBSFillVirtualBits(DrawableRec& drawable, GCRec& gc, const RegionRec& region, Offset origin,
                         const PixelOrPixmap& fill);
// Copies the boxes of a region, which lie at `from` in the source and at `to` in the destination. A plane of 0 stands
// for whole pixels.
void CopyBoxes(DrawableRec& source, DrawableRec& destination, GCRec& gc, const RegionRec& region, Offset from,
               Offset to, Pixel plane = 0);

}  // namespace xserver
