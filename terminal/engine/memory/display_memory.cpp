#include "terminal/engine/memory/display_memory.h"

#include <algorithm>
#include <new>
#include <utility>

namespace terminal {

DisplayMemory::DisplayMemory() {
  status_ = NewLine();
  blank_ = NewLine();
  Fill(blank_, 0, kCharactersPerChunk, Cell{' '});
  At(blank_).line.length = 0;
}

bool DisplayMemory::SetBlockBudget(int blocks) {
  const int budget = std::clamp(blocks, kMinimumBlocks, kMaximumBlocks);
  if (BlockCount() <= budget) {
    budget_ = budget;
    return true;
  }
  try {
    DisplayMemory smaller;
    smaller.budget_ = budget;
    smaller.discarded_ = discarded_;
    smaller.CopyLine(*this, status_, smaller.status_);
    for (int index = 0; index < LineCount(); ++index) {
      smaller.AppendBlankLines(1);
      smaller.CopyLine(*this, lines_[index], smaller.lines_.back());
      if (index < scrollback_) ++smaller.scrollback_;
    }
    *this = std::move(smaller);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void DisplayMemory::CopyLine(const DisplayMemory& source, LineHandle from, LineHandle to) {
  std::vector<Cell> cells(source.Length(from));
  source.Read(from, 0, cells);
  Write(to, 0, cells);
  SetSize(to, source.SizeOf(from));
}

void DisplayMemory::AddBlock() {
  const int block = BlockCount();
  blocks_.push_back(std::make_unique<Block>());
  const int firstSlot = block == 0 ? 1 : 0;  // handle 0 means "none"
  for (int slot = kChunksPerBlock - 1; slot >= firstSlot; --slot) {
    const auto handle = static_cast<ChunkHandle>(slot << 8 | block);
    At(handle).next = free_;
    free_ = handle;
  }
}

// The largest pages take less than a third of the 256 blocks that handles can name.
DisplayMemory::ChunkHandle DisplayMemory::AllocateChunk() {
  if (free_ == ChunkHandle::None) {
    if (BlockCount() >= budget_ && scrollback_ > 0) {
      DiscardOldestLine();
    } else {
      AddBlock();
    }
  }
  const ChunkHandle handle = free_;
  free_ = std::exchange(At(handle).next, ChunkHandle::None);
  return handle;
}

void DisplayMemory::FreeChunkChain(ChunkHandle& head) {
  while (head != ChunkHandle::None) {
    const ChunkHandle handle = head;
    head = std::exchange(At(handle).next, free_);
    free_ = handle;
  }
}

void DisplayMemory::CutChain(ChunkHandle& head, int cells, int cellsPerChunk) {
  ChunkHandle* link = &head;
  for (; cells > 0; cells -= cellsPerChunk) link = &At(*link).next;
  FreeChunkChain(*link);
}

LineHandle DisplayMemory::NewLine() {
  const LineHandle line = AllocateChunk();
  At(line).line = LineFields{};
  return line;
}

void DisplayMemory::FreeLine(LineHandle line) {
  Chunk& record = At(line);
  FreeChunkChain(record.line.text);
  FreeChunkChain(record.line.attributes);
  record.next = std::exchange(free_, line);
}

void DisplayMemory::Link(int index, LineHandle line) {
  const LineHandle previous = index > 0 ? lines_[index - 1] : LineHandle::None;
  const LineHandle next = index < LineCount() ? lines_[index] : LineHandle::None;
  At(line).line.previous = previous;
  At(line).next = next;
  if (previous != LineHandle::None) At(previous).next = line;
  if (next == LineHandle::None) return lines_.push_back(line);
  At(next).line.previous = line;
  lines_.insert(lines_.begin() + index, line);
}

LineHandle DisplayMemory::Unlink(int index) {
  const LineHandle line = lines_[index];
  const LineHandle previous = At(line).line.previous;
  const LineHandle next = At(line).next;
  if (next != LineHandle::None) At(next).line.previous = previous;
  if (previous == LineHandle::None) {
    lines_.pop_front();
  } else {
    At(previous).next = next;
    lines_.erase(lines_.begin() + index);
  }
  return line;
}

void DisplayMemory::DiscardOldestLine() {
  FreeLine(Unlink(0));
  --scrollback_;
  ++discarded_;
}

void DisplayMemory::InsertPageLine(int pageLine) {
  const LineHandle line = NewLine();  // may shorten the scrollback
  Link(scrollback_ + pageLine, line);
}

void DisplayMemory::RemovePageLine(int pageLine) { FreeLine(Unlink(scrollback_ + pageLine)); }

void DisplayMemory::MovePageLineToScrollback(int pageLine) {
  if (pageLine > 0) Link(scrollback_, Unlink(scrollback_ + pageLine));
  ++scrollback_;
}

void DisplayMemory::AppendBlankLines(int count) {
  for (; count > 0; --count) InsertPageLine(LineCount() - scrollback_);
}

void DisplayMemory::DiscardScrollback() {
  while (scrollback_ > 0) DiscardOldestLine();
}

// Hands `visit` the pieces of a range of cells with their offset in the range, adding chunks as needed.
template <auto Payload, typename Visit>
void DisplayMemory::WriteChain(ChunkHandle& head, int first, int count, Visit visit) {
  ChunkHandle* link = &head;
  for (int done = 0; done < count;) {
    if (*link == ChunkHandle::None) *link = AllocateChunk();
    Chunk& chunk = At(*link);
    auto& payload = chunk.*Payload;
    const int size = static_cast<int>(payload.size());
    if (first < size) {
      const int piece = std::min(size - first, count - done);
      visit(std::span{payload.data() + first, static_cast<size_t>(piece)}, done);
      done += piece;
    }
    first = std::max(first - size, 0);
    link = &chunk.next;
  }
}

template <auto Payload, typename Visit>
void DisplayMemory::ReadChain(ChunkHandle head, int first, int count, Visit visit) const {
  for (int done = 0; done < count; head = At(head).next) {
    const auto& payload = At(head).*Payload;
    const int size = static_cast<int>(payload.size());
    for (int i = first; i < size && done < count; ++i) visit(payload[i], done++);
    first = std::max(first - size, 0);
  }
}

// Pads the text up to a range that is about to be written, and counts the range in.
void DisplayMemory::ExtendText(LineFields& line, int column, int count) {
  WriteChain<&Chunk::characters>(line.text, line.length, column - line.length,
                                 [](auto piece, int) { std::ranges::fill(piece, 0); });
  line.length = static_cast<int16_t>(std::max<int>(line.length, column + count));
}

void DisplayMemory::ExtendAttributes(LineFields& line, int column, int count) {
  WriteChain<&Chunk::attributes>(line.attributes, line.attributeLength, column - line.attributeLength,
                                 [](auto piece, int) { std::ranges::fill(piece, 0); });
  line.attributeLength = static_cast<int16_t>(std::max<int>(line.attributeLength, column + count));
}

void DisplayMemory::FillAttributes(LineFields& line, int column, int count, CellAttributes attributes) {
  if (attributes == 0) count = std::min(count, line.attributeLength - column);
  if (count <= 0) return;
  ExtendAttributes(line, column, count);
  WriteChain<&Chunk::attributes>(line.attributes, column, count,
                                 [=](auto piece, int) { std::ranges::fill(piece, attributes); });
}

void DisplayMemory::Read(LineHandle handle, int column, std::span<Cell> cells) const {
  const LineFields& line = At(handle).line;
  const int count = static_cast<int>(cells.size());
  std::ranges::fill(cells, Cell{});
  ReadChain<&Chunk::characters>(line.text, column, std::min(count, line.length - column),
                                [=](uint8_t character, int i) { cells[i].character = character; });
  ReadChain<&Chunk::attributes>(line.attributes, column, std::min(count, line.attributeLength - column),
                                [=](CellAttributes attributes, int i) { cells[i].attributes = attributes; });
}

Cell DisplayMemory::CellAt(LineHandle line, int column) const {
  Cell cell;
  Read(line, column, {&cell, 1});
  return cell;
}

void DisplayMemory::Write(LineHandle handle, int column, std::span<const uint8_t> characters,
                          CellAttributes attributes) {
  LineFields& line = At(handle).line;
  const int count = static_cast<int>(characters.size());
  if (count == 0) return;
  ExtendText(line, column, count);
  WriteChain<&Chunk::characters>(line.text, column, count, [=](auto piece, int offset) {
    std::copy_n(&characters[offset], piece.size(), piece.begin());
  });
  FillAttributes(line, column, count, attributes);
}

void DisplayMemory::Write(LineHandle handle, int column, std::span<const Cell> cells) {
  LineFields& line = At(handle).line;
  int count = static_cast<int>(cells.size());
  while (count > 0 && column + count > line.length && cells[count - 1] == Cell{}) --count;
  if (count == 0) return;
  ExtendText(line, column, count);
  WriteChain<&Chunk::characters>(line.text, column, count, [=](auto piece, int offset) {
    std::ranges::transform(cells.subspan(offset, piece.size()), piece.begin(), &Cell::character);
  });

  while (count > 0 && column + count > line.attributeLength && cells[count - 1].attributes == 0) --count;
  if (count == 0) return;
  ExtendAttributes(line, column, count);
  WriteChain<&Chunk::attributes>(line.attributes, column, count, [=](auto piece, int offset) {
    std::ranges::transform(cells.subspan(offset, piece.size()), piece.begin(), &Cell::attributes);
  });
}

void DisplayMemory::Fill(LineHandle handle, int column, int count, Cell cell) {
  LineFields& line = At(handle).line;
  if (count <= 0) return;
  ExtendText(line, column, count);
  WriteChain<&Chunk::characters>(line.text, column, count,
                                 [=](auto piece, int) { std::ranges::fill(piece, cell.character); });
  FillAttributes(line, column, count, cell.attributes);
}

void DisplayMemory::Truncate(LineHandle handle, int length) {
  LineFields& line = At(handle).line;
  if (length < line.length) {
    line.length = static_cast<int16_t>(length);
    CutChain(line.text, length, kCharactersPerChunk);
  }
  if (length < line.attributeLength) {
    line.attributeLength = static_cast<int16_t>(length);
    CutChain(line.attributes, length, kAttributesPerChunk);
  }
}

}  // namespace terminal
