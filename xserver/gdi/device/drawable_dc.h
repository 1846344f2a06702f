// The first step of every operation: the device context of a drawable, with its palette selected, and the distance
// from the operation's coordinates to those of the device context.
#pragma once

#include "xserver/core/records/gc.h"
#include "xserver/gdi/device/dc_state.h"

namespace xserver {

class DrawableDC {
 public:
  enum class Purpose { Read, Write };

  // For drawing with the GC, clipped as it says. There is no device context when the clip is empty.
  DrawableDC(DrawableRec& drawable, GCRec& gc);
  // Without a clip. With its inferiors, the root in desktop mode is the whole Windows screen.
  DrawableDC(DrawableRec& drawable, Purpose purpose, SubwindowMode mode = SubwindowMode::ClipByChildren);
  DrawableDC(const DrawableDC&) = delete;
  DrawableDC& operator=(const DrawableDC&) = delete;
  ~DrawableDC();

  explicit operator bool() const { return state_ != nullptr; }
  HDC Handle() const { return state_->Dc(); }
  GdiDCState* operator->() const { return state_; }
  DrawableRec& Drawable() const { return drawable_; }

  // What to add to screen coordinates: those of the root for a window, its own for a pixmap.
  Offset FromScreen() const { return fromScreen_; }
  Offset FromDrawable() const { return fromScreen_ + Offset{drawable_.x, drawable_.y}; }

  // The box is in screen coordinates.
  void PatBlt(const BoxRec& box, DWORD rop) const {
    ::PatBlt(Handle(), box.x1 + fromScreen_.x, box.y1 + fromScreen_.y, box.Width(), box.Height(), rop);
  }
  // Fills the box from the source's point `from`; both are in screen coordinates.
  void BitBlt(const BoxRec& box, const DrawableDC& source, Offset from, DWORD rop) const {
    ::BitBlt(Handle(), box.x1 + fromScreen_.x, box.y1 + fromScreen_.y, box.Width(), box.Height(), source.Handle(),
             from.x + source.fromScreen_.x, from.y + source.fromScreen_.y, rop);
  }

 private:
  void Open(SubwindowMode mode);

  DrawableRec& drawable_;
  Purpose purpose_;
  GdiDCState* state_ = nullptr;
  Offset fromScreen_;
  bool onDesktop_ = false;
};

constexpr Offset CornerOf(const BoxRec& box) { return {box.x1, box.y1}; }

}  // namespace xserver
