#include "terminal/input/printing/layout/grid_cells.h"

#include <gtest/gtest.h>

#include <string>

namespace terminal {
namespace {

// The flags as a picture: "x" for a cell on the grid, "." for one drawn at the font's advance.
std::string Picture(std::string_view line, int longestGap) {
  std::string picture;
  for (const bool on : GridCells(line, longestGap)) picture += on ? 'x' : '.';
  return picture;
}

TEST(GridCells, LongGapsAndRepeatedFrameCharactersKeepToTheGrid) {
  struct Case {
    std::string_view line;
    int longestGap;
    std::string_view expected;
  };
  const Case kCases[] = {
      {"ab   cd", 2, "..xxx.."},  // three blanks are more than two
      {"ab  cd", 2, "......"},    // two are not
      {"a b", 0, "..."},          // no compensation, no grid
      {"|==|--|", 2, ".xx.xx."},  // runs of a frame character
      {"a=b+c", 2, "....."},      // one frame character alone is text
      {"**++", 2, "xxxx"},        // two runs side by side
      {"    ", 3, "xxxx"},        // a whole line of blanks
      {"", 2, ""},
      {std::string_view("a\0\0b", 4), 2, "...."},  // zero bytes are no frame
  };
  for (const Case& c : kCases) EXPECT_EQ(Picture(c.line, c.longestGap), c.expected) << c.line;
}

}  // namespace
}  // namespace terminal
