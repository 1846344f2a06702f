// The depths and visuals that the Windows display can offer.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

// Sets the screen's root depth, depths and visuals. The settings for the visual class and for OpenGL are changed to
// what the display allows.
void ChooseVisuals(ScreenRec& screen);

}  // namespace xserver
