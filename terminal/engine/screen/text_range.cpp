/*
 * Resolves a text range into per-row column spans, reads the cells there and joins them into text.
 * RangeText drives ForEachLineInRange, which asks ColumnsInRange for each row's span and passes
 * the cells it read to a callback. Spans are half-open, and an empty one is {0, 0}.
 */
#include "terminal/engine/screen/text_range.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "terminal/engine/screen/screen.h"

namespace terminal {

ColumnSpan ColumnsInRange(const DisplayMemory& memory, const TextRange& range, int row) {
  if (row < range.startRow || row > range.endRow) return {};
  const LineHandle line = memory.GetLineHandle(row);
  ColumnSpan span{0, kMaximumColumns};
  // In a stream range only the first and last rows are cut: from row 2, column 5 to row 4, column
  // 3, row 2 starts at 5, row 3 is whole and row 4 ends before 3. A rectangle cuts both sides of
  // each row.
  if (range.rectangular || row == range.startRow) span.first = std::clamp(range.startColumn, 0, kMaximumColumns);
  if (range.rectangular || row == range.endRow) span.end = std::clamp(range.endColumn, 0, kMaximumColumns);
  if (range.rectangular) {
    span = {HalveIfDoubleWidth(memory.SizeOf(line), span.first), HalveIfDoubleWidth(memory.SizeOf(line), span.end)};
  }
  if (span.end <= span.first) return {};
  // With one character in cells 4 and 5, the span 5 to 6 grows to 4 to 6, and so does 4 to 5.
  if (span.first > 0 && memory.CellAt(line, span.first).Class() == CellClass::TrailHalf) --span.first;
  if (memory.CellAt(line, span.end - 1).Class() == CellClass::LeadHalf) ++span.end;
  return span;
}

void ForEachLineInRange(const DisplayMemory& memory, const TextRange& range,
                        const std::function<void(const RangeLine&)>& visit) {
  std::vector<Cell> cells;
  for (int row = std::max(range.startRow, 0); row <= range.endRow && row < memory.LineCount(); ++row) {
    const LineHandle line = memory.GetLineHandle(row);
    const ColumnSpan span = ColumnsInRange(memory, range, row);
    // A line that ends left of the span would give a negative count, so it becomes 0. The callback
    // still runs for it, which keeps empty lines in the text.
    cells.resize(std::max(std::min(span.end, memory.Length(line)) - span.first, 0));
    memory.Read(line, span.first, cells);
    // The cells lie in a buffer that the next row overwrites, so a callback must copy what it
    // wants to keep.
    visit({row, span.first, memory.SizeOf(line), cells});
  }
}

TextRange WholeLines(int firstRow, int lastRow) { return {firstRow, 0, lastRow, kMaximumColumns}; }

std::string RangeText(const DisplayMemory& memory, const Translation& translation, const TextRange& range,
                      const RangeTextOptions& options) {
  std::string text;
  std::string_view separator;
  ForEachLineInRange(memory, range, [&](const RangeLine& line) {
    std::string characters;
    for (const Cell cell : line.cells) {
      const char raw = cell.character == 0 ? ' ' : static_cast<char>(cell.character);
      characters += options.mapCharacters ? translation.MapCellCharForText(cell) : raw;
    }
    // The separator is still empty at the first line, so line ends come only between lines.
    text += separator;
    text += options.trimLines ? base::TrimRight(characters, " ") : characters;
    separator = options.lineEnd;
  });
  return text;
}

}  // namespace terminal
