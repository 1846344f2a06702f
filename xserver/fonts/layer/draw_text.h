// The text requests: walking their items, switching fonts, and waiting for glyphs that a font server has yet to send.
#pragma once

#include <span>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/records/gc.h"

namespace xserver {

struct TextRequest {
  Opcode opcode;  // PolyText8 to ImageText16
  XID drawableId;
  int x;
  int y;
  std::span<const uint8_t> data;  // the items of a PolyText, the characters of an ImageText
};

// The GC is valid for the drawable. When the client has to wait, the result is Success and any error is sent later.
Status DrawTextRequest(ClientRec& client, DrawableRec& drawable, GCRec& gc, TextRequest request);

}  // namespace xserver
