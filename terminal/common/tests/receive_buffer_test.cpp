#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "terminal/common/session_state.h"

namespace terminal {
namespace {

void Fill(ReceiveBuffer& buffer, std::string_view bytes) {
  std::ranges::copy(base::AsBytes(bytes), buffer.Space().begin());
  buffer.Filled(bytes.size());
}

std::string Taken(ReceiveBuffer& buffer) {
  std::string text{base::AsText(buffer.Pending())};
  buffer.Consume(text.size());
  return text;
}

// Bytes that a reader could not hand on come back before whatever is left, whether the buffer still holds what was
// in front of them or a read has filled it anew meanwhile.
TEST(ReceiveBuffer, BytesPutBackComeFirstAndInTheirOrder) {
  ReceiveBuffer buffer;
  Fill(buffer, "abcdef");
  buffer.Consume(4);
  buffer.PutBack(base::AsBytes("cd"));
  EXPECT_EQ(Taken(buffer), "cdef");

  Fill(buffer, "new");
  buffer.PutBack(base::AsBytes("old "));
  EXPECT_EQ(Taken(buffer), "old new");
  EXPECT_TRUE(buffer.empty());
}

TEST(ReceiveBuffer, AFullBufferGrowsToTakeBytesBack) {
  ReceiveBuffer buffer;
  const std::string full(ReceiveBuffer::kCapacity, 'x');
  Fill(buffer, full);
  buffer.PutBack(base::AsBytes("held "));
  EXPECT_EQ(buffer.size(), full.size() + 5);
  EXPECT_EQ(Taken(buffer), "held " + full);
  // A read still fills no more than the capacity.
  EXPECT_EQ(buffer.Space().size(), ReceiveBuffer::kCapacity);
}

}  // namespace
}  // namespace terminal
