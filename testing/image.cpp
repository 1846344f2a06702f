/*
 * Counts, cuts, pastes and saves pixels held row by row. Crop is a Paste at a negative offset, so
 * both share one clipping rule, and SavePng passes the raw pixels to ImageMagick through a
 * temporary folder.
 */
#include "testing/image.h"

#include <algorithm>
#include <stdexcept>

#include "base/text.h"
#include "testing/host_process.h"

namespace testing {

size_t Image::Count(Rgb colour) const { return std::ranges::count(pixels, colour); }

Image Image::Crop(const Rect& area) const {
  // Every pixel starts as 0, so what `area` covers outside the source stays black.
  Image cropped{area.width, area.height, std::vector<Rgb>(static_cast<size_t>(area.width) * area.height)};
  cropped.Paste(*this, {-area.x, -area.y});
  return cropped;
}

void Image::Paste(const Image& other, Point at) {
  // Only the overlap is copied: with at.x = -2 and other.width = 5, columns 0 to 2 come from
  // source columns 2 to 4.
  for (int y = std::max(at.y, 0); y < std::min(at.y + other.height, height); ++y)
    for (int x = std::max(at.x, 0); x < std::min(at.x + other.width, width); ++x)
      pixels[static_cast<size_t>(y) * width + x] = other.At(x - at.x, y - at.y);
}

void Image::SavePng(const std::string& hostPath) const {
  const TempFolder folder;
  folder.Write("pixels", {reinterpret_cast<const char*>(pixels.data()), pixels.size() * sizeof(Rgb)});
  // On a little-endian machine 0xRRGGBB lies in memory as blue, green, red, zero. That zero would
  // read as full transparency, so alpha is switched off.
  const auto result = RunCommand(base::Format("convert -size %dx%d -depth 8 bgra:%s -alpha off png:%s", width, height,
                                              ShellQuote(folder.Path("pixels")).c_str(), ShellQuote(hostPath).c_str()));
  if (result.status != 0) throw std::runtime_error{"cannot save " + hostPath + ": " + result.output};
}

}  // namespace testing
