// The toolbars that come with the program, and its pictures for buttons.
#pragma once

#include <windows.h>

#include <span>

#include "terminal/companions/tbrk6x/toolbar_data.h"

namespace terminal {

// The ids of the pictures that the user can choose from.
std::span<const UINT> ButtonPictureIds();
base::ByteVector LoadButtonPicture(UINT id);

ToolbarData DefaultStandardToolbar();
// Leaves only the standard toolbar, as it comes.
void ResetToolbars();
void ShowTroubleshootingToolbarDialog();

}  // namespace terminal
