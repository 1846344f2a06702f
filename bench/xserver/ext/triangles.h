// The batch of triangles that both sides of the GLX benchmark draw.
#pragma once

#include <array>

namespace bench {

inline constexpr int kTriangles = 10'000;
inline constexpr int kSurfaceSize = 256;

struct Corner {
  std::array<float, 3> colour;
  std::array<float, 3> position;
};

struct Triangle {
  std::array<Corner, 3> corners;
};

// Small triangles spread over the surface, in colours that change with their number.
inline Triangle TriangleNumber(int n) {
  const float x = static_cast<float>(n % 100) / 50 - 1;
  const float y = static_cast<float>(n / 100 % 100) / 50 - 1;
  const float shade = static_cast<float>(n % 7) / 7;
  return {{{{{shade, 0, 1 - shade}, {x, y, 0}},
            {{0, shade, 0}, {x + 0.02f, y, 0}},
            {{1, 1 - shade, 0}, {x, y + 0.02f, 0}}}}};
}

}  // namespace bench
