/*
 * Decodes through MultiByteToWideChar; invalid bytes, a missing page or a result longer than one
 * UTF-16 unit give 0.
 */
#include <windows.h>

#include "terminal/common/charsets/code_page.h"

namespace terminal {

char16_t DecodeCodePage(unsigned codePage, std::string_view bytes) {
  wchar_t character = 0;
  const int count =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), &character, 1);
  return count == 1 ? character : 0;
}

}  // namespace terminal
