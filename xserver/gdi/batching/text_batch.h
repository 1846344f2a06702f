// Gathers lines of text in a terminal font, so that equal lines can be rendered once.
#pragma once

#include "xserver/gdi/batching/pending_batch.h"

namespace xserver {

// The buffer of the text batch, for the life of the server instance.
void InitBatchBuffer();
void FreeBatchBuffer();

// Both are true when the text was taken.
bool BatchImageText8(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> text);
bool BatchPolyText8(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> text, bool lastItem);

}  // namespace xserver
