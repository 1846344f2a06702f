#include "terminal/engine/screen/display_memory_check.h"

#include <bit>
#include <utility>
#include <vector>

#include "terminal/common/settings/setting_values.h"
#include "terminal/common/settings/settings.h"

namespace terminal {

class DisplayMemoryCheck {
 public:
  explicit DisplayMemoryCheck(Screen& screen) : screen_{screen}, memory_{screen.Memory()} {}

  std::optional<MemoryFinding> Run(bool full, MemoryFinding* earlier) {
    if (const Result finding = CheckFixedLines()) return finding;
    if (full || memory_.BlockCount() == DisplayMemory::kMinimumBlocks) {
      if (const Result finding = CheckDisplayChains()) {
        if (*finding == ChunksLost) return finding;
        if (earlier) *earlier = *finding;
        return ChunkUsedTwice;
      }
    }
    const Result finding = WalkLines();
    if (earlier && earlier_) *earlier = *earlier_;
    return finding;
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

  // What reaches a chunk; each role's finding when it reaches one twice.
  enum class Role : uint16_t {
    LineRecord = 1 << 0,
    FirstText = 1 << 1,
    TextChain = 1 << 2,
    FirstAttributes = 1 << 3,
    AttributeChain = 1 << 4,
    StatusRecord = 1 << 5,
    StatusFirstText = 1 << 6,
    StatusTextChain = 1 << 7,
    StatusFirstAttributes = 1 << 8,
    StatusAttributeChain = 1 << 9,
    Free = 1 << 10,
  };
  static MemoryFinding TwiceFinding(Role role) {
    return static_cast<MemoryFinding>(static_cast<int>(LineRecordTwice) +
                                      std::countr_zero(static_cast<unsigned>(role)));
  }

  Result MarkChunkSeen(LineHandle chunk, Role role) {
    if (DisplayMemory::BlockOf(chunk) >= memory_.BlockCount()) return BlockOutOfRange;
    uint16_t& roles = roles_[static_cast<size_t>(chunk)];
    const auto bit = static_cast<uint16_t>(role);
    if (roles & bit) return TwiceFinding(role);
    if (roles != 0) return ChunkInTwoRoles;
    roles |= bit;
    ++seenCount_;
    return std::nullopt;
  }

  // The first chunk of a chain has a role of its own, the others the chain's.
  Result MarkChain(LineHandle chunk, Role first, Role rest) {
    for (Role role = first; chunk != kNone; chunk = memory_.At(chunk).next, role = rest) {
      if (const Result finding = MarkChunkSeen(chunk, role)) return finding;
    }
    return std::nullopt;
  }

  Result MarkLines(LineHandle line, bool status) {
    for (; line != kNone; line = memory_.At(line).next) {
      const DisplayMemory::LineFields& fields = memory_.At(line).line;
      if (const Result finding = MarkChunkSeen(line, status ? Role::StatusRecord : Role::LineRecord)) return finding;
      if (const Result finding = status ? MarkChain(fields.text, Role::StatusFirstText, Role::StatusTextChain)
                                        : MarkChain(fields.text, Role::FirstText, Role::TextChain))
        return finding;
      if (const Result finding =
              status ? MarkChain(fields.attributes, Role::StatusFirstAttributes, Role::StatusAttributeChain)
                     : MarkChain(fields.attributes, Role::FirstAttributes, Role::AttributeChain))
        return finding;
    }
    return std::nullopt;
  }

  Result CheckDisplayChains() {
    roles_.assign(UINT16_MAX + 1, 0);
    // The spare blank line is one of the lines.
    for (const auto& [first, status] : {std::pair{memory_.lines_.front(), false}, std::pair{memory_.status_, true},
                                        std::pair{memory_.blank_, false}}) {
      if (const Result finding = MarkLines(first, status)) return finding;
    }
    if (const Result finding = MarkChain(memory_.free_, Role::Free, Role::Free)) return finding;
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

  // The lines that must be met are found by their index in the recorded lines, and not meeting one has no repair: the
  // recorded lines and their count, and the lines that the pages need, are mended before the marks are judged, or a
  // mark that lies beyond them would be reported on every run.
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
    if (!screen_.IsStatusLineActive()) return std::nullopt;
    // A cursor put back on the status line's row may still be on a status line that is not shown.
    if (screen_.Row() != 0) {
      screen_.MoveTo(0, screen_.Column());
      earlier_ = StatusCursorOffItsRow;
    }
    // The cursor is on the status line only while the host writes there.
    const bool shown = GetSettingAs<HostStatusLine>(SettingId::HostStatusLine) == HostStatusLine::HostWritable &&
                       IsSettingOn(SettingId::StatusLineActive);
    if (shown) return std::exchange(earlier_, std::nullopt);
    screen_.SetStatusLineActive(false);
    screen_.MoveTo(0, screen_.Column());
    return StatusCursorNotShown;
  }

  Screen& screen_;
  DisplayMemory& memory_;
  std::vector<uint16_t> roles_;  // of each chunk
  int seenCount_ = 0;
  std::vector<MarkedLine> marks_;
  Result earlier_;  // reported before the run's own finding
};

std::optional<MemoryFinding> CheckDisplayMemory(Screen& screen, bool full, MemoryFinding* chainFinding) {
  return DisplayMemoryCheck{screen}.Run(full, chainFinding);
}

}  // namespace terminal
