// Paths shortened for a line of a dialog: the drive and the file name stay, "..." stands for what lies between.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xserver {

// At most limit - 1 characters, as a C buffer of the limit would hold them; the path itself when it is shorter than
// the limit or the limit is 4 or less.
std::string ShortenDisplayPath(std::string_view path, size_t limit);

}  // namespace xserver
