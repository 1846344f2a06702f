/*
 * Ends a cursor at its last reference, telling the screen while the record is still intact.
 */
#include "xserver/core/records/cursor.h"

#include "xserver/core/records/screen.h"

namespace xserver {

void Release(CursorRec* cursor) {
  if (--cursor->refcnt > 0) return;
  if (screenInfo.screen) screenInfo.screen->UnrealizeCursor(*screenInfo.screen, *cursor);
  // Otherwise rootCursor would point at freed memory.
  if (cursor == rootCursor) rootCursor = nullptr;
  delete cursor;
}

}  // namespace xserver
