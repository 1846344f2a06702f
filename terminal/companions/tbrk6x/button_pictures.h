// Turns the stored pictures of a toolbar's buttons into an image list.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "base/win/handles.h"
#include "terminal/companions/tbrk6x/toolbar_data.h"

namespace terminal::tbrk {

using ImageList = win::Owner<HIMAGELIST, ImageList_Destroy>;

ImageList MakeImageList(bool large);
// The index of the button's picture in the list; I_IMAGENONE when it has none that can be drawn.
int AddButtonPicture(HIMAGELIST list, const ToolbarButton& button, bool large);

}  // namespace terminal::tbrk
