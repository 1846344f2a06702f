// A bitonal line as the list of the positions where its colour changes, starting from white.
#pragma once

#include "base/bytes.h"

namespace xserver::codecs {

using LinePosition = int64_t;
using Changes = std::vector<LinePosition>;

inline constexpr LinePosition kBeforeLine = -1;

// The runs of the line, white first, as the positions where each ends: a line that starts black
// has an empty white run, and the last run ends at the width. Gives the number of runs, or -1 when the line
// holds fewer pixels than the width, so that its runs cannot add up to it.
int64_t ExtractRuns(base::ByteSpan line, uint32_t width, bool whiteIsOne, Changes& changes);

// Paints the line white, then black between each pair of changes. Those past the width are cut.
void FillRuns(std::span<uint8_t> line, const Changes& changes, uint32_t width, bool whiteIsOne);

// The index of b1: the first change right of a0 that ends a run of the colour; the size or more when there is none.
// The search starts from an earlier answer.
inline size_t FindB1(const Changes& reference, size_t index, LinePosition a0, unsigned colour) {
  if (index > reference.size()) index = reference.size();
  while (index > 0 && reference[index - 1] > a0) --index;
  index += (index ^ colour) & 1;
  while (index < reference.size() && reference[index] <= a0) index += 2;
  return index;
}

inline LinePosition ChangeAt(const Changes& changes, size_t index, LinePosition width) {
  return index < changes.size() ? changes[index] : width;
}

}  // namespace xserver::codecs
