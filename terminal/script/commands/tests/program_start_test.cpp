// The kinds of program that SHELL tells apart by the file's header.
#include "terminal/script/commands/program_start.h"

#include <gtest/gtest.h>

#include "base/byte_writer.h"

namespace terminal::ycl {
namespace {

constexpr size_t kNewHeader = 64;
constexpr std::uint16_t kGuiSubsystem = 2;

// An executable header, a 32-bit program's new header and its subsystem, with one word of the old header changed.
base::ByteVector Program(size_t changedAt, std::uint16_t value) {
  base::ByteWriter out;
  out.U16(0x5A4D).Zeros(22).U16(64).Zeros(34).U32(kNewHeader);
  out.U32(0x4550).Zeros(20 + 68).U16(kGuiSubsystem).Zeros(32);
  base::ByteVector bytes = out.Take();
  bytes[changedAt] = static_cast<std::uint8_t>(value);
  bytes[changedAt + 1] = static_cast<std::uint8_t>(value >> 8);
  return bytes;
}

// The overlay number at 26 may be anything; a word of the reserved four at 28-34 that is not 0 makes a DOS program.
TEST(ProgramStart, TheReservedWordsOfTheHeaderAreThoseAt28To34) {
  const std::pair<size_t, ProgramKind> cases[] = {
      {26, ProgramKind::Windows32}, {28, ProgramKind::Dos}, {34, ProgramKind::Dos}, {36, ProgramKind::Windows32}};
  EXPECT_EQ(ClassifyProgramFile(Program(26, 0)), ProgramKind::Windows32);
  for (const auto& [at, kind] : cases) EXPECT_EQ(ClassifyProgramFile(Program(at, 1)), kind) << at;
}

}  // namespace
}  // namespace terminal::ycl
