// Any bytes, for any terminal type, must leave display memory sound, and must give the same screen
// whether they arrive at once or one by one.
#include <cstdlib>

#include "base/byte_reader.h"
#include "terminal/engine/screen/display_memory_check.h"
#include "terminal/engine/tests/test_terminal.h"

namespace {

using namespace terminal;

// The reader is taken by value, so both runs decode the same choices from the leading bytes before
// the rest goes to the terminal.
std::vector<Cell> Run(base::ByteReader in, size_t pieceSize) {
  constexpr SettingId kSwitches[] = {SettingId::MultiplePageTerminal,
                                     SettingId::UseAnsiColor,
                                     SettingId::SaveFromScrollingRegion,
                                     SettingId::ZmodemAutoDownload,
                                     SettingId::DoubleByteInUse,
                                     SettingId::SevenBit,
                                     SettingId::WeakDcs};
  TestTerminal terminal{TerminalType{in.U8() % (static_cast<int>(TerminalType::Dg215) + 1)}};
  SetSettingInternal(SettingId::HostCharacterSet, in.U8() % kHostCharsetCount);
  // With the smallest display memory, even short inputs can fill it.
  SetSettingInternal(SettingId::DisplayMemoryBlocks, DisplayMemory::kMinimumBlocks);
  const uint8_t switches = in.U8();
  // Every switch is written, on or off, so that the second run does not inherit a value from the
  // first. A byte of 5 turns on the first and third.
  for (size_t bit = 0; bit < std::size(kSwitches); ++bit) SetSettingInternal(kSwitches[bit], switches >> bit & 1);

  while (!in.AtEnd()) terminal.Send(in.Text(std::min(pieceSize, in.Remaining())));
  // A true result means damage was found. This is checked before the cells are read.
  if (CheckDisplayMemory(terminal->screen, true)) std::abort();
  return terminal.PageCells();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::ByteReader in{{data, size}};
  // With empty input the piece size is 0, but the sending loop is then never entered.
  if (Run(in, size) != Run(in, 1)) std::abort();
  return 0;
}
