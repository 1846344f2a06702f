// What the customisation of toolbars asks of the program: the procedure of the page on which a button's action is
// chosen, and the named masks by which it offers commands.
#pragma once

#include <windows.h>

namespace terminal {

enum class ToolbarRequest : int {
  QueryPage = 18,        // answers the action page's window procedure
  QueryTableText = 25,   // (index, buffer, length): 1 with the entry's text, 0 past the last entry or without a buffer
  QueryTableCount = 26,  // answers the number of entries
  QueryTableIds = 27,    // (0, masks): writes every entry's mask as a 16-bit value, in table order
};

// 0 for a request that is not one of these.
LRESULT ToolbarHostCallback(ToolbarRequest request, WPARAM first = 0, LPARAM second = 0, LPARAM third = 0);

}  // namespace terminal
