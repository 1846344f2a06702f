// The consistency check of display memory, for the command language's debugging command and for
// the fuzzer. Each run stops at its first finding and repairs that one where it can.
#pragma once

#include <optional>

#include "terminal/engine/screen/screen.h"

namespace terminal {

// The numbers are the error codes shown to the user.
enum class MemoryFinding {
  NoFirstLine = 700,
  FirstLineHasPrevious = 701,
  WrongPreviousLink = 702,
  NegativeLength = 703,
  NoStatusLine = 704,
  NoTextChain = 705,
  FirstLineMetTwice = 706,
  CursorLineMetTwice = 708,
  CursorLineMisplaced = 709,
  WrongLastLine = 710,
  ScreenEndNotMet = 711,
  WrongLineCount = 715,
  TextChainTooShort = 716,
  NoAttributeChain = 718,
  NegativeCursorColumn = 719,
  TooFewLines = 720,
  AttributeChainTooShort = 721,
  NeedlessAttributeChain = 730,
  AttributesLongerThanText = 731,
  BlankLineHasNext = 732,
  BlankLineNotBlank = 733,
  ChunkUsedTwice = 734,
  ChunksLost = 735,
  PageTopMetTwice = 736,
  PageTopMisplaced = 737,
  ScreenEndMetTwice = 738,
  ScreenEndMisplaced = 739,
  PageTopNotMet = 740,
  // A chunk given the same role twice, by its role.
  LineRecordTwice = 741,
  FirstTextTwice = 742,
  TextChainTwice = 743,
  FirstAttributesTwice = 744,
  AttributeChainTwice = 745,
  StatusRecordTwice = 746,
  StatusFirstTextTwice = 747,
  StatusTextChainTwice = 748,
  StatusFirstAttributesTwice = 749,
  StatusAttributeChainTwice = 750,
  FreeChunkTwice = 751,
  CursorLineNotMet = 753,
  StatusCursorOffItsRow = 754,
  StatusCursorNotShown = 755,
  BlockOutOfRange = 757,
  ChunkInTwoRoles = 758,
};

// `full` also accounts for every chunk, which a pool of the smallest size always gets. `earlier` gets a finding that
// the run reported before its result: with ChunkUsedTwice, what the walk of the chains met (the role found twice, a
// chunk in two roles, or a chunk beyond the blocks); with StatusCursorNotShown, StatusCursorOffItsRow when the cursor's
// row was mended first.
std::optional<MemoryFinding> CheckDisplayMemory(Screen& screen, bool full, MemoryFinding* earlier = nullptr);

}  // namespace terminal
