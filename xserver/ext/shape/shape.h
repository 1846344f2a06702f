// SHAPE 1.0: windows whose outline and drawable inside are not rectangles.
#pragma once

namespace xserver {

void ShapeExtensionInit();

}  // namespace xserver
