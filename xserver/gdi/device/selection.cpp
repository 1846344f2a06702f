/*
 * Keeps the links between GDI objects and the slots that hold them in step, so that each slot in
 * an object's list knows its own index there.
 */
#include "xserver/gdi/device/selection.h"

#include <utility>

namespace xserver {

GdiObject::~GdiObject() {
  while (!holders_.empty()) holders_.back()->Restore();
  if (handle_ && ownership_ == Ownership::Owned) DeleteObject(handle_);
}

bool SelectionSlot::Replace(HDC dc, GdiObject& object) {
  const HGDIOBJ replaced = object.handle_ ? SelectObject(dc, object.handle_) : nullptr;
  if (!replaced) return false;
  if (object_) {
    Leave();
  } else {
    // Saved on the first selection only; later replacements return our own objects.
    original_ = replaced;
  }
  dc_ = dc;
  object_ = &object;
  index_ = object.holders_.size();
  object.holders_.push_back(this);
  return true;
}

void SelectionSlot::Restore() {
  if (!object_) return;
  SelectObject(dc_, original_);
  Leave();
}

void SelectionSlot::Leave() {
  // The last holder fills the gap, so removal needs no search.
  auto& holders = std::exchange(object_, nullptr)->holders_;
  holders[index_] = holders.back();
  holders[index_]->index_ = index_;
  holders.pop_back();
}

}  // namespace xserver
