// The strip manager on its own: one element with no consumers, its output or its input band.
#include <gtest/gtest.h>

#include "xserver/xie/flo/band_format.h"
#include "xserver/xie/flo/execution.h"

namespace xserver::xie {
namespace {

class StripManager : public ::testing::Test {
 protected:
  // An element of one input band and one output band in the given formats.
  void Make(const BandFormat& output, const BandFormat& input = {.dataClass = DataClass::Stream}) {
    element_.bandCount = 1;
    element_.format[0] = output;
    element_.inputs.resize(1);
    element_.inputs[0].bandCount = 1;
    element_.inputs[0].format[0] = input;
    ASSERT_TRUE(InitFloTex(flo_));
    ASSERT_TRUE(MakePETex(flo_, element_, false, false));
    ASSERT_TRUE(InitReceptors(flo_, element_, 0, 1));
    ASSERT_TRUE(InitEmitter(flo_, element_, 0, -1));
  }

  PETex& Context() { return ContextOf(element_); }
  BandRec& Output() { return Context().emitter[0]; }
  BandRec& Input() { return Context().receptors[0].band[0]; }

  FloDef flo_;
  PEDef element_;
};

// An encoder that asks for more room than it used, or goes back into what it was given, gets the
// bytes it wrote before in one piece.
TEST_F(StripManager, OutputSpaceOverAllocatedDataIsContiguous) {
  Make({.dataClass = DataClass::Stream});
  BandRec& output = Output();
  const auto fill = [&](uint8_t* out, uint32_t from, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>((from + i) % 251);
  };
  uint8_t* out = GetOutputSpace(flo_, Context(), output, kStandardStripSize, false);
  ASSERT_NE(out, nullptr);
  fill(out, 0, kStandardStripSize);
  output.current = kStandardStripSize;
  out = GetOutputSpace(flo_, Context(), output, kStandardStripSize, false);
  ASSERT_NE(out, nullptr);
  fill(out, kStandardStripSize, kStandardStripSize);
  ASSERT_EQ(output.strips.size(), 2u);

  // Back to 200 bytes before the second strip: 1000 bytes span both strips, within the allocated data,
  // which end after them.
  output.current = kStandardStripSize - 200;
  out = GetOutputSpace(flo_, Context(), output, 1000, false);
  ASSERT_NE(out, nullptr);
  for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(out[i], (output.current + i) % 251) << i;
  EXPECT_EQ(output.endOfData, output.current + 1000);
  EXPECT_EQ(output.available, output.endOfData);

  // 100 bytes on, a whole strip's room more than was allocated.
  output.current += 100;
  out = GetOutputSpace(flo_, Context(), output, kStandardStripSize, false);
  ASSERT_NE(out, nullptr);
  for (uint32_t i = 0; i < 900; ++i) ASSERT_EQ(out[i], (output.current + i) % 251) << i;
  EXPECT_EQ(out[kStandardStripSize - 1], 0);
  EXPECT_EQ(output.endOfData, output.current + kStandardStripSize);
  EXPECT_EQ(output.available, output.endOfData);
  EXPECT_FALSE(flo_.Failed());
}

// An element that moves its current line ahead makes one GetOutputLine allocate several strips, the
// last of them final; the strip that it still writes stays with it.
TEST_F(StripManager, APurgeKeepsTheStripThatIsStillWritten) {
  BandFormat lines{.width = kStandardStripSize / 2, .height = 6, .levels = 256};
  ASSERT_TRUE(CompleteBandFormats(&lines, 1));
  Make(lines);
  BandRec& output = Output();
  ASSERT_NE(GetOutputLine(flo_, Context(), output, true), nullptr);
  output.current = 4;
  ASSERT_NE(GetOutputLine(flo_, Context(), output, true), nullptr);
  ASSERT_EQ(output.endOfData, 6u);
  ASSERT_TRUE(output.final);
  output.current = 5;
  uint8_t* line = GetOutputLine(flo_, Context(), output, true);
  ASSERT_NE(line, nullptr);
  ASSERT_FALSE(output.strips.empty());
  EXPECT_EQ(output.strips.front()->start, 4u);
  EXPECT_TRUE(Context().emitterMask & output.Bit());
  // Once written, the final flush passes it on and ends the band.
  output.current = 6;
  FlushOutput(flo_, Context(), output);
  EXPECT_TRUE(output.strips.empty());
  EXPECT_FALSE(Context().emitterMask & output.Bit());
}

// The band ends with the imported strips only when the last of them is final.
TEST_F(StripManager, ImportedStripsEndTheBandWithTheirLast) {
  Make({.dataClass = DataClass::Stream});
  const BandFormat format{.dataClass = DataClass::Stream};
  for (const bool last : {false, true}) {
    SCOPED_TRACE(last);
    StripList strips{MakeStrip(format, 0, 10, 10), MakeStrip(format, 10, 5, 5)};
    strips.front()->final = true;  // only the last strip's flag counts
    strips.back()->final = last;
    ResetReceptors(element_);
    ASSERT_TRUE(InitReceptors(flo_, element_, 0, 1));
    ASSERT_TRUE(ImportStrips(flo_, Context(), Input(), strips));
    EXPECT_EQ(Input().final, last);
    EXPECT_EQ(Input().endOfData, 15u);
    EXPECT_EQ(Input().available, 15u);
  }
  ResetReceptors(element_);
  ASSERT_TRUE(InitReceptors(flo_, element_, 0, 1));
  ASSERT_TRUE(ImportStrips(flo_, Context(), Input(), {}));
  EXPECT_TRUE(Input().final);
  EXPECT_EQ(Context().receptors[0].active, 0);
}

}  // namespace
}  // namespace xserver::xie
