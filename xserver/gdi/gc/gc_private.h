// What the GDI layer keeps for a GC: its clip, and the pens and brushes that it used last.
#pragma once

#include <algorithm>
#include <list>

#include "xserver/core/dispatch/privates.h"
#include "xserver/core/records/gc.h"
#include "xserver/core/resources/ids.h"
#include "xserver/gdi/device/dc_state.h"

namespace xserver {

// The few objects used most recently, by what they were made from.
template <class Key>
class RecentObjects {
 public:
  // Null when `make` fails.
  template <class Make>
  GdiObject* Get(const Key& key, Make make) {
    if (const auto found = std::ranges::find(entries_, key, &Entry::key); found != entries_.end()) {
      entries_.splice(entries_.begin(), entries_, found);
      return &found->object;
    }
    const HGDIOBJ handle = make();
    if (!handle) return nullptr;
    if (entries_.size() == kCapacity) entries_.pop_back();
    return &entries_.emplace_front(key, handle).object;
  }

  void Clear() { entries_.clear(); }

 private:
  static constexpr size_t kCapacity = 4;

  struct Entry {
    Entry(const Key& madeFrom, HGDIOBJ handle) : key(madeFrom), object(handle) {}
    Key key;
    GdiObject object;
  };

  std::list<Entry> entries_;
};

struct PenSpec {
  DWORD style = PS_COSMETIC;
  int width = 1;
  COLORREF color = 0;
  bool operator==(const PenSpec&) const = default;
};

struct GdiGCPriv {
  // The composite clip for a device context; null when Windows cannot make it.
  const DeviceClip* ClipFor(const DrawableRec& drawable, Offset fromScreen);

  RegionRec compositeClip;  // in screen coordinates
  // What the GC was validated for last.
  XID lastDrawable = kNone;
  TypeWord lastDrawableType = 0;
  std::optional<DeviceClip> deviceClip;
  Offset deviceClipShift;
  RecentObjects<COLORREF> brushes;
  RecentObjects<PenSpec> pens;
  GCOps ops{};              // used when no shared table fits
  uint8_t opsSettings = 0;  // the settings that chose the operations
  // CopyArea works out what it could not copy; off while an image is copied in from its own pixmap.
  bool copyExposures = true;
};

// The GC private whose word points to the GC's GdiGCPriv, which gdiCreateGC makes.
inline int gdiGCPrivateIndex = -1;

inline GdiGCPriv& GCPrivate(const GCRec& gc) { return *PrivateOf<GdiGCPriv>(gc, gdiGCPrivateIndex); }

// Nothing outside this box, in screen coordinates, can be drawn.
inline const BoxRec& ClipExtents(const GCRec& gc) { return GCPrivate(gc).compositeClip.Extents(); }

// Both are null on failure, and last until the GC has used four others.
GdiObject* gdiSolidBrush(GCRec& gc, COLORREF color);
GdiObject* gdiPen(GCRec& gc, const PenSpec& spec);

}  // namespace xserver
