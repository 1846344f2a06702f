// Shows what GL drew into a picture of its own, a DIB, in the X drawable that the picture stands for,
// in the drawable's own pixels.
#pragma once

#include <vector>

#include "xserver/core/records/colormap.h"
#include "xserver/core/records/drawable.h"
#include "xserver/ext/glx/gl_surface.h"
#include "xserver/ext/glx/pixmap_pixels.h"

namespace xserver::glx {

// `visual` is the context's, or null for the screen's; `glRedFirst` tells that the GL writes the
// colours of a DIB as red, green, blue rather than blue, green, red.
void ShowInDrawable(const GlSurface& surface, DrawableRec& drawable, const VisualRec* visual, bool glRedFirst);

// The colours of the installed colormap, or of the default one, by pixel.
std::vector<PaletteColor> ColormapColors();

}  // namespace xserver::glx
