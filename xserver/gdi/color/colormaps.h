// The screen's procedures for colormaps. One colormap is installed at a time, and only its cells reach Windows.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

void InstallColormapProcedures(ScreenRec& screen);

// The colormap with which the drawable's pixels are read; for a pixmap, the one that the current client made last.
ColormapRec* gdiDrawableColormap(const DrawableRec& drawable);

// Before free cells are reported to a client: they show what the system palette has there.
void gdiPresetFreeCells(ColormapRec& colormap, std::span<const Pixel> pixels);

}  // namespace xserver
