// The library's growable string: a text owned through the framework's allocator, so that a caller on either side of
// the library's boundary may take it over, with a capacity: 0 lets the text grow as needed, any other value is a limit
// in characters that assignments and appends never reach. It crosses the boundary by address, so its fields keep
// their order.
#pragma once

#include <windows.h>

namespace q7dlg {

struct ShortString {
  char* text;     // null while there is no text
  UINT capacity;  // 0: grows as needed
};

}  // namespace q7dlg
