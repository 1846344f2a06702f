/*
 * Pins down the byte layout and failure rules of the reader, the writer and the size arithmetic,
 * mostly at limits where a wrong result could pass for a valid one.
 */
#include <gtest/gtest.h>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/checked_size.h"

namespace base {
namespace {

TEST(ByteWriter, LaysOutFieldsInTheChosenOrder) {
  // Six bytes are written, so Align(4) adds two zeros.
  EXPECT_EQ(ByteWriter{ByteOrder::Big}.U16(0x0102).I32(-2).Align(4).Take(),
            (ByteVector{1, 2, 255, 255, 255, 254, 0, 0}));
  // A field of three keeps two characters and a NUL.
  EXPECT_EQ(ByteWriter{}.U16(0x0102).FixedText("long", 3).Take(), (ByteVector{2, 1, 'l', 'o', 0}));
}

TEST(ByteReader, ReadsFieldsInTheChosenOrder) {
  const ByteVector bytes{1, 2, 1, 2, 'a', 0, 'b', 0, 'x'};
  ByteReader in{bytes, ByteOrder::Big};
  EXPECT_EQ(in.U16(), 0x0102);
  in.SetOrder(ByteOrder::Little);
  EXPECT_EQ(in.U16(), 0x0201);
  EXPECT_EQ(in.CString(), "a");
  // Text ends at the NUL, yet all three bytes are consumed, which AtEnd confirms.
  EXPECT_EQ(in.FixedText(3), "b");
  EXPECT_TRUE(in && in.AtEnd());
}

TEST(ByteReader, StaysFailedAfterAShortRead) {
  const ByteVector bytes{1, 2, 3};
  ByteReader in{bytes};
  EXPECT_FALSE(in.Slice(UINT64_MAX));
  in.Seek(0);
  // Going back does not clear the failure, so this gives 0 although the byte is 1.
  EXPECT_EQ(in.U8(), 0);
  EXPECT_FALSE(in);

  ByteReader unterminated{bytes};
  EXPECT_EQ(unterminated.CString(), "");
  EXPECT_FALSE(unterminated);
}

TEST(CheckedSize, RefusesOverflowNegativesAndTheLimit) {
  // 17 rounds up to 20, and the limit itself is allowed.
  EXPECT_EQ((CheckedSize{3} * 5 + 2).RoundedUp(4).AtMost(20), 20u);
  EXPECT_FALSE((CheckedSize{3} * 7).AtMost(20));
  // The product is 2^64, which would wrap to 0 and pass as 1.
  EXPECT_FALSE((CheckedSize{1ull << 32} * (1ull << 32) + 1).AtMost(SIZE_MAX));
  EXPECT_FALSE((CheckedSize{-1} * 0).AtMost(SIZE_MAX));
}

}  // namespace
}  // namespace base
