// A cursor: two bitmaps, a hot spot and two colours, realized by the screen.
#pragma once

#include <memory>
#include <vector>

#include "xserver/core/protocol/types.h"
#include "xserver/core/records/font_ref.h"
#include "xserver/core/support/privates.h"

namespace xserver {

// Rows are padded to 32 bits, in the screen's bit order.
struct CursorBits {
  std::vector<uint8_t> source;
  std::vector<uint8_t> mask;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t xhot = 0;
  uint16_t yhot = 0;
  FontRef font;  // held while cursors made from the same glyphs share these bits
  Privates privates;
};

struct CursorRec {
  std::shared_ptr<CursorBits> bits;
  Rgb foreground{};
  Rgb background{};
  int refcnt = 0;
  Privates privates;
};

inline void Retain(CursorRec* cursor) { ++cursor->refcnt; }
// The last reference unrealizes the cursor and frees it.
void Release(CursorRec* cursor);

using CursorRef = Ref<CursorRec>;

// The cursor of the root window. Its resource holds the reference.
inline CursorRec* rootCursor = nullptr;

}  // namespace xserver
