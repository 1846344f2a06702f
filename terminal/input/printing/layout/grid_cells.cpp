/*
 * Splits the line into runs of equal characters in one pass and flags whole runs, so a run is
 * never partly on the grid.
 */
#include "terminal/input/printing/layout/grid_cells.h"

#include <algorithm>

namespace terminal {

std::vector<bool> GridCells(std::string_view line, int longestGap) {
  constexpr std::string_view kFrameCharacters = "#*+-=_";
  std::vector<bool> grid(line.size(), false);
  if (longestGap <= 0) return grid;
  for (size_t first = 0; first < line.size();) {
    const char c = line[first];
    size_t end = first + 1;
    while (end < line.size() && line[end] == c) ++end;
    const size_t length = end - first;
    // The early return keeps the gap positive here, so the cast cannot wrap to a huge length.
    const bool blanks = c == ' ' && length > static_cast<size_t>(longestGap);
    const bool frame = c != '\0' && kFrameCharacters.find(c) != std::string_view::npos && length > 1;
    if (blanks || frame) std::fill(grid.begin() + first, grid.begin() + end, true);
    first = end;
  }
  return grid;
}

}  // namespace terminal
