// Pixels read from a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing {

using Rgb = uint32_t;  // 0xRRGGBB

struct Point {
  int x = 0;
  int y = 0;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  // Halves round down: x = 10 with a width of 5 gives 12.
  Point Centre() const { return {x + width / 2, y + height / 2}; }
  bool operator==(const Rect&) const = default;
};

struct Image {
  int width = 0;
  int height = 0;
  // Row by row, width * height entries; the pixel at (1, 2) of an image 10 wide is entry 21.
  std::vector<Rgb> pixels;

  // Callers keep x below width, since at() checks only the index into the whole vector.
  Rgb At(int x, int y) const { return pixels.at(static_cast<size_t>(y) * width + x); }
  size_t Count(Rgb colour) const;
  Image Crop(const Rect& area) const;
  void Paste(const Image& other, Point at);
  void SavePng(const std::string& hostPath) const;
  bool operator==(const Image&) const = default;
};

}  // namespace testing
