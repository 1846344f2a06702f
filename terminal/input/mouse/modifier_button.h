// A toggle button for one modifier key; it answers BM_GETCHECK and BM_SETCHECK like a check box and tells its parent
// with WM_COMMAND when the user toggles it.
#pragma once

#include <windows.h>

namespace terminal {

inline constexpr char kModifierButtonClass[] = "ModifierButton";

// In the instance whose dialog templates use the class.
void RegisterModifierButton(HINSTANCE instance);

}  // namespace terminal
