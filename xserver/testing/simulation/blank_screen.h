// A screen, a keyboard and a pointer with nothing behind them. Windows are clipped and exposed as on a real screen.
#pragma once

#include <string>
#include <vector>

namespace testing {

// Fills the desktop's hook table.
void InstallBlankScreen();

// The GC operations that were called, each with the number of its elements, such as "PolyArc 2".
inline std::vector<std::string> drawingCalls;

}  // namespace testing
