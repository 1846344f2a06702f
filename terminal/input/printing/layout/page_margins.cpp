/*
 * Converts margins to pixels and clamps the resulting page edges at zero.
 */
#include "terminal/input/printing/layout/page_margins.h"

#include <algorithm>
#include <cstdint>

namespace terminal {

int MarginPixels(int dotsPerInch, int twips) {
  if (dotsPerInch <= 0 || twips <= 0) return 0;
  return static_cast<int>(static_cast<std::int64_t>(dotsPerInch) * twips / kTwipsPerInch);
}

PageEdges ComputePageEdges(const PageMargins& margins, const PhysicalPage& paper) {
  // Right and bottom are positions, not widths: paper 5100 wide, offset 150 and margin 600 give a
  // right edge of 4350.
  return {std::max(0, margins.top - paper.offsetY), std::max(0, margins.left - paper.offsetX),
          std::max(0, paper.width - paper.offsetX - margins.right),
          std::max(0, paper.height - paper.offsetY - margins.bottom)};
}

}  // namespace terminal
