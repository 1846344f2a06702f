// Ranges of display memory and the text in them, for the selection, scripts and printing.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "terminal/engine/memory/display_memory.h"
#include "terminal/engine/state/translation.h"

namespace terminal {

// Rows are indexes of display memory. A stream range takes the lines between its ends whole.
struct TextRange {
  int startRow = 0;
  int startColumn = 0;
  int endRow = 0;
  int endColumn = 0;  // the first column that is left out
  bool rectangular = false;

  bool operator==(const TextRange&) const = default;
};

struct ColumnSpan {
  int first = 0;
  int end = 0;
};

// The columns of a row of the range, widened so that no double-byte character is split.
ColumnSpan ColumnsInRange(const DisplayMemory& memory, const TextRange& range, int row);

struct RangeLine {
  int row;
  int firstColumn;
  LineSize size;
  std::span<const Cell> cells;  // cut to the line's length
};

void ForEachLineInRange(const DisplayMemory& memory, const TextRange& range,
                        const std::function<void(const RangeLine&)>& visit);

TextRange WholeLines(int firstRow, int lastRow);

struct RangeTextOptions {
  bool mapCharacters = true;  // off: the cells' own bytes
  bool trimLines = false;
  std::string_view lineEnd = "\r\n";  // between lines
};

std::string RangeText(const DisplayMemory& memory, const Translation& translation, const TextRange& range,
                      const RangeTextOptions& options = {});

}  // namespace terminal
