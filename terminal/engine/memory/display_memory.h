// Display memory: the scrollback followed by the lines of the pages. Lines and their cells live in
// 32-byte chunks of a bounded pool; when the pool runs out, the oldest scrollback is given up.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "terminal/engine/memory/cell.h"

namespace terminal {

// The low byte is the block and the high byte the slot in it. A line keeps its handle while it lives.
enum class LineHandle : uint16_t { None = 0 };

class DisplayMemory {
 public:
  static constexpr int kMinimumBlocks = 9;
  static constexpr int kMaximumBlocks = 128;

  DisplayMemory();

  // The pool exceeds its budget only when the pages alone need more. Lowering it renews all handles; false when
  // there was no memory for that, and all stays as it was.
  bool SetBlockBudget(int blocks);
  int BlockCount() const { return static_cast<int>(blocks_.size()); }
  // The blocks that the pool may take without giving up scrollback, or takes already.
  int BlocksInUse() const { return std::max(budget_, BlockCount()); }

  int LineCount() const { return static_cast<int>(lines_.size()); }
  int ScrollbackLines() const { return scrollback_; }
  // How many lines were dropped from the top so far: a line's index plus this count never changes.
  int64_t DiscardedLines() const { return discarded_; }

  // A blank line, which must not be written, stands in for an index out of range.
  LineHandle GetLineHandle(int index) const { return index >= 0 && index < LineCount() ? lines_[index] : blank_; }
  LineHandle PageLine(int pageLine) const { return lines_[scrollback_ + pageLine]; }
  LineHandle StatusLine() const { return status_; }

  // These count lines from the first line of the first page.
  void InsertPageLine(int pageLine);
  void RemovePageLine(int pageLine);
  void MovePageLineToScrollback(int pageLine);
  void AppendBlankLines(int count);
  void DiscardScrollback();

  int Length(LineHandle line) const { return At(line).line.length; }
  // Cells from here on have no attributes.
  int AttributeLength(LineHandle line) const { return At(line).line.attributeLength; }
  LineSize SizeOf(LineHandle line) const { return At(line).line.size; }
  void SetSize(LineHandle line, LineSize size) { At(line).line.size = size; }

  // Cells past the line's end read as erased.
  void Read(LineHandle line, int column, std::span<Cell> cells) const;
  Cell CellAt(LineHandle line, int column) const;

  void Write(LineHandle line, int column, std::span<const uint8_t> characters, CellAttributes attributes);
  void Write(LineHandle line, int column, std::span<const Cell> cells);
  void Fill(LineHandle line, int column, int count, Cell cell);
  void Truncate(LineHandle line, int length);

 private:
  friend class DisplayMemoryCheck;
  friend class DisplayMemoryDamage;

  using ChunkHandle = LineHandle;
  static constexpr int kChunksPerBlock = 256;
  static constexpr int kCharactersPerChunk = 30;
  static constexpr int kAttributesPerChunk = 15;

  struct LineFields {
    LineHandle previous;
    ChunkHandle text;
    ChunkHandle attributes;
    int16_t length;
    int16_t attributeLength;
    LineSize size;
  };

  struct Chunk {
    ChunkHandle next;
    union {
      LineFields line;
      std::array<uint8_t, kCharactersPerChunk> characters;
      std::array<CellAttributes, kAttributesPerChunk> attributes;
    };
  };
  static_assert(sizeof(Chunk) == 32);
  using Block = std::array<Chunk, kChunksPerBlock>;

  static int BlockOf(ChunkHandle handle) { return static_cast<uint16_t>(handle) & 0xFF; }
  static int SlotOf(ChunkHandle handle) { return static_cast<uint16_t>(handle) >> 8; }
  Chunk& At(ChunkHandle handle) const { return (*blocks_[BlockOf(handle)])[SlotOf(handle)]; }

  void AddBlock();
  ChunkHandle AllocateChunk();
  void FreeChunkChain(ChunkHandle& head);
  void CutChain(ChunkHandle& head, int cells, int cellsPerChunk);
  LineHandle NewLine();
  void FreeLine(LineHandle line);
  void Link(int index, LineHandle line);
  LineHandle Unlink(int index);
  void DiscardOldestLine();
  void CopyLine(const DisplayMemory& source, LineHandle from, LineHandle to);

  template <auto Payload, typename Visit>
  void WriteChain(ChunkHandle& head, int first, int count, Visit visit);
  template <auto Payload, typename Visit>
  void ReadChain(ChunkHandle head, int first, int count, Visit visit) const;
  void ExtendText(LineFields& line, int column, int count);
  void ExtendAttributes(LineFields& line, int column, int count);
  void FillAttributes(LineFields& line, int column, int count, CellAttributes attributes);

  std::vector<std::unique_ptr<Block>> blocks_;
  int budget_ = kMinimumBlocks;
  ChunkHandle free_ = ChunkHandle::None;
  std::deque<LineHandle> lines_;
  int scrollback_ = 0;
  int64_t discarded_ = 0;
  LineHandle status_ = LineHandle::None;
  LineHandle blank_ = LineHandle::None;
};

}  // namespace terminal
