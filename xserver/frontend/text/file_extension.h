// Where the extension of a file name begins, as the front end finds it before it hands a file to a program that would
// otherwise give the name an extension of its own.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace xserver {

// The position of the last "." of the file-name part: the search back from the end stops at "/", ":" or "\\". A dot
// that is the path's first character does not count. None when the name has no extension.
std::optional<size_t> FindFileExtension(std::string_view path);

}  // namespace xserver
