// The start-up picture's bitmap file, checked before anything draws it: its header, its colour table
// and its pixels must all lie within the bytes that the file holds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"

namespace ftp {

struct SplashPicture {
  std::vector<uint8_t> block;  // the file without its file header: the information header, colours, pixels
  int width = 0;
  int height = 0;
  int colours = 0;        // entries of the colour table
  size_t bitsOffset = 0;  // where the pixels start in the block
};

// None for a file that is short, not a bitmap, or whose table or pixels would run past its end.
std::optional<SplashPicture> ReadSplashPicture(base::ByteSpan file);

}  // namespace ftp
