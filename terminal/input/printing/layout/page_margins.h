// Where the page's grid may stand: the margins, set in twips, as printer pixels, and the printable area that they
// leave inside the printer's unprintable border.
#pragma once

namespace terminal {

inline constexpr int kTwipsPerInch = 1440;

// Truncated, so that a margin never reaches a pixel further into the page than it was set.
int MarginPixels(int dotsPerInch, int twips);

struct PageMargins {
  int top = 0, left = 0, right = 0, bottom = 0;  // in pixels from the paper's edges
};
struct PhysicalPage {
  int width = 0, height = 0;     // of the paper
  int offsetX = 0, offsetY = 0;  // of the printable area from the paper's corner
};
struct PageEdges {
  int top = 0, left = 0, right = 0, bottom = 0;  // in pixels of the printable area
};

// A margin inside the unprintable border counts as none.
PageEdges ComputePageEdges(const PageMargins& margins, const PhysicalPage& paper);

}  // namespace terminal
