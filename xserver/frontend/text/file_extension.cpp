#include "xserver/frontend/text/file_extension.h"

namespace xserver {

std::optional<size_t> FindFileExtension(std::string_view path) {
  for (size_t at = path.size(); at-- > 1;) {
    const char c = path[at];
    if (c == '.') return at;
    if (c == '/' || c == ':' || c == '\\') return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace xserver
