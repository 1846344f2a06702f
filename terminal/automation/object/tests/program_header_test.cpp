/*
 * Checks how a DOS program header is read and when it marks a program as foreign. Header builds
 * the bytes from a few chosen fields, ReadDosHeader parses them, and IsForeignProgram judges the
 * result together with the file's size and the signature found at the new header.
 */
#include "terminal/automation/object/program_header.h"

#include <gtest/gtest.h>

#include "base/byte_writer.h"

namespace terminal::automation {
namespace {

struct Fields {
  std::uint16_t relocationOffset = 64;
  std::uint16_t reserved = 0;
  std::uint32_t newHeaderOffset = 128;
};

base::ByteVector Header(Fields fields) {
  base::ByteWriter out;
  // The relocation offset lands at byte 24, the four reserved words at 28 to 35 and the new
  // header's offset at 60, which makes 64 bytes in all.
  out.U16(0x5A4D).Zeros(22).U16(fields.relocationOffset).Zeros(2);
  out.U16(fields.reserved).U16(0).U16(0).U16(0).Zeros(24).U32(fields.newHeaderOffset);
  return out.Take();
}

TEST(ProgramHeader, OnlyANewHeaderOfAnotherKindIsRefused) {
  constexpr std::uint32_t kPortable = 0x00004550;
  constexpr std::uint32_t kSegmented = 0x1234454E;  // the bytes after "NE" do not matter
  constexpr std::uint32_t kLinear = 0x0000454C;     // "LE"
  struct Case {
    Fields fields;
    std::uint64_t size;
    std::optional<std::uint32_t> signature;
    bool foreign;
  };
  const Case cases[] = {
      {{}, 4096, kPortable, false},
      {{}, 4096, kSegmented, false},
      {{}, 4096, kLinear, true},
      {{}, 4096, std::nullopt, true},
      // An older DOS program: its relocations start early, or its reserved words are used.
      {{.relocationOffset = 28}, 4096, kLinear, false},
      {{.reserved = 1}, 4096, kLinear, false},
      {{.newHeaderOffset = 0}, 4096, kLinear, false},
      {{.newHeaderOffset = 5000}, 4096, kLinear, false},
      {{.newHeaderOffset = 4096}, 4096, std::nullopt, true},
  };
  // The size decides the last two rows: an offset of 5000 lies beyond 4096 bytes and is ignored,
  // while 4096 itself still counts as a new header, one without a signature.
  for (const Case& c : cases) {
    const auto header = ReadDosHeader(Header(c.fields));
    ASSERT_TRUE(header);
    EXPECT_EQ(IsForeignProgram(*header, c.size, c.signature), c.foreign)
        << c.fields.relocationOffset << " " << c.fields.reserved << " " << c.fields.newHeaderOffset;
  }
}

TEST(ProgramHeader, NeedsTheSignatureAndPassesAShortFile) {
  EXPECT_FALSE(ReadDosHeader(base::AsBytes("#!/bin/sh\n")));
  EXPECT_FALSE(ReadDosHeader(base::AsBytes("M")));
  // Eight bytes end long before the new header's offset at byte 60, yet the signature alone is
  // enough for a header.
  const auto shortFile = ReadDosHeader(base::AsBytes("MZ short"));
  ASSERT_TRUE(shortFile);
  EXPECT_FALSE(IsForeignProgram(*shortFile, 8, std::nullopt));
}

}  // namespace
}  // namespace terminal::automation
