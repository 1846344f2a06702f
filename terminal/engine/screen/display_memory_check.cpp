#include "terminal/engine/screen/display_memory_check.h"

#include <utility>
#include <vector>

namespace terminal {

class DisplayMemoryCheck {
 public:
  explicit DisplayMemoryCheck(Screen& screen) : screen_{screen}, memory_{screen.Memory()} {}

  std::optional<MemoryFinding> Run(bool full) {
    if (const Result finding = CheckFixedLines()) return finding;
    if (full || memory_.BlockCount() == DisplayMemory::kMinimumBlocks) {
      if (const Result finding = CheckDisplayChains()) return finding;
    }
    return WalkLines();
  }

 private:
  using enum MemoryFinding;
  using Result = std::optional<MemoryFinding>;
  using LineFields = DisplayMemory::LineFields;
  static constexpr LineHandle kNone = LineHandle::None;
  static constexpr int kTextCells = DisplayMemory::kCharactersPerChunk;
  static constexpr int kAttributeCells = DisplayMemory::kAttributesPerChunk;

  // A line whose place in the chain must be the one that the line table gives it.
  struct MarkedLine {
    int index;
    MemoryFinding metTwice;
    MemoryFinding misplaced;
    MemoryFinding notMet;
    bool met = false;
  };

  Result CheckFixedLines() {
    if (memory_.status_ == kNone) {
      memory_.status_ = memory_.NewLine();
      return NoStatusLine;
    }
    if (memory_.lines_.empty()) {
      memory_.scrollback_ = 0;
      memory_.AppendBlankLines(1);
      return NoFirstLine;
    }
    if (std::exchange(memory_.At(memory_.lines_.front()).line.previous, kNone) != kNone) return FirstLineHasPrevious;
    if (screen_.Column() < 0) {
      screen_.MoveTo(screen_.Row(), 0);
      return NegativeCursorColumn;
    }
    if (std::exchange(memory_.At(memory_.blank_).next, kNone) != kNone) return BlankLineHasNext;
    auto& blanks = memory_.At(memory_.At(memory_.blank_).line.text).characters;
    if (std::ranges::count(blanks, ' ') == kTextCells) return std::nullopt;
    blanks.fill(' ');
    return BlankLineNotBlank;
  }

  Result MarkChunkSeen(LineHandle chunk) {
    if (DisplayMemory::BlockOf(chunk) >= memory_.BlockCount()) return BlockOutOfRange;
    if (seen_[static_cast<size_t>(chunk)]) return ChunkUsedTwice;
    seen_[static_cast<size_t>(chunk)] = true;
    ++seenCount_;
    return std::nullopt;
  }

  Result MarkChain(LineHandle chunk) {
    for (; chunk != kNone; chunk = memory_.At(chunk).next) {
      if (const Result finding = MarkChunkSeen(chunk)) return finding;
    }
    return std::nullopt;
  }

  Result MarkLines(LineHandle line) {
    for (; line != kNone; line = memory_.At(line).next) {
      if (const Result finding = MarkChunkSeen(line)) return finding;
      if (const Result finding = MarkChain(memory_.At(line).line.text)) return finding;
      if (const Result finding = MarkChain(memory_.At(line).line.attributes)) return finding;
    }
    return std::nullopt;
  }

  Result CheckDisplayChains() {
    seen_.assign(UINT16_MAX + 1, false);
    for (const LineHandle first : {memory_.lines_.front(), memory_.status_, memory_.blank_}) {
      if (const Result finding = MarkLines(first)) return finding;
    }
    if (const Result finding = MarkChain(memory_.free_)) return finding;
    if (seenCount_ < memory_.BlockCount() * DisplayMemory::kChunksPerBlock - 1) return ChunksLost;
    return std::nullopt;
  }

  // The length that the chain can hold, counted no further than needed.
  int16_t ChainCapacity(LineHandle chunk, int cellsPerChunk, int needed) const {
    int capacity = 0;
    for (; chunk != kNone && capacity < needed; chunk = memory_.At(chunk).next) capacity += cellsPerChunk;
    return static_cast<int16_t>(std::min(capacity, needed));
  }

  Result CheckLine(LineFields& line) {
    if (line.length < 0) {
      memory_.FreeChunkChain(line.text);
      memory_.FreeChunkChain(line.attributes);
      line.length = line.attributeLength = 0;
      return NegativeLength;
    }
    if (const int16_t held = ChainCapacity(line.text, kTextCells, line.length); held < line.length) {
      line.length = held;
      return held == 0 ? NoTextChain : TextChainTooShort;
    }
    if (line.attributeLength > line.length) {
      line.attributeLength = line.length;
      return AttributesLongerThanText;
    }
    const int16_t held = ChainCapacity(line.attributes, kAttributeCells, line.attributeLength);
    if (held < line.attributeLength) {
      line.attributeLength = held;
      return held == 0 ? NoAttributeChain : AttributeChainTooShort;
    }
    if (line.attributeLength > 0 || line.attributes == kNone) return std::nullopt;
    memory_.FreeChunkChain(line.attributes);
    return NeedlessAttributeChain;
  }

  Result MeetLine(LineHandle line, int index) {
    if (index > 0 && line == memory_.lines_.front()) return FirstLineMetTwice;
    for (MarkedLine& marked : marks_) {
      if (memory_.GetLineHandle(marked.index) != line) continue;
      if (std::exchange(marked.met, true)) return marked.metTwice;
      if (marked.index != index) return marked.misplaced;
    }
    return std::nullopt;
  }

  // The walk ends even in a cycle, since the line that closes one has a wrong previous link.
  Result WalkLines() {
    const int top = screen_.ScreenTopLine();
    marks_ = {{top, PageTopMetTwice, PageTopMisplaced, PageTopNotMet},
              {top + screen_.PageRows() - 1, ScreenEndMetTwice, ScreenEndMisplaced, ScreenEndNotMet},
              {top + screen_.PageCursor().row, CursorLineMetTwice, CursorLineMisplaced, CursorLineNotMet}};
    std::deque<LineHandle> walked;
    for (LineHandle line = memory_.lines_.front(); line != kNone; line = memory_.At(line).next) {
      LineFields& fields = memory_.At(line).line;
      if (const Result finding = CheckLine(fields)) return finding;
      if (const Result finding = MeetLine(line, static_cast<int>(walked.size()))) return finding;
      if (!walked.empty() && std::exchange(fields.previous, walked.back()) != walked.back()) return WrongPreviousLink;
      walked.push_back(line);
    }
    return CheckTotals(std::move(walked));
  }

  Result CheckTotals(std::deque<LineHandle> walked) {
    if (walked != memory_.lines_) {
      const MemoryFinding finding = walked.back() == memory_.lines_.back() ? WrongLineCount : WrongLastLine;
      memory_.lines_ = std::move(walked);
      memory_.scrollback_ = std::min(memory_.scrollback_, memory_.LineCount());
      return finding;
    }
    if (const int missing = screen_.PageTopLine(screen_.PageCount()) - memory_.LineCount(); missing > 0) {
      memory_.AppendBlankLines(missing);
      return TooFewLines;
    }
    for (const MarkedLine& marked : marks_) {
      if (marked.met) continue;
      if (marked.notMet == CursorLineNotMet) screen_.MoveTo(0, screen_.Column());
      return marked.notMet;
    }
    if (!screen_.IsStatusLineActive() || screen_.Row() == 0) return std::nullopt;
    screen_.MoveTo(0, screen_.Column());
    return StatusCursorOffItsRow;
  }

  Screen& screen_;
  DisplayMemory& memory_;
  std::vector<bool> seen_;
  int seenCount_ = 0;
  std::vector<MarkedLine> marks_;
};

std::optional<MemoryFinding> CheckDisplayMemory(Screen& screen, bool full) {
  return DisplayMemoryCheck{screen}.Run(full);
}

}  // namespace terminal
