// Making cursors from bitmaps and from font glyphs, and the cursor requests.
#pragma once

#include <string_view>

#include "xserver/core/records/cursor.h"

namespace xserver {

// Null when the screen cannot realize it.
CursorRef AllocCursor(std::shared_ptr<CursorBits> bits, Rgb foreground, Rgb background);

// The delete function of cursors.
void FreeCursor(CursorRec& cursor, XID id);

// A black cursor with a white outline from that glyph and the next, held by a resource of the server.
CursorRec* CreateRootCursor(std::string_view fontName, uint16_t glyph);

void RegisterCursorRequests();

}  // namespace xserver
