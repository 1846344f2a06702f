// Fonts as the core holds them: counted references to records that the font services own.
#pragma once

#include "xserver/core/support/ref.h"

namespace xserver {

struct FontRec;

// Both go through fontHooks.
void Retain(FontRec* font);
void Release(FontRec* font);

using FontRef = Ref<FontRec>;

// The font of every new GC. The font services set it, and hold the reference.
inline FontRec* defaultFont = nullptr;

}  // namespace xserver
